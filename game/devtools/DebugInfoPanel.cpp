/*
 * Draws the movable debug info panel: a title bar that drags it, four tabs that choose a section,
 * a scrollable content area filled by a DebugUIBuilder, and a footer of buttons. Position, drags,
 * scroll, active tab and measured content height all live in GameplayState. Each frame's content
 * height is therefore the one the next frame uses to lay out the scrollbar. Areas the panel
 * occupies are pushed onto state.uiButtons, and a control that takes a press calls
 * debugTakePointer.
 */
#include "game/devtools/DebugInfoPanel.h"

#include "engine/ecs/Components.h"
#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugPanelTab.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugUIBuilder.h"
#include "game/devtools/DebugWidgetState.h"
#include "game/i18n/I18n.h"
#include "game/spawn/SunAndCamera.h"
#include "game/state/GameplayState.h"
#include "game/state/ResourceKind.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace {

using quoravel::i18n::StringKey;

constexpr float kWidth = 500.0f;
constexpr float kTitleBar = 30.0f;
constexpr float kTabStep = 119.0f;
constexpr float kTabWidth = 114.0f;
constexpr float kTabHeight = 28.0f;
constexpr float kFooterHeight = 46.0f;
constexpr float kScrollbarWidth = 12.0f;
constexpr core::Vec3 kAccent{0.3f, 0.6f, 0.9f};
constexpr const char* kTabLabels[4] = {"GENERAL", "SKILLS", "STATE", "AURA"};

// Inclusive on all four edges.
bool over(const platform::InputState& input, float x, float y, float w, float h)
{
    return input.mouseX >= x && input.mouseX <= x + w && input.mouseY >= y && input.mouseY <= y + h;
}

void drawDebugInfoPanelTabsBar(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                               const char* label, int index, float x, float y, uint32_t w, uint32_t h)
{
    const bool hovered = over(input, x, y, kTabWidth, kTabHeight);
    drawDebugPanelTab(ui,
                      DebugPanelTab{x, y, kTabWidth, kTabHeight, label, x + 15.0f, y + 18.0f, 14.0f, y + 26.0f,
                                    state.debugInfoActiveTab == index, hovered},
                      true, w, h);
    // Each tab's rectangle is pushed onto state.uiButtons on every frame it is drawn.
    state.uiButtons.push_back({x, y, kTabWidth, kTabHeight, 0});
    if (hovered && detail::debugPressEdge(&state, &input)) {
        // Switching tabs resets the scroll, so the new section opens at its top.
        state.debugInfoActiveTab = index;
        state.debugInfoScroll = 0.0f;
        detail::debugTakePointer(&state);
    }
}

// Restores the camera orbit, player scale and bounding radius, the first light, the vital stats,
// the four listed resources and the silver. Each part is skipped when its component is missing,
// and only the first Light in the store is treated as the sun.
void resetDebugDefaults(ecs::Registry& registry, ecs::Entity player, ecs::Entity camera, quoravel::GameplayState& state)
{
    if (registry.hasComponent<ecs::CameraControllerComponent>(camera)) {
        ecs::CameraControllerComponent& c = registry.getComponent<ecs::CameraControllerComponent>(camera);
        c.yawDegrees = 0.0f;
        c.pitchDegrees = 0.7f;
        c.radius = 7.317f;
        c.freeCam = false;
    }
    if (registry.hasComponent<ecs::Transform>(player)) {
        registry.getComponent<ecs::Transform>(player).scale = core::Vec3{1.0f, 1.0f, 1.0f};
    }
    if (registry.hasComponent<ecs::MeshRenderer>(player)) {
        registry.getComponent<ecs::MeshRenderer>(player).boundingRadius = 1.0f;
    }
    if (ecs::ComponentArray<ecs::Light>* lights = registry.storeOf<ecs::Light>();
        lights != nullptr && !lights->entities.empty()) {
        const ecs::Entity sun = lights->entities.front();
        lights->components.front().color = quoravel::config::kSunColor;
        lights->components.front().intensity = 6.0f;
        if (registry.hasComponent<ecs::Transform>(sun)) {
            registry.getComponent<ecs::Transform>(sun).position = quoravel::config::kSunPosition;
        }
    }
    state.playerLevel = 1;
    state.playerExperience = 0.0f;
    state.hp = state.hpMax = 100.0f;
    state.mp = state.mpMax = 100.0f;
    state.stamina = state.staminaMax = 100.0f;
    using quoravel::shared::ResourceKind;
    for (const ResourceKind kind : {ResourceKind::Wood, ResourceKind::Shell, ResourceKind::Stone,
                                    ResourceKind::ChickenMeat}) {
        quoravel::resourceCountRef(state, kind) = 0;
    }
    state.silverTaels = 0;
}

} // namespace

float debugInfoPanelHeight(uint32_t screenHeight)
{
    // At most 520 px, and 40 px shorter than the screen on small screens: a 480 px screen gives
    // 440.
    return std::min(static_cast<float>(screenHeight) - 40.0f, 520.0f);
}

void zoomDebugCamera(ecs::Registry& registry, ecs::Entity camera, float delta)
{
    if (registry.hasComponent<ecs::CameraControllerComponent>(camera)) {
        float& radius = registry.getComponent<ecs::CameraControllerComponent>(camera).radius;
        // The orbit radius stays within [1.5, 60]; for example 59 + 2 gives 60.
        radius = std::clamp(radius + delta, 1.5f, 60.0f);
    }
}

void drawDebugInfoPanelButtonRow(UITextSystem& ui, ecs::Registry& registry, ecs::Entity player, ecs::Entity camera,
                                 quoravel::GameplayState& state, const platform::InputState& input,
                                 platform::Window* window, float x, float y, float width, float rightMargin,
                                 float gap, float height, const std::string& copyText, uint32_t screenWidth,
                                 uint32_t screenHeight)
{
    // Buttons are laid out right to left from the right margin, each one gap to the left of the
    // previous. With x = 0, width 500, margin 12 and gap 8, copy starts at 403, reset at 310, zoom
    // in at 242, zoom out at 174 and clear at 66.
    const float copyX = x + width - rightMargin - 85.0f;
    const float resetX = copyX - gap - 85.0f;
    const float zoomInX = resetX - gap - 60.0f;
    const float zoomOutX = zoomInX - gap - 60.0f;
    const float clearX = zoomOutX - gap - 100.0f;
    // All five buttons are drawn before any action runs, so a click on one still leaves the whole
    // row drawn this frame.
    auto button = [&](int32_t key, float bx, float bw) {
        return drawDebugPanelButton(&ui, &state, &input, window, quoravel::i18n::get(StringKey{key}), bx, y, bw,
                                    height, screenWidth, screenHeight, 14.0f);
    };
    const bool copy = button(469, copyX, 85.0f);
    const bool reset = button(470, resetX, 85.0f);
    const bool zoomIn = button(471, zoomInX, 60.0f);
    const bool zoomOut = button(472, zoomOutX, 60.0f);
    const bool clear = button(473, clearX, 100.0f);
    if (clear) {
        state.clearWeatherRequest = 1;
    }
    if (zoomIn || zoomOut) {
        // Zoom in shrinks the orbit radius by 2; zoom out grows it by 2.
        zoomDebugCamera(registry, camera, zoomIn ? -2.0f : 2.0f);
    }
    if (reset) {
        resetDebugDefaults(registry, player, camera, state);
    }
    if (copy && window != nullptr) {
        window->setClipboardText(copyText);
    }
}

void drawDebugInfoPanel(UITextSystem& ui, ecs::Registry& registry, ecs::Entity player, ecs::Entity camera,
                        quoravel::GameplayState& state, const platform::InputState& input, platform::Window* window,
                        uint32_t screenWidth, uint32_t screenHeight)
{
    const uint32_t w = screenWidth;
    const uint32_t h = screenHeight;
    // A negative stored coordinate places the panel at 20 on that axis.
    float px = state.debugInfoX < 0.0f ? 20.0f : state.debugInfoX;
    float py = state.debugInfoY < 0.0f ? 20.0f : state.debugInfoY;

    // Drag by the title bar; only a press starts it.
    if (input.mouseLeftDown) {
        // The latch is 0 only on the first held frame. A drag therefore starts only on a press
        // inside the title bar, not when a held button slides onto it.
        if (state.debugInfoButtonLatch == 0 && over(input, px, py, kWidth, kTitleBar)) {
            state.debugInfoDragging = 1;
            state.debugInfoGrabX = input.mouseX - px;
            state.debugInfoGrabY = input.mouseY - py;
            detail::debugTakePointer(&state);
        }
        state.debugInfoButtonLatch = 1;
        if (state.debugInfoDragging) {
            state.debugInfoX = input.mouseX - state.debugInfoGrabX;
            state.debugInfoY = input.mouseY - state.debugInfoGrabY;
            // px and py follow the drag at once, so this frame already draws at the new place.
            px = state.debugInfoX;
            py = state.debugInfoY;
        }
    } else {
        // Releasing the button ends both drags and any held property slider.
        state.debugInfoDragging = 0;
        state.debugInfoScrollbarDragging = 0;
        state.debugInfoButtonLatch = 0;
        state.activeDebugPropertyId = -1;
    }

    const float ph = debugInfoPanelHeight(h);
    // Content starts 83 px below the panel top, below the title bar and the tabs, and ends where
    // the 46 px footer begins.
    const float ct = py + 83.0f;
    const float cb = py + ph - kFooterHeight;
    const float vh = cb - ct;

    // Scrolling, from the content height of the previous frame.
    const float contentHeight = state.debugInfoContentHeight;
    // range is how far the content can scroll; scroll is kept in [-range, 0], where 0 is the top.
    const float range = contentHeight - vh;
    const bool scrollable = contentHeight > vh;
    float thumbHeight = 0.0f;
    float thumbTop = ct;
    bool thumbHovered = false;
    const float barX = px + kWidth - kScrollbarWidth - 5.0f;
    // Maps scroll to the thumb's top: scroll 0 puts it at ct and scroll -range at cb -
    // thumbHeight.
    auto thumbTopFor = [&](float scroll) {
        return range > 0.001f ? ct + (-scroll / range) * (vh - thumbHeight) : ct;
    };
    if (scrollable) {
        // The thumb is the visible share of the track, at least 20 px: vh 391 and content 782 give
        // 195.5.
        thumbHeight = std::max(20.0f, vh / contentHeight * vh);
        thumbTop = thumbTopFor(state.debugInfoScroll);
        thumbHovered = input.mouseX >= barX && input.mouseX <= barX + kScrollbarWidth && input.mouseY >= ct &&
                       input.mouseY <= cb && input.mouseY >= thumbTop && input.mouseY <= thumbTop + thumbHeight;
        if (thumbHovered && detail::debugPressEdge(&state, &input)) {
            state.debugInfoScrollbarDragging = 1;
            state.debugInfoScrollbarGrab = input.mouseY - thumbTop;
            detail::debugTakePointer(&state);
        }
        if (state.debugInfoScrollbarDragging) {
            // Dragging maps the pointer, less the grab offset, back through the thumb's travel: t
            // = 0.5 gives scroll -range / 2.
            const float t = std::clamp((input.mouseY - state.debugInfoScrollbarGrab - ct) / (vh - thumbHeight), 0.0f,
                                       1.0f);
            state.debugInfoScroll = -t * range;
        }
        const float wheel = input.panY + input.wheelScroll;
        // The wheel and pan scroll only while the pointer is over the panel and the thumb is not
        // being dragged.
        if (over(input, px, py, kWidth, ph) && wheel != 0.0f && state.debugInfoScrollbarDragging == 0) {
            state.debugInfoScroll = std::clamp(state.debugInfoScroll + wheel, -range, 0.0f);
        }
        // Clamped again because the range comes from last frame's content height, and a stored
        // scroll can fall outside a range that has shrunk.
        state.debugInfoScroll = std::clamp(state.debugInfoScroll, -range, 0.0f);
        thumbTop = thumbTopFor(state.debugInfoScroll);
    } else {
        state.debugInfoScroll = 0.0f;
    }

    // The whole panel rectangle is registered before any of its controls.
    state.uiButtons.push_back({px, py, kWidth, ph, 0});
    ui.drawRect(px, py, kWidth, ph, core::Vec3{0.08f, 0.08f, 0.10f}, w, h, 0.95f, false, 6.0f);
    ui.drawRect(px, py, kWidth, 3.0f, kAccent, w, h, 1.0f, true, 6.0f);
    ui.drawText(quoravel::i18n::get(StringKey{468}), px + 12.0f, py + 18.0f, 16.0f, core::Vec3{0.9f, 0.9f, 0.9f}, w,
                h);

    // Close: the rest of the frame is still drawn.
    if (drawDebugPanelCloseButton(&ui, &state, &input, px, py, kWidth, w, h)) {
        state.debugInfoOpen = 0;
        state.debugInfoDragging = 0;
        state.debugInfoScrollbarDragging = 0;
    }

    for (int i = 0; i < 4; ++i) {
        drawDebugInfoPanelTabsBar(ui, state, input, kTabLabels[i], i, px + 12.0f + kTabStep * static_cast<float>(i),
                                  py + 43.0f, w, h);
    }

    if (scrollable) {
        ui.drawRect(barX, ct, kScrollbarWidth, vh, core::Vec3{0.15f, 0.15f, 0.20f}, w, h, 0.8f, false, 4.0f);
        const bool lit = thumbHovered || state.debugInfoScrollbarDragging != 0;
        ui.drawRect(barX, thumbTop, kScrollbarWidth, thumbHeight,
                    lit ? core::Vec3{0.4f, 0.4f, 0.5f} : core::Vec3{0.3f, 0.3f, 0.4f}, w, h, 1.0f, false, 4.0f);
    }

    DebugUIBuilder builder;
    builder.ui = &ui;
    builder.state = &state;
    builder.input = &input;
    builder.x = px;
    builder.width = 480.0f;
    // Rows start shifted by the scroll and are clipped to [ct, cb], so scrolled-off rows advance
    // the cursor without drawing.
    builder.cursorY = ct + state.debugInfoScroll;
    builder.screenWidth = w;
    builder.screenHeight = h;
    builder.clipTop = ct;
    builder.clipBottom = cb;
    // An unknown tab index draws no rows, which measures a content height of 0.
    switch (state.debugInfoActiveTab) {
    case 0:
        drawGeneralDebugSection(builder, registry, camera, player);
        break;
    case 1:
        drawSkillsDebugSection(builder, state);
        break;
    case 2:
        drawStateDebugSection(builder, state);
        break;
    case 3:
        drawAuraDebugSection(builder, state, window);
        break;
    default:
        break;
    }
    // Measured for the next frame's scrolling.
    state.debugInfoContentHeight = builder.cursorY - (ct + state.debugInfoScroll);

    ui.drawRect(px, cb, kWidth, kFooterHeight, core::Vec3{0.11f, 0.11f, 0.14f}, w, h, 0.95f, false, 6.0f);
    ui.drawRect(px, cb, kWidth, 1.0f, kAccent, w, h, 1.0f, true);
    // The footer buttons sit 10 px into the footer and are 26 px tall, with a 12 px right margin
    // and 8 px gaps. Copy sends builder.copyText as this frame's section left it.
    drawDebugInfoPanelButtonRow(ui, registry, player, camera, state, input, window, px, cb + 10.0f, kWidth, 12.0f,
                                8.0f, 26.0f, builder.copyText, w, h);
}

} // namespace vendrel::systems::hud

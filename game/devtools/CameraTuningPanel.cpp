/*
 * Draws a draggable debug panel with two tabs of float sliders that edit camera values in place:
 * the gameplay tab edits the camera entity's CameraControllerComponent and the global
 * g_activeOrbitCameraTuning, and the world map tab edits five fields of GameplayState. Each tab
 * draws its rows through sliderRow and liveLine, which share one y cursor in
 * CameraTuningRowsDrawArgs and skip drawing outside the scroll view. Each tab then returns its
 * values formatted as paste-ready constants, which update hands to the footer's copy button.
 * update handles placement, dragging, tab switching, scrolling and the reset button each frame.
 */
#include "game/devtools/CameraTuningPanel.h"

#include "engine/ecs/Components.h"
#include "engine/systems/UITextSystem.h"
#include "game/camera/OrbitCameraTuning.h"
#include "game/devtools/DebugPanelTab.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugWidgetState.h"
#include "game/devtools/EnvTuningFooter.h"
#include "game/state/GameConfigColors.h"
#include "game/state/GameplayState.h"

#include <cmath>

namespace vendrel::systems::hud {

namespace {

// Panel size in pixels; kHeight also centres the panel vertically the first time it opens.
constexpr float kWidth = 420.0f;
constexpr float kHeight = 600.0f;
constexpr core::Vec3 kLiveColour{0.6f, 0.8f, 0.9f};
// Degrees per radian and radians per degree, for converting between transform rotations and the
// slider values.
constexpr float kDegrees = 57.295776f;
constexpr float kRadians = 0.017453292f;

// One slider: its label, its range, and a pointer to the live value the slider edits directly.
struct Row {
    const char* label;
    float min;
    float max;
    float* value;
};

// Advances y by one step whether or not the row was drawn, so rows keep their positions while
// scrolled. The row's index is its id, which drawFloatSlider receives together with activeSlider.
void sliderRow(CameraTuningRowsDrawArgs& a, int id, const Row& row)
{
    // Draws a row while any part of its 10 px slider band lies between clipTop and clipBottom, so
    // a row half-scrolled past the top still draws.
    if (a.clipTop <= a.y + 10.0f && a.y <= a.clipBottom) {
        drawFloatSlider(a.ui, a.state, a.input, *a.activeSlider, id, row.label, row.min, row.max, a.x, a.y, a.width,
                        10.0f, a.screenWidth, a.screenHeight, *row.value);
    }
    a.y += a.step;
}

void liveLine(CameraTuningRowsDrawArgs& a, const char* text)
{
    // Text is clipped by its baseline alone. A null ui only skips drawing; the cursor still
    // advances.
    if (a.ui != nullptr && a.clipTop <= a.y && a.y <= a.clipBottom) {
        a.ui->drawText(text, a.x, a.y, 13.0f, kLiveColour, a.screenWidth, a.screenHeight);
    }
    a.y += a.step;
}

} // namespace

// Returns an empty string without drawing or moving y when the registry is null or the camera
// lacks a controller or Transform; the copy button then gets empty text.
std::string drawGameplayCameraTuningTab(CameraTuningRowsDrawArgs& a, const CameraTuningSceneRefs& refs)
{
    if (refs.registry == nullptr) {
        return {};
    }
    ecs::Registry& registry = *refs.registry;
    if (!registry.hasComponent<ecs::CameraControllerComponent>(refs.camera) ||
        !registry.hasComponent<ecs::Transform>(refs.camera)) {
        return {};
    }
    ecs::CameraControllerComponent& c = registry.getComponent<ecs::CameraControllerComponent>(refs.camera);
    // The tuning is a global, so slider edits reach every reader of g_activeOrbitCameraTuning at
    // once.
    quoravel::tuning::OrbitCameraTuning& t = quoravel::tuning::g_activeOrbitCameraTuning;
    // The row count must match the loop bound below and the 588 px contentHeight in update: 17
    // sliders plus 4 live lines at 28 px each is 21 × 28 = 588.
    const Row rows[17] = {
        {"Yaw (deg)", -180.0f, 180.0f, &c.yawDegrees},
        {"Pitch requested (deg)", -89.0f, 89.0f, &c.pitchDegrees},
        {"Zoom radius (m)", 0.5f, 120.0f, &c.radius},
        {"Target offset X (m)", -30.0f, 30.0f, &c.targetOffset.x},
        {"Target offset Z (m)", -30.0f, 30.0f, &c.targetOffset.z},
        {"Look-at height above root (m)", -1.0f, 3.0f, &t.targetHeightAboveRoot},
        {"Min camera height above feet (m)", 0.0f, 30.0f, &t.minimumCameraHeightAboveFeet},
        {"Limit: min radius (m)", 0.5f, 30.0f, &t.minOrbitRadius},
        {"Limit: max radius (m)", 5.0f, 120.0f, &t.maxOrbitRadius},
        {"Limit: min pitch (deg)", -89.0f, 89.0f, &t.minPitchDegrees},
        {"Limit: max pitch (deg)", -89.0f, 89.0f, &t.maxPitchDegrees},
        {"Input: yaw drag sensitivity", 0.0f, 2.0f, &t.yawDragSensitivity},
        {"Input: pitch drag sensitivity", 0.0f, 2.0f, &t.pitchDragSensitivity},
        {"Input: zoom sensitivity", 0.0f, 60.0f, &t.zoomSensitivity},
        {"Input: pan sensitivity", 0.0f, 0.2f, &t.panSensitivityAtReferenceRadius},
        {"Input: pan reference radius (m)", 1.0f, 40.0f, &t.panSensitivityReferenceRadius},
        {"Input: trackpad axis-lock ratio", 0.0f, 1.0f, &t.trackpadMinorAxisRatioThreshold},
    };
    for (int i = 0; i < 17; ++i) {
        sliderRow(a, i, rows[i]);
    }

    const ecs::Transform& camera = registry.getComponent<ecs::Transform>(refs.camera);
    // If the player has no Transform, distances are measured from the origin.
    core::Vec3 player{0.0f, 0.0f, 0.0f};
    if (registry.hasComponent<ecs::Transform>(refs.player)) {
        player = registry.getComponent<ecs::Transform>(refs.player).position;
    }
    const core::Vec3 p = camera.position;
    // Pitch is read from the camera's transform in radians, not from the controller. It can
    // therefore differ from the requested-pitch slider; 0.5 rad shows as 28.648.
    const float effectivePitch = camera.rotation.x * kDegrees;
    // Feet are taken as 1 m below the player's root. With a player at y 5 and a camera at y 9,
    // this gives 9 − 4 = 5.
    const float heightAboveFeet = p.y - (player.y - 1.0f);
    // Horizontal distance uses only X and Z, so height is ignored.
    const float distance = std::sqrt((p.x - player.x) * (p.x - player.x) + (p.z - player.z) * (p.z - player.z));
    char line[128];
    // Widens each float explicitly, so every %f receives a double.
    auto d = [](float v) { return static_cast<double>(v); };
    detail::debugFormatBounded(line, sizeof line, "%s: %.3f", "Live: effective pitch (deg)", d(effectivePitch));
    liveLine(a, line);
    detail::debugFormatBounded(line, sizeof line, "%s: %.3f", "Live: camera height above feet (m)",
                               d(heightAboveFeet));
    liveLine(a, line);
    detail::debugFormatBounded(line, sizeof line, "%s: %.3f", "Live: horizontal distance to player (m)", d(distance));
    liveLine(a, line);
    detail::debugFormatBounded(line, sizeof line, "%s: %.2f, %.2f, %.2f", "Live: camera position", d(p.x), d(p.y),
                               d(p.z));
    liveLine(a, line);

    char copy[2048];
    // The trailing f after each %.3f makes each edited value paste as a float literal (7.317
    // becomes "7.317f"). The derived live values at the end have no suffix. debugFormatBounded is
    // given the size of the 2048-byte buffer.
    detail::debugFormatBounded(
        copy, sizeof copy,
        "kGameplayCameraYawDegrees = %.3ff\nkGameplayCameraPitchDegrees = %.3ff\nkGameplayCameraOrbitRadius = "
        "%.3ff\nkGameplayCameraTargetOffsetAlongViewForward = %.3ff\nkGameplayCameraTargetOffsetAlongViewRight = "
        "%.3ff\ntargetHeightAboveRoot = %.3ff\nminimumCameraHeightAboveFeet = %.3ff\nminOrbitRadius = "
        "%.3ff\nmaxOrbitRadius = %.3ff\nminPitchDegrees = %.3ff\nmaxPitchDegrees = %.3ff\nyawDragSensitivity = "
        "%.3ff\npitchDragSensitivity = %.3ff\nzoomSensitivity = %.3ff\npanSensitivityAtReferenceRadius = "
        "%.3ff\npanSensitivityReferenceRadius = %.3ff\ntrackpadMinorAxisRatioThreshold = "
        "%.3ff\neffectivePitchDegrees = %.3f\ncameraHeightAboveFeet = %.3f\nhorizontalDistanceToPlayer = "
        "%.3f\ncameraWorldPosition = %.3f, %.3f, %.3f",
        d(c.yawDegrees), d(c.pitchDegrees), d(c.radius), d(c.targetOffset.x), d(c.targetOffset.z),
        d(t.targetHeightAboveRoot), d(t.minimumCameraHeightAboveFeet), d(t.minOrbitRadius), d(t.maxOrbitRadius),
        d(t.minPitchDegrees), d(t.maxPitchDegrees), d(t.yawDragSensitivity), d(t.pitchDragSensitivity),
        d(t.zoomSensitivity), d(t.panSensitivityAtReferenceRadius), d(t.panSensitivityReferenceRadius),
        d(t.trackpadMinorAxisRatioThreshold), d(effectivePitch), d(heightAboveFeet), d(distance), d(p.x), d(p.y),
        d(p.z));
    return copy;
}

// There is no guard here, so a.state must be non-null.
std::string drawWorldMapCameraTuningTab(CameraTuningRowsDrawArgs& a)
{
    quoravel::GameplayState& s = *a.state;
    const Row rows[5] = {
        {"Yaw (deg)", -180.0f, 180.0f, &s.worldMapCameraYawDegrees},
        {"Pitch (deg)", -89.0f, 89.0f, &s.worldMapCameraPitchDegrees},
        {"Zoom radius (m)", 6.0f, 40.0f, &s.worldMapCameraRadius},
        {"Pan X (m)", -12.0f, 12.0f, &s.worldMapCameraPanX},
        {"Pan Z (m)", -12.0f, 12.0f, &s.worldMapCameraPanZ},
    };
    for (int i = 0; i < 5; ++i) {
        sliderRow(a, i, rows[i]);
    }
    const core::Vec3 m = quoravel::config::kWorldMapViewportCenterLocal;
    const float yaw = s.worldMapCameraYawDegrees * kRadians;
    const float pitch = s.worldMapCameraPitchDegrees * kRadians;
    const float r = s.worldMapCameraRadius;
    // The orbit target is the viewport centre moved by the pan on X and Z; its height stays at the
    // centre's Y.
    const core::Vec3 target{s.worldMapCameraPanX + m.x, m.y, s.worldMapCameraPanZ + m.z};
    // The camera sits r back from the target along (cos yaw·cos pitch, sin pitch, sin yaw·cos
    // pitch). For yaw 0, pitch 30° and r 10, that is 8.66 m toward −X and 5 m below the target.
    const core::Vec3 position{target.x - r * std::cos(yaw) * std::cos(pitch), target.y - r * std::sin(pitch),
                              target.z - r * std::sin(yaw) * std::cos(pitch)};
    auto d = [](float v) { return static_cast<double>(v); };
    char line[128];
    detail::debugFormatBounded(line, sizeof line, "%s: %.2f, %.2f, %.2f", "Live: viewport camera position",
                               d(position.x), d(position.y), d(position.z));
    liveLine(a, line);
    detail::debugFormatBounded(line, sizeof line, "%s: %.2f, %.2f, %.2f", "Live: viewport camera target", d(target.x),
                               d(target.y), d(target.z));
    liveLine(a, line);
    char copy[2048];
    detail::debugFormatBounded(copy, sizeof copy,
                               "kWorldMapCameraDefaultYawDegrees = %.3ff\nkWorldMapCameraDefaultPitchDegrees = "
                               "%.3ff\nkWorldMapCameraDefaultRadius = %.3ff\nkWorldMapCameraDefaultPanX = "
                               "%.3ff\nkWorldMapCameraDefaultPanZ = %.3ff\nviewportCameraPosition = %.3f, %.3f, "
                               "%.3f\nviewportCameraTarget = %.3f, %.3f, %.3f",
                               d(s.worldMapCameraYawDegrees), d(s.worldMapCameraPitchDegrees),
                               d(s.worldMapCameraRadius), d(s.worldMapCameraPanX), d(s.worldMapCameraPanZ),
                               d(position.x), d(position.y), d(position.z), d(target.x), d(target.y), d(target.z));
    return copy;
}

void CameraTuningPanel::update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                               platform::Window* window, const CameraTuningSceneRefs& refs, uint32_t screenWidth,
                               uint32_t screenHeight)
{
    // A closed panel draws nothing and drops any slider drag, so reopening does not resume an old
    // drag.
    if (!open) {
        activeSlider = -1;
        return;
    }
    const uint32_t w = screenWidth;
    const uint32_t h = screenHeight;
    // Switching tabs scrolls back to the top, because the two tabs have different content heights.
    if (activeTab != lastTab) {
        lastTab = activeTab;
        scroll.scrollOffset = 0.0f;
    }
    // A negative x means the panel has never been placed (the frame starts at −1). It opens 40 px
    // from the left edge and centred vertically; for h = 1080 that gives y = 240.
    if (frame.x < 0.0f) {
        frame.x = 40.0f;
        frame.y = (static_cast<float>(h) - kHeight) / 2.0f;
    }
    // Takes the button state before updateDrag runs, for the scroll layout below.
    const bool wasDown = frame.wasDown;
    // Only the top 30 px header strip starts a drag.
    frame.updateDrag(input, kWidth, 30.0f, state);
    const float px = frame.x;
    const float py = frame.y;

    ui.drawRect(px, py, kWidth, kHeight, core::Vec3{0.06f, 0.06f, 0.08f}, w, h, 1.0f, false, 6.0f);
    ui.drawRect(px, py, kWidth, 4.0f, core::Vec3{0.85f, 0.65f, 0.30f}, w, h, 1.0f, false, 6.0f);
    ui.drawText("CAMERA TUNING (drag header)", px + 16.0f, py + 26.0f, 16.0f, core::Vec3{0.9f, 0.9f, 0.9f}, w, h);
    // Records the whole panel rectangle in state.uiButtons; the tab rectangles are recorded in the
    // same way below.
    state.uiButtons.push_back({px, py, kWidth, kHeight, 0});
    // Closing returns before the tabs and footer are drawn, and also ends any header drag.
    if (drawDebugPanelCloseButton(&ui, &state, &input, px, py, kWidth, w, h)) {
        open = false;
        frame.dragging = false;
        return;
    }

    // A press is the first frame the left button is down, so holding the button does not keep
    // re-selecting a tab.
    const bool press = input.mouseLeftDown && state.previousMouseLeftDown == 0;
    // Two 208 px tabs placed 210 px apart fill the 420 px width.
    for (int i = 0; i < 2; ++i) {
        const float tx = px + 210.0f * static_cast<float>(i);
        const bool hovered = detail::debugPointerOver(&input, tx, py + 40.0f, 208.0f, 26.0f);
        drawDebugPanelTab(ui,
                          DebugPanelTab{tx, py + 40.0f, 208.0f, 26.0f, kCameraTuningTabLabels[i], tx + 8.0f, py + 57.0f,
                                        12.0f, py + 64.0f, activeTab == i, hovered},
                          false, w, h);
        state.uiButtons.push_back({tx, py + 40.0f, 208.0f, 26.0f, 0});
        if (press && hovered) {
            activeTab = i;
            // A tab click marks the pointer as over the UI for the rest of this frame.
            state.pointerOverUi = 1;
        }
    }

    const float top = py + 96.0f;
    const float footerY = py + 556.0f;
    const float bottom = footerY - 16.0f;
    // Must equal the rows the active tab draws times the 28 px step: world map has 7 × 28 = 196,
    // gameplay has 21 × 28 = 588.
    contentHeight = activeTab == 1 ? 196.0f : 588.0f;
    // computeScrollableContentLayout takes pointerTaken by reference and may set it. The state
    // flag is only ever set from it here, never cleared.
    bool pointerTaken = state.pointerOverUi != 0;
    const ScrollableContentLayout layout = computeScrollableContentLayout(scroll, input, pointerTaken, wasDown, px,
                                                                          top, bottom, px + kWidth, contentHeight);
    if (pointerTaken) {
        state.pointerOverUi = 1;
    }

    // Rows start at top plus the scroll offset (the offset moves the content when scrolled) and
    // are clipped to the view between top and bottom.
    CameraTuningRowsDrawArgs args{&ui,   &state, &input,       &activeSlider, px + 16.0f, top + scroll.scrollOffset,
                                  372.0f, 28.0f, w, h, top, bottom};
    const std::string copyText =
        activeTab == 1 ? drawWorldMapCameraTuningTab(args) : drawGameplayCameraTuningTab(args, refs);

    // A scrollbar is drawn only when the layout reports overflow. Its thumb brightens while
    // hovered or dragged.
    if (layout.scrollable) {
        ui.drawRect(layout.scrollbarX, top, layout.scrollbarWidth, layout.viewHeight, core::Vec3{0.15f, 0.15f, 0.20f},
                    w, h, 0.8f, false, 4.0f);
        const bool lit = layout.thumbHovered || scroll.draggingThumb;
        ui.drawRect(layout.scrollbarX, layout.thumbY, layout.scrollbarWidth, layout.thumbHeight,
                    lit ? core::Vec3{0.4f, 0.4f, 0.5f} : core::Vec3{0.3f, 0.3f, 0.4f}, w, h, 1.0f, false, 4.0f);
    }

    const EnvTuningFooterClicks clicks =
        drawEnvTuningFooterButtons(ui, state, input, window, px, footerY, copyText, w, h);
    // Everything after this point runs only on the frame the reset button is clicked.
    if (!clicks.reset) {
        return;
    }
    if (activeTab == 1) {
        // World map defaults come from a default-constructed GameplayState, so they follow its
        // member initialisers.
        const quoravel::GameplayState defaults;
        state.worldMapCameraYawDegrees = defaults.worldMapCameraYawDegrees;
        state.worldMapCameraPitchDegrees = defaults.worldMapCameraPitchDegrees;
        state.worldMapCameraRadius = defaults.worldMapCameraRadius;
        state.worldMapCameraPanX = defaults.worldMapCameraPanX;
        state.worldMapCameraPanZ = defaults.worldMapCameraPanZ;
    } else if (refs.registry != nullptr && refs.registry->hasComponent<ecs::CameraControllerComponent>(refs.camera) &&
               refs.registry->hasComponent<ecs::Transform>(refs.camera)) {
        ecs::CameraControllerComponent& c = refs.registry->getComponent<ecs::CameraControllerComponent>(refs.camera);
        c.yawDegrees = 0.0f;
        c.pitchDegrees = 0.7f;
        c.radius = 7.317f;
        c.targetOffset.x = -2.411f;
        c.targetOffset.y = 0.0f;
        c.targetOffset.z = -0.522f;
        c.freeCam = false;
        quoravel::tuning::g_activeOrbitCameraTuning = quoravel::tuning::OrbitCameraTuning{};
    }
}

} // namespace vendrel::systems::hud

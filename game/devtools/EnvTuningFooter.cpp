/*
 * Draws the shared two-button footer for the tuning panels and reports which button saw a fresh
 * press. COPY STATE puts the caller's prompt text on the clipboard here. RESET DEFAULT only
 * reports its press, and the caller does the resetting. Both buttons register hit rectangles and
 * take the pointer on a click, so a press on them never reaches the world.
 */
#include "game/devtools/EnvTuningFooter.h"

#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugWidgetState.h"
#include "game/state/GameplayState.h"

namespace vendrel::systems::hud {

namespace {

constexpr float kButtonWidth = 160.0f;
constexpr float kButtonHeight = 28.0f;

// A flat button with its own face colours; true on a press edge over it.
bool footerButton(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                  const char* label, float x, float y, const core::Vec3& face, const core::Vec3& hoveredFace,
                  uint32_t w, uint32_t h)
{
    // Hover uses the fixed 160 x 28 size, the same rectangle that is drawn and registered.
    const bool hovered = detail::debugPointerOver(&input, x, y, kButtonWidth, kButtonHeight);
    // The face colour changes on hover alone, before any press.
    ui.drawRect(x, y, kButtonWidth, kButtonHeight, hovered ? hoveredFace : face, w, h, 1.0f, true, 6.0f);
    // Text is drawn at 14 px, offset 10 px in and 20 px down, which puts the baseline near the
    // bottom of the 28 px face.
    ui.drawText(label, x + 10.0f, y + 20.0f, 14.0f, core::Vec3{1.0f, 1.0f, 1.0f}, w, h);
    // Registered whether hovered or not, so a press anywhere on the button is shielded from the
    // world in every frame it is drawn.
    detail::debugRegisterHit(&state, x, y, kButtonWidth, kButtonHeight);
    const bool clicked = hovered && detail::debugPressEdge(&state, &input);
    if (clicked) {
        detail::debugTakePointer(&state);
    }
    return clicked;
}

} // namespace

EnvTuningFooterClicks drawEnvTuningFooterButtons(UITextSystem& ui, quoravel::GameplayState& state,
                                                 const platform::InputState& input, platform::Window* window, float x,
                                                 float y, const std::string& prompt, uint32_t screenWidth,
                                                 uint32_t screenHeight)
{
    EnvTuningFooterClicks clicks;
    clicks.copy = footerButton(ui, state, input, "COPY STATE", x + 16.0f, y, core::Vec3{0.18f, 0.22f, 0.28f},
                               core::Vec3{0.25f, 0.30f, 0.40f}, screenWidth, screenHeight);
    // Without a window the click is still reported, but nothing reaches the clipboard.
    if (clicks.copy && window != nullptr) {
        window->setClipboardText(prompt);
    }
    // 186 = 16 + 160 + 10, so the second button starts 10 px after the first ends.
    clicks.reset = footerButton(ui, state, input, "RESET DEFAULT", x + 186.0f, y, core::Vec3{0.28f, 0.18f, 0.18f},
                                core::Vec3{0.40f, 0.25f, 0.25f}, screenWidth, screenHeight);
    return clicks;
}

} // namespace vendrel::systems::hud

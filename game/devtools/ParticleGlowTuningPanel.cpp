/*
 * Draws the particle glow tuning panel and edits the live glow records it points at. Each frame,
 * update picks one record through the active tab's kTabBindings entry and takes it as a reference,
 * so every slider writes straight into GameplayState. The sliders share
 * GameplayState::activeDebugPropertyId as their held id. The copy button turns the same record
 * into source lines, prefixed with the tab's name, and puts them on the clipboard.
 */
#include "game/devtools/ParticleGlowTuningPanel.h"

#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/TuningSliderRow.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"

namespace vendrel::systems::hud {

namespace particle_glow_panel_layout {

// Indexed by tab number. Each entry holds the tab label's string key, a member pointer to the
// record in GameplayState that the tab edits, and the prefix that the copied lines start with.
const TabBinding kTabBindings[4] = {
    {493, &quoravel::GameplayState::wingGlowTuning, "state.wingGlowTuning"},
    {445, &quoravel::GameplayState::riverbankGlowTuning, "state.riverbankGlowTuning"},
    {494, &quoravel::GameplayState::campfireGlowTuning, "state.campfireGlowTuning"},
    {495, &quoravel::GameplayState::auraGlowTuning, "state.auraGlowTuning"},
};

} // namespace particle_glow_panel_layout

namespace {

using quoravel::i18n::StringKey;

constexpr float kWidth = 450.0f;
constexpr float kHeight = 600.0f;
constexpr float kTabWidth = 97.5f;
// A tab step of 102.5 with a tab width of 97.5 leaves a 5-unit gap between tabs. The four tabs end
// at 20 + 3 × 102.5 + 97.5 = 425, inside the 450-wide panel.
constexpr float kTabStep = 102.5f;
constexpr core::Vec3 kWhite{1.0f, 1.0f, 1.0f};

const char* text(int32_t key) { return quoravel::i18n::get(StringKey{key}); }

} // namespace

void drawParticleGlowSlider(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                            float x, float& y, uint32_t screenWidth, uint32_t screenHeight, const char* label,
                            float& value, float min, float max, int id)
{
    drawTuningSliderRow(ui, state, input, label, x, y, screenWidth, screenHeight, value, min, max, id,
                        state.activeDebugPropertyId, TuningSliderColours{});
}

std::string formatParticleGlowTuning(const char* name, const quoravel::ParticleGlowTuning& t)
{
    // Widens each float to double for the printf-style varargs.
    auto d = [](float v) { return static_cast<double>(v); };
    char buffer[1024];
    // Each value is printed with %.3f followed by a literal f, so it reads as a float literal. For
    // example, name "state.wingGlowTuning" with particlesPerFrame 12 gives
    // "state.wingGlowTuning.particlesPerFrame = 12.000f;".
    detail::debugFormatBounded(
        buffer, sizeof buffer,
        "%s.particlesPerFrame = %.3ff;\n%s.scatterRadius = %.3ff;\n"
        "%s.leftWingTipLocal = core::Vec3(%.3ff, %.3ff, %.3ff);\n"
        "%s.rightWingTipLocal = core::Vec3(%.3ff, %.3ff, %.3ff);\n%s.startScale = %.3ff;\n%s.endScale = %.3ff;\n"
        "%s.lifetimeMin = %.3ff;\n%s.lifetimeSpan = %.3ff;\n%s.driftSpeedMax = %.3ff;",
        name, d(t.particlesPerFrame), name, d(t.scatterRadius), name, d(t.leftWingTipLocal.x),
        d(t.leftWingTipLocal.y), d(t.leftWingTipLocal.z), name, d(t.rightWingTipLocal.x), d(t.rightWingTipLocal.y),
        d(t.rightWingTipLocal.z), name, d(t.startScale), name, d(t.endScale), name, d(t.lifetimeMin), name,
        d(t.lifetimeSpan), name, d(t.driftSpeedMax));
    return buffer;
}

void copyParticleGlowTuningToClipboard(platform::Window* window, const char* name,
                                       const quoravel::ParticleGlowTuning& tuning)
{
    // With no window there is nothing to copy into, so the click does nothing.
    if (window != nullptr) {
        window->setClipboardText(formatParticleGlowTuning(name, tuning));
    }
}

void ParticleGlowTuningPanel::update(UITextSystem& ui, quoravel::GameplayState& state,
                                     const platform::InputState& input, platform::Window* window,
                                     uint32_t screenWidth, uint32_t screenHeight)
{
    if (state.glowPanelOpen == 0) {
        return;
    }
    using particle_glow_panel_layout::kTabBindings;
    const uint32_t w = screenWidth;
    const uint32_t h = screenHeight;
    // previousMouseDown is the panel's own copy of last frame's button state, kept between
    // updates.
    dragTuningPanelHeader(state, input, state.glowPanelPosition, state.glowPanelDragging, state.glowPanelGrabOffset,
                          previousMouseDown, kWidth);
    // The held row id is dropped as soon as the button is up, so the next press can take any row,
    // on this panel or on any other that shares the id.
    if (!input.mouseLeftDown) {
        state.activeDebugPropertyId = -1;
    }
    const float px = state.glowPanelPosition.x;
    const float py = state.glowPanelPosition.y;

    ui.drawRect(px, py, kWidth, kHeight, core::Vec3{0.1f, 0.1f, 0.15f}, w, h, 0.9f, false, 6.0f);
    ui.drawRect(px, py, kWidth, 4.0f, core::Vec3{0.0f, 0.8f, 1.0f}, w, h, 1.0f, false, 6.0f);
    // Adds the whole panel rectangle to uiButtons with id 0.
    state.uiButtons.push_back({px, py, kWidth, kHeight, 0});
    ui.drawText(text(492), px + 20.0f, py + 20.0f, 20.0f, kWhite, w, h);
    if (drawDebugPanelCloseButton(&ui, &state, &input, px, py, kWidth, w, h)) {
        // Dragging is cleared as well, so a reopened panel does not start mid-drag.
        state.glowPanelOpen = 0;
        state.glowPanelDragging = 0;
    }

    for (int i = 0; i < 4; ++i) {
        if (drawDebugPanelButton(&ui, &state, &input, window, text(kTabBindings[i].labelKey),
                                 px + 20.0f + static_cast<float>(i) * kTabStep, py + 60.0f, kTabWidth, 30.0f, w, h,
                                 20.0f)) {
            state.glowPanelTab = i;
        }
    }
    // An out-of-range glowPanelTab falls back to tab 0 for this frame. The stored value is left
    // unchanged.
    const int tab = state.glowPanelTab >= 0 && state.glowPanelTab < 4 ? state.glowPanelTab : 0;
    ui.drawRect(px + 20.0f + kTabStep * static_cast<float>(tab), py + 90.0f, kTabWidth, 2.0f,
                core::Vec3{1.0f, 0.8f, 0.0f}, w, h);
    // A reference into GameplayState, not a copy, so every slider below edits the live tuning.
    quoravel::ParticleGlowTuning& t = state.*(kTabBindings[tab].record);

    const float x = px + 20.0f;
    float y = py + 110.0f;
    // Slider ids must be unique within a tab. Here they are 1–2, then 11–13 for the left wing tip,
    // 3–5 for the right wing tip, and 6–10 for the rows below.
    drawParticleGlowSlider(ui, state, input, x, y, w, h, "Particles/Fr", t.particlesPerFrame, 0.0f, 100.0f, 1);
    drawParticleGlowSlider(ui, state, input, x, y, w, h, text(431), t.scatterRadius, 0.0f, 10.0f, 2);
    // Only the wing tab (tab 0) shows the six wing-tip rows.
    if (tab == 0) {
        float* const left[3] = {&t.leftWingTipLocal.x, &t.leftWingTipLocal.y, &t.leftWingTipLocal.z};
        float* const right[3] = {&t.rightWingTipLocal.x, &t.rightWingTipLocal.y, &t.rightWingTipLocal.z};
        for (int i = 0; i < 3; ++i) {
            drawParticleGlowSlider(ui, state, input, x, y, w, h, text(496 + i), *left[i], -3.0f, 3.0f, 11 + i);
        }
        for (int i = 0; i < 3; ++i) {
            drawParticleGlowSlider(ui, state, input, x, y, w, h, text(499 + i), *right[i], -3.0f, 3.0f, 3 + i);
        }
    } else {
        // 180 is six rows at 30 each, the space the wing-tip rows take on tab 0.
        y += 180.0f; // the wing-tip rows' place stays empty so the rows below keep their position
    }
    y += 10.0f;
    drawParticleGlowSlider(ui, state, input, x, y, w, h, text(432), t.startScale, 0.0f, 1.0f, 6);
    drawParticleGlowSlider(ui, state, input, x, y, w, h, text(433), t.endScale, 0.0f, 1.0f, 7);
    drawParticleGlowSlider(ui, state, input, x, y, w, h, text(434), t.lifetimeMin, 0.01f, 1.0f, 8);
    drawParticleGlowSlider(ui, state, input, x, y, w, h, text(435), t.lifetimeSpan, 0.0f, 1.0f, 9);
    drawParticleGlowSlider(ui, state, input, x, y, w, h, text(436), t.driftSpeedMax, 0.0f, 2.0f, 10);

    // The copy button sits 20 below the last row and is 410 wide, which leaves a 20 margin on each
    // side of the 450 panel.
    if (drawDebugPanelButton(&ui, &state, &input, window, text(502), px + 20.0f, y + 20.0f, 410.0f, 30.0f, w, h,
                             20.0f)) {
        copyParticleGlowTuningToClipboard(window, kTabBindings[tab].name, t);
    }
}

} // namespace vendrel::systems::hud

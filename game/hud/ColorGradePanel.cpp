/*
 * Edits a ColorGradeParams through a draggable developer panel and pushes it to the
 * ForwardRenderer. sliderValue maps the sixteen sliders onto the four Vec4 fields, so each slider
 * writes its float in place. ColorGradePanelState holds only references, so those writes, the open
 * flag and the frame position reach the caller's storage even though the struct is passed by
 * value. Copy formats the values as source text for the clipboard; Reset restores the renderer's
 * default constants.
 */
#include "game/hud/ColorGradePanel.h"

#include "engine/systems/hud/HudPalette.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/i18n/I18n.h"

#include <cstdio>
#include <string>

namespace vendrel::systems::hud {

namespace {

constexpr float kPanelWidth = 380.0f;
constexpr float kPanelHeight = 600.0f;

struct SliderRow {
    int key;
    float max;
};

// Label key and upper bound of each slider in vector order; every range starts at 0.
constexpr SliderRow kSliders[16] = {
    {395, 1.5f}, {396, 1.5f}, {397, 1.5f}, {398, 1.0f}, {399, 1.5f}, {400, 1.5f}, {401, 1.5f}, {402, 1.0f},
    {403, 2.0f}, {404, 2.0f}, {405, 2.0f}, {406, 1.0f}, {407, 5.0f}, {408, 1.0f}, {409, 1.0f}, {410, 1.0f},
};

float& sliderValue(renderer::ColorGradeParams& params, int index)
{
    core::Vec4* vectors[4] = {&params.shadowTintAndStrength, &params.highlightTintAndStrength,
                              &params.saturationContrastExposureVignette, &params.extraConfig};
    // Slider i edits vector i / 4, component i % 4: for example, slider 9 is
    // saturationContrastExposureVignette.y. i must be 0 to 15.
    core::Vec4& v = *vectors[index / 4];
    switch (index % 4) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: return v.w;
    }
}

} // namespace

size_t formatColorGradeClipboardText(char* out, size_t outSize, const renderer::ColorGradeParams& p)
{
    const auto d = [](float v) { return static_cast<double>(v); };
    // Each %.3ff prints three decimals followed by a literal f, so the lines paste as float
    // literals such as 1.250f.
    const int written = std::snprintf(
        out, outSize,
        "vendrel::core::Vec4(%.3ff, %.3ff, %.3ff, %.3ff),\n"
        "vendrel::core::Vec4(%.3ff, %.3ff, %.3ff, %.3ff),\n"
        "vendrel::core::Vec4(%.3ff, %.3ff, %.3ff, %.3ff),\n"
        "vendrel::core::Vec4(%.3ff, %.3ff, %.3ff, %.3ff)",
        d(p.shadowTintAndStrength.x), d(p.shadowTintAndStrength.y), d(p.shadowTintAndStrength.z),
        d(p.shadowTintAndStrength.w), d(p.highlightTintAndStrength.x), d(p.highlightTintAndStrength.y),
        d(p.highlightTintAndStrength.z), d(p.highlightTintAndStrength.w), d(p.saturationContrastExposureVignette.x),
        d(p.saturationContrastExposureVignette.y), d(p.saturationContrastExposureVignette.z),
        d(p.saturationContrastExposureVignette.w), d(p.extraConfig.x), d(p.extraConfig.y), d(p.extraConfig.z),
        d(p.extraConfig.w));
    // A negative result signals an encoding error, and with outSize 0 nothing was written; both
    // report 0 instead of computing outSize - 1.
    if (written < 0 || outSize == 0) {
        return 0;
    }
    // snprintf returns the untruncated length, so a result that did not fit is clamped to the
    // outSize - 1 bytes actually stored.
    return static_cast<size_t>(written) < outSize ? static_cast<size_t>(written) : outSize - 1;
}

void drawColorGradePanel(UITextSystem& layer, ColorGradePanelState panel, quoravel::GameplayState& state,
                         const platform::InputState& input, platform::Window* window, renderer::ForwardRenderer& renderer,
                         uint32_t w, uint32_t h)
{
    DraggablePanelFrame& frame = panel.frame;
    // A negative x means the panel is not yet placed. On a 1920 x 1080 screen it lands at (1520,
    // 240): 20 px from the right edge and vertically centred.
    if (frame.x < 0.0f) {
        frame.x = static_cast<float>(w) - kPanelWidth - 20.0f;
        frame.y = (static_cast<float>(h) - kPanelHeight) / 2.0f;
    }
    // Only the 30 px title bar drags the panel.
    frame.updateDrag(input, kPanelWidth, 30.0f, state);
    const float x = frame.x;
    const float y = frame.y;
    layer.drawRect(x, y, kPanelWidth, kPanelHeight, kChartPanelFill, w, h, 1.0f, false, 6.0f);
    layer.drawRect(x, y, kPanelWidth, 4.0f, kChartGoldLeaf, w, h, 1.0f, true, 6.0f);
    layer.drawText(quoravel::i18n::get(quoravel::i18n::StringKey{392}), x + 16.0f, y + 26.0f, 20.0f,
                   core::Vec3{1.0f, 1.0f, 1.0f}, w, h, 1.0f);
    state.uiButtons.push_back({x, y, kPanelWidth, kPanelHeight, 0});
    // Closing also ends any drag; the rest of the panel still draws this frame.
    if (drawDebugPanelCloseButton(&layer, &state, &input, x, y, kPanelWidth, w, h)) {
        panel.open = 0;
        frame.dragging = false;
    }

    bool changed = false;
    for (int i = 0; i < 16; ++i) {
        // Bitwise |= rather than || means every slider is still drawn and handles input after an
        // earlier one reports a change. Rows step 32 px down from y + 56.
        changed |= drawFloatSlider(&layer, &state, &input, panel.activeSlider, i,
                                   quoravel::i18n::get(quoravel::i18n::StringKey{kSliders[i].key}), 0.0f,
                                   kSliders[i].max, x + 16.0f, y + 56.0f + 32.0f * static_cast<float>(i), 348.0f,
                                   10.0f, w, h, sliderValue(panel.params, i));
    }
    const bool copy = drawDebugPanelButton(&layer, &state, &input, window,
                                           quoravel::i18n::get(quoravel::i18n::StringKey{393}), x + 16.0f, y + 580.0f,
                                           160.0f, 28.0f, w, h, 20.0f);
    const bool reset = drawDebugPanelButton(&layer, &state, &input, window,
                                            quoravel::i18n::get(quoravel::i18n::StringKey{394}), x + 186.0f,
                                            y + 580.0f, 160.0f, 28.0f, w, h, 20.0f);
    // Without a window, a Copy press does nothing.
    if (copy && window != nullptr) {
        char text[512];
        const size_t length = formatColorGradeClipboardText(text, sizeof(text), panel.params);
        window->setClipboardText(std::string(text, length));
    }
    // Reset is tested first, so it overrides slider changes made in the same frame, and the
    // renderer gets one override either way. A frame with no change and no Reset sends nothing.
    if (reset) {
        panel.params = renderer::ColorGradeParams{
            renderer::kDefaultColorGradeShadowTintAndStrength, renderer::kDefaultColorGradeHighlightTintAndStrength,
            renderer::kDefaultColorGradeSaturationContrastExposureVignette, renderer::kDefaultColorGradeExtraConfig};
        renderer.setColorGradeOverride(panel.params);
    } else if (changed) {
        renderer.setColorGradeOverride(panel.params);
    }
}

} // namespace vendrel::systems::hud

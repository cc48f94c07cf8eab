/*
 * Draws the shadow debug panel. It edits a panel-owned ShadowSettings through three toggle buttons
 * and nine sliders. It shows diagnostics derived from those settings and from the active sun
 * tuning, and copies or resets them from footer buttons. The renderer's shadow field is
 * overwritten from the panel's copy only on frames when a toggle, a slider or the reset button
 * changed something. computeShadowDiagnostics is pure: it reads the settings and the global sun
 * tuning and returns the numbers that the text lines show.
 */
#include "game/devtools/ShadowDebugPanel.h"

#include "engine/platform/Window.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/devtools/DebugPanelWidgets.h"
#include "game/devtools/DebugWidgetState.h"
#include "game/i18n/I18n.h"
#include "game/spawn/SunAndCamera.h"
#include "game/state/GameplayState.h"
#include "game/state/Tunings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vendrel::systems::hud {

namespace {

using quoravel::i18n::StringKey;

constexpr float kWidth = 400.0f;
constexpr float kHeight = 620.0f;
// The texel count along one side of the shadow map, used to turn the ortho extent into metres per
// texel.
constexpr float kShadowMapTexels = 2048.0f;
constexpr core::Vec3 kLineColour{0.75f, 0.85f, 0.95f};
constexpr core::Vec3 kWarningColour{1.0f, 0.55f, 0.35f};
constexpr core::Vec3 kWhite{1.0f, 1.0f, 1.0f};

const char* text(int32_t key) { return quoravel::i18n::get(StringKey{key}); }

} // namespace

ShadowDiagnostics computeShadowDiagnostics(const renderer::ShadowSettings& settings)
{
    ShadowDiagnostics d;
    const quoravel::tuning::SunTuning& sun = quoravel::tuning::g_activeSunTuning;
    core::Vec3 dir = sun.position;
    // A sun position of near-zero length gives no usable direction, so the config sun position is
    // used instead.
    if (dir.x * dir.x + dir.y * dir.y + dir.z * dir.z < 1.0000001e-6f) {
        dir = quoravel::config::kSunPosition;
    }
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // s is the sine of the sun's elevation. If the length is still under 0.001, s stays 1, which
    // treats the sun as straight overhead, and sunBelowHorizon is not set.
    float s = 1.0f;
    if (length >= 0.001f) {
        s = dir.y / length;
        d.sunBelowHorizon = s < 0.0f;
    }
    // s is clamped to [-1, 1] before asin. The factor turns radians into degrees.
    d.elevationDegrees = std::asin(std::min(1.0f, std::max(s, -1.0f))) * 57.295776f;
    // A sun below the horizon gives no direct light, so its sine is floored to 0 for the light and
    // shadow terms.
    const float e = d.sunBelowHorizon ? 0.0f : s;
    // For example, orthoHalfExtent 100 gives 200 / 2048 ≈ 0.098 m per texel.
    d.texelMetres = settings.projection.orthoHalfExtent * 2.0f / kShadowMapTexels;
    // cos / sin of the elevation: the ground shadow length per metre of height. At 45° this is 1;
    // at 30° it is about 1.73. The 0.0001 floor stops a division by zero and makes the value very
    // large when the sun is at or below the horizon.
    const float shadowLength = std::sqrt(std::max(0.0f, 1.0f - s * s)) / std::max(0.0001f, e);
    d.shadowLengthPerMetre = shadowLength;
    // The depth change across 1.5 texels of flat ground. With a texel of 0.098 m at 45°, that is
    // about 0.147.
    d.groundDepthDrop = d.texelMetres * 1.5f * shadowLength;
    // Adds three terms: the constant compare bias scaled by the full depth range, the slope bias
    // with the shadow length capped at 10, and the normal offset. All three are in the same depth
    // units as groundDepthDrop.
    d.groundBias = settings.projection.depthHalfRangeAroundFocus * 2.0f * settings.depthCompareBias +
                   settings.slopeBiasTexels * d.texelMetres * std::min(shadowLength, 10.0f) +
                   settings.normalOffsetTexels * d.texelMetres * shadowLength;
    // The warning is raised only while the sun is above the horizon and the bias does not cover
    // the ground's depth drop.
    d.acneRisk = s > 0.0f && d.groundDepthDrop > d.groundBias;

    const float intensity = sun.intensity;
    const float meanColour = (sun.color.x + sun.color.y + sun.color.z) / 3.0f;
    const float direct = e * meanColour * 0.06366198f * 1.5f * 3.0f * intensity;
    const float ambient = (settings.ambientSunIntensityCoupling * 3.0f * intensity + settings.ambientBaseLevel) * 0.2f;
    // Zero when there is no direct light, for example with the sun below the horizon or a black
    // sun colour.
    d.ambientToDirect = direct > 0.0f ? ambient / direct : 0.0f;
    // Maps light through x / (x + 1), so both the lit and the shadowed values land in [0, 1)
    // before they are compared.
    const float lit = (ambient + direct) / (ambient + direct + 1.0f);
    float contrast = 0.0f;
    if (lit > 0.0f) {
        // Shadowed light is the ambient kept by the occlusion floor plus the direct light left
        // after occlusion. With ambient 0, direct 1 and a strength of 1, shadowed is 0 and the
        // contrast is 100%.
        const float shadowed = ambient * settings.ambientOcclusionFloor +
                               direct * (1.0f - settings.directLightOcclusionStrength);
        contrast = 1.0f - (shadowed / (shadowed + 1.0f)) / lit;
    }
    d.contrastPercent = contrast * 100.0f;
    return d;
}

std::string formatShadowSettingsCopyText(const renderer::ShadowSettings& s)
{
    char buffer[512];
    detail::debugFormatBounded(
        buffer, sizeof buffer,
        "castingEnabled = %s;\nfocusFollowsCamera = %s;\nprojection.orthoHalfExtent = %.3ff;\n"
        "projection.depthHalfRangeAroundFocus = %.3ff;\ndepthCompareBias = %.5ff;\nnormalOffsetTexels = %.3ff;\n"
        "slopeBiasTexels = %.3ff;\ndirectLightOcclusionStrength = %.3ff;\nambientOcclusionFloor = %.3ff;\n"
        "ambientBaseLevel = %.3ff;\nambientSunIntensityCoupling = %.3ff;\n",
        s.castingEnabled ? "true" : "false", s.focusFollowsCamera ? "true" : "false",
        static_cast<double>(s.projection.orthoHalfExtent), static_cast<double>(s.projection.depthHalfRangeAroundFocus),
        static_cast<double>(s.depthCompareBias), static_cast<double>(s.normalOffsetTexels),
        static_cast<double>(s.slopeBiasTexels), static_cast<double>(s.directLightOcclusionStrength),
        static_cast<double>(s.ambientOcclusionFloor), static_cast<double>(s.ambientBaseLevel),
        static_cast<double>(s.ambientSunIntensityCoupling));
    return buffer;
}

bool ShadowDebugPanel::drawFooterButtons(UITextSystem& ui, quoravel::GameplayState& state,
                                         const platform::InputState& input, platform::Window* window, float x,
                                         float y, uint32_t screenWidth, uint32_t screenHeight)
{
    // The button is drawn before the window is checked, so it still appears when there is no
    // window. The click then copies nothing.
    if (drawDebugPanelButton(&ui, &state, &input, window, text(393), x, y, 160.0f, 28.0f, screenWidth, screenHeight,
                             20.0f) &&
        window != nullptr) {
        window->setClipboardText(formatShadowSettingsCopyText(settings));
    }
    const bool reset = drawDebugPanelButton(&ui, &state, &input, window, text(394), x + 170.0f, y, 160.0f, 28.0f,
                                            screenWidth, screenHeight, 20.0f);
    if (reset) {
        settings = renderer::ShadowSettings{};
    }
    // The result is returned so that update pushes the restored defaults to the renderer on the
    // same frame.
    return reset;
}

void ShadowDebugPanel::update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                              platform::Window* window, renderer::ForwardRenderer& renderer, uint32_t screenWidth,
                              uint32_t screenHeight)
{
    if (!open) {
        // Closing lets go of any held slider, so reopening does not resume a drag.
        activeSlider = -1;
        return;
    }
    const uint32_t w = screenWidth;
    const uint32_t h = screenHeight;
    // A negative x marks a frame that was never placed. It is put 40 from the left and centred
    // vertically: for h = 1080, y = (1080 − 620) / 2 = 230.
    if (frame.x < 0.0f) {
        frame.x = 40.0f;
        frame.y = (static_cast<float>(h) - kHeight) / 2.0f;
    }
    frame.updateDrag(input, kWidth, 36.0f, state);
    const float px = frame.x;
    const float py = frame.y;

    ui.drawRect(px, py, kWidth, kHeight, kChartPanelFill, w, h, 1.0f, false, 6.0f);
    ui.drawRect(px, py, kWidth, 4.0f, kChartGoldLeaf, w, h, 1.0f, false, 6.0f);
    ui.drawText(text(523), px + 16.0f, py + 26.0f, 20.0f, kWhite, w, h);
    state.uiButtons.push_back({px, py, kWidth, kHeight, 0});

    if (drawDebugPanelCloseButton(&ui, &state, &input, px, py, kWidth, w, h)) {
        open = false;
        frame.dragging = false;
    }

    bool changed = false;
    const float toggleY = py + 44.0f;
    const float toggleWidth = 118.67f;
    // The three toggles step by 124.67 and are 118.67 wide, so the last one ends at 16 + 2 ×
    // 124.67 + 118.67 = 384, which is 16 from the right edge.
    auto toggleX = [px](int k) { return px + 16.0f + static_cast<float>(k) * 124.67f; };
    if (drawDebugPanelButton(&ui, &state, &input, window, text(settings.castingEnabled ? 524 : 525), toggleX(0),
                             toggleY, toggleWidth, 30.0f, w, h, 13.0f)) {
        settings.castingEnabled = !settings.castingEnabled;
        changed = true;
    }
    if (drawDebugPanelButton(&ui, &state, &input, window, text(settings.focusFollowsCamera ? 526 : 527), toggleX(1),
                             toggleY, toggleWidth, 30.0f, w, h, 13.0f)) {
        settings.focusFollowsCamera = !settings.focusFollowsCamera;
        changed = true;
    }
    // Mode 0, or any value other than 1 and 2, shows the first label.
    const int32_t viewKey = settings.debugViewMode == 1 ? 529 : settings.debugViewMode == 2 ? 530 : 528;
    if (drawDebugPanelButton(&ui, &state, &input, window, text(viewKey), toggleX(2), toggleY, toggleWidth, 30.0f, w, h,
                             13.0f)) {
        // Each click cycles the mode 0 → 1 → 2 → 0.
        settings.debugViewMode = (settings.debugViewMode + 1) % 3;
        changed = true;
    }

    // Parallel to kRows by index, so row i edits fields[i] with kRows[i]'s label and range. The
    // index also serves as the slider id held in activeSlider.
    float* const fields[9] = {&settings.projection.orthoHalfExtent,
                              &settings.projection.depthHalfRangeAroundFocus,
                              &settings.depthCompareBias,
                              &settings.normalOffsetTexels,
                              &settings.slopeBiasTexels,
                              &settings.directLightOcclusionStrength,
                              &settings.ambientOcclusionFloor,
                              &settings.ambientBaseLevel,
                              &settings.ambientSunIntensityCoupling};
    struct Row {
        int32_t key;
        float min;
        float max;
    };
    constexpr Row kRows[9] = {{531, 20.0f, 400.0f}, {532, 20.0f, 400.0f}, {533, 0.0f, 0.01f},
                              {544, 0.0f, 5.0f},    {545, 0.0f, 5.0f},    {534, 0.0f, 1.0f},
                              {535, 0.0f, 1.0f},    {536, 0.0f, 7.0f},    {537, 0.0f, 1.0f}};
    for (int i = 0; i < 9; ++i) {
        // The rows step by 32, so the ninth row sits at py + 360, above the diagnostics at py +
        // 396. The track is 368 wide, leaving 16 on each side.
        changed |= drawFloatSlider(&ui, &state, &input, activeSlider, i, text(kRows[i].key), kRows[i].min,
                                   kRows[i].max, px + 16.0f, py + 104.0f + 32.0f * static_cast<float>(i), 368.0f,
                                   10.0f, w, h, *fields[i]);
    }

    // Computed from the panel's edited settings, so the numbers follow the sliders on the same
    // frame, whether or not anything was pushed to the renderer.
    const ShadowDiagnostics d = computeShadowDiagnostics(settings);
    const float y0 = py + 396.0f;
    char line[128];
    // Both lambdas share the one line buffer, so drawLine draws whatever was formatted into it
    // last.
    auto drawLine = [&](float y, const core::Vec3& colour) { ui.drawText(line, px + 16.0f, y, 13.0f, colour, w, h); };
    auto valueLine = [&](float y, int32_t key, float value) {
        detail::debugFormatBounded(line, sizeof line, "%s %.2f", text(key), static_cast<double>(value));
        drawLine(y, kLineColour);
    };
    valueLine(y0, 538, d.elevationDegrees);
    valueLine(y0 + 18.0f, 539, d.shadowLengthPerMetre);
    valueLine(y0 + 36.0f, 540, d.texelMetres);
    valueLine(y0 + 54.0f, 541, d.ambientToDirect);
    valueLine(y0 + 72.0f, 542, d.contrastPercent);
    detail::debugFormatBounded(line, sizeof line, "%s %.2f / %.2f", text(546), static_cast<double>(d.groundDepthDrop),
                               static_cast<double>(d.groundBias));
    drawLine(y0 + 90.0f, d.acneRisk ? kWarningColour : kLineColour);
    // The acne and below-horizon warnings share one slot. Acne needs s > 0, and a non-positive
    // elevation needs s ≤ 0, so at most one of them is drawn.
    if (d.acneRisk) {
        detail::debugFormatBounded(line, sizeof line, "%s", text(547));
        drawLine(y0 + 108.0f, kWarningColour);
    }
    if (d.elevationDegrees <= 0.0f) {
        detail::debugFormatBounded(line, sizeof line, "%s", text(543));
        drawLine(y0 + 108.0f, kWarningColour);
    }

    // The footer sits 144 below the diagnostics, leaving room for the six value lines and one
    // warning line.
    const bool reset = drawFooterButtons(ui, state, input, window, px + 16.0f, y0 + 144.0f, w, h);
    if (reset || changed) {
        // Assigned only on frames when something changed, so the renderer keeps its values
        // otherwise.
        renderer.shadow = settings;
    }
}

} // namespace vendrel::systems::hud

/*
 * Draws a full-screen transition overlay by appending quads to the layer in back-to-front order. A
 * background sprite covers the whole screen, then come a gold-framed progress bar and a
 * gold-framed caption box, and the caption text is drawn last on top.
 */
#include "engine/systems/hud/FullscreenTransitionOverlay.h"

#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"

#include <algorithm>

namespace vendrel::systems::hud {

void drawFullscreenOrnateTransitionOverlay(UITextSystem& layer, float progress, const std::string& caption, uint32_t w,
                                           uint32_t h)
{
    if (layer.batchEntity == 0 || w == 0 || h == 0) {
        return;
    }
    constexpr float kRadius = 6.0f;
    const core::Vec3 white{1.0f, 1.0f, 1.0f};
    const float W = static_cast<float>(w);
    const float H = static_cast<float>(h);
    // bw leaves 90 px on each side, and yb is the bar's bottom edge, 130 px above the screen
    // bottom. On a 1280 x 720 screen, bw = 1100 and the bar trough runs from y 578 to 590 inside a
    // frame from 576 to 592.
    const float bw = W - 180.0f;
    const float yb = H - 130.0f;
    const float fill = progress > 0.0f ? std::min(progress, 1.0f) : 0.0f; // NaN fails the compare
    // Gold leaf keeps its corner radius; the panel fill is drawn with the flag cleared (radius negated).
    const auto rect = [&](float x, float y, float rw, float rh, const core::Vec3& colour, bool keepRadius) {
        appendUiRectQuad(layer.vertices, x, y, rw, rh, colour, w, h, 1.0f, keepRadius, kRadius, 0.0f);
    };

    appendUiSpriteQuad(layer.vertices, 0.0f, 0.0f, W, H, white, w, h, 1.0f, false, UiSpriteAlphaSource::ImageAlpha,
                       UiSpriteRegion{});

    rect(88.0f, yb - 14.0f, bw + 4.0f, 16.0f, kChartGoldLeaf, true);
    rect(90.0f, yb - 12.0f, bw, 12.0f, kChartPanelFill, false);
    // The fill is drawn after the trough so that it covers it. Progress 0.5 with bw = 1100 fills
    // 550 px.
    rect(90.0f, yb - 12.0f, fill * bw, 12.0f, kFullscreenTransitionBarFillColor, true);

    rect(W / 2.0f - 162.0f, yb + 16.0f, 324.0f, 40.0f, kChartGoldLeaf, true);
    rect(W / 2.0f - 160.0f, yb + 18.0f, 320.0f, 36.0f, kChartPanelFill, false);

    const float captionWidth = measureUiTextWidth(layer.atlas, caption, 16.0f);
    // A baseline 41.4 px below yb falls inside the 36 px box that starts at yb + 18.
    layer.drawText(caption, W / 2.0f - captionWidth / 2.0f, yb + 41.4f, 16.0f, white, w, h);
}

} // namespace vendrel::systems::hud

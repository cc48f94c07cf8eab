/*
 * Draws a chart frame on one UI layer. First comes an ivory border band e = 5 × scale wide. Dark
 * dashes cover alternate pieces of each of its four edges. Three thin dark outlines follow, in
 * call order: the outer edge, the inner edge of the band, and one more 3 × scale further in.
 */
#include "engine/systems/hud/ChartScaleBandFrame.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/HudPalette.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace {

// Segments 0, 2, 4, ... of an edge cut into max(1, L / (32 s)) equal pieces.
void drawEdgeDashes(UITextSystem& layer, float x, float y, float length, bool horizontal, float band, float scale,
                    uint32_t screenWidth, uint32_t screenHeight, float alpha)
{
    const float pitch = 32.0f * scale;
    // Example: a length of 320 at scale 1 gives a pitch of 32 and 10 pieces of 32, with dashes at
    // pieces 0, 2, 4, 6 and 8. The 4096 cap bounds the count before the int conversion, and a
    // non-positive pitch gives a single piece.
    const int count = pitch > 0.0f ? std::max(1, static_cast<int>(std::min(length / pitch, 4096.0f))) : 1;
    const float piece = length / static_cast<float>(count);
    for (int i = 0; i < count; i += 2) {
        const float offset = piece * static_cast<float>(i);
        if (horizontal) {
            layer.drawRect(x + offset, y, piece, band, kChartInkDark, screenWidth, screenHeight, alpha, true, 0.0f);
        } else {
            layer.drawRect(x, y + offset, band, piece, kChartInkDark, screenWidth, screenHeight, alpha, true, 0.0f);
        }
    }
}

} // namespace

void drawChartScaleBandFrame(UITextSystem& layer, const ChartFrameRect& rect, float scale, uint32_t screenWidth,
                             uint32_t screenHeight, float alpha)
{
    // A layer without a batch entity, or a zero-sized screen, draws nothing.
    if (layer.batchEntity == 0 || screenWidth == 0 || screenHeight == 0) {
        return;
    }
    const float e = 5.0f * scale;
    const float x = rect.x;
    const float y = rect.y;
    const float w = rect.width;
    const float h = rect.height;
    // Passing e as the border draws only the band, leaving the inside of the rectangle empty.
    layer.drawRect(x, y, w, h, kChartIvory, screenWidth, screenHeight, alpha, true, 0.0f, e);

    drawEdgeDashes(layer, x, y, w, true, e, scale, screenWidth, screenHeight, alpha);
    // The bottom and right dash rows start at h − e and w − e, so all four dash bands lie inside
    // the ivory band and overlap at the corners.
    drawEdgeDashes(layer, x, y + h - e, w, true, e, scale, screenWidth, screenHeight, alpha);
    drawEdgeDashes(layer, x, y, h, false, e, scale, screenWidth, screenHeight, alpha);
    drawEdgeDashes(layer, x + w - e, y, h, false, e, scale, screenWidth, screenHeight, alpha);

    layer.drawRect(x, y, w, h, kChartInkDark, screenWidth, screenHeight, alpha, true, 0.0f, 1.5f * scale);
    layer.drawRect(x + e, y + e, w - 2.0f * e, h - 2.0f * e, kChartInkDark, screenWidth, screenHeight, alpha, true,
                   0.0f, 1.5f * scale);
    // The innermost outline is inset by the band width plus 3 × scale; at scale 1 that is 8 pixels
    // from the outer edge.
    const float inner = 3.0f * scale + e;
    layer.drawRect(x + inner, y + inner, w - 2.0f * inner, h - 2.0f * inner, kChartInkDark, screenWidth,
                   screenHeight, alpha, true, 0.0f, 0.75f * scale);
}

} // namespace vendrel::systems::hud

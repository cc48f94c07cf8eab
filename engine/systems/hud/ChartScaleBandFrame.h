#pragma once

// The carved border of the HUD's chart-style panels: an ivory band with dark dashes, like the scale
// band of an old map, and thin ink lines.

#include <cstdint>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

struct ChartFrameRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Draws inside `rect`: a 5 x scale band, dashes of about 32 x scale along each side within it, and
// ink rings of 1.5, 1.5 and 0.75 x scale. Every quad is square-cornered at `alpha`. Nothing without a
// layer entity or with a zero screen size.
void drawChartScaleBandFrame(UITextSystem& layer, const ChartFrameRect& rect, float scale, uint32_t screenWidth,
                             uint32_t screenHeight, float alpha);

} // namespace vendrel::systems::hud

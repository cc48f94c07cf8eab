/*
 * Computes a health ratio, picks its colour band and draws the overhead bar as up to four
 * rectangles. All of them go through one helper that fixes the drawing arguments they share.
 */
#include "engine/systems/hud/WorldHealthBar.h"

#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/WorldOverlayPalette.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace {

void barRect(UITextSystem& layer, float x, float y, float w, float h, const core::Vec3& colour, uint32_t width,
             uint32_t height, float alpha)
{
    layer.drawRect(x, y, w, h, colour, width, height, alpha, false, 6.0f, 0.0f);
}

} // namespace

float worldHealthBarRatio(float current, float maximum)
{
    // A zero maximum with a non-zero current gives an infinity: a positive one becomes 1 through
    // the min, a negative one becomes 0.
    const float ratio = current / maximum;
    // NaN fails the comparison and reads as empty.
    if (!(ratio > 0.0f)) {
        return 0.0f;
    }
    return std::min(ratio, 1.0f);
}

core::Vec3 worldHealthBarFillColor(float ratio)
{
    // The comparisons are strict, so exactly 0.6 falls in the wounded band and exactly 0.3 in the
    // critical one.
    if (ratio > 0.6f) {
        return kWorldHealthBarHealthyFillColor;
    }
    if (ratio > 0.3f) {
        return kWorldHealthBarWoundedFillColor;
    }
    return kWorldHealthBarCriticalFillColor;
}

void drawWorldHealthBar(UITextSystem& layer, float x, float y, float s, float ratio, uint32_t screenWidth,
                        uint32_t screenHeight, float alpha)
{
    const float left = x - 25.0f * s;
    const float top = y + 10.0f * s;
    barRect(layer, left + 0.5f * s, top + 0.5f * s, 53.0f * s, 7.0f * s, kOutlinedTextOutlineColor, screenWidth,
            screenHeight, 0.55f * alpha);
    // The frame starts 1.5 s left of and above the bar and is 3 s wider and taller, so it shows
    // 1.5 s beyond each side of the 50 s x 4 s bar.
    barRect(layer, left - 1.5f * s, top - 1.5f * s, 53.0f * s, 7.0f * s, kOutlinedTextOutlineColor, screenWidth,
            screenHeight, alpha);
    barRect(layer, left, top, 50.0f * s, 4.0f * s, kWorldHealthBarBackgroundColor, screenWidth, screenHeight,
            0.8f * alpha);
    if (ratio > 0.0f) {
        // Example: ratio 0.5 at s = 1 fills 25 px in the wounded colour.
        barRect(layer, left, top, 50.0f * s * ratio, 4.0f * s, worldHealthBarFillColor(ratio), screenWidth,
                screenHeight, alpha);
    }
}

} // namespace vendrel::systems::hud

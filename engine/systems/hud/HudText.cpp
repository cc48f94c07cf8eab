/*
 * Implements the HUD text helpers on top of the layer's drawText and the atlas measurement.
 * Outlined text takes ten drawText passes in back-to-front order: shadow, ring, then face. Centred
 * text multiplies its size by the canvas scale before measuring and drawing. The number formatters
 * either append digits into a caller's buffer or build a dot-grouped string.
 */
#include "engine/systems/hud/HudText.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudPalette.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace vendrel::systems::hud {

void drawOutlinedText(UITextSystem& layer, std::string_view text, float x, float y, float size,
                      const core::Vec3& colour, uint32_t screenWidth, uint32_t screenHeight, float alpha,
                      float outline)
{
    if (screenWidth == 0 || screenHeight == 0) {
        return;
    }
    // The shadow is drawn first so the ring and face cover it. With outline 1 it sits 2 px right
    // and 2 px down.
    layer.drawText(text, x + 2.0f * outline, y + 2.0f * outline, size, kOutlinedTextOutlineColor, screenWidth,
                   screenHeight, alpha * 0.55f);
    // The eight compass directions, a quarter pi apart from +x.
    constexpr float kDiagonal = std::numbers::sqrt2_v<float> / 2.0f;
    constexpr float kDirections[8][2] = {{1, 0},  {kDiagonal, kDiagonal},   {0, 1},  {-kDiagonal, kDiagonal},
                                         {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}};
    // With outline 1 the ring copies sit 1.2 px away, and the diagonal copies are about 0.85 px
    // off on each axis.
    const float radius = 1.2f * outline;
    for (const auto& direction : kDirections) {
        layer.drawText(text, x + direction[0] * radius, y + direction[1] * radius, size, kOutlinedTextOutlineColor,
                       screenWidth, screenHeight, alpha);
    }
    // Drawn last so that the colour lies on top of the black ring.
    layer.drawText(text, x, y, size, colour, screenWidth, screenHeight, alpha);
}

void drawOutlinedText(UITextSystem& layer, std::string_view text, float x, float y, float size,
                      const core::Vec3& colour, uint32_t screenWidth, uint32_t screenHeight, float alpha)
{
    // Uses an outline of 1.
    drawOutlinedText(layer, text, x, y, size, colour, screenWidth, screenHeight, alpha, 1.0f);
}

void hudDrawTextCentered(HudCanvas& canvas, const std::string& text, float cx, float cy, float size,
                         const core::Vec3& colour)
{
    if (canvas.layer == nullptr) {
        return;
    }
    // Measuring at the scaled size keeps the width consistent with what is drawn. Size 14 at scale
    // 1.5 draws at 21, with the baseline 7.35 px below cy.
    const float scaled = size * canvas.scale;
    const float width = measureUiTextWidth(canvas.layer->atlas, text, scaled);
    canvas.layer->drawText(text, cx - width / 2.0f, cy + 0.35f * scaled, scaled, colour, canvas.width,
                           canvas.height, 1.0f);
}

void hudAppendInteger(std::string& out, long long value)
{
    // A 64-bit long long needs at most 20 characters, sign included, which fits within 24.
    char digits[24];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, written.ptr);
}

std::string hudFormatGroupedAmount(uint64_t amount)
{
    const std::string digits = std::to_string(amount);
    std::string grouped;
    // Reserves one extra byte for every three digits, which is at least the number of dots needed.
    grouped.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes before digit i when the number of digits from i to the end is a multiple of
        // three. For 1234567 (7 digits) that happens at i = 1 and i = 4, and 0 gives "0".
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back('.');
        }
        grouped.push_back(digits[i]);
    }
    return grouped;
}

} // namespace vendrel::systems::hud

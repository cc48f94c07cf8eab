#pragma once

// Text helpers of the HUD widget kit: outlined text, centred text, ellipsizing and grouped amounts.
// Sizes are line heights in pixels as the UI text layout uses them; y is a baseline.

#include "engine/core/Math.h"
#include "engine/systems/hud/HudWidgetTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vendrel::systems::hud {

// The text with a black shadow (offset 2 x outline, alpha x 0.55), eight black copies on a circle of
// radius 1.2 x outline and the text itself on top: ten appends of the text. Nothing when W or H is 0.
void drawOutlinedText(UITextSystem& layer, std::string_view text, float x, float y, float size,
                      const core::Vec3& colour, uint32_t screenWidth, uint32_t screenHeight, float alpha,
                      float outline);
void drawOutlinedText(UITextSystem& layer, std::string_view text, float x, float y, float size,
                      const core::Vec3& colour, uint32_t screenWidth, uint32_t screenHeight, float alpha);

// Text of size `size` x scale centred on (cx, cy): it starts at cx - width / 2 with its baseline at
// cy + 0.35 x the scaled size.
void hudDrawTextCentered(HudCanvas& canvas, const std::string& text, float cx, float cy, float size,
                         const core::Vec3& colour);

// The text when measure(text) <= maxWidth; else the longest prefix of whole UTF-8 characters that
// still fits followed by "...", "..." alone, or "" when even that is too wide. Into `out`, which keeps
// its capacity, so a label shortened every frame allocates nothing once warm.
template <typename Measure>
void hudEllipsizeInto(std::string& out, std::string_view text, float maxWidth, Measure measure)
{
    out.assign(text);
    if (measure(out) <= maxWidth) {
        return;
    }
    while (!out.empty()) {
        size_t cut = out.size() - 1;
        // Step back over continuation bytes to the character's lead byte.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0u) == 0x80u) {
            --cut;
        }
        out.resize(cut);
        out += "...";
        if (measure(out) <= maxWidth) {
            return;
        }
        out.resize(cut);
    }
}
template <typename Measure>
std::string hudEllipsizeToWidth(const std::string& text, float maxWidth, Measure measure)
{
    std::string shown;
    hudEllipsizeInto(shown, text, maxWidth, measure);
    return shown;
}

// Decimal digits grouped by threes from the right with "." between groups: 1234567 -> "1.234.567".
std::string hudFormatGroupedAmount(uint64_t amount);

// The decimal digits of a value (a leading '-' when negative) appended to `out`: texts drawn every frame
// are composed in a string kept across frames, so composing them allocates nothing once warm.
void hudAppendInteger(std::string& out, long long value);

} // namespace vendrel::systems::hud

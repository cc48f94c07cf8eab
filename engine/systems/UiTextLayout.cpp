#include "engine/systems/UiTextLayout.h"

#include "engine/systems/UiQuadBuilders.h"
#include "engine/core/Utf8Decode.h"

#include <algorithm>

namespace vendrel::systems {

using core::FontAtlas;
using core::GlyphInfo;
using core::Vec3;
using core::Vertex;
using core::forEachUtf8CodePoint;

namespace {

// Screen pixels per baked pixel; 0 for an unbaked atlas, whose lookups all miss anyway.
float glyphScale(const FontAtlas& atlas, float size)
{
    const float lineHeight = atlas.bakedData().lineHeight;
    return lineHeight > 0.0f ? size / lineHeight : 0.0f;
}

bool hasInk(const GlyphInfo& glyph) { return glyph.width > 0.0f && glyph.height > 0.0f; }

} // namespace

size_t appendUiTextGlyphQuads(std::vector<Vertex>& vertices, const FontAtlas& atlas, uint64_t maxQuads,
                              std::string_view text, float x, float y, float size, const Vec3& colour,
                              uint32_t screenWidth, uint32_t screenHeight, float alpha)
{
    if (screenWidth == 0 || screenHeight == 0) {
        return 0;
    }
    const float s = glyphScale(atlas, size);
    const float sw = static_cast<float>(screenWidth);
    const float sh = static_cast<float>(screenHeight);
    const Vec3 noTangent{};
    size_t appended = 0;
    float pen = x;
    forEachUtf8CodePoint(text, [&](uint32_t codepoint) {
        const GlyphInfo* glyph = atlas.find(codepoint);
        if (!glyph) {
            return;
        }
        if (hasInk(*glyph) && vertices.size() / 4 < maxQuads) {
            const float left = pen + glyph->xOffset * s;
            const float top = y + glyph->yOffset * s;
            const float right = left + glyph->width * s;
            const float bottom = top + glyph->height * s;
            detail::emplaceUiVertex(vertices, left, top, sw, sh, alpha, colour, 0.0f, 0.0f,
                                    {glyph->uMin, glyph->vMin}, noTangent, 0.0f);
            detail::emplaceUiVertex(vertices, right, top, sw, sh, alpha, colour, 0.0f, 0.0f,
                                    {glyph->uMax, glyph->vMin}, noTangent, 0.0f);
            detail::emplaceUiVertex(vertices, right, bottom, sw, sh, alpha, colour, 0.0f, 0.0f,
                                    {glyph->uMax, glyph->vMax}, noTangent, 0.0f);
            detail::emplaceUiVertex(vertices, left, bottom, sw, sh, alpha, colour, 0.0f, 0.0f,
                                    {glyph->uMin, glyph->vMax}, noTangent, 0.0f);
            ++appended;
        }
        pen += glyph->advance * s;
    });
    return appended;
}

float measureUiTextWidth(const FontAtlas& atlas, std::string_view text, float size)
{
    const float s = glyphScale(atlas, size);
    float width = 0.0f;
    forEachUtf8CodePoint(text, [&](uint32_t codepoint) {
        if (const GlyphInfo* glyph = atlas.find(codepoint)) {
            width += glyph->advance * s;
        }
    });
    return width;
}

UiTextInkExtent measureUiTextInkExtent(const FontAtlas& atlas, std::string_view text, float size)
{
    const float s = glyphScale(atlas, size);
    UiTextInkExtent extent;
    bool any = false;
    forEachUtf8CodePoint(text, [&](uint32_t codepoint) {
        const GlyphInfo* glyph = atlas.find(codepoint);
        if (!glyph || !hasInk(*glyph)) {
            return;
        }
        const float top = glyph->yOffset * s;
        const float bottom = (glyph->yOffset + glyph->height) * s;
        extent.top = any ? std::min(extent.top, top) : top;
        extent.bottom = any ? std::max(extent.bottom, bottom) : bottom;
        any = true;
    });
    return extent;
}

std::vector<std::string> wrapUiTextIntoLines(const FontAtlas& atlas, std::string_view text, float size,
                                             float maxWidth)
{
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    std::string candidate;

    const auto placeWord = [&] {
        if (word.empty()) {
            return;
        }
        if (line.empty()) {
            line = word; // a lone word is never broken or measured, however wide
        } else {
            candidate.assign(line).append(1, ' ').append(word);
            if (measureUiTextWidth(atlas, candidate, size) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line.swap(candidate);
            }
        }
        word.clear();
    };

    for (const char c : text) {
        if (c == ' ') {
            placeWord();
        } else if (c == '\n') {
            placeWord();
            lines.push_back(line); // blank lines stay
            line.clear();
        } else {
            word.push_back(c);
        }
    }
    placeWord();
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace vendrel::systems

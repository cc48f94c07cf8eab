/*
 * Turns UTF-8 text into glyph quads, measurements and wrapped lines on one FontAtlas. Every
 * function walks code points with forEachUtf8CodePoint, looks each one up in the atlas and scales
 * the baked metrics by glyphScale, so drawing, measuring and wrapping use the same advances.
 * Wrapping builds lines directly in a UiWrappedLines buffer and measures each candidate line in
 * full. wrapUiTextIntoLines copies those lines out as separate strings.
 */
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
    // Example: with a baked line height of 32 and a size of 16, s is 0.5, so an advance of 20
    // becomes 10 pixels.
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
        // The cap is checked against every quad already in the list. Glyphs without ink, such as
        // spaces, only move the pen.
        if (hasInk(*glyph) && vertices.size() / 4 < maxQuads) {
            const float left = pen + glyph->xOffset * s;
            // The y offsets are relative to the baseline with y down, so a negative offset puts
            // ink above y.
            const float top = y + glyph->yOffset * s;
            const float right = left + glyph->width * s;
            const float bottom = top + glyph->height * s;
            // Corners run top-left, top-right, bottom-right, bottom-left to match the layer's
            // index pattern. A zero normal and tangent mark the quad as a glyph for the shader.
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
        // The pen moves even when the quad cap dropped the glyph.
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
        // The first visible glyph sets both bounds directly, so ink lying wholly below the
        // baseline keeps a positive top instead of being pulled to the default 0.
        extent.top = any ? std::min(extent.top, top) : top;
        extent.bottom = any ? std::max(extent.bottom, bottom) : bottom;
        any = true;
    });
    return extent;
}

void UiWrappedLines::push(std::string_view line)
{
    // The offset is taken before the append, so it points at the line's first byte.
    spans.push_back(Span{text.size(), line.size()});
    text.append(line);
}

void appendWrappedUiTextLines(UiWrappedLines& out, const FontAtlas& atlas, std::string_view text, float size,
                              float maxWidth)
{
    // The line being built is the tail of out.text from lineStart; a word is a run of the input.
    size_t lineStart = out.text.size();
    const auto endLine = [&] {
        out.spans.push_back(UiWrappedLines::Span{lineStart, out.text.size() - lineStart});
        lineStart = out.text.size();
    };
    const auto placeWord = [&](std::string_view word) {
        if (word.empty()) {
            return;
        }
        // On an empty line the word is added without measuring.
        if (out.text.size() == lineStart) {
            out.text.append(word); // a lone word is never broken or measured, however wide
            return;
        }
        const size_t mark = out.text.size();
        out.text.append(1, ' ').append(word);
        // The whole candidate line is measured, separator space included. Example: with "hello" on
        // the line, "hello world" is measured; if it is too wide, the text is cut back to "hello",
        // that line ends, and "world" starts the next one.
        if (measureUiTextWidth(atlas, std::string_view(out.text).substr(lineStart), size) > maxWidth) {
            out.text.resize(mark);
            endLine();
            out.text.append(word);
        }
    };

    size_t wordStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n') {
            // Consecutive spaces produce empty words, which placeWord ignores; this is how runs of
            // spaces collapse.
            placeWord(text.substr(wordStart, i - wordStart));
            wordStart = i + 1;
            if (c == '\n') {
                endLine(); // blank lines stay
            }
        }
    }
    // The text after the last separator is placed here.
    placeWord(text.substr(wordStart));
    // A final line is closed only if it holds text. For example, "a\n\n" gives the lines "a" and
    // "", with no third, empty line.
    if (out.text.size() != lineStart) {
        endLine();
    }
}

std::vector<std::string> wrapUiTextIntoLines(const FontAtlas& atlas, std::string_view text, float size,
                                             float maxWidth)
{
    UiWrappedLines wrapped;
    appendWrappedUiTextLines(wrapped, atlas, text, size, maxWidth);
    std::vector<std::string> lines;
    lines.reserve(wrapped.size());
    for (size_t i = 0; i < wrapped.size(); ++i) {
        lines.emplace_back(wrapped[i]);
    }
    return lines;
}

} // namespace vendrel::systems

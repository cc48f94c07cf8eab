#pragma once

// Text on the UI layers: glyph quads, measuring and word wrapping over one signed-distance-field
// FontAtlas. No kerning, shaping or clipping: a text is its code points laid left to right by their
// advances. A size is the wanted line height in screen pixels; glyph lengths scale by
// size / atlas line height. Code points without a glyph add no width and draw nothing; malformed
// UTF-8 is skipped as core::decodeUtf8 skips it. With an unbaked atlas nothing has a glyph.

#include "engine/core/FontAtlas.h"
#include "engine/core/MeshData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::systems {

// Appends one glyph quad per visible glyph (width and height > 0) while `vertices` holds fewer than
// `maxQuads` quads (every quad in the list counts, not only glyphs); the pen still advances past
// glyphs it could not add, and the rest of the text is dropped silently. (x, y) is the pen start
// on the baseline in pixels. Returns the number of quads appended.
size_t appendUiTextGlyphQuads(std::vector<core::Vertex>& vertices, const core::FontAtlas& atlas, uint64_t maxQuads,
                              std::string_view text, float x, float y, float size, const core::Vec3& colour,
                              uint32_t screenWidth, uint32_t screenHeight, float alpha);

// Sum of the scaled advances of the glyphs present; 0 for an empty text.
float measureUiTextWidth(const core::FontAtlas& atlas, std::string_view text, float size);

// Vertical ink of the visible glyphs relative to the baseline (y down): top is the smallest scaled
// y offset, bottom the largest scaled (y offset + height); (0, 0) without a visible glyph.
struct UiTextInkExtent {
    float top = 0.0f;
    float bottom = 0.0f;
};
UiTextInkExtent measureUiTextInkExtent(const core::FontAtlas& atlas, std::string_view text, float size);

// Breaks a paragraph into lines no wider than maxWidth (equal still fits). Only spaces and line
// feeds separate words; runs of spaces collapse to one; a word is never broken, so a word wider than
// maxWidth gets a line of its own; each line feed ends a line, blank lines included. An empty or
// all-space text gives no lines.
std::vector<std::string> wrapUiTextIntoLines(const core::FontAtlas& atlas, std::string_view text, float size,
                                             float maxWidth);

// Lines kept back to back in one buffer, for texts wrapped every frame or cached: clear() keeps both
// capacities, so wrapping again into the same object allocates nothing once it has grown.
class UiWrappedLines {
public:
    size_t size() const { return spans.size(); }
    bool empty() const { return spans.empty(); }
    std::string_view operator[](size_t i) const { return std::string_view(text).substr(spans[i].offset, spans[i].length); }
    void clear()
    {
        text.clear();
        spans.clear();
    }

    // Appends one line.
    void push(std::string_view line);

private:
    friend void appendWrappedUiTextLines(UiWrappedLines&, const core::FontAtlas&, std::string_view, float, float);
    struct Span {
        size_t offset = 0;
        size_t length = 0;
    };
    std::string text;
    std::vector<Span> spans;
};

// wrapUiTextIntoLines appending to `out`: the same lines, without a string per line.
void appendWrappedUiTextLines(UiWrappedLines& out, const core::FontAtlas& atlas, std::string_view text, float size,
                              float maxWidth);

} // namespace vendrel::systems

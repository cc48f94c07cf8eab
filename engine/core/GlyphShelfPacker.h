#pragma once

// Row-by-row ("shelf") placement of glyph bitmaps in a square atlas.

#include <cstddef>
#include <span>

namespace vendrel::core {

struct GlyphExtent {
    int w = 0;
    int h = 0;
};

struct GlyphPlacement {
    int x = 0;
    int y = 0;
};

// Places rectangles in order, left to right, with one texel between neighbours and between rows.
// A row ends before a rectangle would reach the last column (kept free for the atlas's white texel);
// the next row starts one texel below the tallest rectangle of the row. A rectangle with a
// non-positive side takes no room and is placed at (0, 0). `out` holds at least `extents.size()`.
// Returns how many rectangles were placed before one did not fit (a rectangle wider than
// atlasSize - 1 or taller than atlasSize never fits); extents.size() when all fit.
size_t shelfPackGlyphs(std::span<GlyphPlacement> out, std::span<const GlyphExtent> extents, int atlasSize);

} // namespace vendrel::core

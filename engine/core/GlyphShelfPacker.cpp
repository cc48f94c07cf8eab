/*
 * Places glyphs in a single pass, using a pen position and a running row height, and starts a new
 * row when the next glyph would reach the atlas's last column.
 */
#include "engine/core/GlyphShelfPacker.h"

#include <algorithm>
#include <cassert>

namespace vendrel::core {

size_t shelfPackGlyphs(std::span<GlyphPlacement> out, std::span<const GlyphExtent> extents, int atlasSize)
{
    assert(out.size() >= extents.size());
    const int lastColumn = atlasSize - 1;
    int penX = 0;
    int penY = 0;
    int rowHeight = 0;
    for (size_t i = 0; i < extents.size(); ++i) {
        const GlyphExtent e = extents[i];
        if (e.w <= 0 || e.h <= 0) {
            out[i] = {0, 0};
            continue;
        }
        // Such a glyph would be written past the row (or the atlas) whatever the pen position.
        if (e.w > lastColumn || e.h > atlasSize) {
            return i;
        }
        // Example with atlasSize 64: lastColumn is 63. With penX at 60, a glyph of width 4 gives
        // 64 > 63, so it moves down to penY + rowHeight + 1.
        if (penX + e.w > lastColumn) {
            penY += rowHeight + 1;
            penX = 0;
            rowHeight = 0;
        }
        if (penY + e.h > atlasSize) {
            return i;
        }
        out[i] = {penX, penY};
        penX += e.w + 1;
        rowHeight = std::max(rowHeight, e.h);
    }
    return extents.size();
}

} // namespace vendrel::core

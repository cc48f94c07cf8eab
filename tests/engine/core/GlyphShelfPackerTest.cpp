/*
 * Checks shelfPackGlyphs on a 2048-texel atlas through the pack helper, which returns how many
 * leading glyphs were placed and where. The cases show the layout: glyphs sit one texel apart, and
 * a row must end by column 2047 while the bottom edge may reach 2048. A new row starts one texel
 * below that row's tallest glyph, and glyphs with no positive size take no room. Packing stops at
 * the first glyph that does not fit.
 */
#include "engine/core/GlyphShelfPacker.h"

#include <gtest/gtest.h>

#include <vector>

using vendrel::core::GlyphExtent;
using vendrel::core::GlyphPlacement;
using vendrel::core::shelfPackGlyphs;

namespace {

struct Packed {
    size_t placed;
    std::vector<GlyphPlacement> at;
};

Packed pack(const std::vector<GlyphExtent>& extents)
{
    // Placements are sized to the extents up front; the packer fills them and returns the count
    // placed.
    Packed result{0, std::vector<GlyphPlacement>(extents.size())};
    result.placed = shelfPackGlyphs(result.at, extents, 2048);
    return result;
}

} // namespace

TEST(ShelfPackGlyphs, EdgesOfRowsAndAtlas)
{
    struct Case {
        const char* name;
        std::vector<GlyphExtent> extents;
        size_t placed;
        // Expected placement of the last placed rectangle.
        GlyphPlacement last;
    };
    // Worked row break: the second glyph starts at 1001, and 1001 + 1046 = 2047 fits while 1001 +
    // 1047 = 2048 moves to row y = 21, which is height 20 plus one. In the last case two 1000-wide
    // glyphs share a row, and a third row would need 2002 + 1000 rows, so only four fit.
    const Case cases[] = {
        {"first glyph at the origin", {{30, 40}}, 1, {0, 0}},
        {"one texel between neighbours", {{30, 40}, {20, 10}}, 2, {31, 0}},
        {"right edge at column 2047 fits", {{1000, 20}, {1046, 30}}, 2, {1001, 0}},
        {"right edge at 2048 starts a row", {{1000, 20}, {1047, 30}}, 2, {0, 21}},
        {"next row below the tallest", {{1000, 20}, {1000, 50}, {100, 5}}, 3, {0, 51}},
        {"bottom edge at row 2048 fits", {{2046, 1000}, {10, 1047}}, 2, {0, 1001}},
        {"bottom edge past 2048 is full", {{2046, 1000}, {10, 1048}}, 1, {0, 0}},
        {"no bitmap takes no room", {{5, 5}, {0, 0}, {5, 5}}, 3, {6, 0}},
        {"negative size takes no room", {{5, 5}, {-3, 7}, {5, 5}}, 3, {6, 0}},
        {"widest possible glyph", {{2047, 10}}, 1, {0, 0}},
        {"tallest possible glyph", {{10, 2048}}, 1, {0, 0}},
        {"wider than a row never fits", {{10, 10}, {2048, 10}}, 1, {0, 0}},
        {"taller than the atlas never fits", {{5000, 5}}, 0, {0, 0}},
        {"taller than the atlas never fits (h)", {{10, 2049}}, 0, {0, 0}},
        {"too many glyphs", {{1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}}, 4, {1001, 1001}},
    };
    for (const Case& c : cases) {
        const Packed result = pack(c.extents);
        EXPECT_EQ(result.placed, c.placed) << c.name;
        // Positions are compared only when the count matches, so the index never reaches an
        // unplaced entry.
        if (c.placed > 0 && result.placed == c.placed) {
            EXPECT_EQ(result.at[c.placed - 1].x, c.last.x) << c.name;
            EXPECT_EQ(result.at[c.placed - 1].y, c.last.y) << c.name;
        }
    }
}

TEST(ShelfPackGlyphs, TenPixelRowsFillUpToTheLastColumn)
{
    // Each 9-wide glyph advances the pen by 10, its width plus a one-texel gap, so 204 fit per
    // row.
    std::vector<GlyphExtent> extents(300, GlyphExtent{9, 10});
    const Packed result = pack(extents);
    ASSERT_EQ(result.placed, extents.size());
    // Pens at 0, 10, ..., 2030 fit (2030 + 9 <= 2047); 2040 + 9 would pass column 2047.
    EXPECT_EQ(result.at[203].x, 2030);
    EXPECT_EQ(result.at[203].y, 0);
    EXPECT_EQ(result.at[204].x, 0);
    // The second row starts at 11: the row height of 10 plus one.
    EXPECT_EQ(result.at[204].y, 11);
    for (const GlyphPlacement& p : result.at) {
        EXPECT_LE(p.x + 9, 2047);
    }
}

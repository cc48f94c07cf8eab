/*
 * Checks FontAtlas::bake, which turns a list of codepoints from a font file into one 2048 by 2048
 * RGBA image. That image is white in colour with each glyph's shape in alpha, and comes with
 * per-glyph metrics and texture coordinates looked up through find. The UI suite bakes the full UI
 * set once and shares it across its tests. The other tests bake small sets to check packing order,
 * duplicate and missing codepoints and the reserved white texel. They also check that overflow,
 * unusable font files and bad pixel heights fail with one error and leave the atlas as it was.
 */
#include "engine/core/FontAtlas.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using vendrel::core::FontAtlas;
using vendrel::core::FontAtlasBakedData;
using vendrel::core::GlyphInfo;
using vendrel::test::LogCapture;

namespace {

std::string assetFont(const char* name)
{
    // VENDREL_ASSETS_DIR overrides the asset root; otherwise fonts are read relative to the
    // working directory.
    const char* assets = std::getenv("VENDREL_ASSETS_DIR");
    return std::string(assets != nullptr ? assets : "assets") + "/fonts/" + name;
}

std::string uiFontPath()
{
    return assetFont("NotoSans-Regular.ttf");
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string writeTemp(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "vendrel_font_tests";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    // Truncating lets one name be rewritten with different bytes, as the truncation test does for
    // every length.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Printable ASCII plus the Vietnamese letters of the game's string tables.
std::vector<uint32_t> uiCodepoints()
{
    // The three ranges hold 95, 44 and 90 codepoints, 229 in all, with no repeats, which the glyph
    // count check relies on.
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c <= 126; ++c) {
        cps.push_back(c);
    }
    for (uint32_t c : {0xC0u, 0xC1u, 0xC2u, 0xC3u, 0xC8u, 0xC9u, 0xCAu, 0xCCu, 0xCDu, 0xD2u, 0xD3u, 0xD4u, 0xD5u,
                       0xD9u, 0xDAu, 0xDDu, 0xE0u, 0xE1u, 0xE2u, 0xE3u, 0xE8u, 0xE9u, 0xEAu, 0xECu, 0xEDu, 0xF2u,
                       0xF3u, 0xF4u, 0xF5u, 0xF9u, 0xFAu, 0xFDu, 0x102u, 0x103u, 0x110u, 0x111u, 0x128u, 0x129u,
                       0x168u, 0x169u, 0x1A0u, 0x1A1u, 0x1AFu, 0x1B0u}) {
        cps.push_back(c);
    }
    for (uint32_t c = 0x1EA0; c <= 0x1EF9; ++c) {
        cps.push_back(c);
    }
    return cps;
}

struct Rect {
    int x0, y0, x1, y1;
};

Rect texelRect(const GlyphInfo& g)
{
    // Maps normalized coordinates back to texel edges using the 2048-texel atlas side, rounding to
    // the nearest texel; for example a uMin of 0.5 gives column 1024.
    return {static_cast<int>(std::lround(g.uMin * 2048.0f)), static_cast<int>(std::lround(g.vMin * 2048.0f)),
            static_cast<int>(std::lround(g.uMax * 2048.0f)), static_cast<int>(std::lround(g.vMax * 2048.0f))};
}

const uint8_t* texel(const FontAtlasBakedData& d, int x, int y)
{
    // Pixels are row-major with four bytes per texel, so texel (2047, 2047) starts at (2047 * 2048
    // + 2047) * 4 = 16777212, the last four bytes of the image.
    return &d.pixels[(static_cast<size_t>(y) * d.width + static_cast<size_t>(x)) * 4];
}

// Alpha values of a glyph's rectangle, row by row.
std::vector<uint8_t> glyphAlpha(const FontAtlasBakedData& d, const GlyphInfo& g)
{
    const Rect r = texelRect(g);
    std::vector<uint8_t> alpha;
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            alpha.push_back(texel(d, x, y)[3]);
        }
    }
    return alpha;
}

class UiFontAtlas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Bakes once for the whole suite; the result is only stored, not asserted, so each test
        // asserts baked itself before reading the atlas.
        atlas = new FontAtlas();
        baked = atlas->bake(uiFontPath(), uiCodepoints(), 120.0f);
    }
    static void TearDownTestSuite()
    {
        delete atlas;
        atlas = nullptr;
    }
    static FontAtlas* atlas;
    static bool baked;
};
FontAtlas* UiFontAtlas::atlas = nullptr;
bool UiFontAtlas::baked = false;

} // namespace

TEST_F(UiFontAtlas, BakesTheUiSetIntoOneSquareImage)
{
    ASSERT_TRUE(baked);
    const FontAtlasBakedData& d = atlas->bakedData();
    EXPECT_EQ(d.width, 2048u);
    EXPECT_EQ(d.height, 2048u);
    ASSERT_EQ(d.pixels.size(), size_t{2048} * 2048 * 4);
    // Noto Sans: ascender 1069, descender -293, line gap 0, so one line is exactly the pixel height.
    EXPECT_NEAR(d.lineHeight, 120.0f, 1e-3f);
    EXPECT_EQ(d.glyphs.size(), uiCodepoints().size());
    for (uint32_t cp : uiCodepoints()) {
        EXPECT_NE(atlas->find(cp), nullptr) << "U+" << std::hex << cp;
    }
    // Unrequested codepoints are not found; in the missing-glyph test the same codepoint is
    // requested and does get an entry.
    EXPECT_EQ(atlas->find(0x4E00), nullptr);
}

TEST_F(UiFontAtlas, LastTexelIsOpaqueWhiteAndLastColumnOtherwiseEmpty)
{
    ASSERT_TRUE(baked);
    const FontAtlasBakedData& d = atlas->bakedData();
    const uint8_t* last = texel(d, 2047, 2047);
    EXPECT_EQ(std::vector<uint8_t>(last, last + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    // Glyphs never reach column 2047, so only the reserved white texel sits there; the
    // disjointness test's x1 limit of 2047 checks the same rule.
    for (int y = 0; y < 2047; ++y) {
        ASSERT_EQ(texel(d, 2047, y)[3], 0) << "row " << y;
    }
}

TEST_F(UiFontAtlas, SpaceAdvancesWithoutBitmap)
{
    ASSERT_TRUE(baked);
    const GlyphInfo* space = atlas->find(' ');
    ASSERT_NE(space, nullptr);
    // A space has metrics but no bitmap: zero size and all-zero coordinates, with only the advance
    // moving the pen.
    EXPECT_EQ(space->width, 0.0f);
    EXPECT_EQ(space->height, 0.0f);
    EXPECT_EQ(space->uMin, 0.0f);
    EXPECT_EQ(space->vMin, 0.0f);
    EXPECT_EQ(space->uMax, 0.0f);
    EXPECT_EQ(space->vMax, 0.0f);
    EXPECT_GT(space->advance, 10.0f);
    EXPECT_LT(space->advance, 60.0f);
}

TEST_F(UiFontAtlas, GlyphsAreWhiteWithDistanceInAlpha)
{
    ASSERT_TRUE(baked);
    const FontAtlasBakedData& d = atlas->bakedData();
    // 'I' is a solid bar, 'l' too; their centres are deep inside the outline.
    for (uint32_t cp : {uint32_t{'I'}, uint32_t{'l'}, uint32_t{0x1EC8} /* Ỉ */}) {
        const GlyphInfo* g = atlas->find(cp);
        ASSERT_NE(g, nullptr);
        const Rect r = texelRect(*g);
        EXPECT_EQ(r.x1 - r.x0, static_cast<int>(g->width));
        EXPECT_EQ(r.y1 - r.y0, static_cast<int>(g->height));
        const int cx = (r.x0 + r.x1) / 2;
        // Samples one third of the glyph height above its bottom edge, which falls inside the bar
        // of each of these letters.
        const uint8_t* centre = texel(d, cx, r.y1 - static_cast<int>(g->height) / 3);
        EXPECT_GE(centre[3], 180) << "U+" << std::hex << cp;
        // The padding corner is outside the outline.
        EXPECT_LT(texel(d, r.x0, r.y0)[3], 180);
        // Every texel of the rectangle, padding included, must be pure white, so the colour is
        // uniform and only alpha varies.
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x) {
                const uint8_t* t = texel(d, x, y);
                ASSERT_TRUE(t[0] == 255 && t[1] == 255 && t[2] == 255) << x << "," << y;
            }
        }
    }
}

TEST_F(UiFontAtlas, GlyphRectanglesAreDisjointAndInside)
{
    ASSERT_TRUE(baked);
    std::vector<Rect> rects;
    for (const auto& [cp, g] : atlas->bakedData().glyphs) {
        // Zero-width glyphs such as the space have no rectangle and are skipped.
        if (g.width > 0) {
            rects.push_back(texelRect(g));
        }
    }
    ASSERT_GT(rects.size(), 200u);
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_GE(rects[i].x0, 0);
        EXPECT_GE(rects[i].y0, 0);
        EXPECT_LE(rects[i].x1, 2047);
        EXPECT_LE(rects[i].y1, 2048);
        for (size_t j = i + 1; j < rects.size(); ++j) {
            // Rectangles are half-open, so sharing an edge counts as apart; only an overlap on
            // both axes fails.
            const bool apart = rects[i].x1 <= rects[j].x0 || rects[j].x1 <= rects[i].x0 ||
                               rects[i].y1 <= rects[j].y0 || rects[j].y1 <= rects[i].y0;
            ASSERT_TRUE(apart) << i << " overlaps " << j;
        }
    }
}

TEST(FontAtlas, RepeatedCodepointsBakeOnceWhereFirstSeen)
{
    FontAtlas atlas;
    // Duplicates keep their first position: B is placed first at the origin, A after it in the
    // same row, and the repeats add nothing.
    ASSERT_TRUE(atlas.bake(uiFontPath(), {'B', 'A', 'B', 'A', 'C'}, 40.0f));
    EXPECT_EQ(atlas.bakedData().glyphs.size(), 3u);
    const GlyphInfo* b = atlas.find('B');
    const GlyphInfo* a = atlas.find('A');
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b->uMin, 0.0f);
    EXPECT_EQ(b->vMin, 0.0f);
    // A one-texel gap separates neighbours in a row; for example a B 25 texels wide puts A at
    // column 26, which is u = 26 / 2048.
    EXPECT_EQ(a->uMin, (b->width + 1.0f) / 2048.0f);
    EXPECT_EQ(a->vMin, 0.0f);
}

TEST(FontAtlas, MissingCodepointsGetTheMissingGlyphShape)
{
    FontAtlas atlas;
    // Neither the private-use codepoint nor the one named han is expected in the font, so both get
    // the font's missing-glyph shape with identical metrics and alpha, unlike A.
    ASSERT_TRUE(atlas.bake(uiFontPath(), {'A', 0xE000, 0x4E00}, 60.0f));
    const FontAtlasBakedData& d = atlas.bakedData();
    const GlyphInfo* privateUse = atlas.find(0xE000);
    const GlyphInfo* han = atlas.find(0x4E00);
    const GlyphInfo* a = atlas.find('A');
    ASSERT_TRUE(privateUse && han && a);
    EXPECT_GT(privateUse->width, 0.0f);
    EXPECT_EQ(privateUse->width, han->width);
    EXPECT_EQ(privateUse->height, han->height);
    EXPECT_EQ(privateUse->xOffset, han->xOffset);
    EXPECT_EQ(privateUse->yOffset, han->yOffset);
    EXPECT_EQ(privateUse->advance, han->advance);
    EXPECT_EQ(glyphAlpha(d, *privateUse), glyphAlpha(d, *han));
    EXPECT_NE(glyphAlpha(d, *privateUse), glyphAlpha(d, *a));
}

TEST(FontAtlas, EmptyListBakesOnlyTheWhiteTexel)
{
    FontAtlas atlas;
    ASSERT_TRUE(atlas.bake(uiFontPath(), {}, 120.0f));
    const FontAtlasBakedData& d = atlas.bakedData();
    EXPECT_TRUE(d.glyphs.empty());
    size_t nonZero = 0;
    for (uint8_t v : d.pixels) {
        nonZero += v != 0 ? 1 : 0;
    }
    // The only non-zero bytes are the four of the reserved white texel.
    EXPECT_EQ(nonZero, 4u);
    EXPECT_EQ(texel(d, 2047, 2047)[3], 255);
}

TEST(FontAtlas, UnbakedAtlasFindsNothing)
{
    FontAtlas atlas;
    EXPECT_EQ(atlas.find('A'), nullptr);
    EXPECT_EQ(atlas.find(0), nullptr);
    EXPECT_EQ(atlas.bakedData().width, 0u);
    EXPECT_EQ(atlas.bakedData().height, 0u);
    EXPECT_TRUE(atlas.bakedData().pixels.empty());
    // An unbaked atlas returns the shared kUnbakedAtlasData object itself, not a copy of it.
    EXPECT_EQ(&atlas.bakedData(), &FontAtlas::kUnbakedAtlasData());
}

TEST(FontAtlas, OverflowFailsAndKeepsThePreviousAtlas)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> codepoints;
        float pixelHeight;
    };
    const Case cases[] = {
        // An em dash this large is wider than a row: it must not be copied past the atlas.
        {"glyph wider than the atlas", {0x2014}, 3500.0f},
        {"too many glyphs", {'M', 'W', 'Q', 'O', 'D', 'H', 'N', 'U', 'G', 'B', 'R', 'K', 'A', 'V', 'X', 'Y',
                             'C', 'E', 'P', 'S', 'T', 'Z', 'm', 'w', 'o', 'q', 'g', 'b', 'd', 'p', 'h', 'n'},
         800.0f},
    };
    const std::string path = uiFontPath();
    for (const Case& c : cases) {
        FontAtlas atlas;
        // A successful small bake comes first, so the checks below can show that the failed bake
        // changed neither the pixels nor the glyphs.
        ASSERT_TRUE(atlas.bake(path, {'A', 'b'}, 32.0f));
        const std::vector<uint8_t> pixelsBefore = atlas.bakedData().pixels;
        const GlyphInfo before = *atlas.find('A');

        LogCapture log;
        EXPECT_FALSE(atlas.bake(path, c.codepoints, c.pixelHeight)) << c.name;
        EXPECT_TRUE(log.hasError("FontAtlas: atlas overflow baking " + path)) << c.name;
        // Exactly one FontAtlas line is logged for each failure.
        EXPECT_EQ(log.count("FontAtlas: "), 1) << c.name;

        const GlyphInfo* after = atlas.find('A');
        ASSERT_NE(after, nullptr) << c.name;
        EXPECT_EQ(after->uMax, before.uMax);
        EXPECT_EQ(after->advance, before.advance);
        EXPECT_EQ(atlas.find(c.codepoints[0]), nullptr) << c.name;
        EXPECT_TRUE(atlas.bakedData().pixels == pixelsBefore) << c.name;
    }
}

TEST(FontAtlas, UnusableFilesFailWithOneError)
{
    const std::vector<unsigned char> font = readBytes(uiFontPath());
    ASSERT_GT(font.size(), 1000u);
    std::vector<unsigned char> badTag = font;
    badTag[0] = 'X';
    std::vector<unsigned char> badTableOffset = font;
    badTableOffset[12 + 8] = 0x7F; // first table record's offset far past the end
    std::vector<unsigned char> noTables = font;
    // Bytes 4 and 5 hold the table count of the font header, so zeroing them leaves a header that
    // lists no tables.
    noTables[4] = 0;
    noTables[5] = 0;
    const std::string text = "not a font at all, just some words in a file\n";
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "vendrel_font_dir";
    std::filesystem::create_directories(dir);

    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {(dir / "missing.ttf").string(), "FontAtlas: failed to open "},
        {dir.string(), "FontAtlas: failed to read "},
        {writeTemp("empty.ttf", {}), "FontAtlas: stbtt_InitFont failed for "},
        {writeTemp("tiny.ttf", {0, 1, 0}), "FontAtlas: stbtt_InitFont failed for "},
        {writeTemp("collection-header.ttc", {'t', 't', 'c', 'f', 0, 1, 0, 0}), "FontAtlas: stbtt_InitFont failed for "},
        {writeTemp("text.ttf", std::vector<unsigned char>(text.begin(), text.end())),
         "FontAtlas: stbtt_InitFont failed for "},
        {writeTemp("bad-tag.ttf", badTag), "FontAtlas: stbtt_InitFont failed for "},
        {writeTemp("bad-table-offset.ttf", badTableOffset), "FontAtlas: stbtt_InitFont failed for "},
        {writeTemp("no-tables.ttf", noTables), "FontAtlas: stbtt_InitFont failed for "},
    };
    for (const Case& c : cases) {
        FontAtlas atlas;
        LogCapture log;
        EXPECT_FALSE(atlas.bake(c.path, {'A'}, 64.0f)) << c.path;
        EXPECT_TRUE(log.hasError(c.error + c.path)) << c.path;
        EXPECT_EQ(log.count("FontAtlas: "), 1) << c.path;
        EXPECT_EQ(atlas.find('A'), nullptr);
    }
}

TEST(FontAtlas, EveryTruncatedFontFails)
{
    const std::vector<unsigned char> font = readBytes(uiFontPath());
    ASSERT_GT(font.size(), 1000u);
    std::vector<size_t> lengths;
    for (size_t n = 0; n < 400; ++n) {
        lengths.push_back(n); // header and the whole table directory, byte by byte
    }
    // Past the first 400 bytes, a stride of 4093 samples the rest of the file, and the length one
    // byte short of the whole file is added last.
    for (size_t n = 400; n < font.size(); n += 4093) {
        lengths.push_back(n);
    }
    lengths.push_back(font.size() - 1);
    // One atlas serves every length, so the final find shows that no failed bake left a glyph
    // behind.
    FontAtlas atlas;
    for (size_t n : lengths) {
        const std::string path = writeTemp("truncated.ttf", std::vector<unsigned char>(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(n)));
        LogCapture log;
        ASSERT_FALSE(atlas.bake(path, {'A', 'g'}, 32.0f)) << "length " << n;
        ASSERT_EQ(log.count("FontAtlas: stbtt_InitFont failed for "), 1) << "length " << n;
    }
    EXPECT_EQ(atlas.find('A'), nullptr);
}

TEST(FontAtlas, InvalidPixelHeightsFail)
{
    // Zero, negative, NaN and infinite heights are all rejected and leave no glyph.
    for (float height : {0.0f, -12.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        FontAtlas atlas;
        LogCapture log;
        EXPECT_FALSE(atlas.bake(uiFontPath(), {'A'}, height)) << height;
        EXPECT_TRUE(log.hasError("FontAtlas: invalid pixel height ")) << height;
        EXPECT_EQ(atlas.find('A'), nullptr);
    }
}

TEST(FontAtlas, LogoFontBakes)
{
    FontAtlas atlas;
    // A second font from the asset folder bakes all eight of its letters at a large size.
    ASSERT_TRUE(atlas.bake(assetFont("BlackOpsOne-Regular.ttf"), {'Q', 'U', 'O', 'R', 'A', 'V', 'E', 'L'}, 190.0f));
    EXPECT_EQ(atlas.bakedData().glyphs.size(), 8u);
}

/*
 * Tests the text layout helpers against the baked UI test atlas: appending glyph quads along a
 * baseline, measuring width and ink extent, and greedy word wrapping. Every helper scales glyph
 * metrics by the font size over the atlas line height, decodes UTF-8 and skips code points the
 * atlas lacks. appendUiTextGlyphQuads takes a quad limit for the whole list and returns how many
 * quads it appended. Wrapping either returns a vector of lines or appends them to a kept
 * UiWrappedLines buffer.
 */
#include "engine/systems/UiTextLayout.h"

#include "engine/systems/UiQuadBuilders.h"
#include "tests/engine/systems/UiTextTestAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vendrel::core::FontAtlas;
using vendrel::core::GlyphInfo;
using vendrel::core::Vec3;
using vendrel::core::Vertex;
using vendrel::test::uiTestAtlas;
using namespace vendrel::systems;

const Vec3 kWhite{1, 1, 1};

class UiTextLayout : public ::testing::Test {
protected:
    // Every test relies on baked glyphs, so a font that failed to bake stops the test here rather
    // than at a null dereference.
    void SetUp() override { ASSERT_NE(atlas.find('A'), nullptr) << "UI font did not bake"; }

    // The pixel scale for a font size: the size divided by the baked line height.
    float scaleFor(float size) const { return size / atlas.bakedData().lineHeight; }
    const GlyphInfo& glyph(uint32_t cp) const { return *atlas.find(cp); }

    // A reference to the atlas uiTestAtlas returns; the fixture does not own it.
    const FontAtlas& atlas = uiTestAtlas();
};

// Inverts the mapping x = px/w·2 − 1 to get back to pixels.
float pixelX(const Vertex& v, uint32_t w) { return (v.position.x + 1.0f) * 0.5f * static_cast<float>(w); }

TEST_F(UiTextLayout, GlyphQuadSitsOnTheBaselineWithItsAtlasRectangle)
{
    std::vector<Vertex> q;
    const float size = 60.0f;
    // 2048 is the quad limit for the whole list; one letter makes one quad.
    EXPECT_EQ(appendUiTextGlyphQuads(q, atlas, 2048, "A", 10.0f, 100.0f, size, {0.2f, 0.4f, 0.6f}, 800, 600, 0.9f),
              1u);
    ASSERT_EQ(q.size(), 4u);
    const GlyphInfo& a = glyph('A');
    const float s = scaleFor(size);
    // y = 100 is the baseline. The glyph's top lies its scaled yOffset from there, and its box is
    // its scaled width by its scaled height.
    const float left = 10.0f + a.xOffset * s;
    const float top = 100.0f + a.yOffset * s;
    const float right = left + a.width * s;
    const float bottom = top + a.height * s;
    const float px[4] = {left, right, right, left};
    const float py[4] = {top, top, bottom, bottom};
    const float u[4] = {a.uMin, a.uMax, a.uMax, a.uMin};
    const float v[4] = {a.vMin, a.vMin, a.vMax, a.vMax};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q[i].position.x, px[i] / 800.0f * 2.0f - 1.0f);
        EXPECT_FLOAT_EQ(q[i].position.y, 1.0f - py[i] / 600.0f * 2.0f);
        EXPECT_FLOAT_EQ(q[i].position.z, 1.0f - 0.9f);
        EXPECT_EQ(q[i].uv.x, u[i]);
        EXPECT_EQ(q[i].uv.y, v[i]);
        // Glyph quads put the atlas rectangle in uv and leave normal.xy and tangent at zero,
        // unlike shape quads, which use the white texel and a size code.
        EXPECT_EQ(q[i].normal.x, 0.0f);
        EXPECT_EQ(q[i].normal.y, 0.0f);
        EXPECT_EQ(q[i].tangent.x, 0.0f);
        EXPECT_EQ(q[i].tangent.y, 0.0f);
        EXPECT_EQ(q[i].tangent.z, 0.0f);
        EXPECT_EQ(q[i].jointIndices[0], 0.0f);
        EXPECT_EQ(q[i].color.y, 0.4f);
    }
    // Glyph tops above the baseline have negative y offsets.
    EXPECT_LT(a.yOffset, 0.0f);
}

TEST_F(UiTextLayout, PenAdvancesOverSpacesButNotOverMissingGlyphs)
{
    const float size = 30.0f;
    const float s = scaleFor(size);
    std::vector<Vertex> plain;
    appendUiTextGlyphQuads(plain, atlas, 2048, "AB", 5, 50, size, kWhite, 400, 300, 1);
    ASSERT_EQ(plain.size(), 8u);

    // A CJK character the atlas lacks neither draws nor moves the pen.
    std::vector<Vertex> missing;
    // The literal is split so the B is not read as one more hex digit of the preceding AD escape.
    appendUiTextGlyphQuads(missing, atlas, 2048, "A\xE4\xB8\xAD" "B", 5, 50, size, kWhite, 400, 300, 1);
    ASSERT_EQ(missing.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(missing[i].position.x, plain[i].position.x);
    }

    // Two spaces: no quad, the pen moves by two space advances.
    std::vector<Vertex> spaced;
    // Each leading space moves the pen by the scaled space advance, 2 × advance × s here, before A
    // draws.
    appendUiTextGlyphQuads(spaced, atlas, 2048, "  A", 5, 50, size, kWhite, 400, 300, 1);
    ASSERT_EQ(spaced.size(), 4u);
    EXPECT_NEAR(pixelX(spaced[0], 400), pixelX(plain[0], 400) + 2.0f * glyph(' ').advance * s, 1e-3f);

    std::vector<Vertex> onlySpaces;
    EXPECT_EQ(appendUiTextGlyphQuads(onlySpaces, atlas, 2048, "   ", 5, 50, size, kWhite, 400, 300, 1), 0u);
    EXPECT_TRUE(onlySpaces.empty());
}

TEST_F(UiTextLayout, QuadLimitCountsEveryQuadInTheList)
{
    struct Case {
        size_t prefilled;
        size_t appended;
    };
    // The limit counts the quads already in the list. 2046 prefilled quads leave room for 2 of the
    // 3 letters and 2047 leave room for 1, while a list at or over 2048 takes none.
    for (const Case& c : {Case{0, 3}, Case{2046, 2}, Case{2047, 1}, Case{2048, 0}, Case{2100, 0}}) {
        std::vector<Vertex> q;
        for (size_t i = 0; i < c.prefilled; ++i) {
            appendUiRectQuad(q, 0, 0, 1, 1, kWhite, 100, 100, 1, false, 0, 0);
        }
        EXPECT_EQ(appendUiTextGlyphQuads(q, atlas, 2048, "abc", 0, 50, 20, kWhite, 100, 100, 1), c.appended)
            << c.prefilled << " quads before";
        EXPECT_EQ(q.size(), (c.prefilled + c.appended) * 4);
    }

    // With one slot left the quad is the first letter's.
    std::vector<Vertex> one;
    appendUiTextGlyphQuads(one, atlas, 2048, "a", 0, 50, 20, kWhite, 100, 100, 1);
    // 2047 default vertices' worth of quads fill the list to one slot short, so only the first
    // letter, a, fits, and it lands at vertex 2047·4.
    std::vector<Vertex> limited(2047 * 4);
    appendUiTextGlyphQuads(limited, atlas, 2048, "abc", 0, 50, 20, kWhite, 100, 100, 1);
    ASSERT_EQ(limited.size(), 2048u * 4);
    EXPECT_EQ(limited[2047 * 4].uv.x, one[0].uv.x);
    EXPECT_EQ(limited[2047 * 4].position.x, one[0].position.x);
}

TEST_F(UiTextLayout, NothingWithoutScreenSizeOrBakedAtlas)
{
    std::vector<Vertex> q;
    // A zero screen dimension or an unbaked atlas appends nothing, and measuring with an unbaked
    // atlas gives zeros.
    EXPECT_EQ(appendUiTextGlyphQuads(q, atlas, 2048, "abc", 0, 50, 20, kWhite, 0, 100, 1), 0u);
    EXPECT_EQ(appendUiTextGlyphQuads(q, atlas, 2048, "abc", 0, 50, 20, kWhite, 100, 0, 1), 0u);
    const FontAtlas unbaked;
    EXPECT_EQ(appendUiTextGlyphQuads(q, unbaked, 2048, "abc", 0, 50, 20, kWhite, 100, 100, 1), 0u);
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(measureUiTextWidth(unbaked, "abc", 20), 0.0f);
    const UiTextInkExtent ink = measureUiTextInkExtent(unbaked, "abc", 20);
    EXPECT_EQ(ink.top, 0.0f);
    EXPECT_EQ(ink.bottom, 0.0f);
    // Nothing measures wider than 0, so everything fits one line.
    EXPECT_EQ(wrapUiTextIntoLines(unbaked, "abc def", 20, 1.0f), std::vector<std::string>{"abc def"});
}

TEST_F(UiTextLayout, WidthIsTheSumOfScaledAdvancesOfPresentGlyphs)
{
    const float size = 24.0f;
    const float s = scaleFor(size);
    struct Case {
        const char* text;
        float expected;
    };
    // Bytes that do not decode add nothing: a truncated lead byte at the end and a stray 0xFF byte
    // are skipped. A lead byte followed by a non-continuation byte drops that byte as well, so the
    // A in that case adds nothing. The stray-byte literal is split for the same hex-escape reason
    // as above.
    const Case cases[] = {
        {"", 0.0f},
        {"A", glyph('A').advance * s},
        {"AB", glyph('A').advance * s + glyph('B').advance * s},
        {"A\xE4\xB8\xAD", glyph('A').advance * s},                      // missing glyph
        {"A\xC3", glyph('A').advance * s},                              // truncated tail
        {"\xFF" "A", glyph('A').advance * s},                           // stray byte
        {"\xC3\x41", 0.0f},                                              // broken sequence skipped whole
        {"\xC3\xAA", glyph(0xEA).advance * s},                          // ê
        {" ", glyph(' ').advance * s},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(measureUiTextWidth(atlas, c.text, size), c.expected) << c.text;
    }
}

TEST_F(UiTextLayout, InkExtentSpansTheVisibleGlyphs)
{
    const float size = 40.0f;
    const float s = scaleFor(size);
    // A space has no ink, so the extent stays at 0 to 0.
    const UiTextInkExtent space = measureUiTextInkExtent(atlas, " ", size);
    EXPECT_EQ(space.top, 0.0f);
    EXPECT_EQ(space.bottom, 0.0f);

    const UiTextInkExtent ag = measureUiTextInkExtent(atlas, "A g", size);
    const GlyphInfo& a = glyph('A');
    const GlyphInfo& g = glyph('g');
    // top is the highest scaled glyph top and bottom the lowest scaled glyph bottom, both measured
    // from the baseline.
    EXPECT_FLOAT_EQ(ag.top, std::min(a.yOffset * s, g.yOffset * s));
    EXPECT_FLOAT_EQ(ag.bottom, std::max((a.yOffset + a.height) * s, (g.yOffset + g.height) * s));
    EXPECT_LT(ag.top, 0.0f);
    EXPECT_GT(ag.bottom, 0.0f); // the descender of g reaches below the baseline

    // The extent is the text's own ink, not the font's line box.
    const UiTextInkExtent dash = measureUiTextInkExtent(atlas, "-", size);
    EXPECT_FLOAT_EQ(dash.top, glyph('-').yOffset * s);
    EXPECT_FLOAT_EQ(dash.bottom, (glyph('-').yOffset + glyph('-').height) * s);
}

TEST_F(UiTextLayout, WrappingBreaksAtSpacesAndLineFeeds)
{
    const float size = 20.0f;
    const float oneWord = measureUiTextWidth(atlas, "abc", size);
    const float both = measureUiTextWidth(atlas, "abc def", size);
    ASSERT_LT(oneWord, both);
    struct Case {
        const char* text;
        float maxWidth;
        std::vector<std::string> lines;
    };
    // Lines break greedily at spaces once the next word would exceed maxWidth, and a width equal
    // to the limit still fits. A word wider than the limit gets a line of its own and is never
    // split. Runs of spaces collapse to one and leading spaces vanish. A line feed always ends the
    // current line, empty or not, while the end of the text adds a line only if that line holds a
    // word. The last case's limit is measured with its single space included.
    const Case cases[] = {
        {"abc def", oneWord + 1.0f, {"abc", "def"}},
        {"abc def", both, {"abc def"}}, // equal still fits
        {"abc def", both - 0.01f, {"abc", "def"}},
        {"abc\n\ndef", 1000.0f, {"abc", "", "def"}},
        {"abcdefghijkl", oneWord, {"abcdefghijkl"}}, // never broken
        {"x abcdefghijkl y", oneWord, {"x", "abcdefghijkl", "y"}},
        {"abc   def", 1000.0f, {"abc def"}}, // runs of spaces collapse
        {"  abc", 1000.0f, {"abc"}},
        {"abc\n", 1000.0f, {"abc"}},
        {"\n", 1000.0f, {""}},
        {"", 1000.0f, {}},
        {"    ", 1000.0f, {}},
        {"\xC4\x91\xC3\xAA \xC3\xAA\xC4\x91", 1000.0f, {"\xC4\x91\xC3\xAA \xC3\xAA\xC4\x91"}}, // multi-byte words
        {"a b c d", measureUiTextWidth(atlas, "a b", size), {"a b", "c d"}},
    };
    // The kept-buffer form appends the same lines after what the buffer already holds.
    UiWrappedLines kept;
    // Each case runs twice: once as a returned vector, and once appended after a held entry in a
    // kept UiWrappedLines, which must leave that entry in place.
    for (const Case& c : cases) {
        EXPECT_EQ(wrapUiTextIntoLines(atlas, c.text, size, c.maxWidth), c.lines) << '"' << c.text << '"';
        kept.clear();
        kept.push("held");
        appendWrappedUiTextLines(kept, atlas, c.text, size, c.maxWidth);
        std::vector<std::string> appended;
        for (size_t i = 1; i < kept.size(); ++i) {
            appended.emplace_back(kept[i]);
        }
        EXPECT_EQ(kept[0], "held");
        EXPECT_EQ(appended, c.lines) << '"' << c.text << '"';
    }
}

} // namespace

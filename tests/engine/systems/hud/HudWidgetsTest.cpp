/*
 * Exercises the HUD widget helpers by drawing into a UITextSystem layer on a 1000 × 500 canvas and
 * reading its vertices back as quads. quadsOf turns each group of four vertices into a pixel
 * rectangle with colour, alpha, shape code and border width, so tests can check the order of fill,
 * frame, accent and label quads. A second layer, reference, draws the expected text directly with
 * drawText; matching glyph vertex positions proves where a widget placed its label. Icon tests run
 * inside a ScopedWorkingDirectory holding a freshly written PNG, so IconSpriteSet can load it by
 * relative path. Hover state is global, so the fixture and the loops clear it before each check.
 */
#include "engine/systems/hud/HudWidgets.h"

#include "engine/systems/UITextSystem.h"
#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudHoverId.h"
#include "engine/systems/hud/HudPalette.h"
#include "engine/systems/hud/HudText.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using vendrel::core::Vec3;
using vendrel::core::Vertex;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;

// quadsOf and every draw call use these sizes. If the two disagree, the pixel readback comes out
// skewed.
constexpr uint32_t kWidgetScreenW = 1000;
constexpr uint32_t kWidgetScreenH = 500;

// One quad of a layer, read back into pixels.
struct Quad {
    // x and y come from vertex 0, and w and h from the distance to vertex 2. The quad's corners
    // are assumed to be stored in that order.
    float x, y, w, h;
    Vec3 colour;
    float alpha;
    float code;   // tangent.z: < 0 rounded rectangle, 0 for glyphs
    float border; // jointIndices[0]
    // A vertex counts as a glyph only when all three tangent components are exactly zero.
    bool glyph;
};

std::vector<Quad> quadsOf(const std::vector<Vertex>& v)
{
    std::vector<Quad> quads;
    // The i + 3 bound stops before a trailing partial quad, so leftover vertices are dropped
    // rather than read past the end.
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        Quad q;
        // pixelX maps NDC −1 to 1 onto 0 to width. For example, NDC 0 reads back as pixel 500.
        q.x = vendrel::test::pixelX(v[i], kWidgetScreenW);
        q.y = vendrel::test::pixelY(v[i], kWidgetScreenH);
        q.w = vendrel::test::pixelX(v[i + 2], kWidgetScreenW) - q.x;
        q.h = vendrel::test::pixelY(v[i + 2], kWidgetScreenH) - q.y;
        q.colour = v[i].color;
        // Alpha is read back as 1 minus position.z, so z 0.2 reads as alpha 0.8.
        q.alpha = 1.0f - v[i].position.z;
        q.code = v[i].tangent.z;
        q.border = v[i].jointIndices[0];
        q.glyph = v[i].tangent.x == 0.0f && v[i].tangent.y == 0.0f && v[i].tangent.z == 0.0f;
        quads.push_back(q);
    }
    return quads;
}

size_t glyphCount(const std::vector<Quad>& quads)
{
    size_t n = 0;
    for (const Quad& q : quads) {
        n += q.glyph ? 1 : 0;
    }
    return n;
}

// Allows a tolerance of 1e-5 per channel, enough for colours scaled by constants such as 0.62.
void expectColour(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Both layers share the same atlas, textures and sort order 0, so their glyph vertices are
// directly comparable. Canvas scale 1.5 means sizes passed in unscaled units come out larger: a
// label size of 16 is drawn at 24.
struct WidgetFixture : ::testing::Test {
    WidgetFixture()
    {
        layer.initWithSharedAtlas(ui.registry, &ui.device, vendrel::test::uiTestAtlas(), ui.glyphTexture,
                                  ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        reference.initWithSharedAtlas(ui.registry, &ui.device, vendrel::test::uiTestAtlas(), ui.glyphTexture,
                                      ui.normalFallback, ui.roughnessFallback, nullptr, false, nullptr, 0);
        canvas.layer = &layer;
        canvas.width = kWidgetScreenW;
        canvas.height = kWidgetScreenH;
        canvas.scale = 1.5f;
        // The hovered control id persists across calls, so every test starts with it cleared.
        clearHoveredControlId();
    }

    // Measures with the layer's own atlas, the same one reference uses, so expected and actual
    // widths agree exactly.
    float measure(std::string_view text, float size) { return measureUiTextWidth(layer.atlas, text, size); }

    vendrel::test::RecordingUiResources ui;
    UITextSystem layer;
    UITextSystem reference; // the same text drawn directly, to compare glyph quads with
    HudCanvas canvas;
};

// The id is computed from the four floats in order. Swapping x and y must give a different id.
TEST(HudHoverIdTest, IsFnv1aOverTheFourFloatPatterns)
{
    EXPECT_EQ(hudControlHoverId(10.0f, 20.0f, 100.0f, 30.0f), 674100501u);
    EXPECT_NE(hudControlHoverId(10.0f, 20.0f, 100.0f, 30.0f), hudControlHoverId(20.0f, 10.0f, 100.0f, 30.0f));
}

// 0.5 becomes 0.59, 0.9 is capped at 1.0, and a zero channel stays at zero.
TEST(HudPaletteTest, HoverColourIsBrightenedAndCapped)
{
    const Vec3 bright = hudBrighten(Vec3{0.5f, 0.9f, 0.0f});
    EXPECT_FLOAT_EQ(bright.x, 0.59f);
    EXPECT_FLOAT_EQ(bright.y, 1.0f);
    EXPECT_FLOAT_EQ(bright.z, 0.0f);
}

struct HitCase {
    float px, py;
    bool pointerEnabled;
    bool inside;
};

// The rectangle spans x 10 to 110 and y 20 to 50. Its left and top edges count as inside; its
// right and bottom edges do not. The third HudPointer field is the press and the fourth is whether
// the pointer takes part.
TEST_F(WidgetFixture, ButtonHitTestIsHalfOpenAndReportsClicksAndHoverIds)
{
    const HudRect rect{10.0f, 20.0f, 100.0f, 30.0f};
    const HitCase cases[] = {
        {10.0f, 20.0f, true, true},    // top-left corner
        {109.9f, 49.9f, true, true},   // just inside the bottom-right
        {110.0f, 30.0f, true, false},  // right edge
        {50.0f, 50.0f, true, false},   // bottom edge
        {9.9f, 30.0f, true, false},    // left of it
        {50.0f, 30.0f, false, false},  // pointer not taking part
    };
    for (const HitCase& c : cases) {
        clearHoveredControlId();
        HudPointer pointer{c.px, c.py, true, c.pointerEnabled, false};
        const HudButtonResult r = drawHudButton(canvas, pointer, rect, "OK", HudButtonTone::Primary);
        EXPECT_EQ(r.hovered, c.inside) << c.px << "," << c.py;
        EXPECT_EQ(r.clicked, c.inside) << c.px << "," << c.py;
        EXPECT_EQ(pointer.hovered, c.inside) << c.px << "," << c.py;
        // The expected id is the value the hover-id test pins for this same rectangle.
        EXPECT_EQ(hoveredControlId(), c.inside ? 674100501u : 0u) << c.px << "," << c.py;
    }

    // The pointer is inside but not pressed, so the button reports hovered and not clicked.
    HudPointer noPress{50.0f, 30.0f, false, true, false};
    const HudButtonResult r = drawHudButton(canvas, noPress, rect, "OK", HudButtonTone::Primary);
    EXPECT_TRUE(r.hovered);
    EXPECT_FALSE(r.clicked);
}

// A disabled button still reports hover to the caller and the pointer, but it never clicks and
// leaves the global id at 0. It draws its fill, frame and label in the disabled colours.
TEST_F(WidgetFixture, DisabledButtonIsHoveredButNeverClickedAndPublishesNoId)
{
    HudPointer pointer{50.0f, 30.0f, true, true, false};
    const HudButtonResult r =
        drawHudButton(canvas, pointer, HudRect{10.0f, 20.0f, 100.0f, 30.0f}, "Buy", HudButtonTone::Danger, false, 15.0f);
    EXPECT_TRUE(r.hovered);
    EXPECT_FALSE(r.clicked);
    EXPECT_TRUE(pointer.hovered);
    EXPECT_EQ(hoveredControlId(), 0u);

    const std::vector<Quad> quads = quadsOf(layer.vertices);
    ASSERT_GE(quads.size(), 3u);
    expectColour(quads[0].colour, kHudButtonDisabledFill, "fill");
    expectColour(quads[1].colour, kHudButtonDisabledBorder, "frame");
    EXPECT_FLOAT_EQ(quads[1].border, 3.0f);
    expectColour(quads[2].colour, kHudTextDisabled, "label");
}

struct ToneCase {
    HudButtonTone tone;
    Vec3 base;
};

TEST_F(WidgetFixture, EnabledButtonFillFollowsToneAndHover)
{
    // Tone 7 is not a named tone; like Secondary, it must fall back to the open-sea colour scaled
    // by 0.62.
    const ToneCase cases[] = {
        {HudButtonTone::Primary, kChartPineNeedle},
        {HudButtonTone::Danger, kChartCrimsonAccent},
        {HudButtonTone::Secondary, Vec3{kChartOpenSea.x * 0.62f, kChartOpenSea.y * 0.62f, kChartOpenSea.z * 0.62f}},
        {static_cast<HudButtonTone>(7), Vec3{kChartOpenSea.x * 0.62f, kChartOpenSea.y * 0.62f, kChartOpenSea.z * 0.62f}},
    };
    const HudRect rect{100.0f, 100.0f, 120.0f, 40.0f};
    for (const ToneCase& c : cases) {
        for (const bool hover : {false, true}) {
            layer.vertices.clear();
            // 150, 120 lies inside the rectangle spanning 100–220 by 100–140, and 10, 10 lies
            // outside. No press is given.
            HudPointer pointer{hover ? 150.0f : 10.0f, hover ? 120.0f : 10.0f, false, true, false};
            drawHudButton(canvas, pointer, rect, "Go", c.tone, true, 16.0f);
            const std::vector<Quad> quads = quadsOf(layer.vertices);
            ASSERT_GE(quads.size(), 3u);
            expectColour(quads[0].colour, hover ? hudBrighten(c.base) : c.base, "fill");
            EXPECT_FLOAT_EQ(quads[0].x, 100.0f);
            EXPECT_FLOAT_EQ(quads[0].w, 120.0f);
            EXPECT_FLOAT_EQ(quads[0].border, 0.0f);
            expectColour(quads[1].colour, kChartGoldLeaf, "frame");
            EXPECT_FLOAT_EQ(quads[1].border, 3.0f);
            // "Go" has two glyphs, so exactly two glyph quads follow the fill and frame.
            EXPECT_EQ(glyphCount(quads), 2u);
            expectColour(quads[2].colour, kHudTextPrimary, "label");
        }
    }

    // The label is centred: the same glyphs as the text drawn at centre - width / 2, baseline centre + 0.35 size.
    layer.vertices.clear();
    HudPointer away{0.0f, 0.0f, false, true, false};
    drawHudButton(canvas, away, rect, "Go", HudButtonTone::Primary, true, 16.0f);
    // The label is drawn at 16 × 1.5 = 24 px. The button centre is (100 + 60, 100 + 20) = (160,
    // 120), so the baseline is 120 + 0.35 × 24 = 128.4.
    const float size = 16.0f * 1.5f;
    reference.drawText("Go", 160.0f - measure("Go", size) / 2.0f, 120.0f + 0.35f * size, size, kHudTextPrimary, kWidgetScreenW, kWidgetScreenH);
    // The first 8 vertices are the fill and frame quads; the label's glyphs follow them.
    ASSERT_EQ(layer.vertices.size(), 8u + reference.vertices.size());
    for (size_t i = 0; i < reference.vertices.size(); ++i) {
        EXPECT_FLOAT_EQ(layer.vertices[8 + i].position.x, reference.vertices[i].position.x);
        EXPECT_FLOAT_EQ(layer.vertices[8 + i].position.y, reference.vertices[i].position.y);
    }
}

TEST_F(WidgetFixture, RailTabSelectedHasAccentBarAndGoldLabel)
{
    // The icon path is relative, so the PNG has to be written inside this temporary working
    // directory.
    vendrel::test::ScopedWorkingDirectory cwd;
    vendrel::test::writeSolidPng("assets/textures/icons/menu_guild.png", 2, 2, 5, 5, 5);
    IconSpriteSet icons;
    icons.init(ui.registry, &ui.device, layer.atlas, ui.glyphTexture, ui.normalFallback, ui.roughnessFallback,
               {"menu_guild"}, 0);
    canvas.icons = &icons;

    const HudRect rect{20.0f, 40.0f, 300.0f, 60.0f};
    HudPointer pointer{30.0f, 50.0f, false, true, false};
    const HudButtonResult r = drawHudRailTab(canvas, pointer, rect, "menu_guild", "Guild", true);
    EXPECT_TRUE(r.hovered);
    EXPECT_NE(hoveredControlId(), 0u);

    const std::vector<Quad> quads = quadsOf(layer.vertices);
    // The tab draws fill, frame and accent bar, then five glyphs for "Guild". The icon goes to the
    // icon set's own batch, not this layer.
    ASSERT_EQ(quads.size(), 3u + 5u);
    expectColour(quads[0].colour, kHudSelectionFill, "fill");
    expectColour(quads[1].colour, kHudSelectionBorder, "frame");
    EXPECT_FLOAT_EQ(quads[1].border, 3.0f);
    expectColour(quads[2].colour, kHudSelectionBorder, "accent");
    // The accent bar is 6 px wide and spans the tab's full 60 px height, drawn in the selection
    // border colour.
    EXPECT_NEAR(quads[2].w, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(quads[2].h, 60.0f);
    expectColour(quads[3].colour, kHudTextAccentGold, "label");

    const std::vector<Vertex>& icon = icons.batches.at("menu_guild").vertices;
    ASSERT_EQ(icon.size(), 4u);
    // 40 x scale square centred at x + 34 x scale and the vertical centre.
    EXPECT_FLOAT_EQ(vendrel::test::pixelX(icon[0], kWidgetScreenW), 20.0f + 51.0f - 30.0f);
    // The vertical centre is 40 + 60 / 2 = 70; subtracting half the 60 px icon puts its top at 40.
    EXPECT_FLOAT_EQ(vendrel::test::pixelY(icon[0], kWidgetScreenH), 70.0f - 30.0f);
}

// An unselected tab under the pointer gains a third quad, a hover veil at alpha 0.12, on top of
// its inset fill and frame.
TEST_F(WidgetFixture, RailTabUnselectedHoverAddsVeilAndLongLabelIsEllipsized)
{
    const HudRect rect{0.0f, 0.0f, 200.0f, 60.0f};
    HudPointer pointer{10.0f, 10.0f, false, true, false};
    const std::string label = "Martial arts and very long descriptions";
    // The icon name is "none" and canvas.icons is null, so no icon is drawn.
    drawHudRailTab(canvas, pointer, rect, "none", label, false);

    const std::vector<Quad> quads = quadsOf(layer.vertices);
    ASSERT_GE(quads.size(), 3u);
    expectColour(quads[0].colour, kHudInsetFill, "fill");
    expectColour(quads[1].colour, kHudInsetBorder, "frame");
    expectColour(quads[2].colour, kHudHoverOverlay, "veil");
    EXPECT_NEAR(quads[2].alpha, 0.12f, 1e-6f);

    // The label size is 15 × 1.5 = 22.5. The label starts at x 96 with 12 px kept at the right,
    // leaving 200 − 12 − 96 = 92 px of width.
    const float size = 15.0f * 1.5f;
    const float available = 200.0f - 12.0f - 96.0f;
    const std::string shown = hudEllipsizeToWidth(label, available, [&](const std::string& t) { return measure(t, size); });
    ASSERT_NE(shown, label);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    reference.drawText(shown, 96.0f, 30.0f + 0.35f * size, size, kHudTextPrimary, kWidgetScreenW, kWidgetScreenH);
    // The first 12 vertices are the fill, frame and veil quads.
    EXPECT_EQ(layer.vertices.size(), 12u + reference.vertices.size());
}

// Text is returned unchanged while its width fits. Otherwise whole characters are cut until the
// rest plus "..." fits: "Guildhall" at 7 keeps "Guil" (4 + 3). If even "..." does not fit, as at
// width 2, the result is empty.
TEST(HudEllipsize, KeepsFittingTextAndNeverSplitsACharacter)
{
    // One unit per byte.
    const auto bytes = [](const std::string& t) { return static_cast<float>(t.size()); };
    struct Case {
        const char* text;
        float maxWidth;
        const char* expected;
    };
    const Case cases[] = {
        {"Guild", 5.0f, "Guild"},
        {"Guild", 7.0f, "Guild"},
        {"Guildhall", 7.0f, "Guil..."},
        // "ộ" is three bytes and goes whole: cutting bytes would fit "Bang h\xe1..." at 10.
        {"Bang h\xe1\xbb\x99!!", 10.0f, "Bang h..."},
        {"Bang h\xe1\xbb\x99!!!!", 12.0f, "Bang h\xe1\xbb\x99..."},
        {"abcdef", 3.0f, "..."},
        {"abcdef", 2.0f, ""},
        {"", 0.0f, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hudEllipsizeToWidth(c.text, c.maxWidth, bytes), c.expected) << c.text << " @ " << c.maxWidth;
    }
}

// uint64 max checks that all twenty digits are grouped with nothing lost.
TEST(HudGroupedAmount, GroupsDigitsByThreesWithDots)
{
    struct Case {
        uint64_t amount;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {123456, "123.456"}, {1234567, "1.234.567"},
        {std::numeric_limits<uint64_t>::max(), "18.446.744.073.709.551.615"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hudFormatGroupedAmount(c.amount), c.text);
    }
}

// The total width is icon size 20 + gap 6 + text width. Left starts at x, Center starts at x −
// total / 2, and Right starts at x − total. The icon top is 100 − 20 / 2 = 90, and the text starts
// 26 px after the icon's left edge.
TEST_F(WidgetFixture, IconAmountAnchorsAndDrawsTheGroupedNumber)
{
    vendrel::test::ScopedWorkingDirectory cwd;
    vendrel::test::writeSolidPng("assets/textures/icons/icon_gold.png", 2, 2, 5, 5, 5);
    IconSpriteSet icons;
    icons.init(ui.registry, &ui.device, layer.atlas, ui.glyphTexture, ui.normalFallback, ui.roughnessFallback,
               {"icon_gold"}, 0);
    canvas.icons = &icons;
    // At scale 1, every size in this test maps to pixels one to one.
    canvas.scale = 1.0f;

    const float textWidth = measure("1.234.567", 14.0f);
    ASSERT_GT(textWidth, 0.0f);
    const float expectedTotal = 20.0f + 6.0f + textWidth;
    struct Case {
        HudHorizontalAnchor anchor;
        float left;
    };
    const Case cases[] = {
        {HudHorizontalAnchor::Left, 400.0f},
        {HudHorizontalAnchor::Center, 400.0f - expectedTotal / 2.0f},
        {HudHorizontalAnchor::Right, 400.0f - expectedTotal},
    };
    for (const Case& c : cases) {
        layer.vertices.clear();
        reference.vertices.clear();
        icons.batches.at("icon_gold").vertices.clear();
        const float total =
            drawHudIconAmount(canvas, "icon_gold", 1234567, 400.0f, 100.0f, 20.0f, 14.0f, kHudTextPrimary, c.anchor);
        EXPECT_FLOAT_EQ(total, expectedTotal);
        const std::vector<Vertex>& icon = icons.batches.at("icon_gold").vertices;
        ASSERT_EQ(icon.size(), 4u);
        EXPECT_NEAR(vendrel::test::pixelX(icon[0], kWidgetScreenW), c.left, 1e-3f);
        EXPECT_NEAR(vendrel::test::pixelY(icon[0], kWidgetScreenH), 90.0f, 1e-3f);
        reference.drawText("1.234.567", c.left + 26.0f, 100.0f + 0.35f * 14.0f, 14.0f, kHudTextPrimary, kWidgetScreenW, kWidgetScreenH);
        ASSERT_EQ(layer.vertices.size(), reference.vertices.size());
        for (size_t i = 0; i < reference.vertices.size(); ++i) {
            EXPECT_NEAR(layer.vertices[i].position.x, reference.vertices[i].position.x, 1e-5f);
        }
    }
}

// The fill width is the bar width times value / max, clamped: 150 / 100 is capped at 200 px and 25
// / 100 gives 50. A negative value or a zero max draws no fill and no highlight. The last case
// pins the printed text for a value far above int range.
TEST_F(WidgetFixture, StatBarFillsClampedAndPrintsValueOverMax)
{
    struct Case {
        float value, max;
        bool fill;
        float fillWidth;
        const char* text;
    };
    const Case cases[] = {
        {150.0f, 100.0f, true, 200.0f, "150/100"},
        {25.0f, 100.0f, true, 50.0f, "25/100"},
        {-5.0f, 100.0f, false, 0.0f, "-5/100"},
        {30.0f, 0.0f, false, 0.0f, "30/0"},
        {3e12f, 1.0f, true, 200.0f, "2147483520/1"},
    };
    const ChartStatBarRect rect{10.0f, 10.0f, 200.0f, 20.0f};
    const Vec3 red{0.9f, 0.1f, 0.1f};
    for (const Case& c : cases) {
        layer.vertices.clear();
        reference.vertices.clear();
        // Quads come in a fixed order: trough, then fill and highlight when there is a fill, then
        // frame, then the value text.
        drawChartStatBar(layer, rect, c.value, c.max, red, kWidgetScreenW, kWidgetScreenH);
        const std::vector<Quad> quads = quadsOf(layer.vertices);
        size_t next = 0;
        ASSERT_GE(quads.size(), 2u) << c.text;
        expectColour(quads[next].colour, kCharacterStatusBarTroughPigment, "trough");
        EXPECT_FLOAT_EQ(quads[next].w, 200.0f);
        ++next;
        if (c.fill) {
            expectColour(quads[next].colour, red, "fill");
            EXPECT_FLOAT_EQ(quads[next].w, c.fillWidth) << c.text;
            expectColour(quads[next + 1].colour, hudBrighten(red), "highlight");
            EXPECT_NEAR(quads[next + 1].h, 8.4f, 1e-4f);
            next += 2;
        }
        expectColour(quads[next].colour, kChartInkDark, "frame");
        EXPECT_FLOAT_EQ(quads[next].border, 1.2f);
        ++next;
        // The value text is centred on the bar's middle, 10 + 200 / 2 = 110.
        reference.drawText(c.text, 110.0f - measure(c.text, 12.8f) / 2.0f, 24.0f, 12.8f, kCharacterStatusBarValueColor,
                           kWidgetScreenW, kWidgetScreenH);
        // The bar quads take next × 4 vertices, and the label's glyphs start right after them.
        ASSERT_EQ(layer.vertices.size(), next * 4 + reference.vertices.size()) << c.text;
        for (size_t i = 0; i < reference.vertices.size(); ++i) {
            EXPECT_FLOAT_EQ(layer.vertices[next * 4 + i].position.x, reference.vertices[i].position.x) << c.text;
        }
    }
}

// The style fields are size 20, line spacing 1.5 and colour, followed by alignment, where 0 is
// left and 1 is centred. Each line advances 20 × 1.5 = 30 px, and the first baseline sits one size
// (20) below the top.
TEST_F(WidgetFixture, ParagraphDrawsLinesThatFitAndRewrapsOnlyOnChange)
{
    canvas.scale = 1.0f;
    HudParagraphCache cache;
    const HudParagraphStyle style{20.0f, 1.5f, kHudTextMuted, 0};
    const std::string text = "one two three four five six seven eight nine ten";
    // The extra pixel of slack lets exactly "one two three" fit on the first line.
    const float narrow = measure("one two three", 20.0f) + 1.0f;

    // One line high: only the first line, next line top = y + 1.5 x 20.
    const float next = drawHudParagraph(canvas, cache, text, HudRect{5.0f, 50.0f, narrow, 25.0f}, style);
    ASSERT_GT(cache.lines.size(), 2u);
    EXPECT_EQ(cache.lines[0], "one two three");
    EXPECT_FLOAT_EQ(next, 50.0f + 30.0f);
    reference.drawText("one two three", 5.0f, 70.0f, 20.0f, kHudTextMuted, kWidgetScreenW, kWidgetScreenH);
    EXPECT_EQ(layer.vertices.size(), reference.vertices.size());

    // Unchanged inputs keep the cached lines as they are.
    cache.lines[0] = "cached";
    layer.vertices.clear();
    drawHudParagraph(canvas, cache, text, HudRect{5.0f, 50.0f, narrow, 1000.0f}, style);
    EXPECT_EQ(cache.lines[0], "cached");
    // A new width wraps again.
    drawHudParagraph(canvas, cache, text, HudRect{5.0f, 50.0f, narrow + 1.0f, 1000.0f}, style);
    EXPECT_EQ(cache.lines[0], "one two three");

    // A rectangle too short for one baseline draws nothing and returns its top.
    layer.vertices.clear();
    // Height 10 is less than the 20 px baseline offset, so nothing is drawn and the top, 50, is
    // returned.
    EXPECT_FLOAT_EQ(drawHudParagraph(canvas, cache, text, HudRect{5.0f, 50.0f, narrow, 10.0f}, style), 50.0f);
    EXPECT_TRUE(layer.vertices.empty());

    // Centred lines start at the middle minus half their width.
    layer.vertices.clear();
    reference.vertices.clear();
    HudParagraphCache centred;
    const HudParagraphStyle centredStyle{20.0f, 1.5f, kHudTextMuted, 1};
    // Centred text starts at 300 / 2 minus half the word's width, with its baseline at 0 + 20.
    drawHudParagraph(canvas, centred, "one", HudRect{0.0f, 0.0f, 300.0f, 40.0f}, centredStyle);
    reference.drawText("one", 150.0f - measure("one", 20.0f) / 2.0f, 20.0f, 20.0f, kHudTextMuted, kWidgetScreenW, kWidgetScreenH);
    ASSERT_EQ(layer.vertices.size(), reference.vertices.size());
    EXPECT_FLOAT_EQ(layer.vertices[0].position.x, reference.vertices[0].position.x);
}

TEST_F(WidgetFixture, OutlinedTextIsTenCopiesWithShadowAndTextOnTop)
{
    const Vec3 gold{0.9f, 0.8f, 0.1f};
    drawOutlinedText(layer, "Hi", 100.0f, 100.0f, 20.0f, gold, kWidgetScreenW, kWidgetScreenH, 0.8f);
    reference.drawText("Hi", 100.0f, 100.0f, 20.0f, gold, kWidgetScreenW, kWidgetScreenH);
    const size_t perCopy = reference.vertices.size();
    // "Hi" is two glyphs, so each copy takes 8 vertices.
    ASSERT_EQ(perCopy, 8u);
    ASSERT_EQ(layer.vertices.size(), 10 * perCopy);
    const std::vector<Quad> quads = quadsOf(layer.vertices);
    expectColour(quads.front().colour, kOutlinedTextOutlineColor, "shadow");
    // The first copy is the shadow, drawn at 0.55 of the given alpha. quads[2] starts the second
    // copy, which uses the full 0.8.
    EXPECT_NEAR(quads.front().alpha, 0.8f * 0.55f, 1e-6f);
    EXPECT_NEAR(quads[2].alpha, 0.8f, 1e-6f);
    expectColour(quads.back().colour, gold, "text");
    for (size_t i = 0; i < perCopy; ++i) {
        // The tenth and last copy is the text itself, drawn exactly where drawText would put it.
        EXPECT_FLOAT_EQ(layer.vertices[9 * perCopy + i].position.x, reference.vertices[i].position.x);
    }
    // Shadow offset 2 x outline.
    layer.vertices.clear();
    reference.vertices.clear();
    // An outline width of 3 places the shadow 6 px right and down, so the first vertex matches
    // text drawn at 106, 106.
    drawOutlinedText(layer, "Hi", 100.0f, 100.0f, 20.0f, gold, kWidgetScreenW, kWidgetScreenH, 1.0f, 3.0f);
    reference.drawText("Hi", 106.0f, 106.0f, 20.0f, gold, kWidgetScreenW, kWidgetScreenH);
    EXPECT_FLOAT_EQ(layer.vertices[0].position.x, reference.vertices[0].position.x);
    EXPECT_FLOAT_EQ(layer.vertices[0].position.y, reference.vertices[0].position.y);
}

// A canvas is undrawable when it has a null layer, a layer with no entity, or a zero width or
// height. Every helper must then write no vertices, while buttons and tabs still hit-test and
// report clicks.
TEST_F(WidgetFixture, UndrawableCanvasDrawsNothingButStillHitTests)
{
    UITextSystem noEntity;
    const HudCanvas variants[] = {
        HudCanvas{nullptr, nullptr, kWidgetScreenW, kWidgetScreenH, 1.0f},
        HudCanvas{&noEntity, nullptr, kWidgetScreenW, kWidgetScreenH, 1.0f},
        HudCanvas{&layer, nullptr, 0, kWidgetScreenH, 1.0f},
        HudCanvas{&layer, nullptr, kWidgetScreenW, 0, 1.0f},
    };
    // Each variant is copied, so the loop cannot change the variants array.
    for (HudCanvas c : variants) {
        HudPointer pointer{15.0f, 15.0f, true, true, false};
        const HudRect rect{10.0f, 10.0f, 50.0f, 50.0f};
        EXPECT_TRUE(drawHudButton(c, pointer, rect, "x", HudButtonTone::Primary).clicked);
        EXPECT_TRUE(drawHudRailTab(c, pointer, rect, "fire", "x", false).clicked);
        hudFillRect(c, rect, kHudPanelFill, 1.0f);
        drawHudPanelCard(c, rect);
        hudDrawTextCentered(c, "x", 10.0f, 10.0f, 15.0f, kHudTextPrimary);
        HudParagraphCache cache;
        drawHudParagraph(c, cache, "x y", rect, HudParagraphStyle{});
        drawHudIconAmount(c, "fire", 5, 0.0f, 0.0f, 10.0f, 10.0f, kHudTextPrimary, HudHorizontalAnchor::Left);
        EXPECT_TRUE(pointer.hovered);
    }
    // The helpers that take a layer and screen size directly must also draw nothing for a layer
    // with no entity or a zero dimension.
    drawChartStatBar(noEntity, ChartStatBarRect{0.0f, 0.0f, 10.0f, 10.0f}, 1.0f, 2.0f, kHudPanelFill, kWidgetScreenW, kWidgetScreenH);
    drawChartStatBar(layer, ChartStatBarRect{0.0f, 0.0f, 10.0f, 10.0f}, 1.0f, 2.0f, kHudPanelFill, 0, kWidgetScreenH);
    drawOutlinedText(layer, "x", 0.0f, 0.0f, 10.0f, kHudPanelFill, kWidgetScreenW, 0, 1.0f);
    EXPECT_TRUE(layer.vertices.empty());
    EXPECT_TRUE(noEntity.vertices.empty());
}

// A panel card is exactly two quads: a borderless fill and a 3 px frame at scale 1.5, both as wide
// as the rectangle.
TEST_F(WidgetFixture, PanelCardIsFillAndScaledFrame)
{
    drawHudPanelCard(canvas, HudRect{1.0f, 2.0f, 30.0f, 40.0f});
    const std::vector<Quad> quads = quadsOf(layer.vertices);
    ASSERT_EQ(quads.size(), 2u);
    expectColour(quads[0].colour, kHudPanelFill, "fill");
    EXPECT_FLOAT_EQ(quads[0].border, 0.0f);
    expectColour(quads[1].colour, kHudPanelBorder, "frame");
    EXPECT_FLOAT_EQ(quads[1].border, 3.0f);
    EXPECT_FLOAT_EQ(quads[1].w, 30.0f);
}

} // namespace

/*
 * Checks HUD drawing helpers and the scroll layout maths against exact pixel numbers. Draw calls
 * append quads to a UITextSystem layer, and rectsOf reads them back as pixel rectangles with their
 * colours, in draw order. ScrollFixture keeps one scroll state, one input and a shared taken flag
 * across step calls, so consecutive calls act as consecutive frames. The wasDown argument tells a
 * fresh press from a button that was already held.
 */
#include "game/hud/CharacterStatusPanel.h"
#include "engine/systems/hud/ChartScaleBandFrame.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/hud/MmoBagCurrencyFooter.h"
#include "engine/systems/hud/ScrollableContentLayout.h"
#include "game/i18n/I18n.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
namespace i18n = quoravel::i18n;

// Used both to draw and to convert vertices back to pixels, so both uses must agree or every
// expected pixel value shifts.
constexpr uint32_t kStatusScreenW = 800;
constexpr uint32_t kStatusScreenH = 600;

struct Rect {
    float x, y, w, h;
    core::Vec3 colour;
};

// Each four vertices form one quad: vertex 0 is the top-left corner and vertex 2 the opposite one,
// so width and height are their differences and the colour is vertex 0's. The i + 3 bound skips a
// trailing partial group.
std::vector<Rect> rectsOf(const UITextSystem& layer)
{
    std::vector<Rect> out;
    for (size_t i = 0; i + 3 < layer.vertices.size(); i += 4) {
        const core::Vertex& a = layer.vertices[i];
        const core::Vertex& c = layer.vertices[i + 2];
        const float x0 = test::pixelX(a, kStatusScreenW);
        const float y0 = test::pixelY(a, kStatusScreenH);
        out.push_back({x0, y0, test::pixelX(c, kStatusScreenW) - x0, test::pixelY(c, kStatusScreenH) - y0, a.color});
    }
    return out;
}

struct LayerFixture : ::testing::Test {
    LayerFixture()
    {
        layer.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                  ui.roughnessFallback, nullptr, false, nullptr, 0);
    }
    test::RecordingUiResources ui;
    UITextSystem layer;
};

TEST_F(LayerFixture, ChartFrameCutsEachEdgeIntoDashesOf32Pixels)
{
    // 100 x 20 at scale 1: three pieces along the width (0 and 2 filled), one along the 20 px height.
    drawChartScaleBandFrame(layer, ChartFrameRect{10.0f, 50.0f, 100.0f, 20.0f}, 1.0f, kStatusScreenW, kStatusScreenH, 1.0f);
    const std::vector<Rect> rects = rectsOf(layer);
    // Draw order is ivory band, then the six dashes checked below, then three rings, so rects[1 +
    // i] and rects.back() index them directly.
    ASSERT_EQ(rects.size(), 1u + 2u + 2u + 1u + 1u + 3u) << "band, top, bottom, left, right dashes, three rings";
    // Each 100 px edge splits into 33.33 px pieces and dashes are 5 px thick at scale 1, so the
    // bottom row starts at 50 + 20 - 5 = 65 and the right column at 10 + 100 - 5 = 105.
    const float piece = 100.0f / 3.0f;
    const struct {
        float x, y, w, h;
    } dashes[] = {{10.0f, 50.0f, piece, 5.0f},        {10.0f + 2 * piece, 50.0f, piece, 5.0f},
                  {10.0f, 65.0f, piece, 5.0f},        {10.0f + 2 * piece, 65.0f, piece, 5.0f},
                  {10.0f, 50.0f, 5.0f, 20.0f},        {105.0f, 50.0f, 5.0f, 20.0f}};
    for (size_t i = 0; i < std::size(dashes); ++i) {
        const Rect& r = rects[1 + i];
        EXPECT_NEAR(r.x, dashes[i].x, 0.01f) << i;
        EXPECT_NEAR(r.y, dashes[i].y, 0.01f) << i;
        EXPECT_NEAR(r.w, dashes[i].w, 0.01f) << i;
        EXPECT_NEAR(r.h, dashes[i].h, 0.01f) << i;
        EXPECT_FLOAT_EQ(r.colour.x, kChartInkDark.x) << i;
    }
    EXPECT_FLOAT_EQ(rects[0].colour.x, kChartIvory.x);
    // The innermost ink ring sits 3 + 5 px inside.
    EXPECT_NEAR(rects.back().x, 18.0f, 0.01f);
    // Inset 8 px on both sides: 100 - 16 = 84.
    EXPECT_NEAR(rects.back().w, 84.0f, 0.01f);
}

TEST_F(LayerFixture, StatusPanelHoldsThePointerAndShowsTheLevel)
{
    quoravel::GameplayState state;
    state.playerLevel = 12;
    drawCharacterStatusPanel(layer, state, kStatusScreenW, kStatusScreenH);
    // Exactly one button, action 0, covering the same area as the panel's first rect.
    ASSERT_EQ(state.uiButtons.size(), 1u);
    const quoravel::UIButton& b = state.uiButtons[0];
    EXPECT_FLOAT_EQ(b.x, 15.0f);
    EXPECT_FLOAT_EQ(b.y, 15.0f);
    EXPECT_FLOAT_EQ(b.w, 326.4f);
    EXPECT_FLOAT_EQ(b.h, 50.4f);
    EXPECT_EQ(b.action, 0u);
    const std::vector<Rect> rects = rectsOf(layer);
    ASSERT_FALSE(rects.empty());
    EXPECT_NEAR(rects[0].x, 15.0f, 0.01f);
    EXPECT_NEAR(rects[0].w, 326.4f, 0.01f);
    // The outer force bar's frame reaches 249.4 + 88.
    float right = 0.0f;
    for (const Rect& r : rects) {
        right = std::max(right, r.x + r.w);
    }
    EXPECT_NEAR(right, 345.4f, 0.01f) << "nothing beyond the chart frame";
}

TEST(StatusPanelLevelLabel, LosesTrailingColonsAndSpacesInBothLanguages)
{
    // Trailing colons and spaces are stripped in any mix and number, and a label made only of them
    // trims to empty.
    EXPECT_EQ(trimLevelLabel("Lv. "), "Lv.");
    EXPECT_EQ(trimLevelLabel("Cấp: : "), "Cấp");
    EXPECT_EQ(trimLevelLabel(" :"), "");
    for (const i18n::Language language : {i18n::Language::English, i18n::Language::Vietnamese}) {
        i18n::setLanguage(language);
        const std::string_view label = trimLevelLabel(i18n::get(i18n::StringKey{35}));
        ASSERT_FALSE(label.empty());
        EXPECT_NE(label.back(), ' ');
        EXPECT_NE(label.back(), ':');
    }
    // The language is global state; resetting it keeps later tests reading English.
    i18n::setLanguage(i18n::Language::English);
}

TEST(DiamondDisplay, NegativeBalanceReadsZero)
{
    EXPECT_EQ(diamondAmountForDisplay(-5), 0u);
    // The int64 minimum has no positive counterpart, yet it still reads 0.
    EXPECT_EQ(diamondAmountForDisplay(std::numeric_limits<int64_t>::min()), 0u);
    EXPECT_EQ(diamondAmountForDisplay(1234567), 1234567u);
}

// A view from y 100 to 200, x 0 to 300: the bar spans x 285..295.
struct ScrollFixture : ::testing::Test {
    // Sets this frame's pointer, button and wheel, then runs the layout on the persistent state;
    // taken is set when the scroll area claims the press.
    ScrollableContentLayout step(float content, float x, float y, bool down, bool wasDown, float wheel = 0.0f)
    {
        input.mouseX = x;
        input.mouseY = y;
        input.mouseLeftDown = down;
        input.wheelScroll = wheel;
        return computeScrollableContentLayout(scroll, input, taken, wasDown, 0.0f, 100.0f, 200.0f, 300.0f, content);
    }
    ScrollableContentState scroll;
    platform::InputState input;
    bool taken = false;
};

TEST_F(ScrollFixture, ThumbSizeFollowsTheContent)
{
    struct Case {
        float content;
        bool scrollable;
        float maxScroll, thumb;
    };
    // For the 100 px view, maxScroll is content - 100 and the thumb is 100 x 100 / content, so 300
    // gives 200 and 33.33. 10000 would give 1 and is raised to 20.
    const Case cases[] = {{300.0f, true, 200.0f, 33.333f}, {10000.0f, true, 9900.0f, 20.0f}, {100.0f, false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        scroll = {};
        const ScrollableContentLayout l = step(c.content, 50.0f, 150.0f, false, false);
        EXPECT_EQ(l.scrollable, c.scrollable) << c.content;
        EXPECT_NEAR(l.maxScroll, c.maxScroll, 1e-3f) << c.content;
        EXPECT_NEAR(l.thumbHeight, c.thumb, 1e-3f) << c.content;
        EXPECT_FLOAT_EQ(l.scrollbarX, 285.0f);
        EXPECT_FLOAT_EQ(l.viewHeight, 100.0f);
    }
}

TEST_F(ScrollFixture, WheelStaysWithinTheContent)
{
    // Content equal to the view: never scrolls, whatever the wheel or a stale offset.
    scroll.scrollOffset = -40.0f;
    step(100.0f, 50.0f, 150.0f, false, false, -48.0f);
    EXPECT_FLOAT_EQ(scroll.scrollOffset, 0.0f);

    // The wheel adds to the offset directly. The first -150 lands at -150, the second clamps at
    // -200, and +500 clamps at 0.
    step(300.0f, 50.0f, 150.0f, false, false, -150.0f);
    EXPECT_FLOAT_EQ(scroll.scrollOffset, -150.0f);
    step(300.0f, 50.0f, 150.0f, false, false, -150.0f);
    EXPECT_FLOAT_EQ(scroll.scrollOffset, -200.0f);
    step(300.0f, 50.0f, 150.0f, false, false, 500.0f);
    EXPECT_FLOAT_EQ(scroll.scrollOffset, 0.0f);
    step(300.0f, 50.0f, 250.0f, false, false, -48.0f); // pointer below the area
    EXPECT_FLOAT_EQ(scroll.scrollOffset, 0.0f);
}

TEST_F(ScrollFixture, PressBelowTheThumbJumpsAndKeepsDraggingOffTheBar)
{
    // Thumb 33.3 at the top (100..133.3); press at y 170 centres it there.
    ScrollableContentLayout l = step(300.0f, 290.0f, 170.0f, true, false);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(scroll.draggingThumb);
    // The thumb can travel 100 - 33.33 = 66.67 px. Centred on y 170, its top is at 153.33, which
    // is 53.33 px into the track, so the offset is -53.33 / 66.67 x 200 = -160.
    const float track = 100.0f - 100.0f / 3.0f;
    EXPECT_NEAR(scroll.scrollOffset, -(170.0f - 50.0f / 3.0f - 100.0f) / track * 200.0f, 1e-3f);
    EXPECT_NEAR(l.thumbY, 170.0f - 50.0f / 3.0f, 1e-3f);

    // While dragging, the pointer's y drives the thumb even off the bar. y 500 is past the track,
    // so the offset clamps to -200 with the thumb at the bottom.
    l = step(300.0f, 20.0f, 500.0f, true, true, 48.0f); // far off the bar and the area; the wheel is ignored
    EXPECT_FLOAT_EQ(scroll.scrollOffset, -200.0f);
    EXPECT_NEAR(l.thumbY, 200.0f - 100.0f / 3.0f, 1e-3f);

    step(300.0f, 20.0f, 500.0f, false, true);
    EXPECT_FALSE(scroll.draggingThumb);
}

TEST_F(ScrollFixture, HeldButtonMovingOntoTheBarStartsNothing)
{
    // The button was already down when the pointer reached the bar, so no drag starts and the
    // press is not taken, but the wheel still moves the offset by -10.
    step(300.0f, 290.0f, 170.0f, true, true, -10.0f);
    EXPECT_FALSE(scroll.draggingThumb);
    EXPECT_FALSE(taken);
    EXPECT_FLOAT_EQ(scroll.scrollOffset, -10.0f) << "the wheel still works";
    // A fresh press on the thumb keeps the grab point.
    const ScrollableContentLayout l = step(300.0f, 290.0f, 110.0f, true, false);
    EXPECT_TRUE(l.thumbHovered);
    // At offset -10 the thumb top is 100 + 10/200 x 66.67 = 103.33, so a press at 110 stores a
    // 6.67 px grab offset and leaves the offset unchanged.
    EXPECT_NEAR(scroll.thumbGrabOffset, 110.0f - (100.0f + 10.0f / 200.0f * (100.0f - 100.0f / 3.0f)), 1e-3f);
    EXPECT_NEAR(scroll.scrollOffset, -10.0f, 1e-3f);
}

} // namespace

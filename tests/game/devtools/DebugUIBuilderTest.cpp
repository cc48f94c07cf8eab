/*
 * Drives DebugUIBuilder rows (headers, int, float and bool properties, text lines) one frame at a
 * time and checks what they change, draw and copy. Each case calls frame() with a pointer position
 * and button state, builds a fresh builder wired to the fixture's layer, state and input, and
 * calls rows on it. Because the builder is rebuilt every frame, only two things carry over between
 * frames: the held row id in state.activeDebugPropertyId and the caller's own values. The
 * assertions cover edited values, the held id, pointerOverUi, the returned or advanced cursorY,
 * the accumulated copyText and vertex equality against an expected layer drawn by hand.
 */
#include "game/devtools/DebugUIBuilder.h"

#include "game/devtools/DebugWidgetPalette.h"
#include "tests/game/devtools/DevtoolsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using vendrel::core::Vec3;
using vendrel::test::kDevH;
using vendrel::test::kDevW;
using vendrel::test::rectsOf;

using vendrel::test::kNaN;

// List at x 40, 330 wide: property tracks from 160 to 360 (200 px).
struct BuilderFixture : vendrel::test::DevtoolsFixture {
    // Returns a builder for a list at x 40, 330 wide, laid out downward from top. The clip range
    // 0..700 draws every row near y 100 unless a case narrows clipTop or clipBottom.
    DebugUIBuilder builder(float top = 100.0f)
    {
        DebugUIBuilder b;
        b.ui = &layer;
        b.state = &state;
        b.input = &input;
        b.x = 40.0f;
        b.width = 330.0f;
        // Each row advances cursorY by its own height, so a header called here with the default
        // top ends at 132.
        b.cursorY = top;
        b.screenWidth = kDevW;
        b.screenHeight = kDevH;
        b.clipTop = 0.0f;
        b.clipBottom = 700.0f;
        return b;
    }
};

// -1 is the "no row held" value that every drag case below compares against.
TEST_F(BuilderFixture, HeldIdStartsFreeInANewGameplayState) { EXPECT_EQ(state.activeDebugPropertyId, -1); }

TEST_F(BuilderFixture, HeaderTogglesOnAPressAndDrawsItsBracketedTitle)
{
    bool expanded = false;
    // Bar at y 104..128 for a list starting at 100.
    frame(0.0f, 0.0f, false);
    // An up frame followed by a down frame is what makes a press edge. y 128 is the bar's bottom
    // edge, so the bar's hit range includes its lower bound.
    frame(200.0f, 128.0f, true);
    DebugUIBuilder b = builder();
    EXPECT_TRUE(b.beginHeader("Lights", expanded));
    EXPECT_TRUE(expanded);
    EXPECT_EQ(state.pointerOverUi, 1);
    // The header takes 32 px: 4 above the 24 px bar (104..128) and 4 below it.
    EXPECT_FLOAT_EQ(b.cursorY, 132.0f);
    EXPECT_TRUE(state.uiButtons.empty()) << "builder rows register no hit rectangles";

    // The button staying down is not a new press, so expanded stays true and beginHeader keeps
    // returning it.
    frame(200.0f, 110.0f, true); // still held: no second toggle
    DebugUIBuilder held = builder();
    EXPECT_TRUE(held.beginHeader("Lights", expanded));

    frame(200.0f, 110.0f, false);
    DebugUIBuilder hover = builder();
    hover.beginHeader("Lights", expanded);
    // Hovering without a press picks the hovered bar colour. The title is inset 10 px at baseline
    // 122, and "[v]" marks an open header.
    expected.drawRect(40.0f, 104.0f, 330.0f, 24.0f, kDebugHeaderBarHovered, kDevW, kDevH, 1.0f, true, 6.0f, 0.0f);
    expected.drawText("[v] Lights", 50.0f, 122.0f, 14.0f, kDebugAccent, kDevW, kDevH, 1.0f);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));

    frame(200.0f, 110.0f, true);
    DebugUIBuilder close = builder();
    // A fresh press on the bar closes it, and beginHeader returns the new closed state.
    EXPECT_FALSE(close.beginHeader("Lights", expanded));
    // x 500 lies right of the list's end at 40 + 330 = 370, so the bar is drawn in its idle colour
    // with "[>]".
    frame(500.0f, 110.0f, false);
    DebugUIBuilder idle = builder();
    idle.beginHeader("Lights", expanded);
    expected.vertices.clear();
    expected.drawRect(40.0f, 104.0f, 330.0f, 24.0f, kDebugHeaderBar, kDevW, kDevH, 1.0f, true, 6.0f, 0.0f);
    expected.drawText("[>] Lights", 50.0f, 122.0f, 14.0f, kDebugAccent, kDevW, kDevH, 1.0f);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));
}

TEST_F(BuilderFixture, HeaderOutsideTheClipRangeCannotToggleButStillDumpsItsTitle)
{
    bool expanded = false;
    frame(0.0f, 0.0f, false);
    frame(200.0f, 110.0f, true);
    DebugUIBuilder b = builder();
    // With the bar entirely above the clip, it neither toggles, draws nor sets pointerOverUi, yet
    // its title still goes into copyText.
    b.clipTop = 129.0f; // the bar ends at 128
    if (b.beginHeader("Hidden", expanded)) {
        b.propertyBool("never", expanded);
    }
    EXPECT_FALSE(expanded);
    EXPECT_TRUE(layer.vertices.empty());
    EXPECT_EQ(b.copyText, "\n[Hidden]\n");
    EXPECT_EQ(state.pointerOverUi, 0);
}

// Pointer x for one held frame, and the int value the row must hold afterwards.
struct IntDragCase {
    float pointerX;
    int expected;
};

TEST_F(BuilderFixture, IntPropertyRoundsHalvesAwayFromZeroAndRunsPastItsRange)
{
    // Range -10..10 over 200 px: 10 px per step; a half step is 5 px.
    const IntDragCase cases[] = {
        {160.0f, -10}, {360.0f, 10}, {260.0f, 0},  {265.0f, 1},   {255.0f, -1},
        {264.9f, 0},   {-40.0f, -30}, {560.0f, 30}, {254.9f, -1},
    };
    for (const IntDragCase& c : cases) {
        // The id is preset so the row counts as already held. No press edge is needed, and y 400,
        // far below the row, still drags it.
        state.activeDebugPropertyId = 7; // mid-drag
        int value = 3;
        // value = -10 + (px - 160) / 200 * 20, rounded half away from zero. 265 gives 0.5 and so
        // 1; 255 gives -0.5 and so -1; 264.9 gives 0.49 and so 0. -40 gives -30 because the drag
        // is not clamped to the range.
        frame(c.pointerX, 400.0f, true);
        DebugUIBuilder b = builder();
        b.propertyInt("Count", value, -10, 10, 7);
        EXPECT_EQ(value, c.expected) << c.pointerX;
        EXPECT_EQ(state.pointerOverUi, 1);
    }
}

TEST_F(BuilderFixture, IntPropertySaturatesAtTheIntRangeAndIgnoresANaNPointer)
{
    int value = 0;
    state.activeDebugPropertyId = 1;
    // 100000 maps far beyond what an int holds across INT_MIN..INT_MAX; the result saturates at
    // INT_MAX instead of wrapping.
    frame(100000.0f, 400.0f, true);
    DebugUIBuilder far = builder();
    far.propertyInt("Wide", value, INT_MIN, INT_MAX, 1);
    EXPECT_EQ(value, INT_MAX);

    frame(-100000.0f, 400.0f, true);
    DebugUIBuilder left = builder();
    left.propertyInt("Wide", value, INT_MIN, INT_MAX, 1);
    EXPECT_EQ(value, INT_MIN);

    value = 4;
    // A NaN pointer leaves the value at 4 and the row keeps its held id.
    frame(kNaN, 400.0f, true);
    DebugUIBuilder nan = builder();
    nan.propertyInt("Wide", value, 0, 10, 1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(state.activeDebugPropertyId, 1);
}

TEST_F(BuilderFixture, FloatPropertyDragIsUnclampedWhileItsFillStaysWithinTheTrack)
{
    float value = 0.0f;
    // Press on the track (row 100, zone 100..120).
    frame(0.0f, 0.0f, false);
    // The press at 210 maps to (210 - 160) / 200 * 2 = 0.5. This row takes id 3 and moves in the
    // same frame as the press.
    frame(210.0f, 120.0f, true);
    DebugUIBuilder b = builder();
    b.propertyFloat("Speed", value, 0.0f, 2.0f, 3);
    EXPECT_EQ(state.activeDebugPropertyId, 3);
    EXPECT_FLOAT_EQ(value, 0.5f);

    struct FillCase {
        float pointerX;
        float value;
        float fill;
    } cases[] = {{460.0f, 3.0f, 200.0f}, {60.0f, -1.0f, 0.0f}, {310.0f, 1.5f, 150.0f}};
    for (const FillCase& c : cases) {
        frame(c.pointerX, 600.0f, true);
        DebugUIBuilder d = builder();
        d.propertyFloat("Speed", value, 0.0f, 2.0f, 3);
        EXPECT_FLOAT_EQ(value, c.value) << c.pointerX;
        const auto rects = rectsOf(layer.vertices);
        // Exactly two rectangles: the track, then the accent fill on top of it.
        ASSERT_EQ(rects.size(), 2u);
        vendrel::test::expectRect(rects[0], 160.0f, 104.0f, 200.0f, 12.0f, kDebugSliderTrack, "track");
        vendrel::test::expectRect(rects[1], 160.0f, 104.0f, c.fill, 12.0f, kDebugAccent, "fill");
    }

    // Releasing frees the id and leaves the last dragged value in place.
    frame(300.0f, 600.0f, false);
    DebugUIBuilder up = builder();
    up.propertyFloat("Speed", value, 0.0f, 2.0f, 3);
    EXPECT_EQ(state.activeDebugPropertyId, -1);
    EXPECT_FLOAT_EQ(value, 1.5f);
}

TEST_F(BuilderFixture, PropertiesShareOneHeldIdAndInvisibleRowsNeverTakeIt)
{
    float a = 0.0f;
    float b = 0.0f;
    // Row a at 100..122 and row b at 122..144; the zones touch at y 120..122: press at 121 is only b's.
    frame(0.0f, 0.0f, false);
    // y 110 is inside row A only. A becomes (260 - 160) / 200 = 0.5, and B, unpressed, stays 0.
    frame(260.0f, 110.0f, true);
    DebugUIBuilder d = builder();
    d.propertyFloat("A", a, 0.0f, 1.0f, 1);
    d.propertyFloat("B", b, 0.0f, 1.0f, 2);
    EXPECT_EQ(state.activeDebugPropertyId, 1);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.0f);

    // Another panel's row under the same held button does not move while id 1 is held.
    frame(360.0f, 126.0f, true);
    DebugUIBuilder other = builder();
    other.propertyFloat("A", a, 0.0f, 1.0f, 1);
    other.propertyFloat("B", b, 0.0f, 1.0f, 2);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);

    // Released; a row outside the clip range under a held button does not take the free id.
    frame(360.0f, 126.0f, false);
    DebugUIBuilder release = builder();
    release.propertyFloat("A", a, 0.0f, 1.0f, 1);
    EXPECT_EQ(state.activeDebugPropertyId, -1);
    frame(260.0f, 110.0f, true);
    DebugUIBuilder hidden = builder();
    // The row at 100 lies below clipBottom 50, so it is not drawn and does not take the free id
    // even under a press.
    hidden.clipBottom = 50.0f;
    hidden.propertyFloat("A", a, 0.0f, 1.0f, 1);
    EXPECT_EQ(state.activeDebugPropertyId, -1);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_TRUE(layer.vertices.empty());

    // But a drag it already holds goes on while scrolled away.
    state.activeDebugPropertyId = 1;
    frame(260.0f, 110.0f, true);
    DebugUIBuilder keep = builder();
    keep.clipBottom = 50.0f;
    keep.propertyFloat("A", a, 0.0f, 1.0f, 1);
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(BuilderFixture, CheckBoxFlipsOnAPressOnTheBoxOnly)
{
    struct BoxCase {
        float px, py;
        bool flips;
    } cases[] = {{160.0f, 103.0f, true}, {174.0f, 117.0f, true}, {175.0f, 110.0f, false}, {100.0f, 110.0f, false}};
    for (const BoxCase& c : cases) {
        bool value = false;
        frame(0.0f, 0.0f, false);
        frame(c.px, c.py, true);
        DebugUIBuilder b = builder();
        // propertyBool returns the advanced cursor: one 22 px row below 100.
        EXPECT_FLOAT_EQ(b.propertyBool("Fog", value), 122.0f);
        EXPECT_EQ(value, c.flips) << c.px << "," << c.py;
        EXPECT_EQ(state.pointerOverUi, c.flips ? 1 : 0);
    }

    bool value = true;
    // The pointer rests on the box without a press, giving the hover track colour. The inner 10 x
    // 10 accent square shows the true value, and the label is inset 20 px.
    frame(165.0f, 110.0f, false);
    DebugUIBuilder b = builder();
    b.propertyBool("Fog", value);
    expected.drawText("Fog", 60.0f, 116.0f, 13.0f, kDebugPropertyText, kDevW, kDevH, 1.0f);
    expected.drawRect(160.0f, 103.0f, 14.0f, 14.0f, kDebugTrackUnderPointer, kDevW, kDevH, 1.0f, false, 6.0f, 0.0f);
    expected.drawRect(162.0f, 105.0f, 10.0f, 10.0f, kDebugAccent, kDevW, kDevH, 1.0f, false, 6.0f, 0.0f);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));
}

TEST_F(BuilderFixture, CopyTextDumpsEveryRowDrawnOrNot)
{
    bool open = true;
    bool closed = false;
    bool fog = true;
    int count = 42;
    float speed = 1.5f;
    frame(0.0f, 0.0f, false);
    DebugUIBuilder b = builder();
    // Only the header and the first row fit above 150, yet every row below is still written to
    // copyText.
    b.clipBottom = 150.0f; // only the first rows are drawn
    if (b.beginHeader("World", open)) {
        b.propertyInt("Count", count, 0, 100, 1);
        b.propertyFloat("Speed", speed, 0.0f, 2.0f, 2);
        b.propertyBool("Fog", fog);
        b.drawTextLine("entities: 12");
    }
    if (b.beginHeader("Net", closed)) {
        b.drawTextLine("never");
    }
    // Headers copy as "\n[Title]\n", properties as "Name: value" with floats at six decimals and
    // bools as true or false, and text lines verbatim.
    EXPECT_EQ(b.copyText, "\n[World]\nCount: 42\nSpeed: 1.500000\nFog: true\nentities: 12\n\n[Net]\n");
    // Header 32, three property rows of 22, one text line of 18, then the closed header's 32; rows
    // are counted whether drawn or not.
    EXPECT_FLOAT_EQ(b.cursorY, 100.0f + 32.0f + 22.0f * 3.0f + 18.0f + 32.0f);
}

TEST_F(BuilderFixture, PropertyValuesAreOutlinedTextCentredOnTheTrack)
{
    int count = 7;
    frame(0.0f, 0.0f, false);
    DebugUIBuilder b = builder();
    // 7 of 0..10 fills 140 of the 200 px track. The value is centred at the track's middle, 160 +
    // 100 = 250.
    b.propertyInt("N", count, 0, 10, 1);
    // Label, track, fill, then the value: six dark copies and the text itself.
    expected.drawText("N", 60.0f, 116.0f, 13.0f, kDebugPropertyText, kDevW, kDevH, 1.0f);
    expected.drawRect(160.0f, 104.0f, 200.0f, 12.0f, kDebugSliderTrack, kDevW, kDevH, 1.0f, false, 6.0f, 0.0f);
    expected.drawRect(160.0f, 104.0f, 140.0f, 12.0f, kDebugAccent, kDevW, kDevH, 1.0f, false, 6.0f, 0.0f);
    const struct {
        float dx, dy, alpha;
    } passes[] = {{-1, 0, 0.9f}, {1, 0, 0.9f}, {0, -1, 0.9f}, {0, 1, 0.9f}, {1, 1, 0.7f}, {1.5f, 1.5f, 0.4f}};
    // Six offset dark copies, fading on the diagonal ones, outline the value before the text
    // itself is drawn on top.
    for (const auto& p : passes) {
        expected.drawText("7", 250.0f + p.dx, 115.0f + p.dy, 12.0f, kDebugValueOutline, kDevW, kDevH, p.alpha);
    }
    expected.drawText("7", 250.0f, 115.0f, 12.0f, kDebugPropertyText, kDevW, kDevH, 1.0f);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));
}

TEST_F(BuilderFixture, TextLineIsIndentedGreyAndOnlyDrawnWhileOverlappingTheClip)
{
    frame(0.0f, 0.0f, false);
    DebugUIBuilder b = builder(100.0f);
    // The 18 px line spans 100..118, so clipTop 118 only touches its bottom, and that still counts
    // as overlapping.
    b.clipTop = 118.0f; // the row 100..118 touches it
    // drawTextLine returns the cursor after its 18 px row. The line is indented 20 px in the
    // text-line grey.
    EXPECT_FLOAT_EQ(b.drawTextLine("a"), 118.0f);
    expected.drawText("a", 60.0f, 114.0f, 13.0f, kDebugTextLine, kDevW, kDevH, 1.0f);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));

    frame(0.0f, 0.0f, false);
    DebugUIBuilder c = builder(100.0f);
    // Half a pixel further down the line no longer overlaps the clip: nothing is drawn, but the
    // line is still copied.
    c.clipTop = 118.5f;
    c.drawTextLine("a");
    EXPECT_TRUE(layer.vertices.empty());
    EXPECT_EQ(c.copyText, "a\n");
}

} // namespace

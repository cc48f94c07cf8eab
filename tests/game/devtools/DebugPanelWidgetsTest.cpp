/*
 * Checks the free widget functions a debug panel draws with: a float slider, bounded text
 * formatting, a labelled button and a corner close button. Each test sets pointer and button state
 * with frame and calls a widget once per frame. It then compares the vertices drawn into layer
 * against the same shapes drawn directly into expected, along with the hit rectangles in
 * state.uiButtons and the pointerOverUi flag. Sliders keep their drag in an int passed by
 * reference, -1 when none is held, so one slider at a time owns the pointer.
 */
#include "game/devtools/DebugPanelWidgets.h"

#include "engine/systems/hud/HudCloseButton.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/devtools/DebugWidgetPalette.h"
#include "tests/game/devtools/DevtoolsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using vendrel::test::DevtoolsFixture;
using vendrel::test::kDevH;
using vendrel::test::kDevW;
using vendrel::test::rectsOf;

using vendrel::test::kNaN;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Track at (100, 200), 200 x 8: grab zone y from 194 to 214.
struct SliderFixture : DevtoolsFixture {
    // The range defaults to 0 to 10, so value = (pointerX - 100) / 200 × 10 once x is clamped to
    // the track.
    bool slide(int& held, int id, float& value, float min = 0.0f, float max = 10.0f)
    {
        return drawFloatSlider(&layer, &state, &input, held, id, "Gain", min, max, 100.0f, 200.0f, 200.0f, 8.0f, kDevW,
                               kDevH, value);
    }
};

struct DragCase {
    float pointerX;
    float expected;
};

TEST_F(SliderFixture, HeldSliderFollowsThePointerAndPinsAtItsEnds)
{
    int held = -1;
    float value = 5.0f;
    frame(150.0f, 204.0f, true);
    // A press at x 150 is a quarter along the track: 10 × 50 / 200 = 2.5, and id 3 becomes the
    // held one.
    EXPECT_TRUE(slide(held, 3, value));
    EXPECT_EQ(held, 3);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(state.pointerOverUi, 1);

    // Held: the pointer may leave the grab zone in any direction.
    const DragCase cases[] = {
        {300.0f, 10.0f}, {-5000.0f, 0.0f}, {5000.0f, 10.0f}, {200.0f, 5.0f},
        {kInf, 10.0f},   {-kInf, 0.0f},    {100.0f, 0.0f},
    };
    // While held, y 600 lies far outside the grab zone and x is clamped to the track: 5000 and
    // +inf give 10, -5000 and -inf give 0, 200 gives 5.
    for (const DragCase& c : cases) {
        frame(c.pointerX, 600.0f, true);
        slide(held, 3, value);
        EXPECT_FLOAT_EQ(value, c.expected) << c.pointerX;
        EXPECT_EQ(held, 3);
        EXPECT_EQ(state.pointerOverUi, 1);
    }

    // A NaN pointer keeps the drag but not the value.
    frame(kNaN, 600.0f, true);
    // The NaN pointer leaves the 0 from the last case and reports no change.
    EXPECT_FALSE(slide(held, 3, value));
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(held, 3);

    // Releasing clears held and pointerOverUi but leaves the value as it was.
    frame(250.0f, 204.0f, false);
    EXPECT_FALSE(slide(held, 3, value));
    EXPECT_EQ(held, -1);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(state.pointerOverUi, 0);
}

TEST_F(SliderFixture, GrabZoneReachesSixPixelsAroundTheTrackEdgesIncluded)
{
    struct ZoneCase {
        float px, py;
        bool grabs;
    } cases[] = {
        {100.0f, 194.0f, true}, {300.0f, 214.0f, true}, {200.0f, 193.9f, false},
        {200.0f, 214.1f, false}, {99.9f, 204.0f, false}, {300.1f, 204.0f, false},
    };
    // Both y edges (194 = 200 - 6 and 214 = 208 + 6) and both x ends (100 and 300) grab, while a
    // tenth beyond any of them does not; the zone has no horizontal margin.
    for (const ZoneCase& c : cases) {
        int held = -1;
        float value = 5.0f;
        frame(c.px, c.py, true);
        slide(held, 0, value);
        EXPECT_EQ(held == 0, c.grabs) << c.px << "," << c.py;
    }
}

TEST_F(SliderFixture, TwoSlidersUnderOnePressOnlyTheFirstMoves)
{
    int held = -1;
    float first = 1.0f;
    float second = 1.0f;
    frame(200.0f, 204.0f, true);
    EXPECT_TRUE(slide(held, 0, first));
    // The second slider sees held already 0 and neither grabs nor writes, though the pointer is
    // over it too.
    EXPECT_FALSE(slide(held, 1, second));
    EXPECT_EQ(held, 0);
    EXPECT_FLOAT_EQ(first, 5.0f);
    EXPECT_FLOAT_EQ(second, 1.0f);

    // Released, then a button still held from an earlier press slides onto the free second slider.
    frame(200.0f, 204.0f, false);
    slide(held, 0, first);
    EXPECT_EQ(held, -1);
    frame(250.0f, 204.0f, true);
    // Only slider 1 runs this frame, so it grabs at x 250: 10 × 150 / 200 = 7.5.
    EXPECT_TRUE(slide(held, 1, second));
    EXPECT_EQ(held, 1);
    EXPECT_FLOAT_EQ(second, 7.5f);
}

TEST_F(SliderFixture, ChangeIsReportedOnlyForADifferentOrNaNValue)
{
    int held = -1;
    float value = 5.0f;
    frame(200.0f, 204.0f, true);
    // The pointer at x 200 computes 5, equal to the value, so no change is reported.
    EXPECT_FALSE(slide(held, 0, value)); // already 5
    value = kNaN;
    // A NaN value overwritten with 5 is reported as a change.
    EXPECT_TRUE(slide(held, 0, value));
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(SliderFixture, NonFiniteRangesAndEmptyTracksNeverWriteTheValue)
{
    struct RangeCase {
        float min, max, width;
    } cases[] = {
        {kNaN, 10.0f, 200.0f}, {0.0f, kInf, 200.0f}, {-kInf, kInf, 200.0f}, {0.0f, 10.0f, 0.0f},
        {0.0f, 10.0f, -50.0f},
    };
    for (const RangeCase& c : cases) {
        // Each case starts with held already 0 and a press on the track, so only the range and
        // width checks keep value at 4.
        int held = 0;
        float value = 4.0f;
        frame(150.0f, 204.0f, true);
        EXPECT_FALSE(drawFloatSlider(&layer, &state, &input, held, 0, "R", c.min, c.max, 100.0f, 200.0f, c.width,
                                     8.0f, kDevW, kDevH, value))
            << c.min << " " << c.max << " " << c.width;
        EXPECT_FLOAT_EQ(value, 4.0f);
        for (const auto& r : rectsOf(layer.vertices)) {
            EXPECT_TRUE(std::isfinite(r.w)) << "fill of a broken range stays finite";
        }
    }
}

TEST_F(SliderFixture, DrawsTrackClampedFillLabelAndRegistersTheTrack)
{
    struct FillCase {
        float value;
        float fillWidth;
    } cases[] = {{2.5f, 50.0f}, {-3.0f, 0.0f}, {12.0f, 200.0f}, {kNaN, 0.0f}, {kInf, 200.0f}};
    // The fill is the value clamped to 0 to 10 as a share of 200: 2.5 gives 50, -3 gives 0, 12 and
    // +inf give 200, and NaN gives 0.
    for (const FillCase& c : cases) {
        int held = -1;
        float value = c.value;
        // The pointer is released and far off the track, so nothing is grabbed and only the
        // drawing is checked.
        frame(900.0f, 600.0f, false);
        slide(held, 0, value);
        const auto rects = rectsOf(layer.vertices);
        ASSERT_EQ(rects.size(), 2u);
        vendrel::test::expectRect(rects[0], 100.0f, 200.0f, 200.0f, 8.0f, kDebugSliderTrack, "track");
        vendrel::test::expectRect(rects[1], 100.0f, 200.0f, c.fillWidth, 8.0f, kDebugAccent, "fill");
        EXPECT_FLOAT_EQ(rects[0].code, -6.0f) << "tracks pass the flag cleared";
        ASSERT_EQ(state.uiButtons.size(), 1u);
        EXPECT_EQ(state.uiButtons[0].x, 100.0f);
        EXPECT_EQ(state.uiButtons[0].y, 200.0f);
        EXPECT_EQ(state.uiButtons[0].w, 200.0f);
        EXPECT_EQ(state.uiButtons[0].h, 8.0f);
        EXPECT_EQ(state.uiButtons[0].action, 0u);
    }

    // The label is the text "Gain: 2.500" at (x, y - 3), size 14, white.
    int held = -1;
    float value = 2.5f;
    frame(900.0f, 600.0f, false);
    slide(held, 0, value);
    // Track first, then the fill over it, then the label.
    expected.drawRect(100.0f, 200.0f, 200.0f, 8.0f, kDebugSliderTrack, kDevW, kDevH, 1.0f, false, 6.0f, 0.0f);
    expected.drawRect(100.0f, 200.0f, 50.0f, 8.0f, kDebugAccent, kDevW, kDevH, 1.0f, false, 6.0f, 0.0f);
    expected.drawText("Gain: 2.500", 100.0f, 197.0f, 14.0f, kDebugSliderLabel, kDevW, kDevH, 1.0f);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));
}

struct FormatCase {
    const char* text;
    size_t buffer;
    std::string expected;
};

TEST(DebugFormatBoundedTest, CutsAtTheBufferAndNeverInsideACharacter)
{
    const std::string longAscii(100, 'a');
    // 100 characters in 64 bytes keep 63 plus the terminator, and a multi-byte character that
    // would straddle the limit is dropped whole.
    const FormatCase cases[] = {
        {"short", 64, "short"},
        {longAscii.c_str(), 64, std::string(63, 'a')},
        {"abc\xC3\xA9", 5, "abc"},             // é would need bytes 3 and 4 of a 4-byte buffer
        {"abc\xC3\xA9", 6, "abc\xC3\xA9"},     // fits exactly
        {"ab\xE1\xBB\x87z", 5, "ab"},          // ệ cut after two of its three bytes
        {"ab\xE1\xBB\x87z", 6, "ab\xE1\xBB\x87"},
    };
    for (const FormatCase& c : cases) {
        char out[128];
        // The result is the number of bytes written, with a terminator checked at out[length].
        const size_t length = detail::debugFormatBounded(out, c.buffer, "%s", c.text);
        EXPECT_EQ(std::string(out, length), c.expected) << c.buffer;
        EXPECT_EQ(out[length], '\0');
    }
    char out[64];
    // %.3f rounds 1.23456 to 1.235, and "Gain: 1.235" is 11 bytes.
    EXPECT_EQ(detail::debugFormatBounded(out, sizeof out, "%s: %.3f", "Gain", 1.23456), 11u);
    EXPECT_STREQ(out, "Gain: 1.235");
    // A zero-size buffer returns length 0.
    EXPECT_EQ(detail::debugFormatBounded(out, 0, "%s", "x"), 0u);
}

TEST_F(DevtoolsFixture, ButtonClicksOnAPressEdgeOnlyAndDrawsFaceStripLabel)
{
    auto button = [&] {
        // Button at (50, 60), 120 × 30, label size 20.
        return drawDebugPanelButton(&layer, &state, &input, nullptr, "Copy", 50.0f, 60.0f, 120.0f, 30.0f, kDevW,
                                    kDevH, 20.0f);
    };
    // The bottom-right corner (170, 90) counts as inside.
    frame(170.0f, 90.0f, true); // bottom-right corner, press edge
    EXPECT_TRUE(button());
    EXPECT_EQ(state.pointerOverUi, 1);
    frame(170.0f, 90.0f, true); // still held: no repeat
    EXPECT_FALSE(button());
    // pointerOverUi is raised only on the click, not while the pointer merely hovers.
    EXPECT_EQ(state.pointerOverUi, 0);
    frame(170.0f, 90.0f, false);
    EXPECT_FALSE(button());
    frame(100.0f, 70.0f, true); // released for a frame: clicks again
    EXPECT_TRUE(button());
    frame(171.0f, 70.0f, false);
    // x 171 is one past the right edge, and the release frame before makes this a fresh press, so
    // only position decides.
    frame(171.0f, 70.0f, true); // outside
    EXPECT_FALSE(button());

    frame(100.0f, 70.0f, false);
    button();
    expected.drawRect(50.0f, 60.0f, 120.0f, 30.0f, kDebugButtonFaceHovered, kDevW, kDevH, 1.0f, true, 6.0f, 0.0f);
    expected.drawRect(50.0f, 60.0f, 120.0f, 2.0f, kChartGoldLeaf, kDevW, kDevH, 1.0f, true, 6.0f, 0.0f);
    // The label sits 8 in at y + h/2 - 7; the segmented row in the form test, 24 high with size
    // 13, gives 100 + 12 - 4.55 = 107.45, and both offsets are 0.35 × size.
    expected.drawText("Copy", 58.0f, 60.0f + 15.0f - 7.0f, 20.0f, kDebugButtonLabel, kDevW, kDevH, 1.0f);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));
    ASSERT_EQ(state.uiButtons.size(), 1u);
    EXPECT_EQ(state.uiButtons[0].w, 120.0f);
    EXPECT_EQ(state.uiButtons[0].h, 30.0f);

    frame(10.0f, 10.0f, false);
    button();
    // With the pointer away, the face falls back to the idle colour.
    vendrel::test::expectRect(rectsOf(layer.vertices)[0], 50.0f, 60.0f, 120.0f, 30.0f, kDebugButtonFace, "idle");
}

TEST_F(DevtoolsFixture, CloseButtonSitsInTheCornerAndClicksOnlyOnItsDisc)
{
    // Panel at (300, 100), 400 wide: square (672, 108) to (692, 128), centre (682, 118).
    struct CloseCase {
        float px, py;
        bool clicks;
    } cases[] = {
        {682.0f, 118.0f, true},  {695.0f, 118.0f, true},  {682.0f, 131.0f, true},
        {695.1f, 118.0f, false}, {672.0f, 108.0f, false}, // a square corner lies outside the disc
    };
    // Clicks land within 13 of the centre: (695, 118) and (682, 131) are exactly 13 away and
    // click, 695.1 misses, and the square's corner at about 14.1 misses; (682, 131) clicks while
    // lying below the registered 108 to 128 square.
    for (const CloseCase& c : cases) {
        frame(0.0f, 0.0f, false);
        frame(c.px, c.py, true);
        EXPECT_EQ(drawDebugPanelCloseButton(&layer, &state, &input, 300.0f, 100.0f, 400.0f, kDevW, kDevH), c.clicks)
            << c.px << "," << c.py;
        EXPECT_EQ(state.pointerOverUi, c.clicks ? 1 : 0);
        ASSERT_EQ(state.uiButtons.size(), 1u);
        EXPECT_EQ(state.uiButtons[0].x, 672.0f);
        EXPECT_EQ(state.uiButtons[0].y, 108.0f);
        EXPECT_EQ(state.uiButtons[0].w, 20.0f);
        EXPECT_EQ(state.uiButtons[0].h, 20.0f);
    }

    frame(682.0f, 118.0f, false);
    drawDebugPanelCloseButton(&layer, &state, &input, 300.0f, 100.0f, 400.0f, kDevW, kDevH);
    // The close button draws exactly as a hovered HUD close button on the same disc.
    drawHudCloseButton(expected, HudCloseButtonDisc{682.0f, 118.0f, 20.0f}, true, kDevW, kDevH);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));
}

TEST_F(DevtoolsFixture, WidgetsWithoutLayerStateOrInputStillRunSafely)
{
    int held = -1;
    float value = 1.0f;
    frame(150.0f, 204.0f, true);
    // With no layer, state or input, the slider reports no change and leaves held free.
    EXPECT_FALSE(drawFloatSlider(nullptr, nullptr, nullptr, held, 0, nullptr, 0.0f, 1.0f, 100.0f, 200.0f, 200.0f,
                                 8.0f, kDevW, kDevH, value));
    EXPECT_EQ(held, -1);
    EXPECT_FALSE(drawDebugPanelButton(nullptr, &state, &input, nullptr, "X", 0.0f, 0.0f, 10.0f, 10.0f, kDevW, kDevH,
                                      13.0f));
    // Without a state the close button cannot click.
    EXPECT_FALSE(drawDebugPanelCloseButton(&layer, nullptr, &input, 0.0f, 0.0f, 100.0f, kDevW, kDevH));
    // A layer without an entity draws nothing but the hit rectangle is still registered.
    UITextSystem blank;
    frame(5.0f, 5.0f, false);
    frame(5.0f, 5.0f, true);
    // The blank layer has no entity to draw into, yet the press at (5, 5) still clicks and
    // registers its rectangle.
    EXPECT_TRUE(drawDebugPanelButton(&blank, &state, &input, nullptr, "X", 0.0f, 0.0f, 10.0f, 10.0f, kDevW, kDevH,
                                     13.0f));
    EXPECT_TRUE(blank.vertices.empty());
    EXPECT_EQ(state.uiButtons.size(), 1u);
}

} // namespace

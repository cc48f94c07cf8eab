/*
 * Checks DebugForm, which lays out debug rows top to bottom from cursorY, drawing into a UI layer
 * and registering hit rectangles in the gameplay state. Each row advances cursorY by a fixed
 * height whether or not it lies inside the clip range. Each slider takes the next id from
 * nextSliderId, so ids stay the same however far the form is scrolled. The held-slider id lives
 * outside the form, in the fixture's held, so a drag carries over from one frame's form to the
 * next. drawButtonAt ignores clipping and never moves the cursor.
 */
#include "game/devtools/DebugForm.h"

#include "engine/systems/hud/HudPalette.h"
#include "game/devtools/DebugWidgetPalette.h"
#include "tests/game/devtools/DevtoolsTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using vendrel::core::Vec3;
using vendrel::test::kDevH;
using vendrel::test::kDevW;
using vendrel::test::rectsOf;

struct FormFixture : vendrel::test::DevtoolsFixture {
    // Builds a fresh form for each frame, wired to the fixture's layer, state, input and held id,
    // spanning x 40 to 340 with a clip range of 0 to 700; startY and cursorY both begin at top.
    DebugForm form(float top = 100.0f)
    {
        DebugForm f;
        f.ui = &layer;
        f.state = &state;
        f.input = &input;
        f.activeSlider = &held;
        f.x = 40.0f;
        f.width = 300.0f;
        f.startY = top;
        f.cursorY = top;
        f.clipTop = 0.0f;
        f.clipBottom = 700.0f;
        f.screenWidth = kDevW;
        f.screenHeight = kDevH;
        return f;
    }
    // Held-slider id shared by every form built in a test; -1 means no slider is held.
    int held = -1;
};

struct AdvanceCase {
    const char* row;
    std::function<void(DebugForm&)> call;
    float advance;
    int slidersTaken;
};

TEST_F(FormFixture, EachRowMovesTheCursorByItsHeight)
{
    float f = 0.0f;
    Vec3 v;
    const char* labels3[3] = {"X", "Y", "Z"};
    const char* seg[2] = {"A", "B"};
    // Heights are heading 34, readout 18, slider 30, three sliders 90 and segmented 30, while
    // drawButtonAt adds nothing; only the slider rows consume ids.
    const AdvanceCase cases[] = {
        {"heading", [](DebugForm& d) { d.heading("Sun"); }, 34.0f, 0},
        {"readout", [](DebugForm& d) { d.readout("fps 60"); }, 18.0f, 0},
        {"slider", [&](DebugForm& d) { d.slider("F", f, 0.0f, 1.0f); }, 30.0f, 1},
        {"vec3", [&](DebugForm& d) { d.vec3Sliders(labels3, v, 0.0f, 1.0f); }, 90.0f, 3},
        {"segmented", [&](DebugForm& d) { d.segmented(seg, 2, 0); }, 30.0f, 0},
        {"button", [](DebugForm& d) { d.drawButtonAt("Copy", 40.0f, 80.0f); }, 0.0f, 0},
    };
    for (const AdvanceCase& c : cases) {
        // Visible and scrolled far out of view alike.
        for (float top : {100.0f, -5000.0f}) {
            // At top -5000 the row is out of view and draws nothing, yet it must still advance and
            // take its ids so that later rows keep the same positions and ids.
            frame(0.0f, 0.0f, false);
            DebugForm d = form(top);
            // Starting at 4 shows that ids count on from the form's current value rather than from
            // zero.
            d.nextSliderId = 4;
            c.call(d);
            EXPECT_FLOAT_EQ(d.cursorY - top, c.advance) << c.row << " at " << top;
            EXPECT_EQ(d.nextSliderId, 4 + c.slidersTaken) << c.row << " at " << top;
        }
    }
}

TEST_F(FormFixture, HeadingAndReadoutDrawTheirTextAtTheRowBaseline)
{
    frame(0.0f, 0.0f, false);
    DebugForm d = form(100.0f);
    d.heading("Sun");
    d.readout("fps 60");
    ASSERT_GT(layer.vertices.size(), 0u) << "the test font must have baked";
    // The heading fills 100 to 134 and draws size 15 text at 100 + 26; the readout row then starts
    // at 134 and draws size 13 text at 134 + 13 = 147.
    expected.drawText("Sun", 40.0f, 126.0f, 15.0f, kDebugFormHeading, kDevW, kDevH, 1.0f);
    expected.drawText("fps 60", 40.0f, 147.0f, 13.0f, kDebugFormReadout, kDevW, kDevH, 1.0f);
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));
}

TEST_F(FormFixture, RowsPartlyOutsideTheClipRangeDrawAndRegisterNothing)
{
    float value = 0.5f;
    const char* seg[2] = {"A", "B"};
    // Clip 100..159: the first slider row (100..130) fits, the second (130..160) does not.
    frame(0.0f, 0.0f, false);
    DebugForm d = form(100.0f);
    // A row must fit wholly between clipTop and clipBottom: the second slider ends at 160, one
    // past 159.
    d.clipBottom = 159.0f;
    d.slider("in", value, 0.0f, 1.0f);
    const size_t afterFirst = layer.vertices.size();
    EXPECT_GT(afterFirst, 0u);
    d.slider("out", value, 0.0f, 1.0f);
    d.segmented(seg, 2, 0);
    d.readout("below");
    // Nothing more was drawn, and only the first slider's track was registered.
    EXPECT_EQ(layer.vertices.size(), afterFirst);
    EXPECT_EQ(state.uiButtons.size(), 1u);

    // Top edge: a row starting above clipTop is hidden too.
    frame(0.0f, 0.0f, false);
    DebugForm e = form(99.0f);
    // Row 99 to 117 starts one above clipTop, so the readout is skipped.
    e.clipTop = 100.0f;
    e.readout("cut");
    EXPECT_TRUE(layer.vertices.empty());
}

TEST_F(FormFixture, SliderRowPlacesItsTrackAndKeepsItsIdWhileScrolled)
{
    float a = 0.0f;
    float b = 0.0f;
    // Press on the second slider's track: rows at 100 and 130, tracks at 114 and 144.
    frame(190.0f, 148.0f, true);
    DebugForm d = form(100.0f);
    d.slider("A", a, 0.0f, 1.0f);
    EXPECT_TRUE(d.slider("B", b, 0.0f, 1.0f));
    // Ids start at 0 here, so B holds id 1.
    EXPECT_EQ(held, 1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    ASSERT_EQ(state.uiButtons.size(), 2u);
    EXPECT_EQ(state.uiButtons[1].y, 144.0f);
    EXPECT_EQ(state.uiButtons[1].h, 8.0f);

    // Scrolled up by 30: the same slider id sits where A was and the drag stays on B.
    frame(340.0f, 118.0f, true);
    DebugForm s = form(70.0f);
    s.slider("A", a, 0.0f, 1.0f);
    s.slider("B", b, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_EQ(held, 1);
}

TEST_F(FormFixture, HeldSliderScrolledOutOfViewLetsGoOnRelease)
{
    float a = 0.0f;
    float b = 0.0f;
    frame(190.0f, 118.0f, true);
    DebugForm d = form(100.0f);
    d.slider("A", a, 0.0f, 1.0f);
    ASSERT_EQ(held, 0);

    // A is out of view when the button comes up; B must be free to take the next press.
    frame(190.0f, 118.0f, false);
    // At top -200 slider A is outside the clip range and draws nothing, yet the release still
    // clears held to -1.
    DebugForm hidden = form(-200.0f);
    hidden.slider("A", a, 0.0f, 1.0f);
    EXPECT_EQ(held, -1);

    frame(190.0f, 148.0f, true);
    DebugForm again = form(100.0f);
    again.slider("A", a, 0.0f, 1.0f);
    again.slider("B", b, 0.0f, 1.0f);
    // With held free, the press on B's track at y 148 grabs id 1.
    EXPECT_EQ(held, 1);
}

TEST_F(FormFixture, SegmentedRowReportsTheClickedSegmentAndUnderlinesTheSelected)
{
    const char* labels[3] = {"Low", "Mid", "High"};
    // Width 300, 3 segments: w = (300 - 8) / 3; segments at 40, 141.33, 242.67.
    const float w = (300.0f - 8.0f) / 3.0f;
    struct ClickCase {
        float px, py;
        bool edge;
        int result;
    } cases[] = {
        {40.0f, 100.0f, true, 0},        {40.0f + w, 124.0f, true, 0},   {40.0f + w + 2.0f, 110.0f, true, -1},
        {141.5f, 110.0f, true, 1},       {340.0f, 110.0f, true, 2},      {200.0f, 124.5f, true, -1},
        {200.0f, 110.0f, false, -1},
    };
    // Segments are 24 high from y 100 with 4 between them; both corners of segment 0 count as
    // inside, while the gap after it and y 124.5 do not, and only a press edge clicks.
    for (const ClickCase& c : cases) {
        // The first frame sets the previous button state, so the second frame is a fresh press
        // only when edge is true.
        frame(0.0f, 0.0f, !c.edge);
        frame(c.px, c.py, true);
        DebugForm d = form(100.0f);
        EXPECT_EQ(d.segmented(labels, 3, 1), c.result) << c.px << "," << c.py;
        // pointerOverUi is raised by a click, not by hovering.
        EXPECT_EQ(state.pointerOverUi, c.result >= 0 ? 1 : 0);
        // All three segments are registered as hit rectangles whatever the outcome.
        EXPECT_EQ(state.uiButtons.size(), 3u);
    }

    // Drawing: per segment face, strip, label; the selected one then its underline.
    frame(150.0f, 110.0f, false);
    DebugForm d = form(100.0f);
    d.segmented(labels, 3, 1);
    for (int i = 0; i < 3; ++i) {
        // Segment i starts at 40 + i × (w + 4): 40, 141.33, 242.67.
        const float sx = 40.0f + static_cast<float>(i) * (w + 4.0f);
        expected.drawRect(sx, 100.0f, w, 24.0f, i == 1 ? kDebugButtonFaceHovered : kDebugButtonFace, kDevW, kDevH,
                          1.0f, true, 6.0f, 0.0f);
        expected.drawRect(sx, 100.0f, w, 2.0f, kChartGoldLeaf, kDevW, kDevH, 1.0f, true, 6.0f, 0.0f);
        // Each label sits 8 in from its segment's left edge at y 107.45.
        expected.drawText(labels[i], sx + 8.0f, 107.45f, 13.0f, kDebugButtonLabel, kDevW, kDevH, 1.0f);
        if (i == 1) {
            // The underline covers the bottom 2 of the 24 pixels, y 122 to 124.
            expected.drawRect(sx, 122.0f, w, 2.0f, kDebugSegmentUnderline, kDevW, kDevH, 1.0f, true, 6.0f, 0.0f);
        }
    }
    EXPECT_TRUE(vendrel::test::sameVertices(layer.vertices, expected.vertices));
}

TEST_F(FormFixture, SegmentedSelectionOutOfRangeDrawsNoUnderlineButStillClicks)
{
    const char* labels[2] = {"On", "Off"};
    for (int selected : {-1, 2, 99}) {
        frame(0.0f, 0.0f, false);
        frame(50.0f, 110.0f, true);
        DebugForm d = form(100.0f);
        // The pointer at (50, 110) lies in segment 0, which is returned whatever selected holds.
        EXPECT_EQ(d.segmented(labels, 2, selected), 0);
        for (const auto& r : rectsOf(layer.vertices)) {
            // No rectangle may carry the underline colour while selected lies outside 0 to count -
            // 1.
            EXPECT_NE(r.colour.y, kDebugSegmentUnderline.y) << selected;
        }
    }
    // No segments at all: nothing happens, the row still advances.
    frame(50.0f, 110.0f, true);
    DebugForm d = form(100.0f);
    EXPECT_EQ(d.segmented(labels, 0, 0), -1);
    EXPECT_EQ(d.segmented(nullptr, -3, 0), -1);
    // Two empty rows of 30 each: 100 + 60 = 160.
    EXPECT_FLOAT_EQ(d.cursorY, 160.0f);
    EXPECT_TRUE(layer.vertices.empty());
}

TEST_F(FormFixture, ButtonsAreSharedOnOneRowAndIgnoreTheClipRange)
{
    frame(0.0f, 0.0f, false);
    frame(150.0f, 5.0f, true);
    // Buttons are 24 high at cursorY; the pointer at (150, 5) misses Copy, which spans 40 to 140,
    // and hits Reset, which starts at 145.
    DebugForm d = form(-10.0f); // above clipTop: buttons still draw
    EXPECT_FALSE(d.drawButtonAt("Copy", 40.0f, 100.0f));
    EXPECT_TRUE(d.drawButtonAt("Reset", 145.0f, 100.0f));
    // drawButtonAt leaves cursorY where it was.
    EXPECT_FLOAT_EQ(d.cursorY, -10.0f);
    ASSERT_EQ(state.uiButtons.size(), 2u);
    EXPECT_EQ(state.uiButtons[1].x, 145.0f);
    EXPECT_EQ(state.uiButtons[1].y, -10.0f);
    EXPECT_EQ(state.uiButtons[1].h, 24.0f);
}

TEST_F(FormFixture, MissingWiringIsLoggedOnceAndRowsStillLayOut)
{
    vendrel::test::LogCapture log;
    float value = 0.3f;
    for (int i = 0; i < 3; ++i) {
        frame(190.0f, 118.0f, true);
        DebugForm d = form(100.0f);
        // With state, input and the held-slider pointer all removed, rows still lay out but cannot
        // click or change a value.
        d.state = nullptr;
        d.input = nullptr;
        d.activeSlider = nullptr;
        EXPECT_FALSE(d.slider("A", value, 0.0f, 1.0f));
        EXPECT_FALSE(d.drawButtonAt("B", 40.0f, 100.0f));
        // The button adds nothing, so the cursor ends at 100 + 30.
        EXPECT_FLOAT_EQ(d.cursorY, 130.0f);
    }
    EXPECT_FLOAT_EQ(value, 0.3f);
    // Each missing-wiring message appears at most once over the three frames.
    EXPECT_LE(log.count("DebugForm: no gameplay state"), 1);
    EXPECT_LE(log.count("DebugForm: slider row without a held-slider id"), 1);
}

} // namespace

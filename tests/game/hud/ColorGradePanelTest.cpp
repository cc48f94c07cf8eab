/*
 * Tests the HUD colour-grade panel: where it first opens, how it keeps a dragged position, when it
 * sends its parameters to the renderer, and its slider, reset, copy and close buttons.
 * ColorGradeFixture opens the panel, and pressAt presses at panel-relative coordinates for one
 * frame, clearing previousMouseLeftDown so each press counts as new. A send is detected through
 * the renderer's preset index, which a send sets to -1.
 */
#include "game/hud/ColorGradePanel.h"

#include "tests/game/hud/HudFrameFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using namespace vendrel::quoravel;
using test::HudFrameFixture;
using test::kH;
using test::kW;

struct ColorGradeFixture : HudFrameFixture {
    ColorGradeFixture() { hud.colorGradePanelOpen = 1; }
    // Presses the left button at (x, y) of the panel for one frame, a fresh press.
    void pressAt(float x, float y)
    {
        input.mouseX = hud.colorGradePanelFrame.x + x;
        input.mouseY = hud.colorGradePanelFrame.y + y;
        input.mouseLeftDown = true;
        // Clearing the previous-frame state makes the press fresh even while the button is still
        // held from an earlier call.
        state.previousMouseLeftDown = 0;
        frame();
    }
};

// The four default parameter groups, which Reset must restore in both the renderer override and
// the panel's own copy.
constexpr renderer::ColorGradeParams kDefaults{
    renderer::kDefaultColorGradeShadowTintAndStrength, renderer::kDefaultColorGradeHighlightTintAndStrength,
    renderer::kDefaultColorGradeSaturationContrastExposureVignette, renderer::kDefaultColorGradeExtraConfig};

TEST_F(ColorGradeFixture, FirstOpensBesideTheRightEdgeAndKeepsItsPlaceAfterADrag)
{
    // The first frame places the panel at kW - 400 and centres it vertically as a 600 px tall box.
    frame();
    EXPECT_FLOAT_EQ(hud.colorGradePanelFrame.x, kW - 400.0f);
    EXPECT_FLOAT_EQ(hud.colorGradePanelFrame.y, (kH - 600.0f) / 2.0f);
    pressAt(100.0f, 10.0f); // the title bar
    // Dragging the title bar 50 px left over one frame, then releasing, leaves x at kW - 450.
    input.mouseX -= 50.0f;
    frame();
    input.mouseLeftDown = false;
    frame();
    EXPECT_FLOAT_EQ(hud.colorGradePanelFrame.x, kW - 450.0f);
    // Closing and reopening must keep the dragged position rather than recompute the first
    // placement.
    hud.colorGradePanelOpen = 0;
    frame();
    hud.colorGradePanelOpen = 1;
    frame();
    EXPECT_FLOAT_EQ(hud.colorGradePanelFrame.x, kW - 450.0f);
}

TEST_F(ColorGradeFixture, OnlyAChangeSendsTheParametersAndResetWins)
{
    frame();
    // The preset index is set by hand so the next frame shows whether anything was sent.
    renderer.colorGradePresetIndex = 2;
    frame();
    EXPECT_EQ(renderer.colorGradePresetIndex, 2) << "nothing sent without a change";

    // Press on the middle of the first slider: shadow tint R = 0.75.
    pressAt(16.0f + 174.0f, 61.0f);
    EXPECT_EQ(renderer.colorGradePresetIndex, -1);
    EXPECT_NEAR(renderer.colorGradeOverride.shadowTintAndStrength.x, 0.75f, 1e-4f);
    EXPECT_EQ(hud.colorGradeActiveSlider, 0);

    // Still holding the slider, the pointer reaches "Reset Default" and presses it in the same frame.
    state.previousMouseLeftDown = 0;
    // The slider and Reset are both pressed in this frame, and the defaults afterwards show that
    // Reset is applied last.
    pressAt(186.0f + 80.0f, 594.0f);
    EXPECT_EQ(renderer.colorGradeOverride, kDefaults);
    EXPECT_EQ(hud.colorGradeParams, kDefaults);
}

TEST_F(ColorGradeFixture, CopyPutsFourSourceLinesOnTheClipboard)
{
    frame();
    // The copy button sits at x 96 and y 594 of the panel, on the same row as Reset.
    pressAt(16.0f + 80.0f, 594.0f);
    ASSERT_EQ(window.clipboard.size(), 1u);
    EXPECT_EQ(window.clipboard[0], "vendrel::core::Vec4(1.099f, 1.160f, 0.758f, 0.542f),\n"
                                   "vendrel::core::Vec4(0.935f, 1.098f, 1.000f, 0.557f),\n"
                                   "vendrel::core::Vec4(1.368f, 1.114f, 1.317f, 0.000f),\n"
                                   "vendrel::core::Vec4(1.000f, 0.000f, 0.000f, 0.000f)");
    // A 16-byte buffer holds 15 characters and the terminator, and the formatter returns 15 for
    // the cut text.
    char small[16];
    EXPECT_EQ(formatColorGradeClipboardText(small, sizeof(small), kDefaults), 15u) << "cut, terminated";
}

TEST_F(ColorGradeFixture, CloseButtonClosesAndClosedPanelReleasesItsSlider)
{
    frame();
    // A slider left active before the close must be released once the panel is closed.
    hud.colorGradeActiveSlider = 3;
    pressAt(380.0f - 18.0f, 18.0f); // the close disc, 8 px in from the corner
    EXPECT_EQ(hud.colorGradePanelOpen, 0);
    EXPECT_FALSE(hud.colorGradePanelFrame.dragging);
    input.mouseLeftDown = false;
    frame();
    // The slider index drops to -1 on the first frame after the button is released.
    EXPECT_EQ(hud.colorGradeActiveSlider, -1);
    EXPECT_EQ(state.colorGradePanelOpen, 0) << "the mirror follows";
}

} // namespace

/*
 * Tests the shared modal header, the right-menu modal frame and the free-standing draggable panel:
 * close button placement and hover reach, starting and ending drags, and raising a modal in
 * GameplayState's modalOrder. Each fixture call sets the mouse, draws one header and then stores
 * the button state in previousMouseLeftDown. This mirrors the frame loop, so the next call can
 * tell a fresh press from a held button.
 */
#include "game/hud/ModalFrames.h"

#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/engine/systems/hud/HudTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace vendrel;
using namespace vendrel::systems;
using namespace vendrel::systems::hud;
using quoravel::GameplayState;

constexpr uint32_t kModalScreenW = 1280;
constexpr uint32_t kModalScreenH = 720;

// A modal at (100, 100), 400 x 300, scale 1: band (104, 104, 392 x 44), close button centre (474, 126),
// hover reach 0.65 x 28 = 18.2 px.
constexpr ModalGeometry kModal{100.0f, 100.0f, 400.0f, 300.0f, 1.0f};
constexpr float kCloseX = 474.0f;
constexpr float kCloseY = 126.0f;
// The modal under test has id 16; case lists use 15 and 18 as other modals.
constexpr int kModalId = 16;

struct ModalFrameFixture : ::testing::Test {
    ModalFrameFixture()
    {
        layer.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                  ui.roughnessFallback, nullptr, false, nullptr, 20);
    }

    // One frame of the header with the pointer at (x, y).
    bool header(float x, float y, bool down)
    {
        input.mouseX = x;
        input.mouseY = y;
        input.mouseLeftDown = down;
        const bool hovered = drawModalHeader(layer, kModal, "Bag", input, nullptr, kModalScreenW, kModalScreenH, &state, &position, kModalId);
        // Stored after drawing so that the header compares this frame against the previous one and
        // not against itself.
        state.previousMouseLeftDown = down ? 1 : 0;
        return hovered;
    }

    test::RecordingUiResources ui;
    UITextSystem layer;
    GameplayState state;
    platform::InputState input;
    core::Vec2 position{10.0f, 20.0f};
};

// The published centre is where the header's close button answers, at any scale.
TEST_F(ModalFrameFixture, TheCloseButtonCentreIsWhereTheHeaderAnswers)
{
    const core::Vec2 centre = modalCloseButtonCentre(kModal);
    EXPECT_EQ(centre.x, kCloseX);
    EXPECT_EQ(centre.y, kCloseY);
    EXPECT_TRUE(header(centre.x, centre.y, false));
    // At scale 0.8 the close centre must still answer. Moving 1 px beyond 0.65 × diameter × 0.8
    // from it must stop the hover.
    const ModalGeometry scaled{60.0f, 40.0f, 707.2f, 473.6f, 0.8f};
    const core::Vec2 small = modalCloseButtonCentre(scaled);
    input.mouseX = small.x;
    input.mouseY = small.y;
    EXPECT_TRUE(drawModalHeader(layer, scaled, "Shop", input, nullptr, kModalScreenW, kModalScreenH, &state, &position, kModalId));
    input.mouseX = small.x + 0.65f * kModalCloseButtonDiameter * 0.8f + 1.0f;
    EXPECT_FALSE(drawModalHeader(layer, scaled, "Shop", input, nullptr, kModalScreenW, kModalScreenH, &state, &position, kModalId));
}

TEST_F(ModalFrameFixture, HeaderDragStartsOnlyOnAFreshPressOffTheCloseArea)
{
    struct Case {
        const char* what;
        float x, y;
        uint8_t previousDown;
        int32_t draggedBefore;
        bool starts;
    };
    // A drag starts only on a fresh press inside the 392 × 44 band while no other modal is
    // dragged. The band's far corner (104, 148) counts as inside, y 149 does not, and 18 px from
    // the close centre lies within its 18.2 px reach and blocks the drag.
    const Case cases[] = {
        {"fresh press on the band", 200.0f, 120.0f, 0, -1, true},
        {"band's corner is inside", 104.0f, 148.0f, 0, -1, true},
        {"button already held", 200.0f, 120.0f, 1, -1, false},
        {"another modal is dragged", 200.0f, 120.0f, 0, 15, false},
        {"close button's hover area", kCloseX - 18.0f, kCloseY, 0, -1, false},
        {"below the band", 200.0f, 149.0f, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = GameplayState{};
        state.previousMouseLeftDown = c.previousDown;
        state.draggedModalId = c.draggedBefore;
        position = {10.0f, 20.0f};
        header(c.x, c.y, true);
        // When no drag starts, draggedModalId keeps the value it had before. When one starts, the
        // modal also moves to the end of modalOrder and marks the pointer as over the UI.
        EXPECT_EQ(state.draggedModalId, c.starts ? kModalId : c.draggedBefore);
        if (c.starts) {
            EXPECT_EQ(state.modalOrder.back(), kModalId);
            EXPECT_EQ(state.pointerOverUi, 1);
        }
    }
}

TEST_F(ModalFrameFixture, DragMovesThePositionAndEndsOnRelease)
{
    header(200.0f, 120.0f, true);
    ASSERT_EQ(state.draggedModalId, kModalId);
    // The pointer moved by (60, −30) from the press, so the stored position goes from (10, 20) to
    // (70, −10).
    header(260.0f, 90.0f, true); // leaving the band does not end the drag
    EXPECT_FLOAT_EQ(position.x, 70.0f);
    EXPECT_FLOAT_EQ(position.y, -10.0f);
    // Releasing anywhere resets draggedModalId to −1. A later press at (300, 300) lies below the
    // band, so it moves nothing.
    header(900.0f, 700.0f, false);
    EXPECT_EQ(state.draggedModalId, -1);
    EXPECT_FLOAT_EQ(position.x, 70.0f);
    header(300.0f, 300.0f, true);
    EXPECT_FLOAT_EQ(position.x, 70.0f) << "the released modal stays put";
}

TEST_F(ModalFrameFixture, CloseHoverReachesBeyondTheDisc)
{
    // 18.1 px lies inside the 18.2 px reach and 18.4 px outside it.
    EXPECT_TRUE(header(kCloseX + 18.1f, kCloseY, false)); // the disc itself ends at 14 px
    EXPECT_FALSE(header(kCloseX + 18.4f, kCloseY, false));
}

TEST_F(ModalFrameFixture, RightMenuFrameReportsACloseClickOnlyOnAFreshPress)
{
    struct Case {
        float x, y;
        bool down;
        uint8_t previousDown;
        bool closed;
        size_t buttons;
    };
    // Only a fresh press on the close centre reports closed, and that frame registers no UI
    // button. Every other case registers one 400 px wide button with action 0.
    const Case cases[] = {
        {kCloseX, kCloseY, true, 0, true, 0},
        {kCloseX, kCloseY, true, 1, false, 1},
        {kCloseX, kCloseY, false, 0, false, 1},
        {300.0f, 300.0f, true, 0, false, 1},
        {700.0f, 300.0f, true, 0, false, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        state = GameplayState{};
        state.modalOrder = {kModalId, 18};
        state.previousMouseLeftDown = c.previousDown;
        input.mouseX = c.x;
        input.mouseY = c.y;
        input.mouseLeftDown = c.down;
        EXPECT_EQ(drawRightMenuModalFrame(layer, kModal, input, nullptr, "Bag", position, kModalId, state, kModalScreenW, kModalScreenH),
                  c.closed)
            << i;
        ASSERT_EQ(state.uiButtons.size(), c.buttons) << i;
        if (c.buttons == 1) {
            EXPECT_EQ(state.uiButtons[0].w, 400.0f);
            EXPECT_EQ(state.uiButtons[0].action, 0u);
        }
        // A fresh press within the modal's x range, up to its right edge at 500, moves it above
        // modal 18. A press at x 700 leaves 18 on top.
        const bool pressInside = c.down && c.previousDown == 0 && c.x <= 500.0f;
        EXPECT_EQ(state.modalOrder.back(), pressInside ? kModalId : 18) << i;
    }
}

TEST(DraggablePanelFrame, FollowsThePointerFromAPressInsideUntilRelease)
{
    GameplayState state;
    DraggablePanelFrame frame{100.0f, 50.0f};
    platform::InputState input;
    const auto step = [&](float x, float y, bool down) {
        input.mouseX = x;
        input.mouseY = y;
        input.mouseLeftDown = down;
        // The panel is 200 × 100 at (100, 50).
        return frame.updateDrag(input, 200.0f, 100.0f, state);
    };
    // Held before reaching the panel: no drag.
    step(0.0f, 0.0f, true);
    // The button was already down before the pointer reached the panel, so it is no fresh press
    // and no drag starts.
    step(150.0f, 60.0f, true);
    EXPECT_FALSE(frame.dragging);
    EXPECT_FALSE(step(150.0f, 60.0f, false));
    // A press on the far corner counts as inside.
    EXPECT_TRUE(step(300.0f, 150.0f, true));
    EXPECT_TRUE(frame.dragging);
    EXPECT_EQ(state.pointerOverUi, 1);
    // The pointer moved by (200, 250) since the press, so the panel goes from (100, 50) to (300,
    // 300). The release then ends the drag and leaves it there.
    step(500.0f, 400.0f, true);
    EXPECT_FLOAT_EQ(frame.x, 300.0f);
    EXPECT_FLOAT_EQ(frame.y, 300.0f);
    step(0.0f, 0.0f, false);
    EXPECT_FALSE(frame.dragging);
    EXPECT_FLOAT_EQ(frame.x, 300.0f);
}

} // namespace

/*
 * Draws the modal header (title, close button, dragging by the band), scales and centres modal
 * geometry, and builds a right-menu frame from backdrop, header and hit rectangle. Modal dragging
 * allows one drag at a time through state.draggedModalId and writes the caller's position offset.
 * The free panel instead keeps its drag in its own fields. Fresh presses compare against
 * state.previousMouseLeftDown, so that field must hold the previous frame's button state.
 */
#include "game/hud/ModalFrames.h"

#include "engine/systems/UiTextLayout.h"
#include "engine/systems/hud/HudCloseButton.h"
#include "engine/systems/hud/HudPalette.h"

#include <algorithm>

namespace vendrel::systems::hud {

namespace {

bool inside(float px, float py, float x, float y, float w, float h)
{
    return px >= x && px <= x + w && py >= y && py <= y + h;
}

bool freshPress(const platform::InputState& input, const quoravel::GameplayState& state)
{
    return input.mouseLeftDown && state.previousMouseLeftDown == 0;
}

void addModalHitRect(quoravel::GameplayState& state, const ModalGeometry& g)
{
    state.uiButtons.push_back({g.x, g.y, g.width, g.height, 0});
}

} // namespace

// The panel keeps its own previous button state, so only a press that begins inside starts a drag;
// holding the button while entering does not. E.g. x 100 grabbed at 130 gives offset 30, and
// moving the pointer to 200 puts x at 170.
bool DraggablePanelFrame::updateDrag(const platform::InputState& input, float width, float height,
                                     quoravel::GameplayState& state)
{
    if (input.mouseLeftDown) {
        if (!wasDown && inside(input.mouseX, input.mouseY, x, y, width, height)) {
            dragging = true;
            grabOffsetX = input.mouseX - x;
            grabOffsetY = input.mouseY - y;
            state.pointerOverUi = 1;
        }
        if (dragging) {
            x = input.mouseX - grabOffsetX;
            y = input.mouseY - grabOffsetY;
        }
    } else {
        dragging = false;
    }
    wasDown = input.mouseLeftDown;
    return wasDown;
}

// Uses the same band metrics as drawModalHeader. At scale 1 the centre is 26 px left of the
// modal's right edge (4 + (44 - 28) / 2 + 14) and 26 px below its top.
core::Vec2 modalCloseButtonCentre(const ModalGeometry& g)
{
    const float s = g.scale;
    const float bx = g.x + 4.0f * s;
    const float by = g.y + 4.0f * s;
    const float bw = g.width - 8.0f * s;
    const float bh = 44.0f * s;
    const float diameter = kModalCloseButtonDiameter * s;
    return {bx + bw - (bh - diameter) / 2.0f - 14.0f * s, by + bh / 2.0f};
}

bool drawModalHeader(UITextSystem& layer, const ModalGeometry& g, const std::string& title,
                     const platform::InputState& input, platform::Window* /*window*/, uint32_t screenWidth,
                     uint32_t screenHeight, quoravel::GameplayState* state, core::Vec2* position, int modalId)
{
    const float s = g.scale;
    const float bx = g.x + 4.0f * s;
    const float by = g.y + 4.0f * s;
    const float bw = g.width - 8.0f * s;
    const float bh = 44.0f * s;
    layer.drawRect(bx, by, bw, bh, kModalHeaderBandColor, screenWidth, screenHeight, 0.96f, true, 6.0f);
    layer.drawRect(bx, by + bh, bw, 2.0f * s, kModalHeaderRuleColor, screenWidth, screenHeight, 0.96f, true, 6.0f);

    const float titleSize = 22.0f * s;
    const float titleWidth = measureUiTextWidth(layer.atlas, title, titleSize);
    layer.drawText(title, g.x + (g.width - titleWidth) / 2.0f, by + 0.7f * bh, titleSize, kModalTitleColor,
                   screenWidth, screenHeight, 1.0f);

    const float diameter = kModalCloseButtonDiameter * s;
    const core::Vec2 centre = modalCloseButtonCentre(g);
    const float cx = centre.x;
    const float cy = centre.y;
    const float dx = input.mouseX - cx;
    const float dy = input.mouseY - cy;
    // Hover reaches 0.65 x the diameter, beyond the disc's own radius of 0.5 x.
    const float reach = 0.65f * diameter;
    const bool closeHovered = dx * dx + dy * dy <= reach * reach;

    if (state != nullptr && position != nullptr && modalId >= 0) {
        const bool overBand = !closeHovered && inside(input.mouseX, input.mouseY, bx, by, bw, bh);
        if (input.mouseLeftDown) {
            // A drag starts only on a fresh press over the band, off the close button, while no
            // modal is dragged; the modal is raised and the grab pointer and start offset are
            // stored. Later frames set the offset to start plus pointer movement, and the geometry
            // g passed in is not changed this frame.
            if (overBand && state->draggedModalId == -1 && state->previousMouseLeftDown == 0) {
                state->draggedModalId = modalId;
                quoravel::bringModalToTop(*state, modalId);
                state->modalDragGrabPointer = {input.mouseX, input.mouseY};
                state->modalDragStartOffset = *position;
                state->pointerOverUi = 1;
            }
            if (state->draggedModalId == modalId) {
                position->x = input.mouseX - state->modalDragGrabPointer.x + state->modalDragStartOffset.x;
                position->y = input.mouseY - state->modalDragGrabPointer.y + state->modalDragStartOffset.y;
                state->pointerOverUi = 1;
            }
        } else if (state->draggedModalId == modalId) {
            state->draggedModalId = -1;
        }
    }

    drawHudCloseButton(layer, HudCloseButtonDisc{cx, cy, diameter}, closeHovered, screenWidth, screenHeight);
    return closeHovered;
}

float modalDesignScale(uint32_t screenWidth, float designWidth)
{
    // With design width 1000, a 1280 screen gives min(1.24, 1) x 0.8 = 0.8 and an 800 screen gives
    // 0.76 x 0.8 = 0.608; max(.., 1) keeps screens narrower than 40 px positive.
    return 0.8f * std::min(std::max(static_cast<float>(screenWidth) - 40.0f, 1.0f) / designWidth, 1.0f);
}

// E.g. 1280 x 720 with a 1000 x 600 design at 0.8 gives 800 x 480 at (240, 120), plus the offset.
ModalGeometry centredModalGeometry(uint32_t w, uint32_t h, float designWidth, float designHeight, core::Vec2 offset)
{
    const float s = modalDesignScale(w, designWidth);
    return ModalGeometry{(static_cast<float>(w) - designWidth * s) / 2.0f + offset.x,
                         (static_cast<float>(h) - designHeight * s) / 2.0f + offset.y, designWidth * s,
                         designHeight * s, s};
}

bool drawRightMenuModalFrame(UITextSystem& layer, const ModalGeometry& g, const platform::InputState& input,
                             platform::Window* window, const std::string& title, core::Vec2& position, int modalId,
                             quoravel::GameplayState& state, uint32_t screenWidth, uint32_t screenHeight)
{
    drawModalBackdrop(layer, g, screenWidth, screenHeight);
    const bool closeHovered =
        drawModalHeader(layer, g, title, input, window, screenWidth, screenHeight, &state, &position, modalId);
    // A fresh press inside raises the modal. If the pointer is over the close button the frame
    // returns true and pushes no hit rect; otherwise it pushes the hit rect. The close area lies
    // inside the modal, so a press outside never closes it.
    const bool pressed = freshPress(input, state);
    if (inside(input.mouseX, input.mouseY, g.x, g.y, g.width, g.height)) {
        if (!pressed) {
            addModalHitRect(state, g);
            return false;
        }
        quoravel::bringModalToTop(state, modalId);
    }
    if (closeHovered && pressed) {
        state.pointerOverUi = 1;
        return true;
    }
    addModalHitRect(state, g);
    return false;
}

} // namespace vendrel::systems::hud

#pragma once

// The shared frame of the HUD's modals (header band with title, close button and header dragging) and
// the free-floating draggable panel. These read the raw input state and test hits inclusively (all
// four edges inside). Game thread only.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/ModalBackdrop.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vendrel::systems::hud {

// A panel that the left button drags by any point inside it.
struct DraggablePanelFrame {
    float x = 0.0f;
    float y = 0.0f;
    bool dragging = false;
    float grabOffsetX = 0.0f;
    float grabOffsetY = 0.0f;
    bool wasDown = false; // left button in the previous call

    // A press that starts inside (x, y, width, height) begins a drag; the panel then follows the
    // pointer until the button is released anywhere. Returns the current left button state.
    bool updateDrag(const platform::InputState& input, float width, float height, quoravel::GameplayState& state);
};

// The close button's diameter at scale 1, and its centre on a modal's header band.
inline constexpr float kModalCloseButtonDiameter = 28.0f;
core::Vec2 modalCloseButtonCentre(const ModalGeometry& geometry);

// The header band with its rule, the centred title and the close button, and dragging the modal by
// its band. Returns whether the pointer is over the close button (within 0.65 x its diameter of the
// centre). Without a state, a position or with a negative modalId nothing is dragged.
bool drawModalHeader(UITextSystem& layer, const ModalGeometry& geometry, const std::string& title,
                     const platform::InputState& input, platform::Window* window, uint32_t screenWidth,
                     uint32_t screenHeight, quoravel::GameplayState* state, core::Vec2* position, int modalId);

// The scale of a modal designed designWidth wide: 0.8 x min(max(W - 40, 1) / designWidth, 1).
float modalDesignScale(uint32_t screenWidth, float designWidth);

// A modal of the design size at that scale, centred on the screen, moved by its drag offset.
ModalGeometry centredModalGeometry(uint32_t screenWidth, uint32_t screenHeight, float designWidth,
                                   float designHeight, core::Vec2 offset);

// Backdrop and header of a right-menu modal, plus its hit rectangle. A fresh press inside the modal
// brings it to the top. Returns true when the close button was pressed this frame.
bool drawRightMenuModalFrame(UITextSystem& layer, const ModalGeometry& geometry, const platform::InputState& input,
                             platform::Window* window, const std::string& title, core::Vec2& position, int modalId,
                             quoravel::GameplayState& state, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud

#pragma once

// The slider row of the wings and particle glow panels: label, a 150 x 16 track 90 px in, the value
// 250 px in. A button held over the track when nobody holds the id only takes it for the row; the
// value follows the pointer from the next frame on. The owner releases the id. Game thread only.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"

#include <cstdint>

namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

struct TuningSliderColours {
    core::Vec3 label{0.8f, 0.8f, 0.8f};
    core::Vec3 track{0.2f, 0.2f, 0.2f};
    core::Vec3 fill{0.2f, 0.6f, 1.0f};
    core::Vec3 value{1.0f, 1.0f, 1.0f};
};

// Draws the row with the value before this frame's update, updates the value from the pointer while
// this row already held `heldId` at the start of the frame, and advances y by 30.
void drawTuningSliderRow(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                         const char* label, float x, float& y, uint32_t screenWidth, uint32_t screenHeight,
                         float& value, float min, float max, int id, int& heldId, const TuningSliderColours& colours);

// Dragging a panel by its header strip: a fresh press over (x, y, width, 30) grabs it, the button up
// lets go; `previousDown` is the owner's latch.
void dragTuningPanelHeader(quoravel::GameplayState& state, const platform::InputState& input, core::Vec2& position,
                           uint8_t& dragging, core::Vec2& grabOffset, bool& previousDown, float width);

} // namespace vendrel::systems::hud

#pragma once

// The wings tuning panel: pivot, offset, rotation and scale of each wing and the flap values, all
// live GameplayState fields the wing pose reads every frame; resets them and copies them as source
// lines. Game thread only, inside the HUD frame.

#include "engine/platform/InputState.h"

#include <cstdint>
#include <string>

namespace vendrel::platform {
class Window;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

// "state.debugWingsOffsetL = core::Vec3(...);" ... "state.debugWingsFlapAmplitudeY = ...;" with no
// line feed at the end; rotations in radians.
std::string formatWingsCopyText(const quoravel::GameplayState& state);

// Every field from debugWingsOffsetL to debugWingsFlapAmplitudeY back to its starting value.
void resetWingsTuning(quoravel::GameplayState& state);

class WingsTuningPanel {
public:
    bool previousMouseDown = false;

    void update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                platform::Window* window, uint32_t screenWidth, uint32_t screenHeight);
};

} // namespace vendrel::systems::hud

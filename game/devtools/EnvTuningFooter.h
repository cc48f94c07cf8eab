#pragma once

// The COPY STATE / RESET DEFAULT footer of the environment and camera tuning panels.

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

struct EnvTuningFooterClicks {
    bool copy = false;
    bool reset = false;
};

// Two 160 x 28 buttons at (x + 16, y) and (x + 186, y); COPY STATE hands `prompt` to the clipboard.
EnvTuningFooterClicks drawEnvTuningFooterButtons(UITextSystem& ui, quoravel::GameplayState& state,
                                                 const platform::InputState& input, platform::Window* window, float x,
                                                 float y, const std::string& prompt, uint32_t screenWidth,
                                                 uint32_t screenHeight);

} // namespace vendrel::systems::hud

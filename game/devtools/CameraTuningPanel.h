#pragma once

// The camera tuning panel: GAMEPLAY CAMERA edits the orbit camera's controller and the live orbit
// tuning; WORLD MAP CAMERA edits a camera around the world map's viewport centre kept in
// GameplayState. Each tab shows live values, copies its values as constants and resets them.
// Game thread only, inside the HUD frame.

#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "game/hud/ModalFrames.h"
#include "engine/systems/hud/ScrollableContentLayout.h"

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

inline constexpr const char* kCameraTuningTabLabels[2] = {"GAMEPLAY CAMERA", "WORLD MAP CAMERA"};

// Null registry: the gameplay camera tab has nothing to edit.
struct CameraTuningSceneRefs {
    ecs::Registry* registry = nullptr;
    ecs::Entity camera;
    ecs::Entity player;
};

struct CameraTuningRowsDrawArgs {
    UITextSystem* ui;
    quoravel::GameplayState* state;
    const platform::InputState* input;
    int* activeSlider;
    float x;
    float y;
    float width;
    float step;
    uint32_t screenWidth;
    uint32_t screenHeight;
    float clipTop;
    float clipBottom;
};

// Draw the tab's rows and live lines from args.y on, advance it, and return the copy text.
std::string drawGameplayCameraTuningTab(CameraTuningRowsDrawArgs& args, const CameraTuningSceneRefs& refs);
std::string drawWorldMapCameraTuningTab(CameraTuningRowsDrawArgs& args);

class CameraTuningPanel {
public:
    bool open = false;
    int activeTab = 0;
    int lastTab = 0;
    int activeSlider = -1;
    DraggablePanelFrame frame{-1.0f, -1.0f};
    ScrollableContentState scroll;
    float contentHeight = 0.0f;

    void update(UITextSystem& ui, quoravel::GameplayState& state, const platform::InputState& input,
                platform::Window* window, const CameraTuningSceneRefs& refs, uint32_t screenWidth,
                uint32_t screenHeight);
};

} // namespace vendrel::systems::hud

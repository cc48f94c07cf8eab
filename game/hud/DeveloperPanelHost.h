#pragma once

// Where the HUD frame hands over to the developer panels. The panels belong to the developer tools,
// which sit above the HUD's libraries, so the HUD reaches them through this seam; the game registers
// its panel set when the systems start. A HUD without a host draws no developer panel.

#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"

#include <cstdint>

namespace vendrel::platform {
class Window;
}
namespace vendrel::renderer {
class ForwardRenderer;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::quoravel::combat {
class SkillRegistry;
}
namespace vendrel::systems {
class EnvironmentSystem;
class UITextSystem;
}

namespace vendrel::systems::hud {

// Everything a panel may read or write in one HUD frame; valid for the call only.
struct DeveloperPanelFrame {
    UITextSystem& layer; // the HUD's main layer
    ecs::Registry& registry;
    quoravel::GameplayState& state;
    const platform::InputState& input;
    platform::Window* window;
    renderer::ForwardRenderer& renderer;
    EnvironmentSystem& environment;
    const quoravel::combat::SkillRegistry* skills; // null before the systems start
    uint32_t playerEntity;
    uint32_t cameraEntity;
    uint32_t screenWidth;
    uint32_t screenHeight;
    uint8_t* colorGradePanelOpen; // the HUD's own colour-grade panel, which the panels' keys open too; may be null
};

class DeveloperPanelHost {
public:
    virtual ~DeveloperPanelHost() = default;
    // The panel keys, then the debug-info panel; drawn after the minimap, before the HUD's colour-grade
    // panel, so a key that opens the colour-grade panel shows it in the same frame.
    virtual void drawDebugInfo(const DeveloperPanelFrame& frame) = 0;
    // The panels drawn after the colour-grade panel: wings, glow, environment, shadow, studio.
    virtual void drawPanels(const DeveloperPanelFrame& frame) = 0;
    // The panels drawn after the world map: camera tuning.
    virtual void drawLatePanels(const DeveloperPanelFrame& frame) = 0;
};

} // namespace vendrel::systems::hud

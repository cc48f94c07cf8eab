#pragma once

// The system debug info panel: a draggable 500 px window with the GENERAL, SKILLS, STATE and AURA tabs
// of editable rows in a scrolling area, and a footer that copies the tab's text, resets the player
// and camera, zooms the camera and clears the weather. All its state lives in GameplayState.
// Game thread only, inside the HUD frame.

#include "engine/ecs/Registry.h"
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

struct DebugUIBuilder;

// Panel height on a screen this high: min(height - 40, 520).
float debugInfoPanelHeight(uint32_t screenHeight);

// Draws the panel and applies its clicks; the HUD calls it only while debugInfoOpen is set.
void drawDebugInfoPanel(UITextSystem& ui, ecs::Registry& registry, ecs::Entity player, ecs::Entity camera,
                        quoravel::GameplayState& state, const platform::InputState& input, platform::Window* window,
                        uint32_t screenWidth, uint32_t screenHeight);

// The footer's five buttons, laid out from the right, and their actions.
void drawDebugInfoPanelButtonRow(UITextSystem& ui, ecs::Registry& registry, ecs::Entity player, ecs::Entity camera,
                                 quoravel::GameplayState& state, const platform::InputState& input,
                                 platform::Window* window, float x, float y, float width, float rightMargin,
                                 float gap, float height, const std::string& copyText, uint32_t screenWidth,
                                 uint32_t screenHeight);

// The tab sections: each walks its collapsible sections on the builder.
void drawGeneralDebugSection(DebugUIBuilder& builder, ecs::Registry& registry, ecs::Entity camera, ecs::Entity player);
void drawSkillsDebugSection(DebugUIBuilder& builder, quoravel::GameplayState& state);
void drawStateDebugSection(DebugUIBuilder& builder, quoravel::GameplayState& state);
void drawAuraDebugSection(DebugUIBuilder& builder, quoravel::GameplayState& state, platform::Window* window);

// Zoom - and Zoom +: the camera's orbit radius moves by +2 or -2 within [1.5, 60].
void zoomDebugCamera(ecs::Registry& registry, ecs::Entity camera, float delta);

} // namespace vendrel::systems::hud

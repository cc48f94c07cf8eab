#pragma once

// The character sheet: the player's name, the six equipment and four auxiliary slots (dragged to and
// from the bag), the box in which the renderer previews the player's model, and two columns of fixed
// demonstration statistics. Also turns the sheet's preview wish into the renderer's request. Game
// thread only.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/platform/Window.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

class IconSpriteSet;

struct MockStatField {
    std::string label; // in the current language
    std::string value;
    core::Vec3 color;  // of the value
};

struct MockCharacterData {
    std::string name;
    std::vector<MockStatField> combatStats;
    std::vector<MockStatField> baseAttributes;
};

// The ten combat rows and the five attribute rows the sheet shows, whatever the player's real state.
std::vector<MockStatField> getMockCombatStats();
std::vector<MockStatField> getMockBaseAttributes();

// The sheet's scale: 0.8 x min(max(W - 40, 1) / 910, 1).
float characterSheetScale(uint32_t screenWidth);

// Draws the sheet, handles its slots' drags and drops and asks for the model preview in the box. A click
// on the close button clears characterSheetOpen and asks for no preview.
void drawDesktopCharacterSheetPanel(UITextSystem& layer, quoravel::GameplayState& state, uint32_t screenWidth,
                                    uint32_t screenHeight, const platform::InputState& input,
                                    platform::Window* window, IconSpriteSet& icons, UITextSystem& tooltipLayer,
                                    IconSpriteSet& tooltipIcons);

// Consumes this frame's preview wish: writes the renderer's model preview of the player (with its
// attached gear) into the wished rectangle before the UI layer of order uiSortOrder, or switches a live
// request off when there is no wish.
void submitCharacterSheetModelPreview(renderer::ForwardRenderer& renderer, ecs::Registry& registry,
                                      quoravel::GameplayState& state, uint32_t playerEntity, int32_t uiSortOrder,
                                      uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud

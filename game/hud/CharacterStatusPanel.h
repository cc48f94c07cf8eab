#pragma once

// The status panel in the top-left corner: a portrait badge with the player's level and the
// experience, health, inner force and outer force bars. Fixed pixel geometry, not scaled.

#include "engine/systems/UITextSystem.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string_view>

namespace vendrel::systems::hud {

// Draws the panel and appends its hit rectangle (action None) so clicks on it do not reach the world.
void drawCharacterStatusPanel(UITextSystem& layer, quoravel::GameplayState& state, uint32_t screenWidth,
                              uint32_t screenHeight);

// The level label: the text with trailing ':' and ' ' characters removed ("Lv. " -> "Lv.").
std::string_view trimLevelLabel(std::string_view text);

} // namespace vendrel::systems::hud

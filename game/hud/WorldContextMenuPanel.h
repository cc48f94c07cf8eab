#pragma once

// The menu opened on a world object (the rock face): a titled card centred on the screen with a column
// of action rows.

#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::systems::hud {

struct WorldContextMenuButton {
    std::string label;
    uint32_t action = 0; // UIButtonAction
    bool enabled = true;
    bool success = false; // drawn in the success colours
};

// Rows as wide as the widest label at 16 px plus 24, 34 high and 8 apart, the first 50 below the
// card's top. Each row adds its UIButton with its own action whether enabled or not (the action's
// handler decides), then the card adds one with action None so clicks on it stay away from the
// world. Drawing needs a layer entity and a screen size; the buttons are added regardless.
void drawWorldContextMenuPanel(UITextSystem& layer, const std::string& title,
                               const std::vector<WorldContextMenuButton>& buttons, quoravel::GameplayState& state,
                               const platform::InputState& input, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud

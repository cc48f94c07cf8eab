#pragma once

// The menu opened on a world object (the rock mountain): a titled panel with a column of buttons.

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
};

// Centred horizontally with its top at 30 % of the screen height. Adds one UIButton for the panel
// (action None, so world clicks under it are ignored) and one per button with its action (None
// while disabled, so a disabled button performs nothing). Sets pointerOverUi while the pointer is
// over the panel. Draws nothing, and adds nothing, for a zero screen size or no buttons.
void drawWorldContextMenuPanel(UITextSystem& layer, const std::string& title,
                               const std::vector<WorldContextMenuButton>& buttons, quoravel::GameplayState& state,
                               const platform::InputState& input, uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud

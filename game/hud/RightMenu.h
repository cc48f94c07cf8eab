#pragma once

// The row of ten icon buttons at the right end of the bottom bar; each toggles one modal's open flag.
// The modals themselves are drawn later in the frame.

#include "engine/platform/InputState.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/IconSpriteSet.h"
#include "game/i18n/I18n.h"
#include "game/state/GameplayState.h"

#include <cstdint>
#include <vector>

namespace vendrel::systems::hud {

struct RightMenuButtonDef {
    uint32_t id = 0;                   // 1..10
    const char* iconName = nullptr;    // null: the abbreviation is drawn instead
    quoravel::i18n::StringKey abbreviation{};
    quoravel::i18n::StringKey label{}; // the entry's name; the menu draws no label
};

// The entries in screen order, built once on the first call.
const std::vector<RightMenuButtonDef>& rightMenuButtonDefs();

// The open flag entry `id` toggles; null for an id outside 1..10.
uint8_t* rightMenuOpenFlag(quoravel::GameplayState& state, uint32_t id);

// Draws the menu with its left end at x, 36 px above the bottom. A click on an entry toggles its flag;
// opening the bag or the cash shop also asks the server for the cash shop catalogue. Clicks still
// toggle without a batch entity or screen size.
void drawRightMenuPanel(UITextSystem& hudLayer, quoravel::GameplayState& state, IconSpriteSet& hudIcons,
                        const platform::InputState& input, float x, uint32_t w, uint32_t h);

} // namespace vendrel::systems::hud

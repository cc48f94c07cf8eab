#pragma once

// Height of the item tooltip, computed before it is drawn so panels can keep it on screen. It follows
// the tooltip's rows and wrapping exactly: 340 x scale wide, texts wrapped at 18 x scale into
// 340 x scale - 30 x scale, one row or wrapped line 24 x scale high, section gaps 15 x scale.

#include "game/inventory/MockMmoItem.h"

#include <string>
#include <string_view>

namespace vendrel::systems {
class UITextSystem;
}

namespace vendrel::systems::hud {

// The sentence that introduces an item's set bonuses: key 173, the set name, key 174, joined as they
// are (an empty set name still gives the two texts).
std::string mmoItemSetBonusPreambleMessage(const std::string& setName);
// The same appended to `out`.
void appendMmoItemSetBonusPreamble(std::string& out, std::string_view setName);

// Tooltip height in pixels for `item` at UI scale `scale`, measured with the layer's font atlas. Draws
// and changes nothing.
float computeMmoItemTooltipHeight(UITextSystem& layer, const MockMmoItem& item, float scale);

} // namespace vendrel::systems::hud

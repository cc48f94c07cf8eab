#pragma once

#include "game/state/ResourceKind.h"

#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

// The inventory label of a resource kind in the current UI language ("Wood: ", "Boar Meat"); the
// empty text for kinds outside 1..11.
std::string resourceInvLabelKey(quoravel::shared::ResourceKind kind);

// The same label without a copy: a text valid for the whole run ("" for kinds outside 1..11).
const char* resourceInvLabelText(quoravel::shared::ResourceKind kind);

// The icon of a resource kind: "res_coconut" .. "raw_meat" for kinds 1 to 11, "loot_pouch" for any
// other kind.
const char* resourceKindIconName(int32_t kind);

} // namespace vendrel::systems::hud

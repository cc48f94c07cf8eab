#pragma once

// Inventory items made from equipment loot. The game keeps only the loot triple (kind, tier, stat
// seed); the HUD's item record is rebuilt from it on pick-up, after a save-state restore and after
// each language change, so the same triple must give the same item everywhere.

#include "game/inventory/MockMmoItem.h"
#include "game/combat/EquipmentLoot.h"

#include <cstdint>

namespace vendrel::systems::hud {

// The complete item for `loot` in the current UI language: name, type and tier flavour texts, icon
// "equip_<kind>_<tier>", rarity tier and colour, level, weight and the rolled bonus stat lines, quantity 1,
// with sourceLoot = loot and fromEquipmentLoot set. Every other field keeps its default. A pure
// function of the loot and the language; out-of-range kinds and tiers still give an item (kind above 5:
// sword texts; tier above 4: tier-0 rarity and flavour, no stats).
MockMmoItem buildBagItemFromEquipmentLoot(const quoravel::combat::EquipmentLoot& loot);

} // namespace vendrel::systems::hud

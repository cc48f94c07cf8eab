#pragma once

// What an equipment kind and rarity tier stand for: the visual name of a drop and the per-kind
// weights and bonus-stat pools the inventory rolls an item's stats from. Header-only constants so the
// HUD can read them without linking the combat systems.

#include "game/combat/EquipmentLoot.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vendrel::quoravel::combat {

inline constexpr std::array<std::string_view, 6> kEquipmentVisualKindNames = {
    "sword", "bow", "hat", "outfit", "cape", "jade_pendant",
};
inline constexpr std::array<std::string_view, 5> kEquipmentVisualTierNames = {
    "white", "blue", "green", "purple", "gold",
};

// "equip_" + kind word + "_" + tier word, the kind taken mod 6 and the tier mod 5, so any byte names
// an existing model and icon.
inline std::string equipmentVisualName(const EquipmentLoot& loot)
{
    std::string name = "equip_";
    name += kEquipmentVisualKindNames[loot.kind % kEquipmentVisualKindNames.size()];
    name += '_';
    name += kEquipmentVisualTierNames[loot.tier % kEquipmentVisualTierNames.size()];
    return name;
}

// Bonus stat types: 0 attack, 1 defence, 2 maximum health, 3 inner power, 4 evasion, 5 critical hit rate.
inline constexpr int32_t kEquipmentStatTypeCount = 6;

// Weight per kind.
inline constexpr std::array<int32_t, 6> kEquipmentWeights = {12, 8, 3, 10, 4, 1};

// The four stat types a kind can roll, in roll order.
inline constexpr std::array<std::array<uint8_t, 4>, 6> kEquipmentStatPools = {{
    {0, 5, 2, 3}, // sword
    {0, 5, 4, 3}, // bow
    {1, 2, 3, 4}, // hat
    {1, 2, 4, 3}, // outfit
    {4, 1, 2, 5}, // cape
    {3, 2, 5, 0}, // jade pendant
}};

// Base {minimum, maximum} per stat type, before the tier's multiplier.
inline constexpr std::array<std::array<int32_t, 2>, 6> kEquipmentStatBaseRanges = {{
    {3, 6},
    {2, 5},
    {10, 20},
    {5, 10},
    {1, 3},
    {1, 2},
}};

} // namespace vendrel::quoravel::combat

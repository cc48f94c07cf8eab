#pragma once

#include <cstdint>

namespace vendrel::quoravel::combat {

// One equipment drop as the game keeps it outside the HUD: eight bytes, the two after tier zero.
struct EquipmentLoot {
    uint8_t kind = 0; // 0 sword, 1 bow, 2 hat, 3 outfit, 4 cape, 5 jade pendant
    uint8_t tier = 0; // rarity 0 white .. 4 gold: the tier of the animal that dropped it
    uint8_t reserved[2] = {0, 0};
    uint32_t statSeed = 0; // seed of the item's rolled stat lines
};

static_assert(sizeof(EquipmentLoot) == 8);

} // namespace vendrel::quoravel::combat

#pragma once

#include "engine/core/HashFmix32.h"
#include "game/combat/EquipmentLoot.h"
#include "game/state/GameplayRecords.h"
#include "game/state/ResourceKind.h"

#include <cstdint>
#include <vector>

namespace vendrel::quoravel {

// The gold and equipment one killed animal yields.
struct MonsterKillLoot {
    uint64_t gold = 0;
    std::vector<combat::EquipmentLoot> drops;
};

using core::fmix32;

// The kill loot of one animal as a pure function of its species and the server-given loot identity,
// so every client and the server derive the same gold and drops. A tier above 4 rolls with gold
// multiplier 1 and 0 or 1 drops, which keep that tier value; a species outside 0 to 4 rolls gold like
// a Rooster.
MonsterKillLoot rollMonsterKillLoot(shared::AnimalSpecies species, const AnimalLootIdentity& identity);

} // namespace vendrel::quoravel

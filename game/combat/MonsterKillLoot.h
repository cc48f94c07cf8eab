#pragma once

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

// MurmurHash3's 32-bit finaliser.
constexpr uint32_t fmix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// The kill loot of one animal as a pure function of its species and the server-given loot identity,
// so every client and the server derive the same gold and drops. A tier above 4 rolls with gold
// multiplier 1 and 0 or 1 drops, which keep that tier value; a species outside 0 to 4 rolls gold like
// a Rooster.
MonsterKillLoot rollMonsterKillLoot(shared::AnimalSpecies species, const AnimalLootIdentity& identity);

} // namespace vendrel::quoravel

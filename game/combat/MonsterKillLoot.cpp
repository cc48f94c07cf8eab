/*
 * Derives one killed animal's gold and equipment drops from its species and loot identity alone.
 * The tier rule sets the gold multiplier and the bounds on the drop count, and the species sets a
 * gold base and range. Each random choice is the next step of a hash sequence seeded by the
 * identity's seed. The order of draws fixes every result: gold first, then the count when the
 * bounds differ, then kind and stat seed for each drop. Reordering them changes the loot for the
 * same seed.
 */
#include "game/combat/MonsterKillLoot.h"

#include "game/state/MonsterTierRules.h"

namespace vendrel::quoravel {

namespace {

constexpr uint32_t kGoldenRatio = 0x9E3779B9u;
constexpr uint32_t kEquipmentKindCount = 6;

struct GoldRange {
    uint32_t base;
    uint32_t range;
};

// By AnimalSpecies: Rooster, Rabbit, Boar, Cow, Buffalo.
constexpr GoldRange kGoldBySpecies[shared::kAnimalSpeciesCount] = {{2, 3}, {3, 4}, {6, 5}, {10, 7}, {15, 10}};

// Step n of the roll is fmix32(seed + n * K), n counting from 1.
class HashSteps {
public:
    explicit HashSteps(uint32_t seed) : seed(seed) {}
    uint32_t next()
    {
        ++n;
        return fmix32(seed + n * kGoldenRatio);
    }

private:
    uint32_t seed;
    uint32_t n = 0;
};

} // namespace

MonsterKillLoot rollMonsterKillLoot(shared::AnimalSpecies species, const AnimalLootIdentity& identity)
{
    shared::MonsterTierRule rule;
    if (identity.tier < shared::kMonsterTierCount) {
        rule = shared::kMonsterTierRules[identity.tier];
    } else {
        rule.goldMultiplier = 1;
        rule.minDrops = 0;
        rule.maxDrops = 1;
    }
    const size_t speciesIndex = static_cast<size_t>(species);
    const GoldRange gold = kGoldBySpecies[speciesIndex < shared::kAnimalSpeciesCount ? speciesIndex : 0];

    HashSteps steps(identity.seed);
    MonsterKillLoot loot;
    // Gold is the multiplier times the base plus a draw below the range. For example, a Boar (base
    // 6, range 5) at multiplier 1 gets 6 to 10.
    loot.gold = static_cast<uint64_t>(rule.goldMultiplier) * (gold.base + steps.next() % gold.range);

    int32_t count = rule.minDrops;
    // The count draw is made only when the bounds differ, so a fixed-count tier uses one fewer
    // step. The span counts both ends: min 1 and max 3 give span 3 and counts 1 to 3.
    if (rule.minDrops < rule.maxDrops) {
        const uint32_t span = static_cast<uint32_t>(rule.maxDrops - rule.minDrops) + 1u;
        count = rule.minDrops + static_cast<int32_t>(steps.next() % span);
    }
    // A count of zero or less produces no drops.
    for (int32_t i = 0; i < count; ++i) {
        combat::EquipmentLoot drop;
        drop.kind = static_cast<uint8_t>(steps.next() % kEquipmentKindCount);
        drop.statSeed = steps.next();
        drop.tier = identity.tier;
        loot.drops.push_back(drop);
    }
    return loot;
}

} // namespace vendrel::quoravel

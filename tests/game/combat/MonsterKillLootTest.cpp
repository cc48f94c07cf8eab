/*
 * Checks rollMonsterKillLoot, which turns an animal species and an AnimalLootIdentity (tier plus
 * seed) into gold and a list of equipment drops. The first test compares whole rolls for fixed
 * identities, and rolls each identity twice to show the result depends on nothing else. The second
 * sweeps 2000 seeds per species and tier and keeps gold, drop count, kind and tier inside bounds.
 * The third checks the shared kMonsterTierRules table those bounds come from. Tiers past the
 * table's five entries are expected to roll with gold multiplier 1 and zero or one drop.
 */
#include "game/combat/MonsterKillLoot.h"
#include "game/state/MonsterTierRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace vendrel::test {
namespace {

using namespace quoravel;
using shared::AnimalSpecies;

struct Drop {
    uint8_t kind;
    uint8_t tier;
    uint32_t statSeed;
};

struct LootCase {
    const char* name;
    uint8_t species;
    uint8_t tier;
    uint32_t seed;
    uint64_t gold;
    std::vector<Drop> drops;
};

// Expected values were computed outside this code base from the published roll: step n is
// fmix32(seed + n * 0x9E3779B9); gold uses step 1, the drop count step 2, drop i steps 3 + 2i and 4 + 2i.
TEST(MonsterKillLoot, FixedIdentitiesRollTheSameGoldAndDropsOnEveryClient)
{
    // Each case's gold is the tier's gold multiplier times a species base, and its drop count lies
    // between the tier's minDrops and maxDrops. For example, boar tier 2 gives 36 = 4 x 9 with
    // three drops, buffalo tier 4 gives 440 = 20 x 22 with five, and cow tier 3 gives 112 = 8 x 14
    // with four.
    const LootCase cases[] = {
        {"rooster tier 0 seed 0", 0, 0, 0, 3, {{4, 0, 1275600319u}}},
        {"rooster tier 0 seed 12345", 0, 0, 12345, 2, {{5, 0, 2397394836u}}},
        {"boar tier 2 seed 90", 2, 2, 90, 36, {{5, 2, 111142345u}, {1, 2, 2200209209u}, {4, 2, 3921405526u}}},
        {"buffalo tier 4",
         4,
         4,
         0xDEADBEEFu,
         440,
         {{5, 4, 2760393073u}, {2, 4, 3187377903u}, {1, 4, 3593729586u}, {2, 4, 1340465010u}, {1, 4, 1713043403u}}},
        {"cow tier 3 seed 777", 3, 3, 777, 112, {{0, 3, 2599690952u}, {1, 3, 293629330u}, {3, 3, 2911756079u},
                                                  {0, 3, 283479604u}}},
        {"tier 7 rolls like no tier", 1, 7, 42, 3, {}},
        {"unknown species rolls gold like a rooster", 9, 0, 5, 3, {}},
    };
    for (const LootCase& lootCase : cases) {
        SCOPED_TRACE(lootCase.name);
        const AnimalLootIdentity identity{lootCase.tier, lootCase.seed};
        const MonsterKillLoot loot = rollMonsterKillLoot(static_cast<AnimalSpecies>(lootCase.species), identity);
        EXPECT_EQ(loot.gold, lootCase.gold);
        // ASSERT ends the test before the loop below could index past the end of the expected
        // list.
        ASSERT_EQ(loot.drops.size(), lootCase.drops.size());
        for (size_t i = 0; i < loot.drops.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(loot.drops[i].kind, lootCase.drops[i].kind);
            EXPECT_EQ(loot.drops[i].tier, lootCase.drops[i].tier);
            EXPECT_EQ(loot.drops[i].statSeed, lootCase.drops[i].statSeed);
            // Both reserved bytes of every drop are expected to be zero.
            EXPECT_EQ(loot.drops[i].reserved[0], 0);
            EXPECT_EQ(loot.drops[i].reserved[1], 0);
        }
        // Pure: the same identity rolls the same again.
        const MonsterKillLoot again = rollMonsterKillLoot(static_cast<AnimalSpecies>(lootCase.species), identity);
        // The second roll is compared only on gold and drop count.
        EXPECT_EQ(again.gold, loot.gold);
        EXPECT_EQ(again.drops.size(), loot.drops.size());
    }
}

TEST(MonsterKillLoot, GoldAndDropCountsStayWithinEachTiersRange)
{
    struct Range {
        uint8_t species;
        uint8_t tier;
        // Inclusive bounds: gold is the tier's gold multiplier times the species range, e.g.
        // buffalo tier 4 is 20 x (15 .. 24) = 300 .. 480.
        uint64_t goldMin, goldMax;
        size_t dropsMin, dropsMax;
    };
    const Range ranges[] = {
        {0, 0, 2, 4, 0, 1},     // rooster, tier 0
        {4, 4, 300, 480, 4, 5}, // buffalo, tier 4
        {2, 1, 12, 20, 1, 2},   // boar, tier 1: 2 x (6 .. 10)
        {1, 5, 3, 6, 0, 1},     // tier above 4: multiplier 1
    };
    for (const Range& range : ranges) {
        SCOPED_TRACE(static_cast<int>(range.tier));
        // Indexed by drop count; six slots cover the largest count, 5 at tier 4.
        std::vector<bool> countsSeen(6, false);
        // Multiplying by 7919 spreads the 2000 seeds over 0 .. 15,830,081 instead of a dense run,
        // and the product stays far below the uint32_t limit.
        for (uint32_t seed = 0; seed < 2000; ++seed) {
            const MonsterKillLoot loot = rollMonsterKillLoot(static_cast<AnimalSpecies>(range.species),
                                                             AnimalLootIdentity{range.tier, seed * 7919u});
            ASSERT_GE(loot.gold, range.goldMin);
            ASSERT_LE(loot.gold, range.goldMax);
            ASSERT_GE(loot.drops.size(), range.dropsMin);
            ASSERT_LE(loot.drops.size(), range.dropsMax);
            countsSeen[loot.drops.size()] = true;
            for (const combat::EquipmentLoot& drop : loot.drops) {
                ASSERT_LT(drop.kind, 6);
                ASSERT_EQ(drop.tier, range.tier);
            }
        }
        // Both ends of the drop range must actually occur among the 2000 rolls, not merely bound
        // them.
        EXPECT_TRUE(countsSeen[range.dropsMin]);
        EXPECT_TRUE(countsSeen[range.dropsMax]);
    }
}

TEST(MonsterKillLoot, TheTierTableHoldsTheShippedRules)
{
    const float experience[] = {1.0f, 1.5f, 2.5f, 4.0f, 8.0f};
    const int32_t gold[] = {1, 2, 4, 8, 20};
    int32_t weights = 0;
    // Each tier t is expected to drop between t and t + 1 items.
    for (int tier = 0; tier < shared::kMonsterTierCount; ++tier) {
        EXPECT_EQ(shared::kMonsterTierRules[tier].experienceMultiplier, experience[tier]);
        EXPECT_EQ(shared::kMonsterTierRules[tier].goldMultiplier, gold[tier]);
        EXPECT_EQ(shared::kMonsterTierRules[tier].minDrops, tier);
        EXPECT_EQ(shared::kMonsterTierRules[tier].maxDrops, tier + 1);
        weights += shared::kMonsterTierRules[tier].weight;
    }
    // The five tier weights must add up to exactly 10000.
    EXPECT_EQ(weights, 10000);
}

} // namespace
} // namespace vendrel::test

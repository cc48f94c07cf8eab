#pragma once

// Loot rules per animal tier 0 to 4 (white, blue, green, purple, gold), shared by the kill-loot roll,
// the combat rewards, the network handlers and the inventory's item builder.

#include <array>
#include <cstdint>

namespace vendrel::quoravel::shared {

struct MonsterTierRule {
    int32_t weight = 0; // relative frequency out of 10000
    float scale = 1.0f;
    float experienceMultiplier = 1.0f;
    int32_t goldMultiplier = 1;
    int32_t minDrops = 0;
    int32_t maxDrops = 0;
    int32_t statLines = 0;      // bonus stat lines of an equipment drop of this tier (at most 4 are used)
    int32_t statMultiplier = 0; // multiplies the base ranges of those lines
};

inline constexpr int32_t kMonsterTierCount = 5;

inline constexpr std::array<MonsterTierRule, kMonsterTierCount> kMonsterTierRules = {{
    {6000, 1.0f, 1.0f, 1, 0, 1, 0, 0},
    {2200, 1.5f, 1.5f, 2, 1, 2, 1, 1},
    {1150, 2.5f, 2.5f, 4, 2, 3, 2, 2},
    {500, 4.0f, 4.0f, 8, 3, 4, 3, 4},
    {150, 8.0f, 8.0f, 20, 4, 5, 4, 8},
}};

} // namespace vendrel::quoravel::shared

/*
 * Turns an equipment loot record into a bag item. Its name, type and flavour texts are chosen by
 * kind and tier, with out-of-table values falling back to entry 0. Level and stat values come from
 * fmix32 hashes of loot.statSeed, so the same loot always yields the same numbers.
 * rollEquipmentStats takes the first statLines entries of the kind's pool and scales each base
 * range by the tier multiplier.
 */
#include "game/inventory/EquipmentLootItem.h"

#include "engine/core/HashFmix32.h"
#include "engine/systems/hud/HudPalette.h"
#include "game/combat/EquipmentLootTables.h"
#include "game/i18n/I18n.h"
#include "game/state/MonsterTierRules.h"

#include <algorithm>
#include <string>

namespace vendrel::systems::hud {

namespace {

namespace combat = quoravel::combat;
namespace i18n = quoravel::i18n;
using quoravel::shared::kMonsterTierRules;

constexpr uint32_t kGoldenRatioStep = 0x9E3779B9u;
constexpr uint32_t kLevelSeedSalt = 0x51ED270Bu;

constexpr int32_t kKindNameKeys[6] = {332, 333, 334, 335, 336, 337};
constexpr int32_t kKindTypeKeys[6] = {338, 338, 339, 340, 341, 342};
constexpr int32_t kTierFlavourKeys[5] = {349, 350, 351, 352, 353};
constexpr int32_t kFirstStatLineKey = 343;
constexpr size_t kMaxStatLines = 4;

using core::fmix32; // every level and stat roll comes from it

struct RolledStat {
    uint8_t type;
    int32_t value;
};

// Rolls the tier's stat lines from the kind's pool. The roll state advances only for a stat whose
// range holds more than one value, so fixed stats do not shift the rolls after them.
size_t rollEquipmentStats(RolledStat (&out)[kMaxStatLines], uint8_t kind, uint8_t tier, uint32_t seed)
{
    // An unknown tier gets no stat lines at all.
    if (tier >= kMonsterTierRules.size()) {
        return 0;
    }
    const int32_t lines = kMonsterTierRules[tier].statLines;
    if (lines <= 0) {
        return 0;
    }
    // Capped at four because the output array has four slots.
    const size_t count = std::min(static_cast<size_t>(lines), kMaxStatLines);
    const int32_t multiplier = kMonsterTierRules[tier].statMultiplier;
    // Kind is wrapped onto the pool table, so any byte value picks some pool.
    const auto& pool = combat::kEquipmentStatPools[kind % combat::kEquipmentStatPools.size()];
    uint32_t state = seed;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t type = pool[i];
        const auto& base = combat::kEquipmentStatBaseRanges[type];
        const int32_t lo = base[0] * multiplier;
        int32_t hi = base[1] * multiplier;
        // Keep each tier's range below the next tier's minimum; the top tier is open-ended.
        if (tier + 1u < kMonsterTierRules.size()) {
            const int32_t next = base[0] * kMonsterTierRules[tier + 1u].statMultiplier;
            if (lo < next && hi >= next) {
                hi = next - 1;
            }
        }
        int32_t value = lo;
        if (lo < hi) {
            state += kGoldenRatioStep;
            const uint32_t span = static_cast<uint32_t>(hi - lo) + 1u;
            // span is inclusive of both ends, so values from lo to hi are all reachable.
            value = lo + static_cast<int32_t>(fmix32(state) % span);
        }
        out[i] = RolledStat{type, value};
    }
    return count;
}

} // namespace

MockMmoItem buildBagItemFromEquipmentLoot(const combat::EquipmentLoot& loot)
{
    const uint8_t kind = loot.kind;
    const uint8_t tier = loot.tier;
    const bool knownKind = kind < 6;
    const bool knownTier = tier < 5;

    MockMmoItem item;
    item.name = i18n::get(i18n::StringKey{kKindNameKeys[knownKind ? kind : 0]});
    item.typeLabel = i18n::get(i18n::StringKey{kKindTypeKeys[knownKind ? kind : 0]});
    item.description = i18n::get(i18n::StringKey{kTierFlavourKeys[knownTier ? tier : 0]});
    item.quantity = 1;
    item.iconName = combat::equipmentVisualName(loot);
    item.rarity = (tier >= 1 && tier <= 4) ? tier : 0;
    item.nameColor = hudRarityTierColor(item.rarity);
    item.sourceLoot = loot;
    item.fromEquipmentLoot = true;

    // The salt keeps the level roll apart from the stat rolls on the same seed. Tier t gives
    // levels 10t + 1 to 10t + 10; for example, tier 2 with a roll ending in 7 gives 28.
    const uint32_t levelRoll = fmix32((loot.statSeed ^ kLevelSeedSalt) + kGoldenRatioStep);
    item.level = static_cast<int32_t>(levelRoll % 10u) + (tier % 5) * 10 + 1;
    item.weight = combat::kEquipmentWeights[kind % combat::kEquipmentWeights.size()];

    RolledStat stats[kMaxStatLines];
    const size_t statCount = rollEquipmentStats(stats, kind, tier, loot.statSeed);
    item.statLines.reserve(statCount);
    for (size_t i = 0; i < statCount; ++i) {
        // A stat type above 5 reuses the first stat line text.
        const int32_t key = kFirstStatLineKey + (stats[i].type <= 5 ? stats[i].type : 0);
        item.statLines.push_back(i18n::format(i18n::StringKey{key}, {std::to_string(stats[i].value)}));
    }
    return item;
}

} // namespace vendrel::systems::hud

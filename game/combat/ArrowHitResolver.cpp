/*
 * Applies arrow hits on the client and grants kill rewards before the server confirms them.
 * resolveAreaHit gathers the animals and the duel opponent inside a radius and passes each one to
 * resolveDirectHit. resolveDirectHit queues the impact effect and cue, routes player hits into the
 * server queue and subtracts health from living animals. When that subtraction takes an animal to
 * zero or below, grantOptimisticKillReward adds experience, levels, gold, kill counters, floating
 * texts and loot drop requests. All output for other systems goes into GameplayState's pending
 * lists and the cue queue; nothing is sent or drawn here.
 */
#include "game/combat/ArrowHitResolver.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/combat/MonsterKillLoot.h"
#include "game/combat/PickSphere.h"
#include "game/i18n/I18n.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/state/MonsterTierRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace vendrel::systems::combat {

namespace {

using quoravel::GameplayState;
namespace shared = quoravel::shared;

constexpr int32_t kDuelActive = 2;
// Reward texts stack upwards from the hit position (damage at 2 m, experience at 2.4 m, gold at
// 2.8 m), so the lines of one kill sit at separate heights.
constexpr float kDamageTextHeight = 2.0f;
constexpr float kExpTextHeight = 2.4f;
constexpr float kGoldTextHeight = 2.8f;
// Equipment drops go on a circle of this radius around the kill, while the meat stays at the kill
// position itself.
constexpr float kEquipmentDropRadius = 1.6f;
constexpr float kTwoPi = 6.283185307f;
constexpr quoravel::i18n::StringKey kExpGainKey{330};  // "+{0} EXP"
constexpr quoravel::i18n::StringKey kGoldGainKey{331}; // "+{0} gold"

// By AnimalSpecies.
constexpr std::array<int32_t, shared::kAnimalSpeciesCount> kBaseExperience = {2, 3, 5, 8, 12};
// Indexed by species number, like kBaseExperience, so both tables follow the species order of
// animalsBySpecies.
constexpr std::array<const char*, shared::kAnimalSpeciesCount> kMeatModels = {
    quoravel::config::kChickenMeatModelPath, quoravel::config::kRabbitMeatModelPath,
    quoravel::config::kRawMeatModelPath,     quoravel::config::kRawMeatModelPath,
    quoravel::config::kRawMeatModelPath,
};

// Every hit and reward text shares these settings (2 s life, size 24, rise speed 1); only the
// position, text and colour differ per call.
void appendText(GameplayState& state, const core::Vec3& position, std::string text, const core::Vec3& color)
{
    quoravel::FloatingText floating;
    floating.position = position;
    floating.life = 2.0f;
    floating.text = std::move(text);
    floating.color = color;
    floating.size = 24.0f;
    floating.riseSpeed = 1.0f;
    floating.maxRise = 1000.0f;
    state.floatingTexts.push_back(std::move(floating));
}

// "-" and the damage truncated towards zero. Damage too large or not finite shows as its sign only,
// never as an undefined conversion.
std::string damageText(float damage)
{
    constexpr float kLimit = 2147483520.0f; // largest float below 2^31
    // Example: 12.7 gives "-12", while infinity, NaN or 3e9 give just "-".
    if (!std::isfinite(damage) || std::fabs(damage) > kLimit) {
        return "-";
    }
    std::string text = "-";
    text += std::to_string(static_cast<int32_t>(damage)); // not "-" + ...: GCC 12 -Wrestrict false positive
    return text;
}

// Searches every species list in order and returns the index of the first one holding the entity.
// An entity found in no list is treated as a Boar, so its rewards use the Boar rows of the tables.
int speciesOf(const GameplayState& state, uint32_t entity)
{
    for (int species = 0; species < shared::kAnimalSpeciesCount; ++species) {
        const std::vector<uint32_t>& list = state.animalsBySpecies[static_cast<size_t>(species)];
        if (std::find(list.begin(), list.end(), entity) != list.end()) {
            return species;
        }
    }
    return static_cast<int>(shared::AnimalSpecies::Boar);
}

} // namespace

void ArrowHitResolver::resolveDirectHit(ecs::Registry& registry, GameplayState& state, uint32_t entity,
                                        const core::Vec3& position, float damage, quoravel::combat::SkillId skillId)
{
    // The impact effect is placed at the pick centre (the position plus the pick sphere offset),
    // not at the entity's root.
    const PickSphere sphere = resolvePickSphere(registry, entity, 0.0f);
    const core::Vec3 impact = position + sphere.offset;
    state.pendingSkillPhaseRequests.push_back(
        {skillId, static_cast<uint8_t>(quoravel::combat::SkillVfxPhase::Impact), impact});
    quoravel::sfx::requestCueAt(quoravel::sfx::SfxCue::ArrowHit, impact);

    // Remote players never lose health locally. Unless a duel is active and this entity is the
    // opponent, the hit only produces the impact effect and cue.
    if (state.remotePlayerNames.count(entity) != 0) {
        // Players take damage on the server only.
        if (state.playerInteractionState == kDuelActive && entity == state.duelOpponent) {
            state.pendingPlayerHits.push_back({entity, damage});
        }
        return;
    }
    if (!registry.hasComponent<ecs::Health>(entity)) {
        return;
    }
    ecs::Health& health = registry.getComponent<ecs::Health>(entity);
    // Written as !(> 0) so that NaN health counts as dead, like zero or negative health. A hit on
    // an already dead animal therefore does nothing more, and only the hit that takes health from
    // above 0 to 0 or below grants the reward.
    if (!(health.current > 0.0f)) {
        return;
    }
    // The hit is queued for the server and also applied locally at once; the local health decides
    // the optimistic kill below.
    state.pendingAnimalHits.push_back({entity, damage});
    quoravel::sfx::requestCueAt(quoravel::sfx::SfxCue::MonsterHurt, impact);
    health.current -= damage;
    appendText(state, position + core::Vec3{0.0f, kDamageTextHeight, 0.0f}, damageText(damage),
               quoravel::config::kHpDamageTextColor);
    if (health.current <= 0.0f) {
        grantOptimisticKillReward(state, entity, position);
    }
}

void ArrowHitResolver::resolveAreaHit(ecs::Registry& registry, GameplayState& state, const core::Vec3& centre,
                                      float radius, float damage, quoravel::combat::SkillId skillId)
{
    // Comparing squared distances avoids a square root. The edge is inclusive, so an animal
    // exactly radius metres away is hit, and a negative radius acts like its absolute value.
    const float radiusSquared = radius * radius;
    for (size_t species = 0; species < state.animalsBySpecies.size(); ++species) {
        // A kill never changes these lists, but copy the handles so the walk cannot be invalidated.
        const std::vector<uint32_t> animals = state.animalsBySpecies[species];
        for (const uint32_t animal : animals) {
            if (!registry.hasComponent<ecs::Transform>(animal)) {
                continue;
            }
            const core::Vec3 position = registry.getComponent<ecs::Transform>(animal).position;
            if (distanceSquared(position, centre) <= radiusSquared) {
                resolveDirectHit(registry, state, animal, position, damage, skillId);
            }
        }
    }
    const uint32_t opponent = state.duelOpponent;
    // The duel opponent is tested after the animals, and only with a nonzero id and a Transform;
    // resolveDirectHit turns a hit on it into a queued duel hit.
    if (state.playerInteractionState == kDuelActive && opponent != 0 &&
        registry.hasComponent<ecs::Transform>(opponent)) {
        const core::Vec3 position = registry.getComponent<ecs::Transform>(opponent).position;
        if (distanceSquared(position, centre) <= radiusSquared) {
            resolveDirectHit(registry, state, opponent, position, damage, skillId);
        }
    }
}

void ArrowHitResolver::grantOptimisticKillReward(GameplayState& state, uint32_t entity, const core::Vec3& position)
{
    const int species = speciesOf(state, entity);
    // An entity with no stored loot identity uses a default-constructed one.
    quoravel::AnimalLootIdentity identity;
    if (const auto found = state.animalLootIdentities.find(entity); found != state.animalLootIdentities.end()) {
        identity = found->second;
    }

    // A tier outside the tier table falls back to a multiplier of 1. Example: a base of 5 with a
    // multiplier of 1.5 gives lround(7.5) = 8 experience.
    const float multiplier = identity.tier < shared::kMonsterTierCount
                                 ? shared::kMonsterTierRules[identity.tier].experienceMultiplier
                                 : 1.0f;
    const int32_t experience =
        static_cast<int32_t>(std::lround(static_cast<float>(kBaseExperience[static_cast<size_t>(species)]) * multiplier));

    state.playerExperience += static_cast<float>(experience);
    // A threshold that is not positive would never be used up; such a level table grants no levels.
    while (state.experienceToNextLevel > 0.0f && state.playerExperience >= state.experienceToNextLevel) {
        state.playerLevel += 1;
        state.levelUpsThisFrame += 1;
        // Example: 8 experience against a threshold of 5 gives one level, leaves 3 and raises the
        // threshold to 10. A large gain can pass several levels in one kill.
        state.playerExperience -= state.experienceToNextLevel;
        state.experienceToNextLevel += 5.0f;
        quoravel::sfx::requestCue(quoravel::sfx::SfxCue::LevelUp);
    }
    // One bit per species index, so species 2 sets the bit with value 4.
    state.killedSpeciesThisFrame |= 1u << species;
    state.killsThisFrame += 1;
    appendText(state, position + core::Vec3{0.0f, kExpTextHeight, 0.0f},
               quoravel::i18n::format(kExpGainKey, {std::to_string(experience)}), quoravel::config::kExpGainTextColor);

    // Loot is rolled from the species and the same identity used for the experience multiplier.
    const quoravel::MonsterKillLoot loot =
        quoravel::rollMonsterKillLoot(static_cast<shared::AnimalSpecies>(species), identity);
    state.gold += loot.gold;
    quoravel::sfx::requestCue(quoravel::sfx::SfxCue::Coin);
    appendText(state, position + core::Vec3{0.0f, kGoldTextHeight, 0.0f},
               quoravel::i18n::format(kGoldGainKey, {std::to_string(loot.gold)}), quoravel::config::kGoldGainTextColor);

    uint32_t networkId = 0;
    // Without a known network id, every drop id below is 0.
    if (const auto found = state.animalIdsByEntity.find(entity); found != state.animalIdsByEntity.end()) {
        networkId = found->second;
    }

    quoravel::LootDropRequest meat;
    // The meat kind is ChickenMeat offset by the species index, so the meat ResourceKind values
    // must follow the species order.
    meat.kind = static_cast<shared::ResourceKind>(static_cast<int>(shared::ResourceKind::ChickenMeat) + species);
    meat.amount = 1;
    meat.position = position;
    meat.modelPath = kMeatModels[static_cast<size_t>(species)];
    meat.species = static_cast<shared::AnimalSpecies>(species);
    // Each animal owns a block of 8 drop ids: the meat takes networkId * 8, and equipment drop k
    // takes networkId * 8 + 1 + k. Example: for network id 5 the meat is 40 and the first
    // equipment drop is 41.
    meat.dropId = networkId * 8u;
    state.pendingLootDrops.push_back(meat);

    const size_t count = loot.drops.size();
    // The seed modulo 360 becomes a fraction of a turn. Example: seed 450 gives 0.25, so four
    // drops sit at a quarter, a half, three quarters and one full turn, each 1.6 m from the kill.
    // With no drops the loop never runs, so count is never a zero divisor.
    const float seedTurn = static_cast<float>(identity.seed % 360u) / 360.0f;
    for (size_t k = 0; k < count; ++k) {
        // Evenly on a circle around the kill, starting at an angle taken from the seed.
        const float angle = kTwoPi * (static_cast<float>(k) / static_cast<float>(count) + seedTurn);
        quoravel::LootDropRequest drop;
        drop.kind = shared::ResourceKind::None;
        drop.amount = 1;
        drop.position = position + core::Vec3{kEquipmentDropRadius * std::cos(angle), 0.0f,
                                              kEquipmentDropRadius * std::sin(angle)};
        drop.species = static_cast<shared::AnimalSpecies>(species);
        drop.dropId = networkId == 0 ? 0u : networkId * 8u + 1u + static_cast<uint32_t>(k);
        drop.loot = loot.drops[k];
        drop.isEquipment = true;
        state.pendingLootDrops.push_back(drop);
    }
}

} // namespace vendrel::systems::combat

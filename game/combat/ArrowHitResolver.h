#pragma once

#include "engine/core/Math.h"
#include "game/profiles/SkillId.h"
#include "game/state/GameConfigColors.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::config {
// The meat a killed animal drops: rooster, rabbit, then raw meat for the three large species.
inline constexpr const char* kChickenMeatModelPath = "assets/models/meat/chicken_meat.glb";
inline constexpr const char* kRabbitMeatModelPath = "assets/models/meat/rabbit_meat.glb";
inline constexpr const char* kRawMeatModelPath = "assets/models/meat/raw_meat.glb";
} // namespace vendrel::quoravel::config

namespace vendrel::systems::combat {

// What an arrow does where it hits. Holds no state; works only on the registry and state it is given.
// Damage to players is never applied here: duel hits are queued for the server.
class ArrowHitResolver {
public:
    // One entity hit at `position` (its own position): impact effect and cue at its pick centre, then
    // a queued duel hit for the duel opponent, or for a living animal (Health above 0) a queued hit,
    // the hurt cue, the health loss, a damage number and, at 0 health, the kill reward.
    static void resolveDirectHit(ecs::Registry& registry, quoravel::GameplayState& state, uint32_t entity,
                                 const core::Vec3& position, float damage, quoravel::combat::SkillId skillId);

    // Every animal within `radius` of `centre` (and the duel opponent during a duel) takes a direct hit.
    static void resolveAreaHit(ecs::Registry& registry, quoravel::GameplayState& state, const core::Vec3& centre,
                               float radius, float damage, quoravel::combat::SkillId skillId);

    // Rewards the local player at once for a kill: experience and level-ups, gold, the kill counters,
    // and the meat and equipment drops rolled from the animal's loot identity.
    static void grantOptimisticKillReward(quoravel::GameplayState& state, uint32_t entity,
                                          const core::Vec3& position);
};

} // namespace vendrel::systems::combat

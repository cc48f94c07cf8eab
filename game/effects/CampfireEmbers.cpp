/*
 * Per-frame campfire upkeep: a timer spawns ember bursts while fuel burns, and the player's
 * distance to the fire sets the nearCampfire flag.
 */
#include "game/effects/CampfireEmbers.h"

#include "engine/ecs/Components.h"
#include "engine/systems/EffectRandom.h"

namespace vendrel::quoravel {

void updateCampfireEmbers(GameplayState& state, std::vector<systems::ParticleData>& fireParticles,
                          const core::Vec3& campfirePosition, float dt)
{
    // Writing it as !(fuel > 0) also stops on NaN fuel; the timer then stays as it is.
    if (!(state.campfireFuel > 0.0f)) {
        return;
    }
    state.emberTimer -= dt;
    if (state.emberTimer > 0.0f) {
        return;
    }
    // Resetting the timer, rather than adding the interval, drops any overshoot, so a call fires
    // at most once.
    state.emberTimer = kEmberBurstInterval;
    for (int burst = 0; burst < kEmberBurstsPerFiring; ++burst) {
        const float u1 = systems::effectRandPercent();
        const float u2 = systems::effectRandPercent();
        // Bursts are spread up to 0.25 either way in x and z, and start 2 units above the fire.
        const core::Vec3 point{campfirePosition.x + (u1 - 0.5f) * 0.5f, campfirePosition.y + 2.0f,
                               campfirePosition.z + (u2 - 0.5f) * 0.5f};
        systems::spawnFireParticles(fireParticles, systems::kMaxParticles, point);
    }
}

void updateNearCampfire(ecs::Registry& registry, GameplayState& state, const core::Vec3& campfirePosition)
{
    if (!registry.hasComponent<ecs::Transform>(state.playerEntity)) {
        return;
    }
    const core::Vec3& player = registry.getComponent<ecs::Transform>(state.playerEntity).position;
    const bool withinReach = (player - campfirePosition).length() < kNearCampfireDistance;
    // A player without a Transform returns above, so the flag then keeps its old value.
    state.nearCampfire = state.campfireFuel > 0.0f && withinReach ? 1 : 0;
}

} // namespace vendrel::quoravel

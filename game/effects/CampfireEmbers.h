#pragma once

// The town campfire's embers and the near-campfire flag, run by the playing frame around its update of
// the fire pool. Game thread only.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/ParticleSystem.h"
#include "game/state/GameplayState.h"

#include <vector>

namespace vendrel::quoravel {

// Seconds between two ember bursts, and bursts per firing.
inline constexpr float kEmberBurstInterval = 0.07f;
inline constexpr int kEmberBurstsPerFiring = 2;
// The player counts as near the fire below this distance, metres.
inline constexpr float kNearCampfireDistance = 1.5f;

// While the fire has fuel: counts `emberTimer` down and, when it runs out, resets it to 0.07 s and
// spawns two fire bursts into `fireParticles` from a 0.5 x 0.5 m square 2 m above `campfirePosition`.
// Without fuel the timer is left as it is. Burst positions draw from effectRand().
void updateCampfireEmbers(GameplayState& state, std::vector<systems::ParticleData>& fireParticles,
                          const core::Vec3& campfirePosition, float dt);

// `nearCampfire` = the fire has fuel and the player stands less than 1.5 m from it. Kept as it was while
// the player has no Transform.
void updateNearCampfire(ecs::Registry& registry, GameplayState& state, const core::Vec3& campfirePosition);

} // namespace vendrel::quoravel

#pragma once

// The per-frame motion of the player's aura: the ring follows the player on the ground, spins and
// pulses; sparks are emitted around the player at a rate independent of the frame rate. Run by the
// playing frame. Game thread only.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/PlayerAuraSystem.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

// Edge of the aura ring quad, metres: the ring's scale is its diameter over this.
inline constexpr float kAuraRingQuadEdge = 5.4f;
// During the fade before a travel tears the town down the ring spins and the sparks come faster.
inline constexpr float kTravelAuraSpinFactor = 6.0f;
inline constexpr float kTravelAuraSparkFactor = 4.0f;
inline constexpr float kTravelAuraFadeSeconds = 0.6f;

// Places, spins and pulses the ring (when it has a Transform), emits the sparks owed since the last
// frame with the aura settings and `auraGlowTuning` of `state`, then updates the spark pool around
// `particleCentre`. Does nothing at all while the player has no Transform. A spawn interval that is not
// positive emits nothing (and owes nothing). Random draws from effectRand().
void updatePlayerAuraMotion(ecs::Registry& registry, systems::PlayerAuraSystem& aura, const GameplayState& state,
                            float dt, const core::Vec3& particleCentre);

} // namespace vendrel::quoravel

#pragma once

// Other players' arrows, shown only on this client: they fly, trail glow, burst into fire with an
// explosion cue when they reach their target and vanish at the end of their range. They deal no damage
// and queue nothing for the server.

#include "game/combat/PickSphere.h"

#include <cstdint>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::systems {
struct ParticleSystem;
}

namespace vendrel::systems::combat {

class VisualProjectileSystem {
public:
    // Metres from its origin beyond which an arrow that reached nothing is removed.
    static constexpr float kMaxRange = 20.0f;
    // Squared distance to the target's pick centre below which the arrow bursts (2 m).
    static constexpr float kBurstDistanceSquared = 4.0f;
    // spawnFireParticles calls of one burst, each up to 5 flames.
    static constexpr int kBurstRounds = 10;
    // Seconds after which an arrow that reached nothing is removed, however slowly it flies (a shot
    // received with no velocity would otherwise stay for good).
    static constexpr float kMaxFlightSeconds = 5.0f;

    // Moves every VisualProjectile with a Transform by velocity x dt, trails one glow particle, bursts
    // and removes the arrows near their target and removes those out of range, destroying them after the
    // walk. A dt that is negative or not finite moves nothing. An arrow whose position is not finite
    // counts as out of range, so a bad velocity cannot keep it alive; one in flight longer than
    // kMaxFlightSeconds is removed too.
    void update(ecs::Registry& registry, float dt, ParticleSystem& glowPool, ParticleSystem& firePool);

private:
    std::vector<uint32_t> toRemove; // reused so a warm update allocates nothing
    PickCentreCache targets;        // the walk moves only arrows, so aim points hold for all of it
};

} // namespace vendrel::systems::combat

/*
 * Moves the player's aura each frame. The ring entity is pinned to the ground under the player,
 * spun and pulsed, and sparks are spawned into the aura's pool at a fixed interval through a time
 * accumulator, after which the pool itself is updated. Both the spin rate and the spark rate speed
 * up early in a travel. All tuning is read from the gameplay state on every call.
 */
#include "game/effects/PlayerAuraMotion.h"

#include "engine/ecs/Components.h"
#include "engine/systems/EffectRandom.h"

#include <cmath>

namespace vendrel::quoravel {

namespace {

constexpr float kGroundY = 0.4f;

// Both draws happen before the pool-full check, so the random sequence advances by the same amount
// whether or not a spark is added. Sparks start on a circle of radius scatterRadius plus the spawn
// radius, up to 0.99 of the height variance above the ground, and drift horizontally.
void emitSpark(systems::ParticleSystem& sparks, const GameplayState& state, const core::Vec3& player)
{
    const int r1 = systems::effectRand();
    const int r2 = systems::effectRand();
    if (sparks.particles.size() >= systems::kMaxParticles) {
        return;
    }
    const ParticleGlowTuning& tuning = state.auraGlowTuning;
    const float a = static_cast<float>(r1 % 360) * 3.14159f / 180.0f;
    const float rho = tuning.scatterRadius + state.auraSparkSpawnRadius;
    systems::ParticleData spark;
    spark.position = {player.x + std::cos(a) * rho,
                      kGroundY + static_cast<float>(r2 % 100) / 100.0f * state.auraSparkHeightVariance,
                      player.z + std::sin(a) * rho};
    const float b = systems::effectRandDegreeAngle();
    const float speed = systems::effectRandPercent() * tuning.driftSpeedMax;
    spark.velocity = {std::cos(b) * speed, 0.0f, std::sin(b) * speed};
    spark.lifetime = tuning.lifetimeMin + systems::effectRandPercent() * tuning.lifetimeSpan;
    spark.startScale = tuning.startScale;
    spark.endScale = tuning.endScale;
    spark.age = 0.0f;
    spark.gravityScale = 1.0f;
    sparks.particles.push_back(spark);
}

} // namespace

void updatePlayerAuraMotion(ecs::Registry& registry, systems::PlayerAuraSystem& aura, const GameplayState& state,
                            float dt, const core::Vec3& particleCentre)
{
    if (!registry.hasComponent<ecs::Transform>(state.playerEntity)) {
        return;
    }
    const core::Vec3 player = registry.getComponent<ecs::Transform>(state.playerEntity).position;

    // The fast spin and spark rate apply only while a travel is active and less than 0.6 s old.
    const bool travelFade = state.travelActive && state.travelSeconds < kTravelAuraFadeSeconds;
    const float spinFactor = travelFade ? kTravelAuraSpinFactor : 1.0f;
    const float sparkFactor = travelFade ? kTravelAuraSparkFactor : 1.0f;

    if (registry.hasComponent<ecs::Transform>(aura.ringEntity)) {
        aura.spinAngle += spinFactor * state.auraRingSpinSpeed * dt;
        aura.pulseTime += dt;
        ecs::Transform& ring = registry.getComponent<ecs::Transform>(aura.ringEntity);
        ring.position = {player.x, kGroundY + state.auraRingHeightOffset, player.z};
        ring.rotation.y = aura.spinAngle;
        const float pulse = 1.0f + std::sin(aura.pulseTime * state.auraRingPulseSpeed) * state.auraRingPulseAmplitude;
        // The ring quad is 5.4 m across, so a 2.7 m diameter at pulse 1 gives a scale of 0.5.
        const float s = pulse * state.auraRingDiameter / kAuraRingQuadEdge;
        ring.scale = {s, 1.0f, s};
    }

    const float interval = state.auraSparkSpawnInterval;
    if (interval > 0.0f) {
        // The accumulator carries leftover time between frames: with an interval of 0.05 and dt
        // 0.12, two bursts fire and 0.02 s carries over. A fractional particlesPerFrame adds one
        // spark when the draw falls below the fraction, so 2.3 gives two sparks plus a third on
        // draws under 0.3.
        aura.sparkAccumulator += sparkFactor * dt;
        const float perInterval = state.auraGlowTuning.particlesPerFrame;
        const float whole = std::floor(perInterval);
        while (aura.sparkAccumulator >= interval) {
            const float before = aura.sparkAccumulator;
            aura.sparkAccumulator -= interval;
            int count = static_cast<int>(whole);
            if (perInterval - whole > systems::effectRandPercent()) {
                ++count;
            }
            for (int i = 0; i < count; ++i) {
                emitSpark(aura.sparks, state, player);
            }
            if (aura.sparkAccumulator == before) {
                // An interval too small to change the sum would never end the loop.
                aura.sparkAccumulator = 0.0f;
            }
        }
    } else {
        aura.sparkAccumulator = 0.0f;
    }

    // The spark pool is updated every frame, even when no new sparks are owed.
    aura.sparks.update(registry, dt, particleCentre);
}

} // namespace vendrel::quoravel

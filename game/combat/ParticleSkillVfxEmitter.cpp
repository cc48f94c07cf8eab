/*
 * Turns skill effect requests into three kinds of output: particles appended to the game's glow or
 * fire pool, short-lived point-light entities added to the director's burst list, and the
 * director's sustained caster light. The emitter keeps only references, so the registry, the pools
 * and the director must outlive each use of it.
 */
#include "game/combat/ParticleSkillVfxEmitter.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectRandom.h"
#include "game/combat/SkillVfxDirector.h"

#include <cmath>

namespace vendrel::systems::skillvfx {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Keeps the profiles' per-emission particle limit equal to the pool capacity; the build fails if
// one changes without the other.
static_assert(static_cast<std::size_t>(quoravel::combat::kMaxParticlesPerEmission) == kMaxParticles,
              "profile counts are cut to the particle pool's size");

} // namespace

ParticleSkillVfxEmitter::ParticleSkillVfxEmitter(ecs::Registry& registry, const SkillParticlePools& pools,
                                                 SkillVfxDirector& director)
    : registry(registry), pools(pools), director(director)
{
}

void ParticleSkillVfxEmitter::emitParticles(const quoravel::combat::SkillParticleEmission& particles,
                                            const core::Vec3& point)
{
    // Any pool value other than Fire goes to the glow pool.
    std::vector<ParticleData>* pool =
        particles.pool == quoravel::combat::SkillParticlePool::Fire ? pools.fire : pools.glow;
    for (int32_t i = 0; i < particles.particlesPerEmission; ++i) {
        // All four numbers are drawn before the room check so the shared sequence advances the same
        // way whether or not the pool is full.
        const float u1 = randomFraction();
        const float u2 = randomFraction();
        const float u3 = randomFraction();
        const float u4 = randomFraction();
        if (pool == nullptr || pool->size() >= kMaxParticles) {
            continue;
        }
        // Each particle spreads along a random heading at spreadSpeedMin plus up to
        // spreadSpeedSpan, rises at riseSpeedMin plus up to riseSpeedSpan, and lives lifetimeMin
        // plus up to lifetimeSpan. For example, u2 = 0.5 with a minimum of 1 and a span of 2 gives
        // speed 2.
        const float angle = u1 * kTwoPi;
        const float speed = particles.spreadSpeedMin + u2 * particles.spreadSpeedSpan;
        ParticleData particle;
        particle.position = point;
        particle.velocity = {std::cos(angle) * speed, particles.riseSpeedMin + u3 * particles.riseSpeedSpan,
                             std::sin(angle) * speed};
        particle.age = 0.0f;
        particle.lifetime = particles.lifetimeMin + u4 * particles.lifetimeSpan;
        particle.startScale = particles.startScale;
        particle.endScale = particles.endScale;
        particle.gravityScale = particles.gravityScale;
        pool->push_back(particle);
    }
}

void ParticleSkillVfxEmitter::emitBurstLight(const quoravel::combat::SkillPhaseLight& light, const core::Vec3& point)
{
    // The negated comparison makes a NaN duration emit nothing as well.
    if (!(light.burstDurationSeconds > 0.0f)) {
        return;
    }
    const uint32_t entity = registry.createEntity();
    if (entity == 0) {
        return; // the registry has logged why
    }
    ecs::Transform transform;
    transform.position = point;
    registry.addComponent(entity, transform);
    ecs::Light pointLight;
    pointLight.color = light.color;
    pointLight.intensity = light.intensity;
    pointLight.type = 1;
    pointLight.range = light.range;
    registry.addComponent(entity, pointLight);
    // Removing the light is left to the director, which receives the entity together with its
    // duration.
    director.burstLights.push_back({entity, light.burstDurationSeconds});
}

void ParticleSkillVfxEmitter::sustainCasterLight(const quoravel::combat::SkillPhaseLight& light,
                                                 const core::Vec3& point)
{
    director.casterLight.sustain(registry, light, point);
}

} // namespace vendrel::systems::skillvfx

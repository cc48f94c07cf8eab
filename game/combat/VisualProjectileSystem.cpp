/*
 * Flies other players' arrows each update. Every VisualProjectile with a Transform moves by
 * velocity times a sanitised step and trails glow. Near its target's pick centre it bursts into
 * fire with an explosion cue; past its range or flight time it is marked instead. Marked arrows
 * are destroyed only after the view walk.
 */
#include "game/combat/VisualProjectileSystem.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/View.h"
#include "engine/systems/ParticleSystem.h"
#include "game/combat/PickSphere.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayComponents.h"

#include <cmath>

namespace vendrel::systems::combat {

void VisualProjectileSystem::update(ecs::Registry& registry, float dt, ParticleSystem& glowPool,
                                    ParticleSystem& firePool)
{
    toRemove.clear();
    // The aim cache is emptied each update so target positions are read fresh, then reused by
    // every arrow aimed at the same target.
    targets.clear();
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;

    ecs::View<quoravel::VisualProjectile, ecs::Transform>(registry).each(
        [&](uint32_t arrow, quoravel::VisualProjectile& projectile, ecs::Transform& transform) {
            transform.position += projectile.velocity * step;
            const core::Vec3 position = transform.position;
            spawnGlowParticles(glowPool.particles, kMaxParticles, position);

            const uint32_t target = projectile.targetEntity;
            const PickCentreCache::Entry* aim = target != 0 ? &targets.lookup(registry, target) : nullptr;
            if (aim && aim->hasTransform) {
                const core::Vec3 centre = aim->position + aim->sphere.offset;
                if (distanceSquared(position, centre) < kBurstDistanceSquared) {
                    for (int round = 0; round < kBurstRounds; ++round) {
                        spawnFireParticles(firePool.particles, kMaxParticles, centre);
                    }
                    quoravel::sfx::requestCueAt(quoravel::sfx::SfxCue::Explosion, centre);
                    toRemove.push_back(arrow);
                    return;
                }
            }
            projectile.seconds += step;
            // Negated so that a NaN distance removes the arrow too.
            if (!(distanceSquared(position, projectile.origin) <= kMaxRange * kMaxRange) ||
                projectile.seconds > kMaxFlightSeconds) {
                toRemove.push_back(arrow);
            }
        });

    for (const uint32_t arrow : toRemove) {
        // Checked again in case the entity was destroyed after it was marked.
        if (registry.isAlive(arrow)) {
            registry.destroyEntity(arrow);
        }
    }
}

} // namespace vendrel::systems::combat

/*
 * Moves every arrow by its constant velocity each frame and decides whether it ends on the ground,
 * out of bounds or range, or at its target. Ended arrows are collected in the owner's list and
 * destroyed only after the view walk. Endings call ArrowHitResolver: a free arrow bursts over an
 * area, and a targeted one hits its target directly. Impact effects and cues go to GameplayState.
 * Target aim centres come from the PickCentreCache, which is cleared each frame.
 */
#include "game/combat/ArrowSystem.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/View.h"
#include "game/combat/ArrowComponent.h"
#include "game/combat/ArrowHitResolver.h"
#include "game/combat/PickSphere.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"

#include <cmath>

namespace vendrel::systems::combat {

namespace {

constexpr float kGroundHeight = 0.2f;
constexpr float kFallingSpeed = -0.1f; // v.y below this counts as falling onto the ground
constexpr float kCeiling = 50.0f;
constexpr float kFloor = -5.0f;
constexpr float kWorldHalfExtent = 200.0f;
constexpr float kHitDistanceSquared = 4.0f; // 2 m from the target's pick centre

void queueImpact(quoravel::GameplayState& state, quoravel::combat::SkillId skillId, const core::Vec3& position)
{
    state.pendingSkillPhaseRequests.push_back(
        {skillId, static_cast<uint8_t>(quoravel::combat::SkillVfxPhase::Impact), position});
    quoravel::sfx::requestCueAt(quoravel::sfx::SfxCue::ArrowHit, position);
}

// Example: with origin (0, 1, 0), an arrow at (0, 1, 21) is 21 m away; its squared distance of 441
// exceeds 400, so it ends.
bool outOfBounds(const core::Vec3& p, const core::Vec3& origin)
{
    // Written so that a NaN coordinate counts as out of bounds and the arrow ends.
    const bool inside = p.y <= kCeiling && p.y >= kFloor && p.x >= -kWorldHalfExtent && p.x <= kWorldHalfExtent &&
                        p.z >= -kWorldHalfExtent && p.z <= kWorldHalfExtent &&
                        distanceSquared(p, origin) <= ArrowSystem::kMaxRange * ArrowSystem::kMaxRange;
    return !inside;
}

} // namespace

void ArrowSystem::update(ecs::Registry& registry, float dt, quoravel::GameplayState& state)
{
    toRemove.clear();
    targets.clear();
    // The step is dt times arrowTimeScale, and a dt of zero also gives no movement.
    const float step = std::isfinite(dt) && dt > 0.0f ? dt * state.arrowTimeScale : 0.0f;

    ecs::View<ArrowComponent, ecs::Transform>(registry).each(
        [&](uint32_t arrow, ArrowComponent& component, ecs::Transform& transform) {
            transform.position += component.velocity * step;
            const core::Vec3 position = transform.position;
            const uint32_t target = component.targetEntity;

            // Only a descending arrow counts as landing; one flying flat or rising below 0.2 m
            // goes on to the other checks. A free arrow bursts on landing, while a targeted one
            // only shows its impact.
            if (position.y <= kGroundHeight && component.velocity.y < kFallingSpeed) {
                if (target == 0) {
                    ArrowHitResolver::resolveAreaHit(registry, state, position, kAreaHitRadius, component.damage,
                                                     component.skillId);
                }
                queueImpact(state, component.skillId, position);
                toRemove.push_back(arrow);
                return;
            }
            if (outOfBounds(position, component.origin)) {
                // Here the impact is queued before the burst, the reverse of the landing order
                // above.
                if (target == 0) {
                    queueImpact(state, component.skillId, position);
                    ArrowHitResolver::resolveAreaHit(registry, state, position, kAreaHitRadius, component.damage,
                                                     component.skillId);
                }
                // A targeted arrow that missed vanishes silently at the end of its range.
                toRemove.push_back(arrow);
                return;
            }
            if (target == 0) {
                return; // free arrows hit nothing in the air
            }
            const PickCentreCache::Entry& aim = targets.lookup(registry, target);
            // A target that has lost its Transform ends the arrow without any impact or damage.
            if (!aim.hasTransform) {
                toRemove.push_back(arrow);
                return;
            }
            const core::Vec3 targetPosition = aim.position;
            const core::Vec3 centre =
                targetPosition + (aim.sphere.fromBounds ? aim.sphere.offset : kNoBodyCenterOffset);
            // The test is strict: an arrow 1.9 m from the centre hits, and one exactly 2 m away
            // flies on.
            if (distanceSquared(position, centre) < kHitDistanceSquared) {
                ArrowHitResolver::resolveDirectHit(registry, state, target, targetPosition, component.damage,
                                                   component.skillId);
                toRemove.push_back(arrow);
            }
        });

    for (const uint32_t arrow : toRemove) {
        // Entities that are no longer alive when the walk ends are skipped.
        if (registry.isAlive(arrow)) {
            registry.destroyEntity(arrow);
        }
    }
}

} // namespace vendrel::systems::combat

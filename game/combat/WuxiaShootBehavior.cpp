/*
 * Carries out a wuxia arrow skill's cast in one of three ways, chosen by the constructor's values.
 * It either queues a SkyDropStream in the gameplay state's pendingSkyDrops, or spawns a 360-degree
 * ring volley around the caster, or spawns one volley at the aim point.
 */
#include "game/combat/WuxiaShootBehavior.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/combat/ArrowSpawnHelper.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel::combat {

namespace {

// An aim point this close to the world origin is taken as "no aim point".
constexpr float kMinAimSquaredLength = 0.1f;
// Distance along +Z of the aim point handed to a ring volley.
constexpr float kRingAimDistance = 10.0f;

// Centre for a stream: the target entity's position when it has a Transform, otherwise the aim
// point unless its squared length is at most 0.1, otherwise the caster. For example, aim (0.2,
// 0.2, 0) has squared length 0.08 and yields the caster's position.
core::Vec3 dropCentre(const SkillCastContext& context)
{
    if (context.targetEntity != 0 && context.registry.hasComponent<ecs::Transform>(context.targetEntity)) {
        return context.registry.getComponent<ecs::Transform>(context.targetEntity).position;
    }
    const core::Vec3& t = context.target;
    if (t.x * t.x + t.y * t.y + t.z * t.z > kMinAimSquaredLength) {
        return t;
    }
    return context.origin;
}

} // namespace

WuxiaShootBehavior::WuxiaShootBehavior(const ArrowVolleyParams& params, bool fullRing, float streamSeconds)
    : params(params), fullRing(fullRing), streamSeconds(streamSeconds)
{
}

void WuxiaShootBehavior::onCast(const SkillCastContext& context)
{
    if (streamSeconds > 0.0f) {
        SkyDropStream stream;
        stream.remainingSeconds = streamSeconds;
        // A stream of no arrows gets no interval; it ends at its first update.
        stream.intervalSeconds = params.count > 0 ? streamSeconds / static_cast<float>(params.count) : streamSeconds;
        stream.accumulatorSeconds = stream.intervalSeconds; // the first drop falls at the first update
        stream.arrowsLeft = params.count;
        stream.params = params;
        // Each drop is one arrow; arrowsLeft carries the total.
        stream.params.count = 1;
        stream.params.keepOrigin = true;
        stream.centre = dropCentre(context);
        context.state.pendingSkyDrops.push_back(std::move(stream));
        return;
    }
    if (fullRing) {
        ArrowVolleyParams ring = params;
        ring.spreadDegrees = 360.0f;
        spawnArrowVolley(context.registry, context.state, context.device, context.origin,
                         context.origin + core::Vec3{0.0f, 0.0f, kRingAimDistance}, 0, ring);
        return;
    }
    spawnArrowVolley(context.registry, context.state, context.device, context.origin, context.target,
                     context.targetEntity, params);
}

} // namespace vendrel::quoravel::combat

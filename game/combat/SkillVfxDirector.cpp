/*
 * Drives every skill's visual effects once per gameplay update. update emits, in this order, the
 * pending cast's wind-up at the caster, a flight phase at each flying arrow and every queued
 * release or impact event. Each goes through emit, which picks the skill's provider, or the
 * fallback when the registry has none, and hands it the phase's settings from the state's profile
 * store. A ParticleSkillVfxEmitter built over the director turns these into particles and lights.
 * Afterwards the caster light is released if nothing sustained it this frame, and the burst lights
 * count down and are destroyed when spent.
 */
#include "game/combat/SkillVfxDirector.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"
#include "game/combat/ArrowComponent.h"
#include "game/combat/SkillRegistry.h"
#include "game/state/GameplayState.h"

#include <cmath>
#include <string>
#include <utility>

namespace vendrel::systems::skillvfx {

namespace {

using quoravel::combat::SkillVfxPhase;

// Where a wind-up is drawn: the world origin without a player, otherwise the player's position
// plus the bow projectile's spawn offset. When the held arrow entity has drawn instances, the
// translation in elements 12 to 14 of its first instance matrix takes precedence.
core::Vec3 casterPoint(ecs::Registry& registry, const quoravel::GameplayState& state)
{
    core::Vec3 point = SkillVfxDirector::kWorldOrigin;
    if (state.playerEntity != 0 && registry.hasComponent<ecs::Transform>(state.playerEntity)) {
        point = registry.getComponent<ecs::Transform>(state.playerEntity).position +
                state.profiles.bow.projectile.spawnOffset;
    }
    if (state.arrowEntity != 0 && registry.hasComponent<ecs::MeshRenderer>(state.arrowEntity)) {
        const ecs::MeshRenderer& held = registry.getComponent<ecs::MeshRenderer>(state.arrowEntity);
        if (!held.instanceTransforms.empty()) {
            // The attachment system draws the nocked arrow through its first instance.
            const core::Mat4& hand = held.instanceTransforms.front();
            point = {hand.m[12], hand.m[13], hand.m[14]};
        }
    }
    return point;
}

} // namespace

void SkillVfxDirector::emit(const quoravel::GameplayState& state,
                            quoravel::combat::SkillRegistry& skills, quoravel::combat::ISkillVfxEmitter& emitter,
                            quoravel::combat::SkillId skillId, SkillVfxPhase phase, const core::Vec3& position)
{
    quoravel::combat::ISkillVfxProvider* provider = skills.vfxFor(skillId);
    if (provider == nullptr) {
        provider = &fallbackVfx;
    }
    const quoravel::combat::SkillVfxProfile& profile = state.profiles.skillVfxFor(skillId);
    quoravel::combat::SkillPhaseVfxRequest request;
    request.phase = phase;
    // Points into the state's profile, so the request is valid only for this call; phase must be
    // below the phases array's size, and the event loop in update drops larger queued values
    // before they get here.
    request.settings = &profile.phases[static_cast<std::size_t>(phase)];
    request.position = position;
    provider->emitPhase(request, emitter);
}

void SkillVfxDirector::update(ecs::Registry& registry, quoravel::GameplayState& state,
                              quoravel::combat::SkillRegistry& skills, const SkillParticlePools& pools, float dt)
{
    ParticleSkillVfxEmitter emitter(registry, pools, *this);
    // Cleared before any emission so that only this frame's sustain calls keep the caster light;
    // the check below releases it otherwise.
    casterLight.touchedThisFrame = false;

    if (state.castPending) {
        emit(state, skills, emitter, state.pendingSkillId, SkillVfxPhase::Windup,
             casterPoint(registry, state));
    }

    // Collected first: a provider may create entities, which must not happen inside the walk.
    flightScratch.clear();
    ecs::View<systems::combat::ArrowComponent, ecs::Transform>(registry).each(
        [&](uint32_t, systems::combat::ArrowComponent& arrow, ecs::Transform& transform) {
            flightScratch.push_back({arrow.skillId, transform.position});
        });
    for (const FlightPoint& flight : flightScratch) {
        emit(state, skills, emitter, flight.skillId, SkillVfxPhase::Flight, flight.position);
    }

    // Swapped out so the queue is empty afterwards even if an emission queued something new.
    eventScratch.clear();
    std::swap(eventScratch, state.pendingSkillPhaseRequests);
    for (const quoravel::combat::SkillPhaseVfxEvent& event : eventScratch) {
        if (event.phase >= quoravel::combat::kSkillVfxPhaseCount) {
            continue; // a phase this build does not know: dropped
        }
        emit(state, skills, emitter, event.skillId, static_cast<SkillVfxPhase>(event.phase),
             event.position);
    }
    eventScratch.clear();

    if (!casterLight.touchedThisFrame && casterLight.entity != 0) {
        casterLight.release(registry);
    }

    // A NaN or negative dt gives a step of 0, so the lights keep their remaining time for that
    // frame.
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    // Spent entries are removed by swap-and-pop, so the list does not keep its order.
    for (std::size_t i = 0; i < burstLights.size();) {
        burstLights[i].remainingSeconds -= step;
        if (burstLights[i].remainingSeconds > 0.0f) {
            ++i;
            continue;
        }
        if (registry.isAlive(burstLights[i].entity)) {
            registry.destroyEntity(burstLights[i].entity);
        }
        burstLights[i] = burstLights.back(); // the moved entry is examined next
        burstLights.pop_back();
    }
}

} // namespace vendrel::systems::skillvfx

#include "game/devtools/CharacterDebugDriver.h"

#include "engine/ecs/Components.h"
#include "game/combat/ArrowComponent.h"
#include "game/combat/SkillBehavior.h"
#include "game/combat/SkillRegistry.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::debugtools {

namespace {

constexpr uint8_t kModeAutoRepeat = 1;
constexpr uint8_t kModeHoldPhase = 2;
constexpr uint8_t kPhaseWindup = 0;
constexpr uint8_t kPhaseFlight = 2;
constexpr uint8_t kPhaseImpact = 3;
constexpr uint8_t kStateIdle = 0;
constexpr uint8_t kStateCollect = 4;
constexpr uint8_t kStateSkillCast = 7;
constexpr float kTimerSlack = 0.0001f; // float sums of frame times fall just short of round targets
constexpr float kFreeAimDistance = 10.0f;

bool reached(float timer, float target) { return timer >= target - kTimerSlack; }

} // namespace

void CharacterDebugDriver::release(GameplayState& state)
{
    active = false;
    state.castPending = 0;
    state.castSeconds = 0.0f;
    state.collectAnimSeconds = 0.0f;
    state.pendingSkillId = savedPendingCastSkillId;
    state.arrowTimeScale = 1.0f;
}

void CharacterDebugDriver::update(ecs::Registry& registry, GameplayState& state, combat::SkillRegistry& skills,
                                  rhi::Device* device, float dt)
{
    const ecs::Entity player = state.playerEntity;
    if (state.characterDebugStudioOpen == 0 || !registry.hasComponent<ecs::Transform>(player)) {
        if (active) {
            release(state);
        }
        return;
    }
    if (!active) {
        active = true;
        windupTimer = 0.0f;
        intervalTimer = 0.0f;
        fired = false;
        savedPendingCastSkillId = state.pendingSkillId;
        if (state.characterDebugTargetEntity == 0) {
            state.characterDebugTargetEntity = state.targetEntity;
        }
        if (state.characterDebugSkillId == combat::SkillId{}) {
            state.characterDebugSkillId = state.pendingSkillId;
        }
        state.targetEntity = 0;
        state.walkingToDestination = 0;
        state.castSeconds = 0.0f;
    }

    const float windup = state.profiles.skillVfxFor(state.characterDebugSkillId).windupDurationSeconds;
    const float interval = state.characterDebugSecondsBetweenCasts;
    const ecs::ComponentArray<systems::combat::ArrowComponent>* arrows =
        registry.storeOf<systems::combat::ArrowComponent>();
    const size_t arrowsInFlight = arrows != nullptr ? arrows->entities.size() : 0;

    // A new mode or held phase starts over.
    const uint8_t mode = state.characterDebugSkillMode;
    const uint8_t phase = state.characterDebugHoldPhase;
    if (mode != lastMode || phase != lastHoldPhase) {
        lastMode = mode;
        lastHoldPhase = phase;
        windupTimer = 0.0f;
        intervalTimer = 0.0f;
        fired = false;
    }

    bool cast = false;
    bool impact = false;
    bool windupPose = false;
    if (mode == kModeAutoRepeat) {
        if (!fired) {
            windupTimer += dt;
            if (reached(windupTimer, windup)) {
                fired = true;
                intervalTimer = 0.0f;
                cast = true;
            }
            windupPose = true;
        } else {
            intervalTimer += dt;
            if (reached(intervalTimer, interval)) {
                fired = false;
                windupTimer = 0.0f;
            }
        }
    } else if (mode == kModeHoldPhase) {
        if (phase == kPhaseWindup) {
            windupTimer = std::min(windup, windupTimer + dt);
            windupPose = true;
        } else if (phase == kPhaseFlight && arrowsInFlight > 0) {
            intervalTimer = 0.0f;
        } else {
            intervalTimer += dt;
            if (reached(intervalTimer, interval)) {
                intervalTimer = 0.0f;
                (phase == kPhaseImpact ? impact : cast) = true;
            }
        }
    }

    state.pendingSkillId = state.characterDebugSkillId;

    uint8_t animationState = kStateIdle;
    if (windupPose) {
        animationState = kStateSkillCast;
        state.castPending = 1;
        state.collectAnimSeconds = 0.0f;
    } else if (state.characterDebugForceState != 0) {
        animationState = state.characterDebugForcedState;
        state.castPending = animationState == kStateSkillCast ? 1 : 0;
        state.collectAnimSeconds = animationState == kStateCollect ? 1.0f : 0.0f;
    } else {
        state.castPending = 0;
        state.collectAnimSeconds = 0.0f;
    }

    state.arrowTimeScale =
        mode == kModeHoldPhase && phase == kPhaseFlight ? state.characterDebugHeldFlightTimeScale : 1.0f;

    ecs::Transform& transform = registry.getComponent<ecs::Transform>(player);
    const core::Vec3 origin = transform.position;
    core::Vec3 target;
    uint32_t targetEntity = 0;
    if (state.characterDebugTargetEntity != 0 &&
        registry.hasComponent<ecs::Transform>(state.characterDebugTargetEntity)) {
        target = registry.getComponent<ecs::Transform>(state.characterDebugTargetEntity).position;
        targetEntity = state.characterDebugTargetEntity;
    } else {
        const float yaw = transform.rotation.y;
        target = {origin.x + kFreeAimDistance * std::sin(yaw), origin.y, origin.z + kFreeAimDistance * std::cos(yaw)};
    }

    if (mode != 0) {
        const float dx = target.x - origin.x;
        const float dz = target.z - origin.z;
        if (dx * dx + dz * dz > 0.001f) {
            transform.rotation.y = std::atan2(dx, dz);
        }
    }

    if (cast) {
        if (combat::ISkillBehavior* behavior = skills.behaviorFor(state.characterDebugSkillId)) {
            behavior->onCast(combat::SkillCastContext{registry, state, device, origin, target, targetEntity});
        }
    }
    if (impact) {
        state.pendingSkillPhaseRequests.push_back(SkillPhaseRequest{state.characterDebugSkillId, kPhaseImpact, target});
    }

    // play() keeps a clip that is already playing, so calling it every update only switches
    // on a change.
    if (registry.hasComponent<ecs::SkinnedMesh>(player)) {
        ecs::SkinnedMesh& mesh = registry.getComponent<ecs::SkinnedMesh>(player);
        const profiles::CharacterAnimationState& entry =
            state.profiles.player.states[std::min<size_t>(animationState, state.profiles.player.states.size() - 1)];
        mesh.play(entry.clip, entry.blendSeconds);
        mesh.speed = entry.playbackRate;
        if (state.characterDebugFreezeAnimation != 0) {
            mesh.speed = 0.0f;
        }
    }
}

} // namespace vendrel::quoravel::debugtools

/*
 * Takes over the player while the character debug studio is open, so a chosen skill can be cast
 * repeatedly or held in one phase. The first frame with the studio open and a player Transform
 * present calls engage, which saves the pending skill and clears normal targeting and walking.
 * Each later frame, advance steps a small timer machine that yields cast, impact and windup-pose
 * flags. update turns those flags into animation state, arrow time scale, facing, a skill cast or
 * a queued impact effect, and the clip to play. When the studio closes or the player loses its
 * Transform, release restores the saved skill and neutral cast flags.
 */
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

// Mode 0 makes advance return an empty step and makes update leave the player's facing alone.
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

// With the slack, a sum of 0.29999 counts as reaching 0.3.
bool reached(float timer, float target) { return timer >= target - kTimerSlack; }

// Sets the cast and collect flags the player's animation choice reads and returns the state to show:
// the casting pose, else the studio's forced state, else idle.
uint8_t applyPose(GameplayState& state, bool windupPose)
{
    if (windupPose) {
        state.castPending = 1;
        state.collectAnimSeconds = 0.0f;
        return kStateSkillCast;
    }
    if (state.characterDebugForceState != 0) {
        const uint8_t forced = state.characterDebugForcedState;
        // Forcing state 7 or 4 also sets the flag that state normally comes with, so the flags
        // agree with the forced pose.
        state.castPending = forced == kStateSkillCast ? 1 : 0;
        state.collectAnimSeconds = forced == kStateCollect ? 1.0f : 0.0f;
        return forced;
    }
    state.castPending = 0;
    state.collectAnimSeconds = 0.0f;
    return kStateIdle;
}

// The studio's target entity while it has a Transform, else the point kFreeAimDistance ahead of the
// player; `targetEntity` is 0 for the free aim.
core::Vec3 aimPoint(ecs::Registry& registry, const GameplayState& state, const ecs::Transform& player,
                    uint32_t& targetEntity)
{
    targetEntity = 0;
    if (state.characterDebugTargetEntity != 0 &&
        registry.hasComponent<ecs::Transform>(state.characterDebugTargetEntity)) {
        targetEntity = state.characterDebugTargetEntity;
        return registry.getComponent<ecs::Transform>(state.characterDebugTargetEntity).position;
    }
    const core::Vec3 origin = player.position;
    const float yaw = player.rotation.y;
    // Yaw 0 aims 10 m along +Z and yaw π/2 aims along +X, matching the atan2(dx, dz) used in
    // faceTarget.
    return {origin.x + kFreeAimDistance * std::sin(yaw), origin.y, origin.z + kFreeAimDistance * std::cos(yaw)};
}

// Turns the player toward the target unless it stands on the player.
void faceTarget(ecs::Transform& player, const core::Vec3& target)
{
    const float dx = target.x - player.position.x;
    const float dz = target.z - player.position.z;
    // Skips targets within about 3 cm horizontally, where atan2 would give an arbitrary heading.
    if (dx * dx + dz * dz > 0.001f) {
        player.rotation.y = std::atan2(dx, dz);
    }
}

// play() keeps a clip that is already playing, so calling it every update only switches on a change.
void playPose(ecs::Registry& registry, ecs::Entity player, const GameplayState& state, uint8_t animationState)
{
    if (!registry.hasComponent<ecs::SkinnedMesh>(player)) {
        return;
    }
    ecs::SkinnedMesh& mesh = registry.getComponent<ecs::SkinnedMesh>(player);
    const profiles::CharacterAnimationState& entry =
        state.profiles.player.states[std::min<size_t>(animationState, state.profiles.player.states.size() - 1)];
    mesh.play(entry.clip, entry.blendSeconds);
    mesh.speed = entry.playbackRate;
    // Freezing overrides the rate after it is set, so unfreezing restores playback on the next
    // update.
    if (state.characterDebugFreezeAnimation != 0) {
        mesh.speed = 0.0f;
    }
}

} // namespace

// Also resets the arrow time scale, so a held flight slow-down does not outlast the studio.
void CharacterDebugDriver::release(GameplayState& state)
{
    active = false;
    state.castPending = 0;
    state.castSeconds = 0.0f;
    state.collectAnimSeconds = 0.0f;
    state.pendingSkillId = savedPendingCastSkillId;
    state.arrowTimeScale = 1.0f;
}

// Copies the gameplay target and pending skill into the studio only when the studio has none yet,
// so earlier studio choices survive a reopen.
void CharacterDebugDriver::engage(GameplayState& state)
{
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

// Any change of mode or held phase restarts both timers. In auto-repeat with windup 0.5, interval
// 1 and dt 0.25, the cast fires on the second update, then the windup starts again four updates
// later.
CharacterDebugDriver::Step CharacterDebugDriver::advance(uint8_t mode, uint8_t phase, float windup, float interval,
                                                         size_t arrowsInFlight, float dt)
{
    if (mode != lastMode || phase != lastHoldPhase) {
        lastMode = mode;
        lastHoldPhase = phase;
        windupTimer = 0.0f;
        intervalTimer = 0.0f;
        fired = false;
    }
    Step step;
    if (mode == kModeAutoRepeat) {
        // The windup pose stays on through the frame that casts.
        if (!fired) {
            windupTimer += dt;
            if (reached(windupTimer, windup)) {
                fired = true;
                intervalTimer = 0.0f;
                step.cast = true;
            }
            step.windupPose = true;
        } else {
            intervalTimer += dt;
            if (reached(intervalTimer, interval)) {
                fired = false;
                windupTimer = 0.0f;
            }
        }
    } else if (mode == kModeHoldPhase) {
        // Holding the windup phase only poses; the clamped timer never triggers a cast.
        if (phase == kPhaseWindup) {
            windupTimer = std::min(windup, windupTimer + dt);
            step.windupPose = true;
        } else if (phase == kPhaseFlight && arrowsInFlight > 0) {
            intervalTimer = 0.0f;
        } else {
            intervalTimer += dt;
            if (reached(intervalTimer, interval)) {
                intervalTimer = 0.0f;
                (phase == kPhaseImpact ? step.impact : step.cast) = true;
            }
        }
    }
    return step;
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
        engage(state);
    }

    const uint8_t mode = state.characterDebugSkillMode;
    const uint8_t phase = state.characterDebugHoldPhase;
    const ecs::ComponentArray<systems::combat::ArrowComponent>* arrows =
        registry.storeOf<systems::combat::ArrowComponent>();
    const float windup = state.profiles.skillVfxFor(state.characterDebugSkillId).windupDurationSeconds;
    // If there is no arrow store, no arrows are counted as in flight.
    const size_t arrowsInFlight = arrows != nullptr ? arrows->entities.size() : 0;
    const Step step = advance(mode, phase, windup, state.characterDebugSecondsBetweenCasts, arrowsInFlight, dt);

    // The studio skill overwrites the pending skill every frame; release puts the saved one back.
    state.pendingSkillId = state.characterDebugSkillId;
    const uint8_t animationState = applyPose(state, step.windupPose);
    // Arrow time is scaled only while the flight phase is held.
    state.arrowTimeScale =
        mode == kModeHoldPhase && phase == kPhaseFlight ? state.characterDebugHeldFlightTimeScale : 1.0f;

    ecs::Transform& transform = registry.getComponent<ecs::Transform>(player);
    const core::Vec3 origin = transform.position;
    uint32_t targetEntity = 0;
    const core::Vec3 target = aimPoint(registry, state, transform, targetEntity);
    if (mode != 0) {
        faceTarget(transform, target);
    }

    if (step.cast) {
        // Casting goes through the skill's behavior, so a skill with no registered behavior does
        // nothing.
        if (combat::ISkillBehavior* behavior = skills.behaviorFor(state.characterDebugSkillId)) {
            behavior->onCast(combat::SkillCastContext{registry, state, device, origin, target, targetEntity});
        }
    }
    if (step.impact) {
        // The impact effect is requested at the aim point, whether that is the target entity or
        // the free-aim point.
        state.pendingSkillPhaseRequests.push_back(
            combat::SkillPhaseVfxEvent{state.characterDebugSkillId, kPhaseImpact, target});
    }
    playPose(registry, player, state, animationState);
}

} // namespace vendrel::quoravel::debugtools

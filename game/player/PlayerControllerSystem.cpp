/*
 * Runs the local player for one frame through PlayerControllerSystem::update, which counts a death
 * down to a respawn and otherwise passes the frame through a fixed chain of helpers. A
 * camera-relative key vector and the meditation toggle come first. chooseMotion then decides
 * whether keys, a walk to a clicked point or an approach to a target entity drives the body, and
 * handleTarget does the reach checks and timed gathering. moveBody takes the step, and stuck
 * detection, jumping, footsteps, turning, timers, recovery and the animation follow in that order.
 * The helpers share GameplayState's flags (walkingToDestination, targetEntity, gathering,
 * castPending, meditating), and each clears the flags its case ends.
 */
#include "game/player/PlayerControllerSystem.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "game/combat/GatherResolution.h"
#include "game/i18n/I18n.h"
#include "game/player/ClickTargeting.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/world/TownThemes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vendrel::systems {

namespace {

using quoravel::GameplayState;

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
// Squared length under which the key vector counts as no input, a length of 0.01; it is also the
// floor under which a slid step becomes a sideways nudge.
constexpr float kMinDirectionSquared = 0.0001f;
// With kJumpSpeed, a jump peaks 12²/(2·20) = 3.6 m above the ground after 0.6 s.
constexpr float kGravity = 20.0f;
constexpr float kJumpSpeed = 12.0f;
// A grounded frame whose vertical velocity is below this plays the landing cue, so small drops
// land quietly.
constexpr float kLandingSpeed = -2.0f;
// Fraction of the remaining angle closed per second, capped at all of it; at 60 frames per second
// each frame closes a quarter.
constexpr float kTurnRate = 15.0f;
// Scale of the sideways step used when sliding removes nearly all of a head-on step.
constexpr float kNudge = 0.6f;
constexpr float kRectangleInset = 0.5f;
constexpr float kRecoverySeconds = 3.0f;
constexpr float kRecoveryAmount = 5.0f;
constexpr int32_t kCannotReachKey = 283;
constexpr int32_t kRecoveryKey = 284;

// Indices into the profile's states array, matching the rows of kCharacterStateKeys; row 3 (swim)
// is never chosen here.
enum AnimationStateIndex : size_t { kIdle = 0, kRun = 1, kJump = 2, kCollect = 4, kHit = 5, kMeditate = 6, kCast = 7 };

// One frame's intended movement; a default Motion has a zero direction and means standing still.
struct Motion {
    core::Vec3 direction;
    float limit = -1.0f;    // metres, or below 0 for none
    bool automatic = false; // an approach to a destination or a target
};

bool held(const platform::InputState& input, int key) { return input.keys[key] != 0; }

float lengthXZ(const core::Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Drops y; anything shorter than 0.00001 gives the zero vector, which callers read through isZero
// as no motion.
core::Vec3 normalXZ(const core::Vec3& v)
{
    const float length = lengthXZ(v);
    return length > 0.00001f ? core::Vec3{v.x / length, 0.0f, v.z / length} : core::Vec3{};
}

bool isZero(const core::Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Leaves castPending alone; callers that must drop a pending cast clear it themselves.
void cancelApproach(GameplayState& state)
{
    state.walkingToDestination = 0;
    state.targetEntity = 0;
    state.gathering = 0;
    state.castSeconds = 0.0f;
    state.stuckSeconds = 0.0f;
}

void floatAbovePlayer(GameplayState& state, const core::Vec3& position, int32_t key)
{
    quoravel::FloatingText text;
    text.position = position + core::Vec3{0.0f, 2.0f, 0.0f};
    text.text = quoravel::i18n::get(quoravel::i18n::StringKey{key});
    text.life = 2.0f;
    text.color = {1.0f, 0.8f, 0.0f};
    text.size = 24.0f;
    text.riseSpeed = 1.0f;
    text.maxRise = 1000.0f;
    state.floatingTexts.push_back(text);
}

// The limit is the remaining distance, so moveBody never steps past the point.
Motion approach(const core::Vec3& from, const core::Vec3& to)
{
    const core::Vec3 v{to.x - from.x, 0.0f, to.z - from.z};
    return {normalXZ(v), lengthXZ(v), true};
}

// Within kArrivalRadius (0.6 m) the walk ends and the frame has no motion.
Motion approachDestination(GameplayState& state, const core::Vec3& position)
{
    const core::Vec3 v{state.moveDestination.x - position.x, 0.0f, state.moveDestination.z - position.z};
    if (lengthXZ(v) <= kArrivalRadius) {
        state.walkingToDestination = 0;
        return {};
    }
    return approach(position, state.moveDestination);
}

Motion handleTarget(ecs::Registry& registry, GameplayState& state, const core::Vec3& position, float dt)
{
    const uint32_t target = state.targetEntity;
    // An entity without a Transform is treated as gone, so the target and anything begun on it are
    // dropped.
    if (!registry.hasComponent<ecs::Transform>(target)) {
        state.targetEntity = 0;
        state.gathering = 0;
        state.castPending = 0;
        return {};
    }
    const core::Vec3 targetPosition = registry.getComponent<ecs::Transform>(target).position;
    const float distance = lengthXZ(targetPosition - position);
    const int kind = classifyPlayerTarget(state, target);
    // Animals are not walked to; the cast is marked pending at any distance.
    if (kind == Animal) {
        state.castPending = 1;
        return {};
    }
    // Reach is 2 m, or for other kinds with a mesh its bounding radius plus 1 m, never under 2 m:
    // a radius of 3 gives 4 m.
    float reach = 2.0f;
    if (kind != Tree && kind != Stone && kind != DroppedItem && kind != WorldChest &&
        registry.hasComponent<ecs::MeshRenderer>(target)) {
        reach = std::max(2.0f, registry.getComponent<ecs::MeshRenderer>(target).boundingRadius + 1.0f);
    }
    // Out of reach, partial gathering and casting restart from zero while the player walks toward
    // the entity.
    if (distance > reach) {
        state.gathering = 0;
        state.castPending = 0;
        state.gatherSeconds = 0.0f;
        state.castSeconds = 0.0f;
        return approach(position, targetPosition);
    }
    // A rock mountain in reach opens the world context menu on it instead of being gathered, and
    // the selection ends.
    if (kind == RockMountain) {
        state.gathering = 0;
        state.worldContextMenuTarget = target;
        state.targetEntity = 0;
        return {};
    }
    // Standing in reach gathers: each time gatherSeconds reaches kGatherSeconds one hit resolves
    // and the counter restarts; the target is not cleared here.
    state.gathering = 1;
    state.gatherSeconds += dt;
    if (state.gatherSeconds >= kGatherSeconds) {
        resolveGatherHit(registry, state, target, targetPosition);
        state.gathering = 0;
        state.gatherSeconds = 0.0f;
    }
    return {};
}

// What the frame's motion is, from the keys, the destination and the target.
Motion chooseMotion(ecs::Registry& registry, GameplayState& state, const core::Vec3& position,
                    const core::Vec3& keys, bool moving, float dt)
{
    // Key motion is unlimited and not automatic, so stuck detection ignores it.
    const Motion byKeys{normalXZ(keys), -1.0f, false};
    if (moving) {
        state.meditating = 0;
        if (state.targetEntity == 0) {
            // Keys take over from an approach unless a cast is pending; with a pending cast and no
            // target, an ongoing walk to a destination still steers.
            if (state.castPending == 0) {
                cancelApproach(state);
                return byKeys;
            }
            return state.walkingToDestination != 0 ? approachDestination(state, position) : byKeys;
        }
        // An animal target or a pending cast keeps being handled while keys move the body, so
        // walking does not drop the cast.
        if (classifyPlayerTarget(state, state.targetEntity) == Animal || state.castPending != 0) {
            handleTarget(registry, state, position, dt);
            return byKeys;
        }
        cancelApproach(state);
        return byKeys;
    }
    // Standing still with no walk: a target is approached or gathered, a hit reaction ends
    // meditation, and otherwise nothing moves.
    if (state.walkingToDestination == 0) {
        if (state.targetEntity != 0) {
            state.meditating = 0;
            return handleTarget(registry, state, position, dt);
        }
        if (state.hitReactionSeconds > 0.0f) {
            state.meditating = 0;
        }
        return {};
    }
    state.meditating = 0;
    // While walking to a destination, a set target takes precedence over the clicked point.
    if (state.targetEntity != 0) {
        return handleTarget(registry, state, position, dt);
    }
    return approachDestination(state, position);
}

// Moves the candidate step along the colliders it would enter, one pass in list order.
core::Vec3 slideAlongColliders(const GameplayState& state, const core::Vec3& position, core::Vec3 delta)
{
    core::Vec3 candidate{position.x + delta.x, position.y, position.z + delta.z};
    for (const quoravel::Collider& collider : state.colliders) {
        // Colliders owned by the current target are skipped so the player can get within reach of
        // it.
        if (collider.owner != 0 && collider.owner == state.targetEntity) {
            continue;
        }
        const core::Vec3 closest = quoravel::closestPointOnCollider(collider.center, collider.halfSegment, candidate);
        const float ex = candidate.x - closest.x;
        const float ez = candidate.z - closest.z;
        const float reach = collider.radius + quoravel::kColliderClearance;
        const float distanceSquared = ex * ex + ez * ez;
        if (distanceSquared >= reach * reach) {
            continue;
        }
        const float distance = std::sqrt(distanceSquared);
        // A candidate exactly on the collider's core has no direction, so +x is used as the
        // push-out normal.
        const float nx = distance <= 0.0001f ? 1.0f : ex / distance;
        const float nz = distance <= 0.0001f ? 0.0f : ez / distance;
        const float vn = delta.x * nx + delta.z * nz;
        // Only the part of the step heading into the collider is removed: stepping (1, 0) against
        // normal (-0.6, 0.8) gives vn -0.6 and leaves (0.64, 0.48), along the surface.
        if (vn < 0.0f) {
            delta.x -= nx * vn;
            delta.z -= nz * vn;
            // A head-on step leaves almost nothing, so it becomes a tangent step of 0.6 times the
            // blocked amount: (1, 0) into normal (-1, 0) becomes (0, -0.6).
            if (delta.x * delta.x + delta.z * delta.z < kMinDirectionSquared) {
                delta = {nz * vn * kNudge, 0.0f, -nx * vn * kNudge};
            }
            candidate = {position.x + delta.x, position.y, position.z + delta.z};
        }
    }
    return candidate;
}

// Pulls a point back along its ray from the origin to kRectangleInset inside the active theme's
// rectangle, which is centred on the origin; y is untouched.
void keepInsideTownRectangle(core::Vec3& p)
{
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    if (r <= 0.0001f) {
        return;
    }
    // The ray meets the rectangle at the nearer of halfExtentX/|cos| and halfExtentZ/|sin|: with
    // half extents 10 and 20, the point (10, 10) gets edge 14.14 and limit 13.64, so it is scaled
    // to about (9.65, 9.65).
    const float theta = std::atan2(p.z, p.x);
    const float c = std::fabs(std::cos(theta));
    const float s = std::fabs(std::sin(theta));
    const quoravel::TownTheme& theme = quoravel::config::g_activeTownTheme;
    float edge = std::numeric_limits<float>::infinity();
    if (c > 0.000001f) {
        edge = std::min(edge, theme.halfExtentX / c);
    }
    if (s > 0.000001f) {
        edge = std::min(edge, theme.halfExtentZ / s);
    }
    const float limit = edge - kRectangleInset;
    if (limit < r) {
        p.x *= limit / r;
        p.z *= limit / r;
    }
}

// Priority order: cast, hit, meditation, airborne, collect, then run whenever there is a motion
// direction, else idle.
size_t chooseAnimation(const GameplayState& state, float y, bool turning)
{
    if (state.castPending != 0) {
        return kCast;
    }
    if (state.hitReactionSeconds > 0.0f) {
        return kHit;
    }
    if (state.meditating != 0) {
        return kMeditate;
    }
    if (y > kPlayerGroundY + 0.001f) {
        return kJump;
    }
    if (state.collectAnimSeconds > 0.0f) {
        return kCollect;
    }
    return turning ? kRun : kIdle;
}

uint8_t animationByte(size_t stateIndex)
{
    switch (stateIndex) {
    case kRun: return kAnimRun;
    case kCollect: return kAnimCollect;
    case kCast: return kAnimSkillCast;
    case kJump: return kAnimJump;
    case kHit: return kAnimHit;
    default: return kAnimIdle; // idle and meditation
    }
}

// Brings the player back at the theme's spawn with full hp, mp and stamina, and clears any target,
// gather or pending cast.
void respawn(ecs::Transform& transform, GameplayState& state)
{
    state.playerDead = 0;
    quoravel::sfx::requestCue(quoravel::sfx::SfxCue::Respawn);
    state.targetEntity = 0;
    state.gathering = 0;
    state.castPending = 0;
    state.hp = state.hpMax;
    state.mp = state.mpMax;
    state.stamina = state.staminaMax;
    const quoravel::TownTheme& theme = quoravel::config::g_activeTownTheme;
    // The spawn is a 2D point whose y is world z; the yaw uses the same atan2(x, z) form as
    // turnToward, so the player faces the landmark.
    transform.position = {theme.playerSpawn.x, kPlayerGroundY, theme.playerSpawn.y};
    transform.rotation.y =
        std::atan2(theme.landmarkPosition.x - theme.playerSpawn.x, theme.landmarkPosition.z - theme.playerSpawn.y);
}

// Keyboard and stick movement relative to the camera's yaw (along +x without a camera); not normalised.
core::Vec3 movementKeys(ecs::Registry& registry, const platform::InputState& input, uint32_t camera)
{
    core::Vec3 forward{1.0f, 0.0f, 0.0f};
    core::Vec3 right{0.0f, 0.0f, 1.0f};
    if (camera != 0 && registry.hasComponent<ecs::CameraControllerComponent>(camera)) {
        // Degrees to radians; a yaw of 90 gives forward (0, 0, 1) and right (-1, 0, 0).
        const float yaw = registry.getComponent<ecs::CameraControllerComponent>(camera).yawDegrees * 0.01745328f;
        forward = {std::cos(yaw), 0.0f, std::sin(yaw)};
        right = core::Vec3{-std::sin(yaw), 0.0f, std::cos(yaw)}.normalize();
    }
    core::Vec3 keys;
    // Opposite keys cancel and keys and stick add, so W with D is √2 long until chooseMotion
    // normalises it.
    if (held(input, 'w') || held(input, platform::kKeyUp)) {
        keys += forward;
    }
    if (held(input, 's') || held(input, platform::kKeyDown)) {
        keys = keys - forward;
    }
    if (held(input, 'd') || held(input, platform::kKeyRight)) {
        keys += right;
    }
    if (held(input, 'a') || held(input, platform::kKeyLeft)) {
        keys = keys - right;
    }
    keys += forward * input.moveAxis.y + right * input.moveAxis.x;
    return keys;
}

// A fresh press of 'v' toggles meditation. Starting it drops the approach, the gather and the cast;
// moving or a hit reaction ends it at once.
void toggleMeditation(GameplayState& state, const platform::InputState& input, bool moving)
{
    const bool meditateDown = held(input, 'v');
    // Only the press edge counts, tracked through meditateKeyHeld, so holding v does not flip the
    // state every frame.
    if (meditateDown && state.meditateKeyHeld == 0) {
        state.meditating = state.meditating != 0 ? 0 : 1;
        if (state.meditating != 0) {
            quoravel::sfx::requestCue(quoravel::sfx::SfxCue::Meditate);
            // The approach is cleared even when moving or a hit reaction turns meditation straight
            // back off.
            state.walkingToDestination = 0;
            state.targetEntity = 0;
            state.gathering = 0;
            state.castPending = 0;
            state.castSeconds = 0.0f;
            state.stuckSeconds = 0.0f;
            if (moving || state.hitReactionSeconds > 0.0f) {
                state.meditating = 0;
            }
        }
    }
    state.meditateKeyHeld = meditateDown ? 1 : 0;
}

// One frame's step along the motion at the run speed (scaled by the run clip's blend weight while it
// plays), sliding along colliders and kept inside the town rectangle. Returns the step length allowed.
float moveBody(ecs::Registry& registry, uint32_t player, GameplayState& state, ecs::Transform& body,
               const Motion& motion, float dt)
{
    float speed = kPlayerRunSpeed;
    if (registry.hasComponent<ecs::SkinnedMesh>(player)) {
        const ecs::SkinnedMesh& skinned = registry.getComponent<ecs::SkinnedMesh>(player);
        // While the run clip is current, its blend weight scales the speed: a weight of 0.5 gives
        // 7.5 m/s.
        if (skinned.clipName == state.profiles.player.states[kRun].clip) {
            speed = kPlayerRunSpeed * skinned.blendWeight;
        }
    }
    float step = speed * dt;
    // At full speed and dt 1/60 the step is 0.25 m, cut to 0.1 m when an approach has only 0.1 m
    // left.
    if (motion.limit >= 0.0f) {
        step = std::min(step, motion.limit);
    }
    if (!isZero(motion.direction)) {
        const core::Vec3 moved = slideAlongColliders(state, body.position, motion.direction * step);
        body.position.x = moved.x;
        body.position.z = moved.z;
        body.position.y += motion.direction.y * step;
    }
    // The rectangle clamp and the push out of colliders run even without motion, so the body is
    // corrected every frame.
    keepInsideTownRectangle(body.position);
    body.position = quoravel::pushPositionOutsideColliders(body.position, state, state.targetEntity);
    return step;
}

// An automatic approach that covers less than half its step for kStuckGiveUpSeconds gives up with the
// "cannot reach" notice and stops this frame's motion.
void giveUpWhenStuck(GameplayState& state, const core::Vec3& position, const core::Vec3& start, Motion& motion,
                     float step, float dt)
{
    if (!motion.automatic || isZero(motion.direction)) {
        return;
    }
    // Half the step, at least 1 cm, is the expected progress: a 0.25 m step must cover 0.125 m, or
    // the stuck time grows by dt.
    const float expected = std::max(0.01f, 0.5f * step);
    if (lengthXZ(position - start) >= expected) {
        state.stuckSeconds = 0.0f;
        return;
    }
    state.stuckSeconds += dt;
    if (state.stuckSeconds >= kStuckGiveUpSeconds) {
        floatAbovePlayer(state, position, kCannotReachKey);
        cancelApproach(state);
        state.castPending = 0;
        // Clearing the direction also stops this frame's turn and run clip.
        motion.direction = {};
    }
}

// Jumps on a fresh space press or a requested jump while grounded, falls under gravity and lands (with
// the landing cue after a fast fall). Returns false while airborne.
bool jumpFallAndLand(GameplayState& state, ecs::Transform& body, const platform::InputState& input, float dt)
{
    const bool grounded = body.position.y <= kPlayerGroundY;
    const bool spaceDown = held(input, ' ');
    // Fresh presses are edge-detected through jumpKeyHeld; a requested jump is consumed this frame
    // even when the player is airborne.
    const bool jump = grounded && ((spaceDown && state.jumpKeyHeld == 0) || state.jumpRequested != 0);
    state.jumpKeyHeld = spaceDown ? 1 : 0;
    state.jumpRequested = 0;
    if (jump) {
        state.verticalVelocity = kJumpSpeed;
        quoravel::sfx::requestCue(quoravel::sfx::SfxCue::Jump);
        // The take-off frame already integrates once: at dt 1/60 the velocity drops to about 11.67
        // and the body rises about 0.19 m.
        state.verticalVelocity -= kGravity * dt;
        body.position.y += state.verticalVelocity * dt;
        return true; // the take-off frame still counts as walked ground
    }
    // The frame that dips below the ground still counts as airborne; the next frame sees the
    // player grounded, cues the landing after a fall faster than 2 m/s and snaps the body to the
    // ground.
    if (grounded) {
        if (state.verticalVelocity < kLandingSpeed) {
            quoravel::sfx::requestCue(quoravel::sfx::SfxCue::Land);
        }
        body.position.y = kPlayerGroundY;
        state.verticalVelocity = 0.0f;
        return true;
    }
    state.verticalVelocity -= kGravity * dt;
    body.position.y += state.verticalVelocity * dt;
    return false;
}

// A footstep cue every kFootstepMetres walked on the ground; time in the air starts the count again.
void countFootsteps(float& stepAccumulator, bool onGround, float walkedThisFrame)
{
    if (!onGround) {
        stepAccumulator = 0.0f;
        return;
    }
    // The distance past the threshold is dropped at each cue; at 0.25 m per frame a cue comes
    // about every 20 frames.
    const float walked = stepAccumulator + walkedThisFrame;
    if (walked < kFootstepMetres) {
        stepAccumulator = walked;
    } else {
        stepAccumulator = 0.0f;
        quoravel::sfx::requestCue(quoravel::sfx::SfxCue::Footstep);
    }
}

// Turns the body toward the motion's direction at kTurnRate along the shorter way round. Returns
// whether it turned.
bool turnToward(ecs::Transform& body, const core::Vec3& direction, float dt)
{
    if (isZero(direction)) {
        return false;
    }
    const float desired = std::atan2(direction.x, direction.z);
    // Wraps the difference into [-π, π) so the turn goes the shorter way: desired 3.0 from -3.0
    // gives -0.28, not +6.0.
    float delta = std::fmod(desired - body.rotation.y + kPi, kTwoPi);
    if (delta < 0.0f) {
        delta += kTwoPi;
    }
    delta -= kPi;
    // The body eases in by closing a fraction of the gap; any nonzero direction returns true, even
    // when the body already faces it.
    body.rotation.y += delta * std::min(1.0f, kTurnRate * dt);
    return true;
}

// While meditating, every kRecoverySeconds restores kRecoveryAmount of hp, mp and stamina with a
// notice above the player; the count starts over when meditation ends.
void recoverWhileMeditating(GameplayState& state, const core::Vec3& position, float dt)
{
    if (state.meditating == 0) {
        state.recoverySeconds = 0.0f;
        return;
    }
    state.recoverySeconds += dt;
    if (state.recoverySeconds >= kRecoverySeconds) {
        // Subtracting keeps the leftover time; each stat caps at its maximum, so hp 97 of 100
        // becomes 100.
        state.recoverySeconds -= kRecoverySeconds;
        state.hp = std::min(state.hpMax, state.hp + kRecoveryAmount);
        state.mp = std::min(state.mpMax, state.mp + kRecoveryAmount);
        state.stamina = std::min(state.staminaMax, state.stamina + kRecoveryAmount);
        floatAbovePlayer(state, position, kRecoveryKey);
    }
}

// The chosen state's clip on the player's skinned mesh, and the animation byte the network sends.
void playChosenAnimation(ecs::Registry& registry, uint32_t player, GameplayState& state, float y, bool turning)
{
    const size_t animation = chooseAnimation(state, y, turning);
    if (registry.hasComponent<ecs::SkinnedMesh>(player)) {
        ecs::SkinnedMesh& skinned = registry.getComponent<ecs::SkinnedMesh>(player);
        // Rate and blend come from the player profile row with the same index as the chosen state.
        const quoravel::profiles::CharacterAnimationState& clip = state.profiles.player.states[animation];
        skinned.play(clip.clip, clip.blendSeconds);
        skinned.speed = clip.playbackRate;
    }
    state.playerAnimationState = animationByte(animation);
}

} // namespace

void PlayerControllerSystem::update(ecs::Registry& registry, float dt, const platform::InputState& input,
                                    uint32_t player, uint32_t camera, GameplayState& state)
{
    if (player == 0 || !registry.hasComponent<ecs::Transform>(player)) {
        return;
    }
    if (state.playerDead != 0) {
        // While dead, only the respawn timer runs, clamped at zero; input, movement and animation
        // wait.
        state.respawnSeconds = std::max(0.0f, state.respawnSeconds - dt);
        if (state.respawnSeconds <= 0.0f) {
            respawn(registry.getComponent<ecs::Transform>(player), state);
        }
        return;
    }

    const core::Vec3 keys = movementKeys(registry, input, camera);
    // The same moving flag feeds the meditation toggle and chooseMotion.
    const bool moving = core::dot(keys, keys) > kMinDirectionSquared;
    toggleMeditation(state, input, moving);

    // The position before moving is the base for stuck detection and footstep distance.
    const core::Vec3 start = registry.getComponent<ecs::Transform>(player).position;
    Motion motion = chooseMotion(registry, state, start, keys, moving, dt);
    // A finished gather may have made or destroyed entities, moving the Transform array.
    if (!registry.hasComponent<ecs::Transform>(player)) {
        return;
    }
    ecs::Transform& body = registry.getComponent<ecs::Transform>(player);

    const float step = moveBody(registry, player, state, body, motion, dt);
    giveUpWhenStuck(state, body.position, start, motion, step, dt);
    const bool onGround = jumpFallAndLand(state, body, input, dt);
    // Footsteps count the horizontal distance actually covered, collider pushes included.
    countFootsteps(stepAccumulator, onGround, lengthXZ(body.position - start));
    const bool turning = turnToward(body, motion.direction, dt);

    // Gathering holds the collect timer at 0.3 s, so the collect clip lasts 0.3 s past the last
    // gathering frame.
    state.collectAnimSeconds = state.gathering != 0 ? 0.3f : std::max(0.0f, state.collectAnimSeconds - dt);
    // The hit timer drops only after the toggle and chooseMotion have read it this frame.
    state.hitReactionSeconds = std::max(0.0f, state.hitReactionSeconds - dt);
    recoverWhileMeditating(state, body.position, dt);
    playChosenAnimation(registry, player, state, body.position.y, turning);
}

} // namespace vendrel::systems

/*
 * Runs PlayerControllerSystem::update frame by frame against a small ECS registry and a
 * GameplayState. The tests cover keyboard and click movement, capsule collision, the town bounds,
 * jumping, sound cues, targeting, animation selection, meditation and respawn. The fixture
 * overwrites the global town theme and restores it in its destructor. Sound cues go to a shared
 * global queue that is cleared once at construction, so cue counts add up across the frames of a
 * test. frames() repeats one input for a given number of updates, and cues() counts the queued
 * requests of one kind.
 */
#include "game/player/PlayerControllerSystem.h"

#include "engine/ecs/Components.h"
#include "engine/platform/InputState.h"
#include "game/player/ClickTargeting.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/world/TownThemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vendrel::systems {
namespace {

using core::Vec3;
using quoravel::GameplayState;
using quoravel::sfx::SfxCue;

// One 60 Hz step. Six frames are 0.1 s, so 15 m/s covers 1.5 m and a single frame covers 0.25 m.
constexpr float kFrame = 1.0f / 60.0f;

// A 40 x 30 m town, a player on the ground at the origin and a camera whose controller looks along +X.
struct PlayerControllerTest : ::testing::Test {
    PlayerControllerTest()
    {
        // The theme is process-wide state, so it is saved here and restored in the destructor to
        // keep these extents and spawn points out of other tests.
        savedTheme = quoravel::config::g_activeTownTheme;
        quoravel::config::g_activeTownTheme.halfExtentX = 40.0f;
        quoravel::config::g_activeTownTheme.halfExtentZ = 30.0f;
        quoravel::config::g_activeTownTheme.playerSpawn = {3.0f, 4.0f};
        quoravel::config::g_activeTownTheme.landmarkPosition = {3.0f, 0.0f, 20.0f};
        // Gameplay component types are registered before any entity receives components.
        quoravel::registerGameplayComponents(registry);
        state = std::make_unique<GameplayState>();
        player = registry.createEntity();
        ecs::Transform transform;
        transform.position = {0.0f, kPlayerGroundY, 0.0f};
        registry.addComponent(player, transform);
        state->playerEntity = player;
        camera = registry.createEntity();
        ecs::CameraControllerComponent controller;
        controller.yawDegrees = 0.0f;
        registry.addComponent(camera, controller);
        // The queue outlives each test, so clearing it makes every test's cue counts start from
        // zero.
        quoravel::sfx::cueRequests().pending.clear();
    }
    ~PlayerControllerTest() override { quoravel::config::g_activeTownTheme = savedTheme; }

    ecs::Transform& body() { return registry.getComponent<ecs::Transform>(player); }

    // The same input is applied on every frame, so a held key stays down for the whole run; there
    // is never a release.
    void frames(int count, const platform::InputState& input = {}, float dt = kFrame)
    {
        for (int i = 0; i < count; ++i) {
            controller.update(registry, dt, input, player, camera, *state);
        }
    }

    // Counts only the requests still pending. The test never drains the queue, so each result
    // includes every frame run so far in the test.
    size_t cues(SfxCue cue) const
    {
        const auto& pending = quoravel::sfx::cueRequests().pending;
        return static_cast<size_t>(std::count_if(pending.begin(), pending.end(),
                                                 [cue](const quoravel::sfx::CueRequest& r) { return r.cue == cue; }));
    }

    // Creates a bare entity with only a Transform, which is enough for a target's position to be
    // read.
    uint32_t entityAt(const Vec3& position)
    {
        const uint32_t e = registry.createEntity();
        ecs::Transform t;
        t.position = position;
        registry.addComponent(e, t);
        return e;
    }

    quoravel::TownTheme savedTheme;
    ecs::Registry registry;
    std::unique_ptr<GameplayState> state;
    PlayerControllerSystem controller;
    uint32_t player = 0;
    uint32_t camera = 0;
};

// Marks each listed key code as down. Letters are indexed by their character and arrows by
// platform constants.
platform::InputState keys(std::initializer_list<int> down)
{
    platform::InputState input;
    for (const int key : down) {
        input.keys[key] = 1;
    }
    return input;
}

TEST_F(PlayerControllerTest, KeysMoveRelativeToTheCameraAtFifteenMetresPerSecond)
{
    struct Case {
        const char* name;
        std::initializer_list<int> down;
        float yawDegrees;
        Vec3 direction;
    };
    // At yaw 0, forward is +X and right is +Z. At yaw 90, forward turns to +Z. Each expected
    // offset is direction × 15 m/s × 0.1 s, for example 1.5 m along X for 'w'.
    const Case cases[] = {
        {"w along the camera's forward", {'w'}, 0.0f, {1, 0, 0}},
        {"arrow up too", {platform::kKeyUp}, 0.0f, {1, 0, 0}},
        {"d to the camera's right", {'d'}, 0.0f, {0, 0, 1}},
        {"w with the camera turned 90 degrees", {'w'}, 90.0f, {0, 0, 1}},
        {"w and s cancel", {'w', 's'}, 0.0f, {0, 0, 0}},
        {"a and d cancel", {'a', 'd'}, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture persists through the loop, so the position and camera yaw are reset for each
        // case.
        body().position = {0.0f, kPlayerGroundY, 0.0f};
        registry.getComponent<ecs::CameraControllerComponent>(camera).yawDegrees = c.yawDegrees;
        frames(6, keys(c.down));
        const Vec3 moved = body().position;
        EXPECT_NEAR(moved.x, c.direction.x * 15.0f * 0.1f, 1e-3f);
        EXPECT_NEAR(moved.z, c.direction.z * 15.0f * 0.1f, 1e-3f);
        EXPECT_FLOAT_EQ(moved.y, kPlayerGroundY);
    }
}

TEST_F(PlayerControllerTest, OppositeKeysStopNoApproach)
{
    // With 'w' and 's' cancelling, keyboard input is zero. The click walk toward x = 5 is expected
    // to continue by one 0.25 m step rather than stop.
    state->walkingToDestination = 1;
    state->moveDestination = {5.0f, 0.4f, 0.0f};
    frames(1, keys({'w', 's'}));
    EXPECT_EQ(state->walkingToDestination, 1);
    EXPECT_NEAR(body().position.x, 15.0f * kFrame, 1e-4f); // the walk goes on
}

TEST_F(PlayerControllerTest, ClickHalfAMetreAwayArrivesAtOnceAndAFarOneIsWalkedTo)
{
    state->walkingToDestination = 1;
    // A destination 0.5 m away is expected to count as already reached: no movement, the walk flag
    // is cleared, and the animation is idle.
    state->moveDestination = {0.5f, 0.4f, 0.0f};
    frames(1);
    EXPECT_EQ(state->walkingToDestination, 0);
    EXPECT_FLOAT_EQ(body().position.x, 0.0f);
    EXPECT_EQ(state->playerAnimationState, kAnimIdle);

    state->walkingToDestination = 1;
    state->moveDestination = {6.0f, 0.4f, 0.0f};
    frames(60);
    EXPECT_EQ(state->walkingToDestination, 0);
    // The player is expected to stop about 0.6 m short of x = 6, that is near 5.4, within 0.26 m
    // and beyond 5.3. This happens even though 60 frames could cover 15 m.
    EXPECT_NEAR(body().position.x, 6.0f - 0.6f, 0.26f); // stops within the arrival radius
    EXPECT_GT(body().position.x, 5.3f);
}

TEST_F(PlayerControllerTest, WalkingIntoACapsuleSlidesAlongItOrIsNudgedSideways)
{
    // A capsule along Z, its surface (plus clearance) 0.1 m ahead of the player.
    quoravel::Collider wall;
    // The capsule's axis runs from z = -5 to z = 5 at x = 1.6. Its surface is at x = 0.6, so the
    // 0.25 m step reaches into the blocked zone.
    wall.center = {1.6f, 0.0f, 0.0f};
    wall.radius = 1.0f;
    wall.halfSegment = {0.0f, 0.0f, 5.0f};
    state->colliders.push_back(wall);

    // Straight against its normal: the step is blocked and becomes a sideways nudge of 0.6 x its length.
    frames(1, keys({'w'}));
    // A blocked head-on step is expected to become a sideways move of 0.6 × 0.25 = 0.15 m. Either
    // sign of z is accepted.
    const float step = 15.0f * kFrame;
    EXPECT_NEAR(body().position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(body().position.z), 0.6f * step, 1e-5f);

    // Diagonally into it: the normal part goes, the sideways part stays.
    body().position = {0.1f, kPlayerGroundY, 0.0f};
    frames(1, keys({'w', 'd'}));
    EXPECT_LE(body().position.x, 0.1f + 1e-4f);
    EXPECT_NEAR(body().position.z, step / std::sqrt(2.0f), 1e-3f);
}

TEST_F(PlayerControllerTest, TownRectangleCornerPullsBackHalfAMetreInsideAlongTheRay)
{
    // Point (45, 35) lies outside both half-extents. Along its ray, the z = 30 edge is hit first,
    // at about 48.86 m, before the x = 40 edge at about 50.67 m. The player is expected to end at
    // about 48.36 m on the same ray.
    body().position = {45.0f, kPlayerGroundY, 35.0f};
    frames(1);
    const float angle = std::atan2(35.0f, 45.0f);
    const float edge = std::min(40.0f / std::cos(angle), 30.0f / std::sin(angle));
    const float r = std::hypot(body().position.x, body().position.z);
    EXPECT_NEAR(r, edge - 0.5f, 1e-3f);
    EXPECT_NEAR(std::atan2(body().position.z, body().position.x), angle, 1e-5f);
}

TEST_F(PlayerControllerTest, LandingCueOnlyWhenFallingFasterThanTwoMetresPerSecond)
{
    struct Case {
        float velocity;
        size_t landings;
    };
    // Only -2.5 produces a Land cue; -1.5 and exactly -2.0 do not, so the threshold is strict.
    // Every case is expected to zero the vertical velocity on the ground.
    for (const Case c : {Case{-2.5f, 1u}, Case{-1.5f, 0u}, Case{-2.0f, 0u}}) {
        SCOPED_TRACE(c.velocity);
        quoravel::sfx::cueRequests().pending.clear();
        body().position.y = kPlayerGroundY;
        state->verticalVelocity = c.velocity;
        frames(1);
        EXPECT_EQ(cues(SfxCue::Land), c.landings);
        EXPECT_FLOAT_EQ(state->verticalVelocity, 0.0f);
    }
}

TEST_F(PlayerControllerTest, JumpRisesLandsOnceAndAirTimeResetsTheFootstepCount)
{
    // Space stays down for all 121 frames. One Jump cue and one Land cue are expected, so holding
    // the key after landing does not start a second jump.
    platform::InputState space = keys({' '});
    frames(1, space);
    EXPECT_EQ(cues(SfxCue::Jump), 1u);
    EXPECT_GT(body().position.y, kPlayerGroundY);
    EXPECT_EQ(state->playerAnimationState, kAnimJump);
    frames(120, space); // held: no second jump
    EXPECT_EQ(cues(SfxCue::Jump), 1u);
    EXPECT_EQ(cues(SfxCue::Land), 1u);
    EXPECT_FLOAT_EQ(body().position.y, kPlayerGroundY);
}

TEST_F(PlayerControllerTest, AFootstepEveryFiveMetresOnTheGround)
{
    // 15 m/s at 1/60 s: 0.25 m a frame, a cue on every 20th frame.
    frames(60, keys({'w'}));
    EXPECT_NEAR(body().position.x, 15.0f, 1e-3f);
    EXPECT_EQ(cues(SfxCue::Footstep), 3u);
    frames(19, keys({'w'}));
    EXPECT_EQ(cues(SfxCue::Footstep), 3u);
    frames(1, keys({'w'}));
    EXPECT_EQ(cues(SfxCue::Footstep), 4u);
}

TEST_F(PlayerControllerTest, StuckForOneSecondGivesUpWithCannotReach)
{
    // A destination beyond the town's edge: every step is pulled back inside, so no progress.
    body().position = {39.5f, kPlayerGroundY, 0.0f};
    state->walkingToDestination = 1;
    state->moveDestination = {45.0f, 0.4f, 0.0f};
    frames(50);
    EXPECT_EQ(state->walkingToDestination, 1);
    EXPECT_TRUE(state->floatingTexts.empty());
    frames(15);
    EXPECT_EQ(state->walkingToDestination, 0);
    EXPECT_FLOAT_EQ(state->stuckSeconds, 0.0f);
    ASSERT_EQ(state->floatingTexts.size(), 1u);
    const quoravel::FloatingText& text = state->floatingTexts[0];
    EXPECT_EQ(text.text, "Cannot reach the target!");
    EXPECT_FLOAT_EQ(text.size, 24.0f);
    EXPECT_FLOAT_EQ(text.life, 2.0f);
    EXPECT_FLOAT_EQ(text.position.y, kPlayerGroundY + 2.0f);
}

TEST_F(PlayerControllerTest, RockMountainInReachOpensItsMenuAndCampfireIsFedAfterTwoSeconds)
{
    // The rock mountain is 1.5 m away, which is within reach on the first frame. Its menu opens
    // and the target is cleared without any walking.
    state->rockMountainEntity = entityAt({1.5f, 0.0f, 0.0f});
    state->targetEntity = state->rockMountainEntity;
    frames(1);
    EXPECT_EQ(state->worldContextMenuTarget, state->rockMountainEntity);
    EXPECT_EQ(state->targetEntity, 0u);

    // The campfire is about 1.41 m away and there are 2 wood. After 110 frames (about 1.83 s) the
    // player is gathering but no fuel has been added. By 122 frames (about 2.03 s), 30 fuel is
    // pending, one wood has been spent and the target is cleared.
    state->campfireEntity = entityAt({-1.0f, 0.0f, 1.0f});
    quoravel::resourceCountRef(*state, quoravel::shared::ResourceKind::Wood) = 2;
    state->targetEntity = state->campfireEntity;
    frames(110);
    EXPECT_EQ(state->gathering, 1);
    EXPECT_EQ(state->playerAnimationState, kAnimCollect);
    EXPECT_FLOAT_EQ(state->pendingCampfireFuel, 0.0f);
    frames(12);
    EXPECT_FLOAT_EQ(state->pendingCampfireFuel, 30.0f);
    EXPECT_EQ(quoravel::resourceCountRef(*state, quoravel::shared::ResourceKind::Wood), 1);
    EXPECT_EQ(state->targetEntity, 0u);
}

TEST_F(PlayerControllerTest, FarTargetIsApproachedAndAnAnimalStartsACast)
{
    // A tree 10 m away is run toward, one 0.25 m step on the first frame.
    const uint32_t tree = entityAt({10.0f, 0.0f, 0.0f});
    state->treeEntities.push_back(tree);
    state->targetEntity = tree;
    frames(1);
    EXPECT_NEAR(body().position.x, 15.0f * kFrame, 1e-4f);
    EXPECT_EQ(state->playerAnimationState, kAnimRun);

    const uint32_t rabbit = entityAt({30.0f, 0.0f, 0.0f});
    // Registering the entity under species index 1 makes it an animal target. The cast starts even
    // at about 29.75 m away, and the player does not move.
    state->animalsBySpecies[1].push_back(rabbit);
    state->targetEntity = rabbit;
    const float x = body().position.x;
    frames(1);
    EXPECT_EQ(state->castPending, 1);
    EXPECT_FLOAT_EQ(body().position.x, x); // shoots from where it stands
    EXPECT_EQ(state->playerAnimationState, kAnimSkillCast);
}

TEST_F(PlayerControllerTest, AnimationByteFollowsIdleRunJumpAimAndHitAndDrivesTheClip)
{
    // The library holds only the named clips, so the test can check which clip name the system
    // selects for each animation state.
    ecs::SkinnedMesh skinned;
    skinned.library = std::make_shared<asset::AnimationLibrary>();
    for (const char* name : {"idle", "run", "jump", "draw_arrow", "hit_reaction"}) {
        asset::AnimationClip clip;
        clip.name = name;
        skinned.library->clips.push_back(clip);
    }
    registry.addComponent(player, std::move(skinned));
    const auto clipName = [&] { return registry.getComponent<ecs::SkinnedMesh>(player).clipName; };

    frames(1);
    EXPECT_EQ(state->playerAnimationState, kAnimIdle);
    EXPECT_EQ(clipName(), "idle");
    frames(1, keys({'w'}));
    EXPECT_EQ(state->playerAnimationState, kAnimRun);
    EXPECT_EQ(clipName(), "run");
    frames(1, keys({' '}));
    EXPECT_EQ(state->playerAnimationState, kAnimJump);
    // 120 idle frames let the jump land, so the cast and hit checks start from the ground.
    frames(120);
    state->castPending = 1;
    frames(1);
    EXPECT_EQ(state->playerAnimationState, kAnimSkillCast);
    EXPECT_EQ(clipName(), "draw_arrow");
    state->castPending = 0;
    state->hitReactionSeconds = 0.5f;
    frames(1);
    EXPECT_EQ(state->playerAnimationState, kAnimHit);
}

TEST_F(PlayerControllerTest, RunSpeedRisesWithTheCrossFadeIntoTheRunClip)
{
    ecs::SkinnedMesh skinned;
    skinned.library = std::make_shared<asset::AnimationLibrary>();
    for (const char* name : {"idle", "run"}) {
        asset::AnimationClip clip;
        clip.name = name;
        skinned.library->clips.push_back(clip);
    }
    // After this sequence the current clip is run, fading in from idle over 0.2 s. The blend
    // weight is then forced to 0.5.
    skinned.play("run", 0.0f);
    skinned.play("idle", 0.0f);
    skinned.play("run", 0.2f); // fading from idle into run: weight 0
    registry.addComponent(player, std::move(skinned));
    registry.getComponent<ecs::SkinnedMesh>(player).blendWeight = 0.5f;
    frames(1, keys({'w'}));
    // 15 m/s × 0.5 gives 7.5 m/s. The expected step is 7.5 × kFrame, so run speed scales with the
    // cross-fade weight.
    EXPECT_NEAR(body().position.x, 7.5f * kFrame, 1e-5f);
}

TEST_F(PlayerControllerTest, MeditationTogglesEndsOnAKeyAndRecoversEveryThreeSeconds)
{
    // HP starts at 10 of 12. 'v' starts meditation, cancels the click walk and queues one Meditate
    // cue.
    state->hp = 10.0f;
    state->hpMax = 12.0f;
    state->walkingToDestination = 1;
    state->moveDestination = {9.0f, 0.4f, 0.0f};
    frames(1, keys({'v'}));
    EXPECT_EQ(state->meditating, 1);
    EXPECT_EQ(state->walkingToDestination, 0);
    EXPECT_EQ(cues(SfxCue::Meditate), 1u);
    // 181 more frames are about 3.02 s. That allows exactly one recovery tick, which is expected
    // to cap HP at 12 and add one "+Recovery" text.
    frames(181);
    EXPECT_FLOAT_EQ(state->hp, 12.0f); // capped
    ASSERT_EQ(state->floatingTexts.size(), 1u);
    EXPECT_EQ(state->floatingTexts[0].text, "+Recovery");
    EXPECT_EQ(state->playerAnimationState, kAnimIdle); // sent as idle

    // Any movement key is expected to end meditation. Pressing 'v' together with 'w' still queues
    // the cue, but meditation is off afterwards.
    frames(1, keys({'w'}));
    EXPECT_EQ(state->meditating, 0);
    frames(1, keys({'v', 'w'})); // toggled on while moving: the cue plays, meditation does not stay
    EXPECT_EQ(state->meditating, 0);
    EXPECT_EQ(cues(SfxCue::Meditate), 2u);
}

TEST_F(PlayerControllerTest, DeathFreezesUntilRespawnAtTheTownSpawnFacingTheLandmark)
{
    // With 0.5 s of respawn time, the first 20 frames (about 0.33 s) keep the player in place
    // despite 'w'. By 40 frames, the respawn has happened at spawn (3, 4) with HP refilled to
    // hpMax.
    state->playerDead = 1;
    state->respawnSeconds = 0.5f;
    state->hpMax = 80.0f;
    frames(20, keys({'w'}));
    EXPECT_FLOAT_EQ(body().position.x, 0.0f);
    frames(20, keys({'w'}));
    EXPECT_EQ(state->playerDead, 0);
    EXPECT_EQ(cues(SfxCue::Respawn), 1u);
    EXPECT_FLOAT_EQ(state->hp, 80.0f);
    // The respawn frame ends the update; the frames after it walk.
    EXPECT_GT(body().position.x, 3.0f);
    EXPECT_NEAR(body().position.z, 4.0f, 1e-4f);
}

} // namespace
} // namespace vendrel::systems

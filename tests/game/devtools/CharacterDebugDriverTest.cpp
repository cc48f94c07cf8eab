// The character debug driver over a registry with a player and a counting skill behaviour.

#include "game/devtools/CharacterDebugDriver.h"

#include "engine/ecs/Components.h"
#include "game/combat/ArrowComponent.h"
#include "game/combat/SkillRegistry.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace vendrel;
using quoravel::GameplayState;
using quoravel::combat::SkillId;

// The key is hashed into the id at compile time; the fixture registers the skill under this id and
// also makes it the studio's chosen debug skill, so every cast the driver makes lands in
// CountingBehavior.
constexpr SkillId kSkill = quoravel::combat::skillIdFromKey("test.volley");

// Records the target of each cast it receives, so the number of casts is the length of the vector
// the fixture owns.
struct CountingBehavior final : quoravel::combat::ISkillBehavior {
    explicit CountingBehavior(std::vector<core::Vec3>* targets) : targets(targets) {}
    void onCast(const quoravel::combat::SkillCastContext& context) override { targets->push_back(context.target); }
    std::vector<core::Vec3>* targets;
};

struct DriverFixture : ::testing::Test {
    DriverFixture()
    {
        quoravel::registerGameplayComponents(registry);
        state.playerEntity = registry.createEntity();
        registry.addComponent(state.playerEntity, ecs::Transform{});
        quoravel::combat::SkillDefinition definition;
        definition.id = kSkill;
        definition.key = "test.volley";
        skills.registerSkill(definition, std::make_unique<CountingBehavior>(&casts), nullptr);
        quoravel::combat::SkillVfxProfile profile;
        // The tests' timings follow from this 0.5 s wind-up: the first auto-repeat cast comes at
        // 0.5 s, and hold wind-up keeps the timer at 0.5.
        profile.windupDurationSeconds = 0.5f;
        state.profiles.skillVfx[static_cast<uint32_t>(kSkill)] = profile;
        state.characterDebugSkillId = kSkill;
        // With the studio open and a skill chosen, the driver takes over casting; the close test
        // clears this flag to see it let go.
        state.characterDebugStudioOpen = 1;
    }
    // Runs frames of 1/60 s for `seconds`; returns the times of the casts.
    std::vector<float> run(float seconds)
    {
        std::vector<float> times;
        // Rounded rather than truncated, so 0.25 s gives exactly 15 frames and 4.0 s gives 240.
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            const size_t before = casts.size();
            driver.update(registry, state, skills, nullptr, 1.0f / 60.0f);
            // The clock moves after the update, so a cast made during the 30th frame is stamped
            // 0.5 rather than 29/60.
            clock += 1.0f / 60.0f;
            // Casts are found by growth of the vector, so a frame with two casts still records one
            // time.
            if (casts.size() > before) {
                times.push_back(clock);
            }
        }
        return times;
    }

    ecs::Registry registry;
    GameplayState state;
    quoravel::combat::SkillRegistry skills;
    quoravel::debugtools::CharacterDebugDriver driver;
    std::vector<core::Vec3> casts;
    float clock = 0.0f;
};

TEST_F(DriverFixture, AutoRepeatCastsAfterTheWindupThenEveryWindupPlusPause)
{
    state.characterDebugSkillMode = 1;
    const std::vector<float> times = run(4.0f);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.5f, 1.0f / 60.0f + 1e-4f);
    // 1.3 s is the 0.5 s wind-up plus a 0.8 s pause; with casts near 0.5, 1.8 and 3.1, the next
    // one (about 4.4) falls after the 4 s run, hence exactly three.
    EXPECT_NEAR(times[1] - times[0], 1.3f, 2.0f / 60.0f);
    EXPECT_NEAR(times[2] - times[1], 1.3f, 2.0f / 60.0f);
}

TEST_F(DriverFixture, HoldWindupNeverCastsAndChangingTheModeRestartsTheWindup)
{
    state.characterDebugSkillMode = 2;
    state.characterDebugHoldPhase = 0;
    EXPECT_TRUE(run(3.0f).empty());
    EXPECT_EQ(state.castPending, 1) << "the wind-up flag stays set";
    // The timer is held at the full wind-up instead of counting down.
    EXPECT_FLOAT_EQ(driver.windupTimer, 0.5f);

    state.characterDebugSkillMode = 1;
    // 15 frames is not yet the 0.5 s wind-up; the 18 frames that follow pass it, so exactly one
    // cast appears.
    run(0.25f);
    EXPECT_TRUE(casts.empty()) << "auto repeat starts a fresh 0.5 s wind-up";
    EXPECT_EQ(run(0.3f).size(), 1u);
}

TEST_F(DriverFixture, HoldFlightSlowsArrowsAndWaitsForTheLastOneToLand)
{
    state.characterDebugSkillMode = 2;
    state.characterDebugHoldPhase = 2;
    const ecs::Entity arrow = registry.createEntity();
    // A live arrow keeps hold flight waiting; destroying it below starts the interval.
    registry.addComponent(arrow, systems::combat::ArrowComponent{});
    EXPECT_TRUE(run(2.0f).empty());
    EXPECT_FLOAT_EQ(state.arrowTimeScale, 0.1f);
    registry.destroyEntity(arrow);
    const std::vector<float> times = run(1.0f);
    ASSERT_EQ(times.size(), 1u);
    // The clock already stands at 2.0 from the first run, so the cast comes about 0.8 s after the
    // arrow is gone.
    EXPECT_NEAR(times[0] - 2.0f, 0.8f, 1.0f / 60.0f + 1e-4f) << "one interval after the last arrow";
}

TEST_F(DriverFixture, HoldImpactQueuesTheImpactPhaseAtTheTargetWithoutCasting)
{
    state.characterDebugSkillMode = 2;
    state.characterDebugHoldPhase = 3;
    const ecs::Entity target = registry.createEntity();
    ecs::Transform t;
    // A target at x 3, z 4 gives the yaw atan2(3, 4), about 0.64 rad.
    t.position = {3.0f, 0.0f, 4.0f};
    registry.addComponent(target, t);
    state.characterDebugTargetEntity = target;
    EXPECT_TRUE(run(1.7f).empty());
    ASSERT_EQ(state.pendingSkillPhaseRequests.size(), 2u);
    EXPECT_EQ(state.pendingSkillPhaseRequests[0].phase, 3);
    EXPECT_FLOAT_EQ(state.pendingSkillPhaseRequests[0].position.z, 4.0f);
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(state.playerEntity).rotation.y, std::atan2(3.0f, 4.0f), 1e-5f)
        << "the player faces the target";
}

TEST_F(DriverFixture, ClosingTheStudioGivesBackThePendingSkillAndTheArrowSpeed)
{
    // A different skill is pending first, so the test can tell the driver's own skill from the one
    // given back on close.
    const SkillId before = quoravel::combat::skillIdFromKey("core_actions.normal_shoot");
    state.pendingSkillId = before;
    state.characterDebugSkillMode = 2;
    state.characterDebugHoldPhase = 2;
    state.characterDebugForceState = 1;
    state.characterDebugForcedState = 4; // collect
    run(0.1f);
    EXPECT_EQ(state.pendingSkillId, kSkill);
    EXPECT_FLOAT_EQ(state.collectAnimSeconds, 1.0f) << "the collect pose is refreshed";
    state.characterDebugStudioOpen = 0;
    // A single frame after closing is enough for the driver to restore the pending skill, arrow
    // speed, wind-up flag and collect timer.
    run(1.0f / 60.0f);
    EXPECT_FALSE(driver.active);
    EXPECT_EQ(state.pendingSkillId, before);
    EXPECT_FLOAT_EQ(state.arrowTimeScale, 1.0f);
    EXPECT_EQ(state.castPending, 0);
    EXPECT_FLOAT_EQ(state.collectAnimSeconds, 0.0f);
}

} // namespace

/*
 * Tests how a saved login location from the server is checked and then put on the player.
 * `usableLoginLocation` is checked against a case table. Locations with an unknown town or
 * non-finite values fall back to the Blue Dragon town with no position. Finite values that are too
 * large are clamped. `applySavedLoginPosition` moves the player's Transform and records the
 * location only if three things hold: the town matches the current town, the location has a
 * position, and the player has a Transform.
 */
#include "game/shell/SavedPosition.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vendrel::quoravel {
namespace {

using shared::SavedLoginLocation;
using shared::TownId;

// Non-finite values used to build locations that must be rejected.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The fallback town as a raw number, to compare with the location's town field.
constexpr uint8_t kBlueDragon = static_cast<uint8_t>(TownId::BlueDragonContinent);

TEST(SavedPositionTest, ServerLocationIsUsedOnlyWhenItIsAKnownTownWithFiniteValues)
{
    // Location fields are, in order: town, hasPosition, x, y, z, yaw.
    struct Case {
        const char* name;
        SavedLoginLocation saved;
        SavedLoginLocation expected;
    };
    // Storm town's rectangle is 100 x 100 m either side of the origin.
    const Case cases[] = {
        {"valid spot", {2, 1, 12.0f, 1.4f, -30.0f, 1.5f}, {2, 1, 12.0f, 1.4f, -30.0f, 1.5f}},
        {"town without position", {4, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0}},
        {"town 9", {9, 1, 1.0f, 1.0f, 1.0f, 0.0f}, {kBlueDragon, 0, 0, 0, 0, 0}},
        {"town 255 without position", {255, 0, 0, 0, 0, 0}, {kBlueDragon, 0, 0, 0, 0, 0}},
        {"NaN x", {2, 1, kNaN, 1.4f, 3.0f, 0.0f}, {kBlueDragon, 0, 0, 0, 0, 0}},
        {"NaN yaw", {2, 1, 1.0f, 1.4f, 3.0f, kNaN}, {kBlueDragon, 0, 0, 0, 0, 0}},
        {"infinite z", {2, 1, 1.0f, 1.4f, -kInf, 0.0f}, {kBlueDragon, 0, 0, 0, 0, 0}},
        {"huge x and z", {2, 1, 1e30f, 1.4f, -3e38f, 0.5f}, {2, 1, 100.0f, 1.4f, -100.0f, 0.5f}},
        {"huge height", {2, 1, 5.0f, 1e30f, 5.0f, 0.0f}, {2, 1, 5.0f, 50.0f, 5.0f, 0.0f}},
        {"below the ground", {2, 1, 5.0f, -1e9f, 5.0f, 0.0f}, {2, 1, 5.0f, 0.4f, 5.0f, 0.0f}},
    };
    // Clamping shown by the rows: x and z are limited to ±100, height is capped at 50, and
    // anything below the ground is raised to 0.4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedLoginLocation used = usableLoginLocation(c.saved);
        EXPECT_EQ(used.town, c.expected.town);
        EXPECT_EQ(used.hasPosition, c.expected.hasPosition);
        // Coordinates are checked only when a position is expected; rejected rows are judged by
        // town and flag alone.
        if (c.expected.hasPosition) {
            EXPECT_FLOAT_EQ(used.x, c.expected.x);
            EXPECT_FLOAT_EQ(used.y, c.expected.y);
            EXPECT_FLOAT_EQ(used.z, c.expected.z);
            EXPECT_FLOAT_EQ(used.yaw, c.expected.yaw);
        }
    }
}

// The player spawns at (25, 1.4, 3) in Storm town, which matches town 2 in the locations below.
class AppliedPositionTest : public ::testing::Test {
protected:
    AppliedPositionTest()
    {
        registerGameplayComponents(registry);
        state.playerEntity = registry.createEntity();
        registry.addComponent(state.playerEntity, ecs::Transform{{25.0f, 1.4f, 3.0f}, {}, {1.0f, 1.0f, 1.0f}});
        state.currentTown = TownId::StormTown;
    }
    // The Transform is looked up fresh on every call, so each check sees the latest write.
    const ecs::Transform& player() { return registry.getComponent<ecs::Transform>(state.playerEntity); }

    ecs::Registry registry;
    GameplayState state;
};

TEST_F(AppliedPositionTest, SameTownPutsThePlayerThereAndRecordsIt)
{
    // Position and yaw are copied as given; yaw goes into rotation.y.
    ASSERT_TRUE(applySavedLoginPosition(registry, state, {2, 1, 12.0f, 2.0f, -30.0f, 1.5f}));
    EXPECT_FLOAT_EQ(player().position.x, 12.0f);
    EXPECT_FLOAT_EQ(player().position.y, 2.0f);
    EXPECT_FLOAT_EQ(player().position.z, -30.0f);
    EXPECT_FLOAT_EQ(player().rotation.y, 1.5f);
    EXPECT_EQ(state.appliedSavedLocation.known, 1);
    EXPECT_EQ(state.appliedSavedLocation.town, TownId::StormTown);
    EXPECT_FLOAT_EQ(state.appliedSavedLocation.yaw, 1.5f);
}

TEST_F(AppliedPositionTest, OtherTownNoPositionOrNoTransformLeaveThePlayerAtTheSpawn)
{
    // A town mismatch must leave the spawn alone even though the location has a valid position.
    state.currentTown = TownId::BlueDragonContinent; // the coordinator fell back to town 5
    EXPECT_FALSE(applySavedLoginPosition(registry, state, {2, 1, 12.0f, 2.0f, -30.0f, 1.5f}));
    state.currentTown = TownId::StormTown;
    // A hasPosition of 0 is refused even in the matching town.
    EXPECT_FALSE(applySavedLoginPosition(registry, state, {2, 0, 12.0f, 2.0f, -30.0f, 1.5f}));
    EXPECT_FLOAT_EQ(player().position.x, 25.0f);
    EXPECT_FLOAT_EQ(player().position.z, 3.0f);
    // The spawned entity is kept so the test can confirm that the failed call left its Transform
    // untouched.
    const uint32_t spawned = state.playerEntity;
    state.playerEntity = registry.createEntity(); // a player without a Transform
    EXPECT_FALSE(applySavedLoginPosition(registry, state, {2, 1, 12.0f, 2.0f, -30.0f, 1.5f}));
    // None of the three refusals record the location.
    EXPECT_EQ(state.appliedSavedLocation.known, 0);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Transform>(spawned).position.x, 25.0f);
}

} // namespace
} // namespace vendrel::quoravel

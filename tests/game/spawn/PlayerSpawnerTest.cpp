/*
 * Tests spawnPlayer, which loads the player skin and its eight clips and places the player at the
 * theme's spawn point, turned toward the landmark. It also hands out the bow, arrow and two wings
 * through BowAttachment and GameplayState. A failed load must still leave the player entity alive
 * but bare, while a null registry only logs one error and creates nothing.
 */
#include "game/spawn/PlayerSpawner.h"

#include "engine/ecs/Components.h"
#include "game/spawn/CharacterClips.h"
#include "game/state/GameplayComponents.h"
#include "tests/game/spawn/SpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vendrel::quoravel {
namespace {

using test::RigKind;
using test::writeRig;

// The eight files loadPlayerSkinAndClips reads; main.glb also provides the skin, so writing all
// eight lets every load succeed.
constexpr const char* kPlayerClipFiles[] = {
    "assets/models/main-char/idle.glb",     "assets/models/main-char/jump.glb",
    "assets/models/main-char/main.glb",     "assets/models/main-char/collect.glb",
    "assets/models/main-char/swimming.glb", "assets/models/main-char/Sitting.glb",
    "assets/models/main-char/StandingDrawArrow.glb", "assets/models/main-char/HitReaction.glb",
};

class PlayerSpawnerTest : public test::SpawnFixture {
protected:
    // ASSERT_TRUE inside this void helper returns only from the helper, so a failed write does not
    // by itself stop the calling test.
    void writePlayerFiles()
    {
        for (const char* file : kPlayerClipFiles) {
            ASSERT_TRUE(writeRig(file));
        }
    }

    bool inTownEntities(ecs::Entity entity) const
    {
        return std::find(state.townEntities.begin(), state.townEntities.end(), entity) != state.townEntities.end();
    }
};

TEST_F(PlayerSpawnerTest, PlayerFacesTheLandmarkAndCarriesItsGear)
{
    writePlayerFiles();
    spawnPlayer(context, state);

    const ecs::Entity player = state.playerEntity;
    ASSERT_TRUE(registry.isAlive(player));
    ASSERT_TRUE(registry.hasComponent<ecs::Transform>(player));
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(player);
    // Coconut Grove spawn point. The yaw is atan2(landmark.x − x, landmark.z − z) with the
    // landmark at the origin: atan2(−25, −3) ≈ −1.690 radians.
    EXPECT_EQ(transform.position.x, 25.0f);
    EXPECT_EQ(transform.position.y, 1.4f);
    EXPECT_EQ(transform.position.z, 3.0f);
    EXPECT_EQ(transform.rotation.x, 0.0f);
    // The NEAR check pins the number, and the FLOAT_EQ check pins the formula it comes from.
    EXPECT_NEAR(transform.rotation.y, -1.690f, 5e-4f);
    EXPECT_FLOAT_EQ(transform.rotation.y, std::atan2(-25.0f, -3.0f));
    EXPECT_EQ(transform.scale.y, 1.0f);

    ASSERT_TRUE(registry.hasComponent<ecs::SkinnedMesh>(player));
    const ecs::SkinnedMesh& skinned = registry.getComponent<ecs::SkinnedMesh>(player);
    EXPECT_EQ(skinned.clipName, "idle");
    EXPECT_EQ(skinned.library->clips.size(), 8u);
    EXPECT_EQ(skinned.skeleton.parents.size(), 2u);
    ASSERT_TRUE(registry.hasComponent<ecs::MeshRenderer>(player));
    EXPECT_NE(registry.getComponent<ecs::MeshRenderer>(player).vertexBuffer, nullptr);

    ASSERT_TRUE(registry.hasComponent<BowAttachment>(player));
    const BowAttachment& gear = registry.getComponent<BowAttachment>(player);
    EXPECT_EQ(gear.bowEntity, state.bowEntity);
    EXPECT_EQ(gear.arrowEntity, state.arrowEntity);
    EXPECT_EQ(gear.aiming, 0);
    // All four gear pieces must be live, distinct and renderable; the inner loop compares each
    // piece with the ones before it.
    const ecs::Entity gearEntities[] = {gear.bowEntity, gear.arrowEntity, gear.rightWingEntity, gear.leftWingEntity};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(registry.isAlive(gearEntities[i]));
        EXPECT_TRUE(registry.hasComponent<ecs::Transform>(gearEntities[i]));
        EXPECT_TRUE(registry.hasComponent<ecs::MeshRenderer>(gearEntities[i]));
        for (size_t j = 0; j < i; ++j) {
            EXPECT_NE(gearEntities[i], gearEntities[j]);
        }
    }
    // Gear was spawned in the order bow, arrow, right wing, left wing.
    EXPECT_LT(gear.bowEntity, gear.arrowEntity);
    EXPECT_LT(gear.arrowEntity, gear.rightWingEntity);
    EXPECT_LT(gear.rightWingEntity, gear.leftWingEntity);
    // Travel destroys the town list: the wings go with the town, the bow and arrow through their handles.
    EXPECT_TRUE(inTownEntities(gear.rightWingEntity));
    EXPECT_TRUE(inTownEntities(gear.leftWingEntity));
    EXPECT_FALSE(inTownEntities(gear.bowEntity));
    // The player is kept out of the town list, so destroying that list on travel leaves it alive.
    EXPECT_FALSE(inTownEntities(player));
}

TEST_F(PlayerSpawnerTest, SpawnPointFollowsTheActiveTheme)
{
    writePlayerFiles();
    config::g_activeTownTheme = themeForTown(shared::TownId::WhiteStoneTown);
    spawnPlayer(context, state);
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(state.playerEntity);
    // Exact values for White Stone; the yaw check uses that theme's landmark at (−5, −4).
    EXPECT_EQ(transform.position.x, -26.207497f);
    EXPECT_EQ(transform.position.z, 27.01385f);
    EXPECT_FLOAT_EQ(transform.rotation.y, std::atan2(-5.0f + 26.207497f, -4.0f - 27.01385f));
}

TEST_F(PlayerSpawnerTest, FailuresLeaveABarePlayerEntityAndNoGear)
{
    struct Case {
        const char* name;
        void (*prepare)();
        const char* message;
    };
    // Cases run in order: the first writes nothing and must come first, and the next two overwrite
    // main.glb. Captureless lambdas convert to the plain function pointer that Case holds.
    const Case cases[] = {
        {"missing skin", [] {}, "Failed to load player skin: assets/models/main-char/main.glb"},
        {"no clip", [] { ASSERT_TRUE(writeRig(kPlayerSkinPath, RigKind::Unanimated)); },
         "Failed to load any player animation clips"},
        {"no joint", [] { ASSERT_TRUE(writeRig(kPlayerSkinPath, RigKind::Jointless)); },
         "Failed to spawn skinned player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // The registry is shared across cases, so each case counts alive entities afresh and uses
        // a fresh state; players from earlier cases stay alive.
        GameplayState fresh;
        const uint32_t alive = registry.aliveCount;
        vendrel::test::LogCapture log;
        spawnPlayer(context, fresh);
        EXPECT_TRUE(log.hasError(c.message));
        ASSERT_TRUE(registry.isAlive(fresh.playerEntity));
        EXPECT_EQ(registry.aliveCount, alive + 1); // the player only
        EXPECT_FALSE(registry.hasComponent<ecs::Transform>(fresh.playerEntity));
        EXPECT_FALSE(registry.hasComponent<ecs::MeshRenderer>(fresh.playerEntity));
        EXPECT_FALSE(registry.hasComponent<ecs::SkinnedMesh>(fresh.playerEntity));
        EXPECT_FALSE(registry.hasComponent<BowAttachment>(fresh.playerEntity));
        EXPECT_EQ(fresh.bowEntity, 0u);
        EXPECT_EQ(fresh.arrowEntity, 0u);
        EXPECT_TRUE(fresh.townEntities.empty());
    }
}

TEST_F(PlayerSpawnerTest, WithoutRegistryNothingHappens)
{
    // With no registry the player handle stays 0, unlike the bare entity the load failures leave.
    context.registry = nullptr;
    vendrel::test::LogCapture log;
    spawnPlayer(context, state);
    // A spawn without a registry fails with the player's spawn-failure line and no other.
    EXPECT_EQ(log.count("] [ERROR] Failed to spawn skinned player\n"), 1) << log.all();
    EXPECT_EQ(log.count("\n"), 1) << log.all();
    EXPECT_EQ(state.playerEntity, 0u);
}

} // namespace
} // namespace vendrel::quoravel

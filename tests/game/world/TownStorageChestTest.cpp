/*
 * Tests where spawnStorageChest puts each town's chest and how it sits among the other clickable
 * things. Each town's chest must stand on the gatherable ring around its campfire, clear of the
 * straight way from the spawn to the fire and of the gatherable spots, face the spawn, and go when
 * TownTeardown::destroyTown runs. A second test builds each town with campfire, chest and
 * gatherables and casts click rays from an orbit camera around the spawned player, which must
 * always pick the campfire. The last test covers a spawn on top of the fire, a missing model file
 * and a context with no registry.
 */
#include "game/world/TownStorageChest.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/camera/GameplayCamera.h"
#include "game/player/ClickTargeting.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/world/TownCampfire.h"
#include "game/world/TownGatherables.h"
#include "game/world/TownTeardown.h"
#include "game/world/TownThemes.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

// One triangle with indices 0, 1, 2, written as the chest model so its renderer gets an index
// count of 3.
std::string triangleGlb()
{
    vendrel::test::GltfTestWriter w;
    const int positions = w.addFloats({-1, 0, -1, 1, 0, -1, 0, 2, 1}, "VEC3", 3);
    const int indices = w.addIndices(std::vector<uint16_t>{0, 1, 2});
    w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"indices", indices}}}}});
    w.push("nodes", {{"mesh", 0}});
    const std::vector<uint8_t> bytes = w.glbBytes();
    return {bytes.begin(), bytes.end()};
}

class TownStorageChestTest : public ::testing::Test {
protected:
    TownStorageChestTest()
    {
        // Only the two components the chest needs; the picking test registers the full gameplay
        // set in its own registry.
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        resources.defaultMaterial = std::make_shared<rhi::Material>();
        context = resources.makeGameContext(registry, &device, &assets);
    }
    // The tests assign the global theme, so the saved one is put back for later tests.
    ~TownStorageChestTest() override { config::g_activeTownTheme = savedTheme; }

    const TownTheme savedTheme = config::g_activeTownTheme;
    vendrel::test::ScratchAssetsDirectory scratch;
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameRenderResources resources;
    GameContext context;
    GameplayState state;
};

// The flat distance from `p` to the segment from `a` to `b`.
float distanceToSegment(float px, float pz, float ax, float az, float bx, float bz)
{
    const float ux = bx - ax, uz = bz - az;
    // t is p's projection onto ab as a fraction of its length, clamped to [0, 1] so a point past
    // an end measures to that end: for a = (0, 0) and b = (10, 0), p = (5, 3) gives t = 0.5 and
    // distance 3, and p = (-4, 3) gives t = 0 and distance 5.
    const float t = std::clamp(((px - ax) * ux + (pz - az) * uz) / (ux * ux + uz * uz), 0.0f, 1.0f);
    return std::hypot(px - (ax + ux * t), pz - (az + uz * t));
}

TEST_F(TownStorageChestTest, EveryTownHasItsChestOnTheRingOffTheWayFromTheSpawnToTheFireUntilTheTownGoes)
{
    // Written once; all towns share the fixture's registry, and each pass's teardown removes its
    // chest.
    scratch.writeText(kStorageChestModelPath, triangleGlb());
    for (uint8_t id = 0; id <= 7; ++id) {
        SCOPED_TRACE("town " + std::to_string(id));
        const TownTheme& theme = themeForTown(static_cast<shared::TownId>(id));
        config::g_activeTownTheme = theme;
        state = GameplayState{};
        vendrel::test::LogCapture log;
        spawnStorageChest(context, state);
        const uint32_t chest = state.storageChestEntity;
        ASSERT_TRUE(registry.isAlive(chest));
        EXPECT_EQ(log.err(), "");

        const ecs::Transform& t = registry.getComponent<ecs::Transform>(chest);
        const core::Vec3& fire = theme.campfirePosition;
        // playerSpawn holds x and z, so its .y is a world z below.
        EXPECT_NEAR(std::hypot(t.position.x - fire.x, t.position.z - fire.z), kGatherableRingRadius, 1e-3f);
        EXPECT_EQ(t.position.y, fire.y) << "on the ground";
        // Its 3 m click sphere stays well clear of the straight way in, and of the gatherables' spots.
        EXPECT_GT(distanceToSegment(t.position.x, t.position.z, theme.playerSpawn.x, theme.playerSpawn.y, fire.x,
                                    fire.z),
                  7.0f);
        for (const TownGatherableSpot& spot : townGatherableSpots(theme)) {
            EXPECT_GT(std::hypot(spot.position.x - t.position.x, spot.position.z - t.position.z), 8.0f);
        }
        // Its front (+Z turned by the yaw) points at the spawn.
        const float chestToSpawn = std::hypot(theme.playerSpawn.x - t.position.x, theme.playerSpawn.y - t.position.z);
        // The yaw turns +Z into (sin, cos); the dot product with the chest-to-spawn vector equals
        // that vector's length only when the front points straight at the spawn.
        const float frontX = std::sin(t.rotation.y), frontZ = std::cos(t.rotation.y);
        EXPECT_NEAR(frontX * (theme.playerSpawn.x - t.position.x) + frontZ * (theme.playerSpawn.y - t.position.z),
                    chestToSpawn, 1e-3f);

        const ecs::MeshRenderer& r = registry.getComponent<ecs::MeshRenderer>(chest);
        EXPECT_EQ(r.indexCount, 3u);
        EXPECT_TRUE(r.showOnMap);
        EXPECT_TRUE(r.castsShadow);

        uint32_t camera = 0, sky = 0;
        // Besides the town, the teardown must destroy the chest and clear its handle in the state.
        TownTeardown::destroyTown(registry, state, camera, sky);
        EXPECT_FALSE(registry.isAlive(chest));
        EXPECT_EQ(state.storageChestEntity, 0u);
    }
}

// A player just spawned turns the camera towards the campfire and clicks on it, with the town's
// campfire, storage chest and gatherables in place: at the nearest, the first and the farthest zoom,
// with the fire in the middle of the view or off to either side, at its foot or in its flames, the
// click picks the campfire.
TEST_F(TownStorageChestTest, FromTheSpawnAClickOnTheCampfirePicksTheCampfireInEveryTown)
{
    // The camera's nearest and farthest orbit radii and one in between.
    const float radii[] = {kGameplayCameraMinRadius, 12.0f, kGameplayCameraMaxRadius};
    const float yawOffsets[] = {-20.0f, 0.0f, 20.0f}; // degrees the fire stands off the middle of the view
    const float aimHeights[] = {0.0f, 1.0f};          // metres above the campfire's foot
    for (uint8_t id = 0; id <= 7; ++id) {
        const TownTheme& theme = themeForTown(static_cast<shared::TownId>(id));
        config::g_activeTownTheme = theme;
        ecs::Registry town;
        // A full gameplay registry per town, since picking and the orbit camera use more
        // components than the fixture registers.
        registerGameplayComponents(town);
        GameContext townContext = resources.makeGameContext(town, &device, &assets);
        GameplayState townState;
        {
            vendrel::test::LogCapture log; // no models in place: the things stand there all the same
            spawnCampfire(townContext, townState);
            spawnStorageChest(townContext, townState);
            spawnTownGatherables(townContext, townState);
        }
        ASSERT_NE(townState.campfireEntity, 0u);
        ASSERT_NE(townState.storageChestEntity, 0u);
        townState.playerEntity = town.createEntity();
        ecs::Transform player;
        // The player stands on the spawn point, 1.4 m up.
        player.position = {theme.playerSpawn.x, 1.4f, theme.playerSpawn.y};
        town.addComponent(townState.playerEntity, player);
        const uint32_t camera = town.createEntity();
        town.addComponent(camera, ecs::Transform{});
        town.addComponent(camera, ecs::CameraControllerComponent{});

        const core::Vec3& fire = theme.campfirePosition;
        // The direction from player to fire in the XZ plane, turned from radians into degrees for
        // the controller's yaw.
        const float towardsFire =
            std::atan2(fire.z - player.position.z, fire.x - player.position.x) * 57.2957795f;
        for (const float radius : radii) {
            for (const float offset : yawOffsets) {
                for (const float height : aimHeights) {
                    SCOPED_TRACE("town " + std::to_string(id) + ", radius " + std::to_string(radius) +
                                 ", fire " + std::to_string(offset) + " degrees off, " + std::to_string(height) +
                                 " m up");
                    auto& controller = town.getComponent<ecs::CameraControllerComponent>(camera);
                    controller.radius = radius;
                    controller.yawDegrees = towardsFire + offset;
                    // Sets the camera's transform from the controller's radius and yaw; its
                    // position becomes the click ray's origin.
                    updateOrbitCamera(town, camera, {}, townState, tuning::OrbitCameraTuning{});
                    const core::Vec3 eye = town.getComponent<ecs::Transform>(camera).position;
                    // A ray from the eye to the fire's foot or to 1 m above it.
                    const core::Vec3 ray = (fire + core::Vec3{0.0f, height, 0.0f} - eye).normalize();
                    const systems::ClickPick pick = systems::pickClickTargetEntity(town, townState, eye, ray);
                    EXPECT_EQ(pick.entity, townState.campfireEntity)
                        << "picked " << pick.entity << " (storage chest " << townState.storageChestEntity << ")";
                }
            }
        }
    }
}

TEST_F(TownStorageChestTest, ASpawnOnTheCampfireAndAMissingModelStillGiveAChestToClick)
{
    TownTheme theme = config::kCoconutGroveTownTheme;
    // With the spawn on the fire there is no direction from fire to spawn to measure from.
    theme.playerSpawn = {theme.campfirePosition.x, theme.campfirePosition.z};
    const StorageChestPlacement p = storageChestPlacement(theme);
    // The spawn counts as lying on the fire's +X side; the chest stands an eighth of a turn on from it.
    EXPECT_NEAR(p.position.x, theme.campfirePosition.x + kGatherableRingRadius * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(p.position.z, theme.campfirePosition.z + kGatherableRingRadius * std::sqrt(0.5f), 1e-3f);

    config::g_activeTownTheme = theme;
    vendrel::test::LogCapture log;
    spawnStorageChest(context, state); // no model file in place
    ASSERT_TRUE(registry.isAlive(state.storageChestEntity));
    // The entity exists to be clicked, though its renderer has no indices.
    EXPECT_EQ(registry.getComponent<ecs::MeshRenderer>(state.storageChestEntity).indexCount, 0u);
    EXPECT_TRUE(log.has("storage_chest.glb")) << log.all();

    // A copy of the context with the registry removed: the spawn logs an error and leaves the
    // handle at 0.
    GameContext noRegistry = context;
    noRegistry.registry = nullptr;
    GameplayState other;
    spawnStorageChest(noRegistry, other);
    EXPECT_EQ(other.storageChestEntity, 0u);
    EXPECT_TRUE(log.hasError("spawnStorageChest: no registry")) << log.all();
}

} // namespace
} // namespace vendrel::quoravel

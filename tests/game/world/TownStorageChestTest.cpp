#include "game/world/TownStorageChest.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/TownTeardown.h"
#include "game/world/TownThemes.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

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
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        resources.defaultMaterial = std::make_shared<rhi::Material>();
        context = resources.makeGameContext(registry, &device, &assets);
    }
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

TEST_F(TownStorageChestTest, EveryTownHasItsChestBesideTheCampfireFacingTheSpawnUntilTheTownGoes)
{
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
        EXPECT_NEAR(std::hypot(t.position.x - fire.x, t.position.z - fire.z), 6.0f, 1e-4f);
        EXPECT_EQ(t.position.y, fire.y) << "on the ground";
        // Nearer the spawn than the campfire is, by the whole 6 m: it stands on the way in.
        const float fireToSpawn = std::hypot(theme.playerSpawn.x - fire.x, theme.playerSpawn.y - fire.z);
        const float chestToSpawn = std::hypot(theme.playerSpawn.x - t.position.x, theme.playerSpawn.y - t.position.z);
        EXPECT_NEAR(fireToSpawn - chestToSpawn, 6.0f, 1e-3f);
        // Its front (+Z turned by the yaw) points at the spawn.
        const float frontX = std::sin(t.rotation.y), frontZ = std::cos(t.rotation.y);
        EXPECT_NEAR(frontX * (theme.playerSpawn.x - t.position.x) + frontZ * (theme.playerSpawn.y - t.position.z),
                    chestToSpawn, 1e-3f);

        const ecs::MeshRenderer& r = registry.getComponent<ecs::MeshRenderer>(chest);
        EXPECT_EQ(r.indexCount, 3u);
        EXPECT_TRUE(r.showOnMap);
        EXPECT_TRUE(r.castsShadow);

        uint32_t camera = 0, sky = 0;
        TownTeardown::destroyTown(registry, state, camera, sky);
        EXPECT_FALSE(registry.isAlive(chest));
        EXPECT_EQ(state.storageChestEntity, 0u);
    }
}

TEST_F(TownStorageChestTest, ASpawnOnTheCampfireAndAMissingModelStillGiveAChestToClick)
{
    TownTheme theme = config::kCoconutGroveTownTheme;
    theme.playerSpawn = {theme.campfirePosition.x, theme.campfirePosition.z};
    const StorageChestPlacement p = storageChestPlacement(theme);
    EXPECT_FLOAT_EQ(p.position.x, theme.campfirePosition.x + 6.0f);
    EXPECT_FLOAT_EQ(p.position.z, theme.campfirePosition.z);

    config::g_activeTownTheme = theme;
    vendrel::test::LogCapture log;
    spawnStorageChest(context, state); // no model file in place
    ASSERT_TRUE(registry.isAlive(state.storageChestEntity));
    EXPECT_EQ(registry.getComponent<ecs::MeshRenderer>(state.storageChestEntity).indexCount, 0u);
    EXPECT_TRUE(log.has("storage_chest.glb")) << log.all();

    GameContext noRegistry = context;
    noRegistry.registry = nullptr;
    GameplayState other;
    spawnStorageChest(noRegistry, other);
    EXPECT_EQ(other.storageChestEntity, 0u);
    EXPECT_TRUE(log.hasError("spawnStorageChest: no registry")) << log.all();
}

} // namespace
} // namespace vendrel::quoravel

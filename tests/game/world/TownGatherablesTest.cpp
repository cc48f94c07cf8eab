/*
 * Checks town gatherable spots and their spawning. For each of the eight towns, every spot must
 * lie on an 11 m ring around the campfire at campfire height, more than 6 m from the storage chest
 * and inside the town's half extents. The spawn test switches the global active theme to the
 * coconut grove. It then expects three coconut nodes at scale 5, two shell nodes, and one unopened
 * world chest holding 5 wood. It also expects destroyTown to leave no live entities and no chest
 * records.
 */
#include "game/world/TownGatherables.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/TownStorageChest.h"
#include "game/world/TownTeardown.h"
#include "game/world/TownThemes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vendrel::quoravel {
namespace {

TEST(TownGatherablesTest, EveryTownHasItsNodesAndAChestOnARingAroundTheCampfireClearOfTheStorageChest)
{
    // Town ids 0 to 7 inclusive, checked one by one.
    for (uint8_t id = 0; id <= 7; ++id) {
        SCOPED_TRACE("town " + std::to_string(id));
        const TownTheme& theme = themeForTown(static_cast<shared::TownId>(id));
        const core::Vec3 storage = storageChestPlacement(theme).position;
        for (const TownGatherableSpot& spot : townGatherableSpots(theme)) {
            const core::Vec3& p = spot.position;
            // The distance is measured in the XZ plane only, with the height checked separately
            // below.
            EXPECT_NEAR(std::hypot(p.x - theme.campfirePosition.x, p.z - theme.campfirePosition.z), 11.0f, 1e-3f);
            EXPECT_GT(std::hypot(p.x - storage.x, p.z - storage.z), 6.0f) << "clear of the storage chest";
            EXPECT_LT(std::fabs(p.x), theme.halfExtentX);
            EXPECT_LT(std::fabs(p.z), theme.halfExtentZ);
            EXPECT_EQ(p.y, theme.campfirePosition.y);
        }
    }
}

TEST(TownGatherablesTest, SpawnedNodesAreGatherableAndTheChestHoldsWoodUntilTheTownGoes)
{
    // The active theme is a global, so it is saved here and written back at the end of the test.
    const TownTheme saved = config::g_activeTownTheme;
    config::g_activeTownTheme = config::kCoconutGroveTownTheme;
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<ecs::MeshRenderer>();
    GameRenderResources resources;
    resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
    GameContext context = resources.makeGameContext(registry, &device, &assets);
    GameplayState state;
    {
        vendrel::test::LogCapture log; // the models are not in place: empty renderers, nodes all the same
        spawnTownGatherables(context, state);
    }
    EXPECT_EQ(state.coconutEntities.size(), 3u);
    EXPECT_EQ(state.shellEntities.size(), 2u);
    ASSERT_EQ(state.worldChestEntities.size(), 1u);
    // The chest record is looked up by the entity that the spawn listed; at() fails loudly if the
    // two disagree.
    const WorldChestRecord& chest = state.worldChests.at(state.worldChestEntities[0]);
    EXPECT_FALSE(chest.opened);
    EXPECT_EQ(chest.kind, shared::ResourceKind::Wood);
    EXPECT_EQ(chest.amount, 5);
    for (const uint32_t e : state.coconutEntities) {
        ASSERT_TRUE(registry.hasComponent<ecs::Transform>(e));
        EXPECT_EQ(registry.getComponent<ecs::Transform>(e).scale.x, 5.0f);
    }

    uint32_t camera = 0, sky = 0;
    TownTeardown::destroyTown(registry, state, camera, sky);
    // Zero live entities means the gatherable nodes and the chest were all destroyed, not only
    // unlisted.
    EXPECT_EQ(registry.aliveCount, 0u);
    EXPECT_TRUE(state.worldChests.empty());
    config::g_activeTownTheme = saved;
}

} // namespace
} // namespace vendrel::quoravel

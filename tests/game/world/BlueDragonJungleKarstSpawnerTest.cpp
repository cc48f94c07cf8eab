#include "game/world/bluedragon/BlueDragonJungleKarstSpawner.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"
#include "game/world/bluedragon/BlueDragonPlacements.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"
#include "tests/game/world/TownSpawnerSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using bluedragon::BlueDragonAssetKind;

constexpr size_t kTownChunkEntities = 377;
constexpr size_t kTownCapsules = 637;
constexpr const char* kSpawnLine = "[INFO] spawnBlueDragonJungleKarst: placements=894 colliders=637\n";

class BlueDragonSpawnTest : public test::TownContentSpawnTest {
protected:
    BlueDragonSpawnTest() : TownContentSpawnTest(bluedragon::blueDragonAssetCatalog()) {}
};

// The capsules a placement of each kind adds: its footprint strips, or its post table.
constexpr size_t kCapsulesPerPlacement[32] = {13, 1, 1, 9, 4, 7, 9, 5, 2, 2, 5, 1, 3, 2, 0, 0,
                                              2,  4, 3, 5, 1, 1, 2, 4, 2, 1, 2, 2, 0, 3, 0, 0};

TEST_F(BlueDragonSpawnTest, FlatPiecesSitOneCentimetreAboveTheOtherBatches)
{
    spawnBlueDragonJungleKarst(context, state);
    const std::vector<float> heights = batchHeights();
    ASSERT_EQ(heights.size(), state.townEntities.size()); // every batch has an instance
    size_t raised = 0;
    for (float y : heights) {
        if (y != config::kGroundSurfaceY) {
            EXPECT_EQ(y, config::kGroundSurfaceY + 0.01f);
            ++raised;
        }
    }
    EXPECT_GT(raised, 0u);
    EXPECT_LT(raised, state.townEntities.size());
}

TEST_F(BlueDragonSpawnTest, FootprintCapsulesComeFirstThenThePosts)
{
    spawnBlueDragonJungleKarst(context, state);
    const std::vector<bluedragon::BlueDragonPlacement>& table = bluedragon::blueDragonPlacements();
    // Road tiles and triple gates come first but have no footprint capsules: the first footprint capsules
    // belong to the jade sanctum at the origin, 13 strips of radius 9.15 / 13.
    size_t firstFootprint = 0;
    while (bluedragon::blueDragonAssetCatalog()[static_cast<uint32_t>(table[firstFootprint].kind)].colliderMode == 0) {
        ++firstFootprint;
    }
    ASSERT_EQ(table[firstFootprint].kind, BlueDragonAssetKind::JadeSanctum);
    for (size_t k = 0; k < 13; ++k) {
        const Collider& c = state.colliders[k];
        EXPECT_NEAR(c.radius, 9.15f / 13.0f, 1e-5f);
        EXPECT_NEAR(c.halfSegment.x, 9.15f - 9.15f / 13.0f, 1e-4f);
        EXPECT_EQ(c.halfSegment.z, 0.0f);
        EXPECT_NEAR(c.center.z, -9.15f + (2.0f * k + 1.0f) * 9.15f / 13.0f, 1e-4f);
    }
    // A stone lantern is one circle.
    EXPECT_EQ(state.colliders[13].radius, 0.45f);
    EXPECT_EQ(state.colliders[13].halfSegment.x, 0.0f);
    EXPECT_EQ(state.colliders[13].halfSegment.z, 0.0f);

    // The last 28 capsules are the posts: four triple gates (4 each), two gatehouses (4), two rib arches (2).
    const size_t posts = 4 * 4 + 2 * 4 + 2 * 2;
    ASSERT_EQ(state.colliders.size(), kTownCapsules);
    const Collider* post = &state.colliders[kTownCapsules - posts];
    // The +z spoke's triple gate at (0, 100), yaw 0: pillars at x = −6.5, −3.6, 3.6, 6.5.
    const float pillarX[4] = {-6.5f, -3.6f, 3.6f, 6.5f};
    const float pillarR[4] = {0.5f, 0.6f, 0.6f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(post[i].center.x, pillarX[i], 1e-5f);
        EXPECT_NEAR(post[i].center.z, 100.0f, 1e-5f);
        EXPECT_NEAR(post[i].radius, pillarR[i], 1e-6f);
    }
    // The first gatehouse (+z wall at (108, −81), turned by π): two capsules per tower, none in the passage.
    const Collider* gatehouse = &state.colliders[kTownCapsules - posts + 16];
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(std::fabs(gatehouse[i].center.x - 108.0f), 2.0f) << i;
        EXPECT_NEAR(gatehouse[i].center.z, -81.0f, 1.0f) << i;
        EXPECT_NEAR(gatehouse[i].radius, 0.725f, 1e-6f) << i; // 2.9 m towers in two strips
    }
    // The rib arches' foot rows at z = −110 ± 3.6, one capsule each, 3.4 m half long minus the radius.
    const Collider* ribs = &state.colliders[kTownCapsules - 4];
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::fabs(ribs[i].center.z + 110.0f), 3.6f, 1e-4f) << i;
        EXPECT_NEAR(ribs[i].radius, 0.5f, 1e-6f) << i;
        EXPECT_NEAR(ribs[i].halfSegment.x, 2.9f, 1e-5f) << i;
    }
}

using test::TownSpawnerTest;

INSTANTIATE_TEST_SUITE_P(
    Town, TownSpawnerTest,
    ::testing::Values(test::TownSpawnerRow{
        .name = "BlueDragonJungleKarst",
        .catalog = bluedragon::blueDragonAssetCatalog(),
        .spawn = spawnBlueDragonJungleKarst,
        .spawnLogPrefix = "spawnBlueDragonJungleKarst: ",
        .spawnLine = kSpawnLine,
        .batches = kTownChunkEntities,
        .colliders = kTownCapsules,
        .ringCapsules = 0,
        .footprintCapsules = test::capsulesOfTable(bluedragon::blueDragonPlacements(), kCapsulesPerPlacement),
        .missingModel = "assets/models/blue_dragon_continent/dragon_jade_sanctum.glb",
        .batchesOfMissingModel = 1, // the one sanctum cell
        .firstCapsuleRadiusWithoutMissingModel = 9.15f / 13.0f,
    }),
    test::townSpawnerRowName);

} // namespace
} // namespace vendrel::quoravel

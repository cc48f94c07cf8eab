#include "game/world/mist/MistRiversideVillageSpawner.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/mist/MistVillageAssetCatalog.h"
#include "game/world/mist/MistVillagePlacements.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"
#include "tests/game/world/TownSpawnerSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using mistvillage::MistVillageAssetKind;
using K = MistVillageAssetKind;

constexpr size_t kVillageChunkEntities = 124;
constexpr size_t kVillageCapsules = 225;
constexpr const char* kSpawnLine = "[INFO] spawnMistRiversideVillage: placements=185 colliders=225\n";

// The capsules one placement of each kind adds; the enclosure kinds 19 to 22 none of their own.
constexpr size_t kCapsulesPerPlacement[24] = {5, 6, 6, 4, 0, 0, 0, 0, 3, 3, 3, 0,
                                              1, 3, 3, 1, 1, 0, 3, 0, 0, 0, 0, 0};

class MistVillageSpawnTest : public test::TownKindSpawnTest<K> {
protected:
    MistVillageSpawnTest() : TownKindSpawnTest(mistvillage::mistVillageAssetCatalog()) {}
};

// South, north, west, east: 118 m long, inner faces 58.1 m out, the gate side closed as well.
TEST_F(MistVillageSpawnTest, EnclosureWallsComeFirstAndNothingElseStandsOnTheWallLine)
{
    spawnMistRiversideVillage(context, state);
    ASSERT_EQ(state.colliders.size(), kVillageCapsules);
    const float walls[4][4] = {{0, -59, 59, 0}, {0, 59, 59, 0}, {-59, 0, 0, 59}, {59, 0, 0, 59}};
    for (size_t i = 0; i < 4; ++i) {
        const Collider& wall = state.colliders[i];
        EXPECT_EQ(wall.center.x, walls[i][0]) << i;
        EXPECT_EQ(wall.center.z, walls[i][1]) << i;
        EXPECT_EQ(wall.halfSegment.x, walls[i][2]) << i;
        EXPECT_EQ(wall.halfSegment.y, 0.0f) << i;
        EXPECT_EQ(wall.halfSegment.z, walls[i][3]) << i;
        EXPECT_EQ(wall.radius, 0.9f) << i;
        EXPECT_NEAR(std::fabs(wall.center.x + wall.center.z) - wall.radius, 58.1f, 1e-5f) << i;
    }
    // Palisades, corner thickets, the gate and the stake barriers stand 57.5 m and more out; every
    // footprint capsule lies well inside.
    for (size_t i = 4; i < state.colliders.size(); ++i) {
        EXPECT_LT(std::fabs(state.colliders[i].center.x), 57.0f) << i;
        EXPECT_LT(std::fabs(state.colliders[i].center.z), 57.0f) << i;
    }
}

// The footprint capsules follow the walls in table order: the first leaf hut's five strips, turned by π
// at (−20, 5), open the list.
TEST_F(MistVillageSpawnTest, FootprintCapsulesFollowInTableOrder)
{
    spawnMistRiversideVillage(context, state);
    ASSERT_EQ(state.colliders.size(), kVillageCapsules);
    for (size_t k = 0; k < 5; ++k) {
        const Collider& c = state.colliders[4 + k];
        EXPECT_NEAR(c.radius, 0.75f, 1e-6f) << k;
        EXPECT_NEAR(std::fabs(c.halfSegment.x), 3.125f, 1e-5f) << k;
        EXPECT_NEAR(c.halfSegment.z, 0.0f, 1e-5f) << k;
        // Local centre (0.175, −3.1 + 0.75 + 1.5k), turned by π.
        EXPECT_NEAR(c.center.x, -20.0f - 0.175f, 1e-4f) << k;
        EXPECT_NEAR(c.center.z, 5.0f - (-2.35f + 1.5f * static_cast<float>(k)), 1e-4f) << k;
    }
    // The village ends with its ten bamboo groves, three capsules each, the last at (4, −54).
    const Collider& last = state.colliders.back();
    EXPECT_NEAR(last.center.x, 4.0f, 1e-5f);
    EXPECT_NEAR(last.center.z, -54.0f + 1.2f, 1e-5f);
    EXPECT_NEAR(last.radius, 0.6f, 1e-6f);
}

TEST_F(MistVillageSpawnTest, CreekAndRoadAreRaisedOneCentimetre)
{
    removeModelsExcept([](K k) { return mistvillage::isMistVillageGroundOverlay(k); });
    spawnMistRiversideVillage(context, state);
    const std::vector<float> heights = batchHeights();
    ASSERT_FALSE(heights.empty());
    for (float y : heights) {
        EXPECT_EQ(y, config::kGroundSurfaceY + 0.01f);
    }
    EXPECT_EQ(state.colliders.size(), kVillageCapsules);
}

TEST_F(MistVillageSpawnTest, EverythingElseStandsOnTheGround)
{
    removeModelsExcept([](K k) { return !mistvillage::isMistVillageGroundOverlay(k); });
    spawnMistRiversideVillage(context, state);
    const std::vector<float> heights = batchHeights();
    ASSERT_FALSE(heights.empty());
    for (float y : heights) {
        EXPECT_EQ(y, config::kGroundSurfaceY);
    }
}

TEST_F(MistVillageSpawnTest, WithoutPlacementsOnlyTheFourWallsRemain)
{
    test::LogCapture log;
    const detail::KitTownResult result = detail::spawnKitTown(
        context, state, detail::mistRiversideVillageKitTown(), std::span<const mekongtown::MekongTownPlacement>());
    EXPECT_EQ(result.entities, 0u);
    EXPECT_EQ(result.colliders, 4u);
    EXPECT_EQ(state.colliders.size(), 4u);
    EXPECT_TRUE(state.townEntities.empty());
    EXPECT_TRUE(test::loggedWholeLine(log, "[INFO] spawnMistRiversideVillage: placements=0 colliders=4\n"));
}

using test::TownSpawnerTest;

// The four enclosure walls, then the footprints.
INSTANTIATE_TEST_SUITE_P(
    Town, TownSpawnerTest,
    ::testing::Values(test::TownSpawnerRow{
        .name = "MistRiversideVillage",
        .catalog = mistvillage::mistVillageAssetCatalog(),
        .spawn = spawnMistRiversideVillage,
        .spawnLogPrefix = "spawnMistRiversideVillage: ",
        .spawnLine = kSpawnLine,
        .batches = kVillageChunkEntities,
        .colliders = kVillageCapsules,
        .ringCapsules = 4,
        .footprintCapsules = test::capsulesOfTable(mistvillage::mistVillagePlacements(), kCapsulesPerPlacement),
        .missingModel = "assets/models/mist_village/mist_tea_stall.glb",
        .batchesOfMissingModel = 1, // the one tea stall
        .firstCapsuleRadiusWithoutMissingModel = std::nullopt,
    }),
    test::townSpawnerRowName);

} // namespace
} // namespace vendrel::quoravel

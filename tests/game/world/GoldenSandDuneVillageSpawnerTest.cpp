#include "game/world/goldensand/GoldenSandDuneVillageSpawner.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"
#include "game/world/goldensand/GoldenSandVillagePlacements.h"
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

using goldensandvillage::GoldenSandVillageAssetKind;
using goldensandvillage::GoldenSandVillagePlacement;
using K = GoldenSandVillageAssetKind;

constexpr size_t kRingCapsules = 4;
constexpr size_t kTownCapsules = 581;
constexpr const char* kSpawnLine = "[INFO] spawnGoldenSandDuneVillage: placements=443 colliders=581\n";

// The capsules one placement of each kind adds: the strips across its footprint's short side (0.75 m at
// most each), none for the walk-through shore kinds, the flat pieces, the scrub and the ring's own kinds.
constexpr size_t kCapsulesPerPlacement[28] = {5, 7, 5, 4, 7, 2, 2, 1, 2, 3, 2, 2, 2, 4,
                                              0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};

// The batches the kit makes: one per kind and occupied 32 m cell.
size_t batchesOf(bool (*keep)(K))
{
    return test::batchCellsOf(goldensandvillage::goldenSandVillagePlacements(), keep);
}

bool anyKind(K)
{
    return true;
}

class GoldenSandSpawnTest : public test::TownKindSpawnTest<K> {
protected:
    GoldenSandSpawnTest() : TownKindSpawnTest(goldensandvillage::goldenSandVillageAssetCatalog()) {}
};

// The four walls come first, 109 m out, whatever pieces stand on them; then the footprints start with
// the first solid placement of the table, the first fisher cottage.
TEST_F(GoldenSandSpawnTest, RingWallsComeFirstThenTheFootprintsInTableOrder)
{
    spawnGoldenSandDuneVillage(context, state);
    ASSERT_EQ(state.colliders.size(), kTownCapsules);
    const float centers[4][2] = {{0, -109}, {0, 109}, {-109, 0}, {109, 0}};
    for (size_t i = 0; i < kRingCapsules; ++i) {
        const Collider& wall = state.colliders[i];
        EXPECT_EQ(wall.center.x, centers[i][0]) << i;
        EXPECT_EQ(wall.center.z, centers[i][1]) << i;
        EXPECT_EQ(wall.radius, 0.9f) << i;
        EXPECT_EQ(std::fabs(wall.halfSegment.x) + std::fabs(wall.halfSegment.z), 109.0f) << i;
    }

    // The first solid placements of the table are the beached junks: the lane, lagoon and boats give none.
    const Collider& junk = state.colliders[kRingCapsules];
    EXPECT_NEAR(junk.radius, 2.36f / 4.0f, 1e-5f);
    EXPECT_NEAR(junk.center.x, -84.0f, 1e-4f);
    EXPECT_NEAR(junk.center.z, -53.5f - 2.36f + 2.36f / 4.0f, 1e-4f);
    EXPECT_NEAR(junk.halfSegment.x, 6.5f - 2.36f / 4.0f, 1e-4f);
}

// With every other model missing, the batches that draw are those of the kinds kept; their first instance
// shows whether the kind was lifted, and the batch whether it casts shadows.
TEST_F(GoldenSandSpawnTest, LagoonSaltPansAndLanesLieOneCentimetreUpWithoutShadows)
{
    removeModelsExcept(goldensandvillage::isGoldenSandVillageGroundOverlay);
    spawnGoldenSandDuneVillage(context, state);
    EXPECT_EQ(firstInstances().size(), batchesOf(goldensandvillage::isGoldenSandVillageGroundOverlay));
    const std::vector<test::FirstInstance> batches = firstInstances();
    ASSERT_FALSE(batches.empty());
    for (const test::FirstInstance& first : batches) {
        EXPECT_EQ(first.y, config::kGroundSurfaceY + 0.01f);
        EXPECT_FALSE(first.castsShadow);
    }
    EXPECT_EQ(state.colliders.size(), kTownCapsules);
}

TEST_F(GoldenSandSpawnTest, EverythingElseStandsOnTheGroundAndCastsShadows)
{
    removeModelsExcept([](K k) { return !goldensandvillage::isGoldenSandVillageGroundOverlay(k); });
    spawnGoldenSandDuneVillage(context, state);
    const std::vector<test::FirstInstance> batches = firstInstances();
    ASSERT_FALSE(batches.empty());
    for (const test::FirstInstance& first : batches) {
        EXPECT_EQ(first.y, config::kGroundSurfaceY);
        EXPECT_TRUE(first.castsShadow);
    }
}

using test::TownSpawnerTest;

INSTANTIATE_TEST_SUITE_P(
    Town, TownSpawnerTest,
    ::testing::Values(test::TownSpawnerRow{
        .name = "GoldenSandDuneVillage",
        .catalog = goldensandvillage::goldenSandVillageAssetCatalog(),
        .spawn = spawnGoldenSandDuneVillage,
        .spawnLogPrefix = "spawnGoldenSandDuneVillage: ",
        .spawnLine = kSpawnLine,
        .batches = batchesOf(anyKind),
        .colliders = kTownCapsules,
        .ringCapsules = kRingCapsules,
        .footprintCapsules =
            test::capsulesOfTable(goldensandvillage::goldenSandVillagePlacements(), kCapsulesPerPlacement),
        .missingModel = "assets/models/mekong_town/mekong_coconut_palm.glb",
        .batchesOfMissingModel = batchesOf([](K k) { return k == K::CoconutPalm; }),
        .firstCapsuleRadiusWithoutMissingModel = std::nullopt,
    }),
    test::townSpawnerRowName);

} // namespace
} // namespace vendrel::quoravel

#include "game/world/storm/StormHarborTownSpawner.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/storm/StormTownAssetCatalog.h"
#include "game/world/storm/StormTownPlacements.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"
#include "tests/game/world/TownSpawnerSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace vendrel::quoravel {
namespace {

using stormtown::StormTownAssetKind;
using K = StormTownAssetKind;

constexpr size_t kRingCapsules = 4;
constexpr size_t kTownCapsules = 592;
constexpr size_t kFootprintCapsules = 588;
constexpr const char* kSpawnLine = "[INFO] spawnStormHarborTown: placements=439 colliders=592\n";

// The capsules one placement of each kind adds: the strips across its footprint's short side (0.75 m at
// most each), none for the harbour water, boats, piers, slipways, garlic beds, scrub, lanes and the
// seawall pieces the ring stands in for.
constexpr size_t kCapsulesPerPlacement[26] = {5, 6, 6, 4, 6, 3, 0, 2, 2, 2, 2, 1, 1,
                                              3, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};

// The batches the kit makes: one per kind and occupied 32 m cell.
size_t batchesOf(bool (*keep)(K))
{
    return test::batchCellsOf(stormtown::stormTownPlacements(), keep);
}

bool anyKind(K)
{
    return true;
}

class StormSpawnTest : public test::TownKindSpawnTest<K> {
protected:
    StormSpawnTest() : TownKindSpawnTest(stormtown::stormTownAssetCatalog()) {}
};

// The four walls come first, 97.3 m out; then the footprints start with the first solid placement of the
// table, the first boat shed (lanes, water, piers and boats give none).
TEST_F(StormSpawnTest, SeawallWallsComeFirstThenTheFootprintsInTableOrder)
{
    spawnStormHarborTown(context, state);
    ASSERT_EQ(state.colliders.size(), kTownCapsules);
    const float centers[4][2] = {{0, -97.3f}, {0, 97.3f}, {-97.3f, 0}, {97.3f, 0}};
    for (size_t i = 0; i < kRingCapsules; ++i) {
        const Collider& wall = state.colliders[i];
        EXPECT_EQ(wall.center.x, centers[i][0]) << i;
        EXPECT_EQ(wall.center.z, centers[i][1]) << i;
        EXPECT_EQ(wall.radius, 0.9f) << i;
        EXPECT_EQ(std::fabs(wall.halfSegment.x) + std::fabs(wall.halfSegment.z), 97.3f) << i;
    }

    // The shed's footprint is 10.14 m by 8.28 m: six strips of radius 0.69 m across z.
    const Collider& shed = state.colliders[kRingCapsules];
    const float radius = 8.28f / 2.0f / 6.0f;
    EXPECT_NEAR(shed.radius, radius, 1e-5f);
    EXPECT_NEAR(shed.center.x, -78.0f, 1e-4f);
    EXPECT_NEAR(shed.center.z, -88.5f - 4.15f + radius, 1e-4f);
    EXPECT_NEAR(shed.halfSegment.x, 5.07f - radius, 1e-4f);
}

// No footprint capsule comes from a seawall segment, bastion or gate: every capsule after the ring's
// four stands well inside the wall line.
TEST_F(StormSpawnTest, SeawallPiecesAddNoCapsulesOfTheirOwn)
{
    spawnStormHarborTown(context, state);
    ASSERT_EQ(state.colliders.size(), kTownCapsules);
    for (size_t i = kRingCapsules; i < state.colliders.size(); ++i) {
        EXPECT_LT(std::fabs(state.colliders[i].center.x), 95.0f) << i;
        EXPECT_LT(std::fabs(state.colliders[i].center.z), 95.0f) << i;
    }
}

// A sea almond tree blocks its trunk with one capsule of radius 0.35 m; the first one is at (−72, 5).
TEST_F(StormSpawnTest, SeaAlmondTreeGetsOneTrunkCapsule)
{
    spawnStormHarborTown(context, state);
    bool found = false;
    for (const Collider& c : state.colliders) {
        if (c.center.x == -72.0f && c.center.z == 5.0f) {
            EXPECT_FALSE(found) << "two capsules at the tree";
            found = true;
            EXPECT_NEAR(c.radius, 0.35f, 1e-6f);
            EXPECT_NEAR(c.halfSegment.x, 0.0f, 1e-6f);
            EXPECT_NEAR(c.halfSegment.z, 0.0f, 1e-6f);
        }
    }
    EXPECT_TRUE(found);
}

// With every other model missing, the batches that draw are those of the kinds kept; their first instance
// shows whether the kind was lifted, and the batch whether it casts shadows.
TEST_F(StormSpawnTest, HarbourWaterAndLanesLieOneCentimetreUpWithoutShadows)
{
    removeModelsExcept(stormtown::isStormTownGroundOverlay);
    spawnStormHarborTown(context, state);
    EXPECT_EQ(firstInstances().size(), batchesOf(stormtown::isStormTownGroundOverlay));
    const std::vector<test::FirstInstance> batches = firstInstances();
    ASSERT_FALSE(batches.empty());
    for (const auto& [y, shadows] : batches) {
        EXPECT_EQ(y, config::kGroundSurfaceY + 0.01f);
        EXPECT_FALSE(shadows);
    }
    EXPECT_EQ(state.colliders.size(), kTownCapsules);
}

// Only the two overlay kinds are lifted; of the rest only the garlic beds cast no shadow.
TEST_F(StormSpawnTest, EverythingElseStandsOnTheGround)
{
    removeModelsExcept([](K k) { return !stormtown::isStormTownGroundOverlay(k) && k != K::GarlicBed; });
    spawnStormHarborTown(context, state);
    const std::vector<test::FirstInstance> batches = firstInstances();
    ASSERT_FALSE(batches.empty());
    for (const auto& [y, shadows] : batches) {
        EXPECT_EQ(y, config::kGroundSurfaceY);
        EXPECT_TRUE(shadows);
    }
}

TEST_F(StormSpawnTest, GarlicBedsStandOnTheGroundWithoutShadows)
{
    removeModelsExcept([](K k) { return k == K::GarlicBed; });
    spawnStormHarborTown(context, state);
    EXPECT_EQ(firstInstances().size(), batchesOf([](K k) { return k == K::GarlicBed; }));
    const std::vector<test::FirstInstance> batches = firstInstances();
    ASSERT_FALSE(batches.empty());
    for (const auto& [y, shadows] : batches) {
        EXPECT_EQ(y, config::kGroundSurfaceY);
        EXPECT_FALSE(shadows);
    }
}

using test::TownSpawnerTest;

// The net-drying poles come from the Golden Sand village's folder; without them the poles are not drawn,
// but they still block their footprints.
INSTANTIATE_TEST_SUITE_P(
    Town, TownSpawnerTest,
    ::testing::Values(test::TownSpawnerRow{
        .name = "StormHarborTown",
        .catalog = stormtown::stormTownAssetCatalog(),
        .spawn = spawnStormHarborTown,
        .spawnLogPrefix = "spawnStormHarborTown: ",
        .spawnLine = kSpawnLine,
        .batches = batchesOf(anyKind),
        .colliders = kTownCapsules,
        .ringCapsules = kRingCapsules,
        .footprintCapsules = kFootprintCapsules,
        .missingModel = "assets/models/golden_sand_village/gsand_net_drying_poles.glb",
        .batchesOfMissingModel = batchesOf([](K k) { return k == K::NetDryingPoles; }),
        .firstCapsuleRadiusWithoutMissingModel = std::nullopt,
    }),
    test::townSpawnerRowName);

TEST(StormHarborTownTableTest, FootprintsAddTheirCapsules)
{
    EXPECT_EQ(test::capsulesOfTable(stormtown::stormTownPlacements(), kCapsulesPerPlacement), kFootprintCapsules);
}

} // namespace
} // namespace vendrel::quoravel

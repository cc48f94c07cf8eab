#include "game/world/mekong/MekongOldTownDistrictSpawner.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/mekong/MekongTownAssetCatalog.h"
#include "game/world/mekong/MekongTownPlacements.h"
#include "game/world/mekong/MekongTownPlanning.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"
#include "tests/game/world/TownSpawnerSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace vendrel::quoravel {
namespace {

using mekongtown::MekongTownAssetKind;
using K = MekongTownAssetKind;

constexpr size_t kPlacementCapsules = 589;
constexpr size_t kWallCapsules = 8;
constexpr const char* kSpawnLine = "[INFO] spawnMekongOldTownDistrict: placements=286 outskirts=1256 "
                                   "pavingTiles=436 curbs=664 colliders=597\n";

bool isPaving(uint32_t kind)
{
    return kind >= 35;
}

// The batches of the kinds keep holds: kinds of at most 24 placements are one, paving is cut into 32 m
// cells and every other kind into 64 m cells.
size_t expectedBatches(bool (*keep)(uint32_t))
{
    std::vector<std::vector<mekongtown::WorldPlacement>> buckets(mekongtown::kMekongTownAssetKindCount);
    for (const auto* table : {&mekongtown::mekongTownPlacements(), &mekongtown::mekongTownOutskirtPlacements()}) {
        for (const mekongtown::MekongTownPlacement& p : *table) {
            buckets[p.kind].push_back(p.placement);
        }
    }
    const mekongtown::BrickRoadNetworkPlan plan =
        mekongtown::planBrickRoadNetwork(mekongtown::mekongTownPavingRectangles(), 4.0f);
    for (const mekongtown::PavingTilePlacement& tile : plan.pavingTiles) {
        buckets[tile.surface == mekongtown::PavingSurface::Plaza ? 36 : 35].push_back({tile.x, tile.z, 0, 1});
    }
    for (const mekongtown::CurbPlacement& curb : plan.curbs) {
        buckets[37].push_back({curb.x, curb.z, 0, 1});
    }
    size_t batches = 0;
    for (uint32_t kind = 0; kind < buckets.size(); ++kind) {
        if (!keep(kind) || buckets[kind].empty()) {
            continue;
        }
        if (!isPaving(kind) && buckets[kind].size() <= 24) {
            ++batches;
            continue;
        }
        const float cell = isPaving(kind) ? 32.0f : 64.0f;
        std::set<std::tuple<int, int>> cells;
        for (const mekongtown::WorldPlacement& p : buckets[kind]) {
            cells.insert({static_cast<int>(std::floor(p.x / cell)), static_cast<int>(std::floor(p.z / cell))});
        }
        batches += cells.size();
    }
    return batches;
}

bool anyKind(uint32_t)
{
    return true;
}

class MekongSpawnTest : public test::TownKindSpawnTest<K> {
protected:
    MekongSpawnTest() : TownKindSpawnTest(mekongtown::mekongTownAssetCatalog())
    {
        const std::vector<uint8_t> glb = test::triangleGlb();
        for (const mekongtown::MekongTownAssetSpec& spec : mekongtown::mekongTownAssetCatalog()) {
            if (spec.lodModelPath != nullptr) {
                scratch.writeText(spec.lodModelPath, std::string(glb.begin(), glb.end()));
            }
        }
    }
};

// The citadel's eight capsules follow the placements': two per side, north, south, east, west, leaving the
// 16 m gate opening in the middle of each side.
TEST_F(MekongSpawnTest, CitadelWallCapsulesCloseEachSideButItsGate)
{
    spawnMekongOldTownDistrict(context, state);
    ASSERT_EQ(state.colliders.size(), kPlacementCapsules + kWallCapsules);
    const float centers[8][2] = {{-42, 81}, {42, 81}, {-42, -81}, {42, -81},
                                 {81, -42}, {81, 42}, {-81, -42}, {-81, 42}};
    for (size_t i = 0; i < kWallCapsules; ++i) {
        const Collider& wall = state.colliders[kPlacementCapsules + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(wall.center.x, centers[i][0]);
        EXPECT_EQ(wall.center.z, centers[i][1]);
        EXPECT_EQ(wall.radius, 1.7f);
        const bool northSouth = i < 4;
        EXPECT_EQ(wall.halfSegment.x, northSouth ? 34.0f : 0.0f);
        EXPECT_EQ(wall.halfSegment.z, northSouth ? 0.0f : 34.0f);
        // The inner end stops 8 m from the side's middle.
        const float along = northSouth ? wall.center.x : wall.center.z;
        EXPECT_EQ(std::fabs(along) - 34.0f, 8.0f);
    }
}

// Road tiles, plaza tiles and curbs lie 0.01 m up; nothing of them casts a shadow.
TEST_F(MekongSpawnTest, PavingLiesOneCentimetreUpWithoutShadows)
{
    removeModelsExcept([](K k) { return isPaving(static_cast<uint32_t>(k)); });
    spawnMekongOldTownDistrict(context, state);
    EXPECT_EQ(firstInstances().size(), expectedBatches(isPaving));
    const std::vector<test::FirstInstance> batches = firstInstances();
    ASSERT_FALSE(batches.empty());
    for (const auto& [y, shadows] : batches) {
        EXPECT_EQ(y, config::kGroundSurfaceY + 0.01f);
        EXPECT_FALSE(shadows);
    }
    EXPECT_EQ(state.colliders.size(), kPlacementCapsules + kWallCapsules); // colliders follow the catalog
}

TEST_F(MekongSpawnTest, EverythingElseStandsOnTheGroundCastingShadowsByItsCatalogRow)
{
    removeModelsExcept([](K k) { return !isPaving(static_cast<uint32_t>(k)); });
    spawnMekongOldTownDistrict(context, state);
    EXPECT_EQ(firstInstances().size(), expectedBatches([](uint32_t k) { return !isPaving(k); }));
    size_t shadowless = 0;
    for (const auto& [y, shadows] : firstInstances()) {
        EXPECT_EQ(y, config::kGroundSurfaceY);
        shadowless += shadows ? 0 : 1;
    }
    // Paddies, moat, canal, dirt road and hills: one batch per 64 m cell each, the moat corners one.
    EXPECT_GT(shadowless, 0u);
}

using test::TownSpawnerTest;

// The walls' capsules join the placements'; the four gates are one batch, so without their model one
// batch is gone.
INSTANTIATE_TEST_SUITE_P(
    Town, TownSpawnerTest,
    ::testing::Values(test::TownSpawnerRow{
        .name = "MekongOldTownDistrict",
        .catalog = mekongtown::mekongTownAssetCatalog(),
        .spawn = spawnMekongOldTownDistrict,
        .spawnLogPrefix = "spawnMekongOldTownDistrict: ",
        .spawnLine = kSpawnLine,
        .batches = 550,
        .colliders = kPlacementCapsules + kWallCapsules,
        .ringCapsules = kWallCapsules,
        .footprintCapsules = kPlacementCapsules,
        .missingModel = "assets/models/mekong_town/mekong_town_gate.glb",
        .batchesOfMissingModel = 1, // the gate
        .firstCapsuleRadiusWithoutMissingModel = std::nullopt,
    }),
    test::townSpawnerRowName);

TEST(MekongOldTownDistrictTableTest, EveryKindMakesItsBatches)
{
    EXPECT_EQ(expectedBatches(anyKind), 550u);
}

} // namespace
} // namespace vendrel::quoravel

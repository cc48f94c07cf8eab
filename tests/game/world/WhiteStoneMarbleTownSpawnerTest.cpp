#include "game/world/whitestone/WhiteStoneMarbleTownSpawner.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"
#include "game/world/whitestone/WhiteStoneTownPlacements.h"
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

using whitestonetown::WhiteStoneTownAssetKind;
using K = WhiteStoneTownAssetKind;

constexpr size_t kTownCapsules = 365;
constexpr const char* kSpawnLine = "[INFO] spawnWhiteStoneMarbleTown: placements=242 colliders=365\n";

// The capsules one placement of each kind adds: its footprint strips across the short side; none for
// the rubble, grass, pond and avenue tiles (mode 0) and none for the rampart pieces (the ring's walls).
constexpr size_t kCapsulesPerPlacement[25] = {6, 7, 5, 11, 4, 3, 4, 4, 2, 2, 3, 1, 1,
                                              1, 0, 2, 3, 0,  0, 6, 7, 0, 0, 0, 0};

// The batch entities one spawn makes: one per kind and 32 m cell holding any of its placements.
size_t expectedBatchEntities()
{
    return test::batchCellsOf(whitestonetown::whiteStoneTownPlacements(), [](K) { return true; });
}

class WhiteStoneSpawnTest : public test::TownKindSpawnTest<K> {
protected:
    WhiteStoneSpawnTest() : TownKindSpawnTest(whitestonetown::whiteStoneTownAssetCatalog()) {}
};

TEST_F(WhiteStoneSpawnTest, RampartIsFourWallCapsulesMeetingAtTheCorners)
{
    spawnWhiteStoneMarbleTown(context, state);
    ASSERT_EQ(state.colliders.size(), kTownCapsules);
    // South, north, west, east.
    const float centres[4][2] = {{0.0f, -62.3f}, {0.0f, 62.3f}, {-62.3f, 0.0f}, {62.3f, 0.0f}};
    for (size_t i = 0; i < 4; ++i) {
        const Collider& wall = state.colliders[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(wall.center.x, centres[i][0]);
        EXPECT_EQ(wall.center.z, centres[i][1]);
        EXPECT_EQ(wall.radius, 0.9f);
        const bool alongX = i < 2;
        EXPECT_EQ(wall.halfSegment.x, alongX ? 62.3f : 0.0f);
        EXPECT_EQ(wall.halfSegment.z, alongX ? 0.0f : 62.3f);
    }
    // No footprint capsule reaches into the wall: the rampart pieces add none of their own.
    for (size_t i = 4; i < state.colliders.size(); ++i) {
        const Collider& c = state.colliders[i];
        EXPECT_LT(std::fabs(c.center.x) + std::fabs(c.halfSegment.x) + c.radius, 62.3f - 0.9f) << i;
        EXPECT_LT(std::fabs(c.center.z) + std::fabs(c.halfSegment.z) + c.radius, 62.3f - 0.9f) << i;
    }
}

TEST_F(WhiteStoneSpawnTest, TempleCapsulesFollowTheWalls)
{
    spawnWhiteStoneMarbleTown(context, state);
    // The temple is the first placement with a footprint rule; its 11 strips follow the four walls.
    // Footprint −8.03..8.03 × −6.53..9.1: the short half side (7.815) is along z, so the strips run along
    // x, stacked across z; the turn by π about (0, 44) takes local z to world −z.
    const float radius = 7.815f / 11.0f;
    for (size_t k = 0; k < 11; ++k) {
        const Collider& c = state.colliders[4 + k];
        SCOPED_TRACE(k);
        EXPECT_NEAR(c.radius, radius, 1e-5f);
        EXPECT_NEAR(std::fabs(c.halfSegment.x), 8.03f - radius, 1e-4f);
        EXPECT_NEAR(c.halfSegment.z, 0.0f, 1e-5f);
        EXPECT_NEAR(c.center.x, 0.0f, 1e-4f);
        EXPECT_NEAR(c.center.z, 44.0f - (-6.53f + (2.0f * k + 1.0f) * radius), 1e-4f);
    }
    // The pond after it has no capsules; the lotus fountain's six strips come next.
    EXPECT_NEAR(state.colliders[15].center.x, -14.0f, 1e-4f);
    EXPECT_NEAR(state.colliders[15].center.z, -12.0f - 3.9f + 3.9f / 6.0f, 1e-4f);
}

TEST_F(WhiteStoneSpawnTest, PondAndAvenueTilesAreRaisedOneCentimetre)
{
    removeModelsExcept([](K k) { return whitestonetown::isWhiteStoneTownGroundOverlay(k); });
    spawnWhiteStoneMarbleTown(context, state);
    const std::vector<float> heights = batchHeights();
    ASSERT_FALSE(heights.empty());
    for (float y : heights) {
        EXPECT_EQ(y, config::kGroundSurfaceY + 0.01f);
    }
    EXPECT_EQ(state.colliders.size(), kTownCapsules);
}

TEST_F(WhiteStoneSpawnTest, EverythingElseStandsOnTheGround)
{
    removeModelsExcept([](K k) { return !whitestonetown::isWhiteStoneTownGroundOverlay(k); });
    spawnWhiteStoneMarbleTown(context, state);
    const std::vector<float> heights = batchHeights();
    ASSERT_FALSE(heights.empty());
    for (float y : heights) {
        EXPECT_EQ(y, config::kGroundSurfaceY);
    }
}

using test::TownSpawnerTest;

// The ring's four walls, then the footprints.
INSTANTIATE_TEST_SUITE_P(
    Town, TownSpawnerTest,
    ::testing::Values(test::TownSpawnerRow{
        .name = "WhiteStoneMarbleTown",
        .catalog = whitestonetown::whiteStoneTownAssetCatalog(),
        .spawn = spawnWhiteStoneMarbleTown,
        .spawnLogPrefix = "spawnWhiteStoneMarbleTown: ",
        .spawnLine = kSpawnLine,
        .batches = expectedBatchEntities(),
        .colliders = kTownCapsules,
        .ringCapsules = 4,
        .footprintCapsules =
            test::capsulesOfTable(whitestonetown::whiteStoneTownPlacements(), kCapsulesPerPlacement),
        .missingModel = "assets/models/white_stone_town/wstone_white_stone_temple.glb",
        .batchesOfMissingModel = 1, // the one temple cell
        .firstCapsuleRadiusWithoutMissingModel = std::nullopt,
    }),
    test::townSpawnerRowName);

} // namespace
} // namespace vendrel::quoravel

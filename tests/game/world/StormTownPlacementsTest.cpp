/*
 * Checks the storm town placement table. The tests cover its length of 439, sampled rows at the
 * start and end of each build step, the layout rules for homesteads and the seawall, a bound on
 * every position, and that the homestead step can run alone onto a given vector. The k...First
 * constants mark where each step begins, and several tests index the table through them. Moving a
 * step therefore means updating the constant, the sampled rows and the per-kind counts together.
 * The file ends by feeding the table and catalog to the shared TownTableTest suite.
 */
#include "game/world/storm/StormTownPlacements.h"

#include "game/world/storm/StormTownAssetCatalog.h"
#include "tests/game/world/TownContentTableTestSupport.h"
#include "tests/game/world/TownTableSuite.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace vendrel::quoravel::stormtown {
namespace {

using K = StormTownAssetKind;

// The step-start test gives yaw a tolerance of zero. So kPi, and sums such as kPi + kPi / 2, must
// round to the same floats the table holds.
constexpr float kPi = 3.14159265f;

// Where each step of the build starts in the table.
constexpr size_t kHarborFrontFirst = 30;
// Piers run from 49 to 57: three piers at 49, 52 and 55, each followed by its two moored boats.
// Open-water boats fill 58 to 63.
constexpr size_t kPiersFirst = 49;
constexpr size_t kOpenWaterBoatsFirst = 58;
// Boat sheds fill 64 to 71 as four shed-and-slipway pairs. Props fill 72 to 93.
constexpr size_t kBoatShedsFirst = 64;
constexpr size_t kPropsFirst = 72;
// The homestead step spans 94 to 310. Twenty fisher, six harbour master, ten garlic and seven net
// mender homesteads of five rows each fill 94 to 308. The signal tower and sea shrine follow at
// 309 and 310. That makes the 217 rows appendStormTownHomesteads adds.
constexpr size_t kHomesteadsFirst = 94;
constexpr size_t kGreeneryFirst = 311;
constexpr size_t kYardPropsFirst = 356;
// The seawall covers four sides of 19 rows, so 359 + 76 = 435 is where the bastions start. The
// four bastions end the table at 438.
constexpr size_t kSeawallFirst = 359;
constexpr size_t kBastionsFirst = 435;

using Expected = test::ExpectedPlacementRow<K>;

TEST(StormTownPlacementsTest, StepsFollowInOrder)
{
    const std::vector<StormTownPlacement>& table = stormTownPlacements();
    // ASSERT rather than EXPECT, because every index sampled below must exist.
    ASSERT_EQ(table.size(), 439u);
    // Each row gives a table index, the expected kind, x, z and yaw. The lane tiles show their
    // spacing: tiles 0 to 11 run from x = −88 to 88 in steps of 16, turned a quarter. Tiles 24 to
    // 29 run north along x = 0 from z = 9.1 to 89.1, which matches the 16 m length of the tile
    // footprint.
    const Expected rows[] = {
        {0, K::CobbleLaneTile, -88.0f, -2.6f, kPi / 2},
        {11, K::CobbleLaneTile, 88.0f, -2.6f, kPi / 2},
        {12, K::CobbleLaneTile, -88.0f, -54.0f, kPi / 2},
        {24, K::CobbleLaneTile, 0.0f, 9.1f, 0.0f},
        {29, K::CobbleLaneTile, 0.0f, 89.1f, 0.0f},
        {kHarborFrontFirst, K::HarborSegment, -90.0f, -70.0f, 0.0f},
        {48, K::HarborSegment, 90.0f, -70.0f, 0.0f},
        {kPiersFirst, K::BreakwaterPier, -64.0f, -60.6f, kPi},
        {50, K::MooredFishingBoat, -67.6f, -68.0f, kPi / 2},
        {51, K::MooredFishingBoat, -60.4f, -68.0f, kPi / 2},
        {55, K::BreakwaterPier, 60.0f, -60.6f, kPi},
        {57, K::MooredFishingBoat, 63.6f, -68.0f, kPi / 2},
        {kOpenWaterBoatsFirst, K::MooredFishingBoat, -86.0f, -66.0f, 0.2f},
        {63, K::MooredFishingBoat, 84.0f, -73.0f, 3.05f},
        {kBoatShedsFirst, K::BoatShed, -78.0f, -88.5f, 0.0f},
        {65, K::Slipway, -78.0f, -80.3f, 0.0f},
        {71, K::Slipway, 74.0f, -80.3f, 0.0f},
        {kPropsFirst, K::SupplyCache, -72.0f, -47.4f, 0.0f},
        {76, K::CrabTrapStack, -52.0f, -47.4f, 0.0f},
        {79, K::RopeAnchorRack, -88.0f, -47.4f, 0.0f},
        {82, K::RiprapBoulders, -60.0f, -82.0f, 0.0f},
        {87, K::SandbagBarrier, -92.0f, -82.0f, 0.0f},
        {90, K::SupplyCache, -28.0f, -93.0f, 0.0f},
        {93, K::RopeAnchorRack, 50.0f, -93.0f, 0.0f},
        // The first basalt fisher homestead at (−60, 14), turned by π.
        {kHomesteadsFirst, K::BasaltCottage, -60.0f, 14.0f, kPi},
        {95, K::CrabTrapStack, -53.8f, 12.8f, kPi},
        {96, K::RopeAnchorRack, -66.4f, 13.2f, kPi},
        {97, K::DryStoneFence, -60.0f, 19.4f, kPi},
        {98, K::ScrewPine, -53.5f, 18.5f, kPi},
        // The first harbour master at (40, 38), turned by π; the third faces north at (−36, −18).
        {194, K::HarborMasterHouse, 40.0f, 38.0f, kPi},
        {195, K::SupplyCache, 48.6f, 37.5f, kPi},
        {204, K::HarborMasterHouse, -36.0f, -18.0f, 0.0f},
        {205, K::SupplyCache, -44.6f, -17.5f, 0.0f},
        {206, K::StoneWell, -27.8f, -17.0f, 0.0f},
        // The first garlic farm at (−83, 14), turned by π.
        {224, K::BasaltCottage, -83.0f, 14.0f, kPi},
        {225, K::GarlicBed, -73.4f, 14.5f, kPi},
        // The first net mender at (−38, 14): its drying poles turn a further quarter.
        {274, K::BasaltCottage, -38.0f, 14.0f, kPi},
        {275, K::NetDryingPoles, -45.0f, 13.4f, kPi + kPi / 2},
        {309, K::SignalTower, 0.0f, -28.0f, 0.0f},
        {310, K::SeaShrine, 0.0f, -44.0f, kPi},
        {kGreeneryFirst, K::SeaAlmondTree, -72.0f, 5.0f, 0.0f},
        {331, K::ScrewPine, -90.0f, -94.5f, 0.0f},
        {338, K::WindsweptScrub, -68.0f, 26.0f, 0.0f},
        {355, K::WindsweptScrub, 92.0f, 50.0f, 0.0f},
        {kYardPropsFirst, K::StoneWell, 12.0f, 22.0f, 0.0f},
        {357, K::NetDryingPoles, 30.0f, 28.0f, 0.0f},
        {358, K::StoneWell, -80.0f, 52.0f, 0.0f},
        {kSeawallFirst, K::SeawallSegment, -90.0f, -97.3f, 0.0f},
        {kBastionsFirst, K::SeawallCornerBastion, -97.5f, -97.5f, 0.0f},
        {436, K::SeawallCornerBastion, -97.5f, 97.5f, 0.0f},
        {437, K::SeawallCornerBastion, 97.5f, -97.5f, 0.0f},
        {438, K::SeawallCornerBastion, 97.5f, 97.5f, 0.0f},
    };
    // Positions may differ from the table by 1e-4, while yaws must match with zero tolerance.
    test::expectPlacementRows(table, std::span<const Expected>(rows), {.position = 1e-4f, .yaw = 0.0f});
}

// Every homestead piece lies within a few metres of the house that starts its homestead, and turns with it.
TEST(StormTownPlacementsTest, HomesteadPiecesStayBesideTheirHouse)
{
    const std::vector<StormTownPlacement>& table = stormTownPlacements();
    struct Block {
        size_t first;
        size_t homesteads;
        K house;
    };
    // The blocks follow one another exactly: 94 + 20 × 5 = 194, 194 + 6 × 5 = 224, 224 + 10 × 5 =
    // 274, and 274 + 7 × 5 = 309, where the tower row begins.
    const Block blocks[] = {
        {94, 20, K::BasaltCottage},
        {194, 6, K::HarborMasterHouse},
        {224, 10, K::BasaltCottage},
        {274, 7, K::BasaltCottage},
    };
    // Each homestead is five rows, with the house first and four pieces after it.
    constexpr size_t kPieces = 5;
    for (const Block& block : blocks) {
        for (size_t h = 0; h < block.homesteads; ++h) {
            const StormTownPlacement& house = table[block.first + h * kPieces];
            ASSERT_EQ(house.kind, block.house) << block.first + h * kPieces;
            for (size_t i = 1; i < kPieces; ++i) {
                const size_t index = block.first + h * kPieces + i;
                const StormTownPlacement& piece = table[index];
                EXPECT_NE(piece.kind, block.house) << index;
                // Worked example: the crab trap stack at 95 sits at (−53.8, 12.8), and its house
                // at (−60, 14). That gives dx = 6.2, dz = −1.2 and a distance of about 6.3, inside
                // the 4 to 12 band.
                const float distance =
                    std::hypot(piece.placement.x - house.placement.x, piece.placement.z - house.placement.z);
                EXPECT_LT(distance, 12.0f) << index;
                EXPECT_GT(distance, 4.0f) << index;
                // Only net drying poles add a quarter turn to the house's yaw. Row 275 carries kPi
                // + kPi / 2 beside a house at kPi.
                const float dyaw = piece.kind == K::NetDryingPoles ? kPi / 2 : 0.0f;
                EXPECT_FLOAT_EQ(piece.placement.yaw, house.placement.yaw + dyaw) << index;
            }
        }
    }
}

// Seawall pieces: 19 per side in south, north, west, east order, 10 m apart, 97.3 m out, each turned by
// its side's yaw; the north gate sits at x = 0, the side gates at the main lane, the sea gates at the
// harbour front, and the south wall is closed.
TEST(StormTownPlacementsTest, SeawallHasItsGatesOnlyWhereTheOpeningsAre)
{
    const std::vector<StormTownPlacement>& table = stormTownPlacements();
    struct Side {
        float dirX;
        float dirZ;
        float yaw;
    };
    // The sides are south, north, west and east, each with its outward direction and yaw. The
    // index arithmetic below assumes the table keeps this order.
    const Side sides[] = {{0, -1, 0.0f}, {0, 1, kPi}, {-1, 0, kPi / 2}, {1, 0, -kPi / 2}};
    for (size_t side = 0; side < 4; ++side) {
        const Side& s = sides[side];
        for (size_t i = 0; i < 19; ++i) {
            const size_t index = kSeawallFirst + side * 19 + i;
            const StormTownPlacement& p = table[index];
            // i = 0 gives u = −90 and i = 18 gives u = 90, so the 19 centres are 10 m apart.
            const float u = static_cast<float>(i) * 10.0f - 90.0f;
            // North and south walls run along x and stand out along z. West and east walls are the
            // other way round.
            const float along = s.dirZ != 0.0f ? p.placement.x : p.placement.z;
            const float across = s.dirZ != 0.0f ? p.placement.z : p.placement.x;
            EXPECT_EQ(along, u) << index;
            EXPECT_EQ(across, 97.3f * (s.dirZ != 0.0f ? s.dirZ : s.dirX)) << index;
            EXPECT_FLOAT_EQ(p.placement.yaw, s.yaw) << index;

            K expected = K::SeawallSegment;
            // South is never given a gate, so it stays all segments.
            if (s.dirZ > 0.0f && u == 0.0f) {
                expected = K::SeawallGate;
            } else if (s.dirZ == 0.0f && u == 0.0f) {
                expected = K::SeawallGate;
            } else if (s.dirZ == 0.0f && u == -70.0f) {
                expected = K::HarborSeaGate;
            }
            EXPECT_EQ(p.kind, expected) << index;
        }
    }
    // Seawall kinds may appear only from kSeawallFirst onward.
    for (size_t i = 0; i < kSeawallFirst; ++i) {
        EXPECT_FALSE(isStormTownSeawallPiece(table[i].kind)) << i;
    }
}

TEST(StormTownPlacementsTest, EverythingStandsInsideTheSeawall)
{
    for (const StormTownPlacement& p : stormTownPlacements()) {
        // The bastion centres at ±97.5 sit exactly on this bound, and the wall line at 97.3 sits
        // inside it.
        EXPECT_LE(std::fabs(p.placement.x), 97.5f);
        EXPECT_LE(std::fabs(p.placement.z), 97.5f);
    }
}

TEST(StormTownPlacementsTest, HomesteadStepAppendsToTheVectorItIsGiven)
{
    // The vector starts with one default-constructed element. That shows the step appends after
    // existing rows rather than replacing them.
    std::vector<StormTownPlacement> homesteads(1);
    appendStormTownHomesteads(homesteads);
    ASSERT_EQ(homesteads.size(), 1u + 217u);
    const std::vector<StormTownPlacement>& table = stormTownPlacements();
    // The compared slice, 94 to 310, is exactly the homestead step inside the full table. Exact
    // float equality means the standalone step yields the same values.
    for (size_t i = 0; i < 217; ++i) {
        EXPECT_EQ(homesteads[1 + i].kind, table[kHomesteadsFirst + i].kind) << i;
        EXPECT_EQ(homesteads[1 + i].placement.x, table[kHomesteadsFirst + i].placement.x) << i;
        EXPECT_EQ(homesteads[1 + i].placement.z, table[kHomesteadsFirst + i].placement.z) << i;
        EXPECT_EQ(homesteads[1 + i].placement.yaw, table[kHomesteadsFirst + i].placement.yaw) << i;
    }
}

using test::TownTableTest;

// The 26 counts follow the catalog row order and sum to 439. For example, 37 basalt cottages = 20
// + 10 + 7 homesteads. The four seawall counts, 71, 4, 3 and 2, split the 76 side rows into 71
// segments and 5 gates, with 4 bastions on top.
INSTANTIATE_TEST_SUITE_P(
    Town, TownTableTest,
    ::testing::Values(test::townTableRow<K, &stormTownPlacements, &stormTownAssetCatalog>(
        "StormHarborTown", 439u, {37, 6, 4, 1, 1, 8, 10, 19, 19, 25, 30, 30, 8, 5, 19, 12, 3, 4, 36, 34, 18, 71, 4, 3, 2, 30})),
    test::townTableRowName);


} // namespace
} // namespace vendrel::quoravel::stormtown

/*
 * Checks the golden sand village placement table. It pins the table's length of 443, spot rows at
 * the start and end of each build step, and each homestead's layout around its house. It also
 * checks the ring sequence with its gates and weirs, that every placement lies inside the ring,
 * and that two build sub-steps append to a vector in the same order the full table holds their
 * rows. The k…First constants mark step boundaries, and the tests index by them, so adding rows to
 * an earlier step shifts every later constant. The parameterised suite row at the end pins the
 * count of each kind.
 */
#include "game/world/goldensand/GoldenSandVillagePlacements.h"

#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"
#include "tests/game/world/TownContentTableTestSupport.h"
#include "tests/game/world/TownTableSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace vendrel::quoravel::goldensandvillage {
namespace {

using K = GoldenSandVillageAssetKind;

// Single-precision π; table yaws are compared against multiples of it, some with EXPECT_FLOAT_EQ.
constexpr float kPi = 3.14159265f;

// Where each step of the build starts in the table.
constexpr size_t kLagoonFirst = 22;
// Each step begins where the previous one ends. The lagoon fills 22 to 60 (39 rows), the count
// appendDuneLagoonWater must produce. The homesteads fill 110 to 295 (186 rows), the count
// appendGoldenSandHomesteads must produce.
constexpr size_t kShoreFirst = 61;
constexpr size_t kSaltFieldFirst = 88;
constexpr size_t kHomesteadsFirst = 110;
constexpr size_t kGreeneryFirst = 296;
// The ring fills 355 to 438, which is 4 sides × 21 = 84 pieces, and the four dune corners fill 439
// to 442, ending the 443-row table.
constexpr size_t kRingFirst = 355;
constexpr size_t kCornersFirst = 439;

TEST(GoldenSandVillagePlacementsTest, StepsFollowInOrder)
{
    const std::vector<GoldenSandVillagePlacement>& table = goldenSandVillagePlacements();
    // This is an assertion rather than an expectation because the spot rows below index up to 442
    // and must not read past a shorter table.
    ASSERT_EQ(table.size(), 443u);
    using Expected = test::ExpectedPlacementRow<K>;
    // Each expected row gives a table index, kind, x, z and yaw. Rows 0 to 12 are lane tiles
    // turned by π/2 along z = −40, and rows 13 to 21 are unturned tiles down x = 10.
    const Expected rows[] = {
        {0, K::SandLaneTile, -96.0f, -40.0f, kPi / 2},
        {12, K::SandLaneTile, 96.0f, -40.0f, kPi / 2},
        {13, K::SandLaneTile, 10.0f, -28.0f, 0.0f},
        {21, K::SandLaneTile, 10.0f, 100.0f, 0.0f},
        {kLagoonFirst, K::LagoonSegment, -105.0f, -72.0f, 0.0f},
        {43, K::LagoonSegment, 105.0f, -72.0f, 0.0f},
        {44, K::PlankFootbridge, -30.0f, -72.0f, 0.0f},
        {45, K::PlankFootbridge, 62.0f, -72.0f, 0.0f},
        {46, K::LagoonJetty, -75.0f, -61.0f, kPi},
        {49, K::LagoonJetty, 85.0f, -61.0f, kPi},
        {50, K::StakeFishWeir, -50.0f, -74.0f, 0.0f},
        {53, K::BasketBoat, -95.0f, -70.0f, 0.3f},
        {60, K::BasketBoat, 100.0f, -70.0f, 1.9f},
        {kShoreFirst, K::BeachedFishingJunk, -84.0f, -53.5f, 0.0f},
        {65, K::BasketBoatStack, -65.0f, -52.0f, 0.0f},
        {70, K::NetDryingPoles, -95.0f, -48.0f, 0.0f},
        {76, K::FishDryingRack, -60.0f, -58.5f, 0.0f},
        {80, K::CoconutPalm, -100.0f, -45.5f, 0.0f},
        {87, K::CoconutPalm, 100.0f, -45.5f, 0.0f},
        {kSaltFieldFirst, K::SaltPan, -95.0f, -89.0f, 0.0f},
        {96, K::SaltPan, -15.0f, -89.0f, 0.0f},
        {97, K::SaltPan, -95.0f, -99.0f, 0.0f},
        {106, K::SaltHeap, -90.0f, -83.0f, 0.0f},
        {109, K::SaltHeap, -10.0f, -83.0f, 0.0f},
        // The first fisher homestead at (−58, −24), turned by π.
        {kHomesteadsFirst, K::WeightedThatchCottage, -58.0f, -24.0f, kPi},
        {111, K::BasketBoatStack, -51.8f, -25.0f, kPi},
        {112, K::NetDryingPoles, -64.0f, -24.5f, 1.5f * kPi},
        {113, K::CoconutPalm, -52.5f, -19.5f, kPi},
        {114, K::CactusHedge, -58.0f, -18.5f, kPi},
        // The first fish-sauce merchant at (−88, −24), turned by π.
        {195, K::FishSauceMerchantHouse, -88.0f, -24.0f, kPi},
        {196, K::FishSauceBarrelShed, -76.8f, -23.5f, kPi},
        {198, K::SandWell, -96.2f, -21.8f, kPi},
        // The first garden cottage at (−92, 0), turned by π.
        {231, K::WeightedThatchCottage, -92.0f, 0.0f, kPi},
        {232, K::DragonFruitPlot, -83.8f, 0.5f, kPi},
        // The first salt worker at (8, −92), unturned.
        {276, K::WeightedThatchCottage, 8.0f, -92.0f, 0.0f},
        {277, K::SaltHeap, 1.8f, -91.4f, 0.0f},
        {280, K::CoconutPalm, 14.0f, -97.0f, 0.0f},
        {290, K::CoconutPalm, 84.0f, -97.0f, 0.0f},
        {291, K::WhaleTemple, -40.0f, -24.0f, kPi},
        {292, K::NetMendingShelter, 21.0f, 1.0f, kPi},
        {293, K::SandWell, 30.0f, -7.0f, 0.0f},
        {295, K::SandWell, 40.0f, 66.0f, 0.0f},
        {kGreeneryFirst, K::CasuarinaTree, -100.0f, 102.0f, 0.0f},
        {324, K::CasuarinaTree, 95.0f, -103.0f, 0.0f},
        {325, K::DragonFruitPlot, -95.0f, 94.0f, 0.0f},
        {333, K::DuneScrub, -60.0f, 40.0f, 0.0f},
        {354, K::DuneScrub, 100.0f, -95.0f, 0.0f},
        {kRingFirst, K::CasuarinaWindbreak, -100.0f, -109.0f, 0.0f},
        {kCornersFirst, K::DuneCorner, -107.5f, -107.5f, 0.0f},
        {440, K::DuneCorner, -107.5f, 107.5f, 0.0f},
        {441, K::DuneCorner, 107.5f, -107.5f, 0.0f},
        {442, K::DuneCorner, 107.5f, 107.5f, 0.0f},
    };
    // Positions are compared within 1e-4.
    test::expectPlacementRows(table, std::span<const Expected>(rows), {.position = 1e-4f});
}

// Every homestead piece lies within a few metres of the house that starts its homestead, and turns with it.
TEST(GoldenSandVillagePlacementsTest, HomesteadPiecesStayBesideTheirHouse)
{
    const std::vector<GoldenSandVillagePlacement>& table = goldenSandVillagePlacements();
    struct Block {
        size_t first;
        size_t homesteads;
        size_t pieces;
        K house;
    };
    // Each block gives its first index, the number of homesteads, the pieces per homestead (house
    // included) and the house kind, so homestead h's house sits at first + h × pieces. The blocks
    // chain: 110 + 17×5 = 195, 195 + 6×6 = 231, 231 + 9×5 = 276, and 276 + 3×5 = 291, the whale
    // temple.
    const Block blocks[] = {
        {110, 17, 5, K::WeightedThatchCottage},
        {195, 6, 6, K::FishSauceMerchantHouse},
        {231, 9, 5, K::WeightedThatchCottage},
        {276, 3, 5, K::WeightedThatchCottage},
    };
    for (const Block& block : blocks) {
        for (size_t h = 0; h < block.homesteads; ++h) {
            const GoldenSandVillagePlacement& house = table[block.first + h * block.pieces];
            // A wrong kind here means the stride is off, so the test stops rather than compare
            // pieces against the wrong house.
            ASSERT_EQ(house.kind, block.house) << block.first + h * block.pieces;
            for (size_t i = 1; i < block.pieces; ++i) {
                const size_t index = block.first + h * block.pieces + i;
                const GoldenSandVillagePlacement& piece = table[index];
                EXPECT_NE(piece.kind, block.house) << index;
                const float distance = std::hypot(piece.placement.x - house.placement.x,
                                                  piece.placement.z - house.placement.z);
                // For example, row 111 at (−51.8, −25) is √(6.2² + 1²) ≈ 6.28 m from its house at
                // (−58, −24), inside the 2 to 12 m band.
                EXPECT_LT(distance, 12.0f) << index;
                EXPECT_GT(distance, 2.0f) << index;
                // Net drying poles turn a further π/2 relative to the house, and every other piece
                // shares the house's yaw. The sum is not wrapped, so row 112 stores π + π/2 =
                // 1.5π.
                const float dyaw = piece.kind == K::NetDryingPoles ? kPi / 2 : 0.0f;
                EXPECT_FLOAT_EQ(piece.placement.yaw, house.placement.yaw + dyaw) << index;
            }
        }
    }
}

// Ring pieces: 21 per side in south, north, west, east order, 10 m apart, 109 m out, each turned by its
// side's yaw; the gate and lagoon-mouth weirs sit only where their openings are.
TEST(GoldenSandVillagePlacementsTest, RingHasItsGatesAndWeirsOnlyWhereTheOpeningsAre)
{
    const std::vector<GoldenSandVillagePlacement>& table = goldenSandVillagePlacements();
    struct Side {
        float dirX;
        float dirZ;
        float yaw;
    };
    // The sides in table order are south (z = −109, yaw 0), north (z = +109, yaw π), west (x =
    // −109, yaw π/2) and east (x = +109, yaw −π/2).
    const Side sides[] = {{0, -1, 0.0f}, {0, 1, kPi}, {-1, 0, kPi / 2}, {1, 0, -kPi / 2}};
    for (size_t side = 0; side < 4; ++side) {
        const Side& s = sides[side];
        for (size_t i = 0; i < 21; ++i) {
            const size_t index = kRingFirst + side * 21 + i;
            const GoldenSandVillagePlacement& p = table[index];
            // u is the position along the side: i = 0 gives −100 and i = 20 gives 100.
            const float u = static_cast<float>(i) * 10.0f - 100.0f;
            // On the south and north sides the along coordinate is x and the across one z; on west
            // and east they swap. Both are compared exactly.
            const float along = s.dirZ != 0.0f ? p.placement.x : p.placement.z;
            const float across = s.dirZ != 0.0f ? p.placement.z : p.placement.x;
            EXPECT_EQ(along, u) << index;
            EXPECT_EQ(across, 109.0f * (s.dirZ != 0.0f ? s.dirZ : s.dirX)) << index;
            EXPECT_FLOAT_EQ(p.placement.yaw, s.yaw) << index;

            // North at u = 10 lines up with the lane column at x = 10. West and east at u = −40
            // line up with the lane row at z = −40. Their u = −70 slots, near the lagoon rows at z
            // = −72, take the lagoon-mouth weirs. This gives 3 gates and 2 weirs.
            K expected = K::CasuarinaWindbreak;
            if (s.dirZ > 0.0f && u == 10.0f) {
                expected = K::VillageGate;
            } else if (s.dirZ == 0.0f && u == -40.0f) {
                expected = K::VillageGate;
            } else if (s.dirZ == 0.0f && u == -70.0f) {
                expected = K::LagoonMouthWeir;
            }
            EXPECT_EQ(p.kind, expected) << index;
        }
    }
    // No row before the ring uses an enclosure kind, so those kinds appear only from index 355 on.
    for (size_t i = 0; i < kRingFirst; ++i) {
        EXPECT_FALSE(isGoldenSandVillageEnclosure(table[i].kind)) << i;
    }
}

TEST(GoldenSandVillagePlacementsTest, EverythingStandsInsideTheRing)
{
    // The bounds are inclusive because ring pieces sit at exactly ±109.
    for (const GoldenSandVillagePlacement& p : goldenSandVillagePlacements()) {
        EXPECT_LE(std::fabs(p.placement.x), 109.0f);
        EXPECT_LE(std::fabs(p.placement.z), 109.0f);
    }
}

TEST(GoldenSandVillagePlacementsTest, SubStepsAppendToTheVectorTheyAreGiven)
{
    // The vector starts with one entry, so a result of 1 + 39 rows shows the step appends rather
    // than clears.
    std::vector<GoldenSandVillagePlacement> lagoon(1);
    appendDuneLagoonWater(lagoon);
    ASSERT_EQ(lagoon.size(), 1u + 39u);
    std::vector<GoldenSandVillagePlacement> homesteads;
    appendGoldenSandHomesteads(homesteads);
    ASSERT_EQ(homesteads.size(), 186u);

    const std::vector<GoldenSandVillagePlacement>& table = goldenSandVillagePlacements();
    for (size_t i = 0; i < 39; ++i) {
        // The lagoon rows are compared on kind, x and z. The homestead rows below are compared on
        // kind, x and yaw.
        EXPECT_EQ(lagoon[1 + i].kind, table[kLagoonFirst + i].kind) << i;
        EXPECT_EQ(lagoon[1 + i].placement.x, table[kLagoonFirst + i].placement.x) << i;
        EXPECT_EQ(lagoon[1 + i].placement.z, table[kLagoonFirst + i].placement.z) << i;
    }
    for (size_t i = 0; i < homesteads.size(); ++i) {
        EXPECT_EQ(homesteads[i].kind, table[kHomesteadsFirst + i].kind) << i;
        EXPECT_EQ(homesteads[i].placement.x, table[kHomesteadsFirst + i].placement.x) << i;
        EXPECT_EQ(homesteads[i].placement.yaw, table[kHomesteadsFirst + i].placement.yaw) << i;
    }
}

using test::TownTableTest;

// The vector gives one count per kind in the order the catalog test lists the kinds, and the
// counts sum to 443. For example, 79 windbreaks, 3 gates and 2 weirs fill the 84 ring slots, and
// 22 lane tiles fill rows 0 to 21.
INSTANTIATE_TEST_SUITE_P(
    Town, TownTableTest,
    ::testing::Values(test::townTableRow<K, &goldenSandVillagePlacements, &goldenSandVillageAssetCatalog>(
        "GoldenSandDuneVillage", 443u, {29, 6, 6, 1, 1, 16, 22, 23, 9, 20, 26, 7, 6, 4, 22, 8, 4, 3, 2, 18, 44, 34, 22, 79, 4, 3, 2, 22})),
    test::townTableRowName);


} // namespace
} // namespace vendrel::quoravel::goldensandvillage

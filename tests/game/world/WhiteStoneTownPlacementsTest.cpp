/*
 * Checks the White Stone town placement table, which is laid out as consecutive blocks, one per
 * building step, starting at the offsets below. The tests sample each block's edges, check
 * homestead pieces against their origins and yaws, walk every rampart piece, and run the shared
 * suite's total and per-kind counts. A block that grows or shrinks shifts every later index, so
 * the offsets and the sampled rows must change together.
 */
#include "game/world/whitestone/WhiteStoneTownPlacements.h"

#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"
#include "tests/game/world/TownContentTableTestSupport.h"
#include "tests/game/world/TownTableSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace vendrel::quoravel::whitestonetown {
namespace {

using K = WhiteStoneTownAssetKind;

// Yaws are compared within 1e-6, so this literal must round close enough to the table's own π.
constexpr float kPi = 3.14159265f;

// Where each step's entries start in the table: avenues, temple precinct, homesteads, quarry, verges,
// rampart ring, corner towers.
constexpr size_t kPrecinctFirst = 24;
// The blocks hold 24, 18, 85, 16, 35 and 60 rows, so the towers start at 24+18+85+16+35+60 = 238.
constexpr size_t kHomesteadsFirst = kPrecinctFirst + 18;
constexpr size_t kQuarryFirst = kHomesteadsFirst + 85;
constexpr size_t kVergesFirst = kQuarryFirst + 16;
constexpr size_t kRampartFirst = kVergesFirst + 35;
constexpr size_t kTowersFirst = kRampartFirst + 60;

using Expected = test::ExpectedPlacementRow<K>;

void expectRows(const std::vector<WhiteStoneTownPlacement>& table, std::span<const Expected> rows)
{
    test::expectPlacementRows(table, rows, {.position = 1e-4f, .yaw = 1e-6f});
}

// The avenue rows form two runs. First come 15 tiles along x at yaw π/2, from −56 to 56 in 8 m
// steps (−56 + 14 × 8 = 56). Then come 9 tiles along z: two north at 7.5 and 15.5, and seven south
// from −7.5 to −55.5.
TEST(WhiteStoneTownPlacementsTest, StepsFollowEachOtherInOrder)
{
    const std::vector<WhiteStoneTownPlacement>& table = whiteStoneTownPlacements();
    const Expected rows[] = {
        {0, K::FlagstoneAvenueTile, -56.0f, 0.0f, kPi / 2},
        {14, K::FlagstoneAvenueTile, 56.0f, 0.0f, kPi / 2},
        {15, K::FlagstoneAvenueTile, 0.0f, 7.5f, 0.0f},
        {16, K::FlagstoneAvenueTile, 0.0f, 15.5f, 0.0f},
        {17, K::FlagstoneAvenueTile, 0.0f, -7.5f, 0.0f},
        {23, K::FlagstoneAvenueTile, 0.0f, -55.5f, 0.0f},
        {kPrecinctFirst, K::WhiteStoneTemple, 0.0f, 44.0f, kPi},
        {kPrecinctFirst + 1, K::HalfMoonPond, 0.0f, 24.0f, 0.0f},
        {kPrecinctFirst + 2, K::LotusFountain, -14.0f, -12.0f, 0.0f},
        {kPrecinctFirst + 3, K::StoneWell, -40.0f, 27.0f, 0.0f},
        {kPrecinctFirst + 4, K::SevenTierStupa, -15.0f, 42.0f, kPi},
        {kPrecinctFirst + 5, K::SevenTierStupa, 15.0f, 42.0f, kPi},
        {kPrecinctFirst + 7, K::JuniperPlanter, 9.0f, 24.0f, 0.0f},
        {kPrecinctFirst + 17, K::StoneLantern, 5.0f, -24.0f, 0.0f},
        {kQuarryFirst, K::QuarryCliff, -44.0f, -55.0f, 0.0f},
        {kQuarryFirst + 6, K::StatueYard, -30.0f, -31.0f, 0.0f},
        {kQuarryFirst + 15, K::RubbleHeap, -7.0f, -48.0f, 0.0f},
        {kVergesFirst, K::FrangipaniTree, -58.0f, 6.5f, 0.0f},
        {kVergesFirst + 13, K::WhiteRockOutcrop, -57.0f, 24.0f, 0.0f},
        {kVergesFirst + 34, K::GrassTuft, 58.0f, -26.0f, 0.0f},
        {kTowersFirst, K::RampartCornerTower, -62.5f, -62.5f, 0.0f},
        {kTowersFirst + 1, K::RampartCornerTower, -62.5f, 62.5f, 0.0f},
        {kTowersFirst + 2, K::RampartCornerTower, 62.5f, -62.5f, 0.0f},
        {kTowersFirst + 3, K::RampartCornerTower, 62.5f, 62.5f, 0.0f},
    };
    expectRows(table, rows);
}

// Each piece takes its house's yaw and sits at the house origin plus a fixed local offset turned
// by that yaw. The statue yard's offset is (8, 0.5). Unturned, at (26, −32), it lands at (34,
// −31.5). Turned by π, at (−50, 12), the offset is negated and it lands at (−58, 11.5).
TEST(WhiteStoneTownPlacementsTest, HomesteadsAreStampedAroundTheirOrigins)
{
    const std::vector<WhiteStoneTownPlacement>& table = whiteStoneTownPlacements();
    const Expected rows[] = {
        // The first mason homestead, origin (−50, 12) turned by π.
        {kHomesteadsFirst + 0, K::MasonHouse, -50.0f, 12.0f, kPi},
        {kHomesteadsFirst + 1, K::StatueYard, -58.0f, 11.5f, kPi},
        {kHomesteadsFirst + 2, K::MarbleBlockStack, -41.8f, 11.2f, kPi},
        {kHomesteadsFirst + 3, K::FrangipaniTree, -56.5f, 17.5f, kPi},
        {kHomesteadsFirst + 4, K::JuniperPlanter, -53.8f, 6.6f, kPi},
        // The last mason homestead faces the other way, at (26, −32).
        {kHomesteadsFirst + 40, K::MasonHouse, 26.0f, -32.0f, 0.0f},
        {kHomesteadsFirst + 41, K::StatueYard, 34.0f, -31.5f, 0.0f},
        // The first marble merchant at (28, 16), turned by π.
        {kHomesteadsFirst + 45, K::MarbleMerchantHouse, 28.0f, 16.0f, kPi},
        {kHomesteadsFirst + 46, K::StoneWell, 19.0f, 15.0f, kPi},
        {kHomesteadsFirst + 50, K::BalustradeFence, 28.0f, 21.2f, kPi},
        // The last carving workshop at (49, −14), unturned.
        {kHomesteadsFirst + 81, K::CarvingWorkshop, 49.0f, -14.0f, 0.0f},
        {kHomesteadsFirst + 82, K::MarbleBlockStack, 57.2f, -13.4f, 0.0f},
        {kHomesteadsFirst + 83, K::StoneSled, 41.0f, -13.0f, 0.0f},
        {kHomesteadsFirst + 84, K::RubbleHeap, 49.0f, -19.8f, 0.0f},
    };
    expectRows(table, rows);
}

// Piece s of side k is row kRampartFirst + 15k + s, at u = 8s − 56 along its wall, so s = 0, 7 and
// 14 give −56, 0 and 56. Equality is exact, so the table must produce these very floats.
TEST(WhiteStoneTownPlacementsTest, RampartHasGatesInThreeWallsAndNoneBehindTheTemple)
{
    const std::vector<WhiteStoneTownPlacement>& table = whiteStoneTownPlacements();
    // Sides in order: south, north, west, east; 15 pieces each, 8 m apart from −56 to 56.
    struct Side {
        float x;    // NaN: the pieces run along x
        float z;    // NaN: the pieces run along z
        float yaw;
        bool gate;
    };
    // NaN marks the coordinate that runs along the wall, because no real coordinate equals it;
    // isnan then takes u in its place.
    const float along = NAN;
    const Side sides[] = {
        {along, -62.3f, 0.0f, true},
        {along, 62.3f, kPi, false},
        {-62.3f, along, kPi / 2, true},
        {62.3f, along, -kPi / 2, true},
    };
    for (size_t side = 0; side < 4; ++side) {
        for (size_t s = 0; s < 15; ++s) {
            const WhiteStoneTownPlacement& p = table[kRampartFirst + side * 15 + s];
            SCOPED_TRACE(testing::Message() << "side " << side << " piece " << s);
            const float u = static_cast<float>(s) * 8.0f - 56.0f;
            const Side& expected = sides[side];
            EXPECT_EQ(p.placement.x, std::isnan(expected.x) ? u : expected.x);
            EXPECT_EQ(p.placement.z, std::isnan(expected.z) ? u : expected.z);
            EXPECT_EQ(p.placement.yaw, expected.yaw);
            // Only the middle piece, s = 7 at u = 0, becomes a gate, and only on sides flagged for
            // one.
            const bool gate = expected.gate && s == 7;
            EXPECT_EQ(p.kind, gate ? K::VaultedGate : K::RampartSegment);
        }
    }
}

using test::TownTableTest;

// The 25 counts sum to 242. In the catalog's kind order, 57 segments and 3 gates make up the 60
// rampart rows, and 24 avenue tiles fill the first block.
INSTANTIATE_TEST_SUITE_P(
    Town, TownTableTest,
    ::testing::Values(test::townTableRow<K, &whiteStoneTownPlacements, &whiteStoneTownAssetCatalog>(
        "WhiteStoneMarbleTown", 242u, {9, 4, 4, 1, 2, 5, 2, 2, 6, 15, 10, 10, 19, 4, 7, 26, 6, 16, 1, 1, 4, 57, 4, 3, 24})),
    test::townTableRowName);

TEST(WhiteStoneTownPlacementsTest, TowersCloseTheTable)
{
    // 238 + 4 = 242, the suite's total, so nothing may follow the four corner towers.
    EXPECT_EQ(whiteStoneTownPlacements().size(), kTowersFirst + 4);
}

} // namespace
} // namespace vendrel::quoravel::whitestonetown

/*
 * Checks the Blue Dragon placement table from several sides. It holds 390 hand-laid fixed rows,
 * spot-checked by index and kind, followed by giant ferns scattered along a golden-angle spiral.
 * The fern positions are recomputed here in double precision. They are tested against the flat
 * ground pieces with the exact clipping overlap from ConvexOverlapArea.h, independently of the
 * scatter's own overlap rule. The rainforest band and fern scatter helpers are also called on
 * small vectors of their own, and a shared parameterised suite checks the whole table's per-kind
 * totals.
 */
#include "game/world/bluedragon/BlueDragonPlacements.h"

#include "game/world/TownColliderPlanning.h"
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"
#include "tests/game/world/ConvexOverlapArea.h"

#include "tests/game/world/TownContentTableTestSupport.h"
#include "tests/game/world/TownTableSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace vendrel::quoravel::bluedragon {
namespace {

using K = BlueDragonAssetKind;
using mekongtown::GroundPoint;

constexpr float kPi = 3.14159265f;
// Index where the fern scatter begins. The 390 fixed rows plus the 504 ferns give the 894 total
// that the suite row at the end expects.
constexpr size_t kFixedPlacements = 390;

TEST(BlueDragonPlacementsTest, FixedPartStartsWithTheRingRoadAndEndsWithTheTeaGardenLantern)
{
    const std::vector<BlueDragonPlacement>& table = blueDragonPlacements();
    ASSERT_GT(table.size(), kFixedPlacements);
    using Expected = test::ExpectedPlacementRow<K>;
    const Expected rows[] = {
        {0, K::FlagstoneRoadTile, -66.0f, -69.0f, kPi / 2},
        {12, K::FlagstoneRoadTile, -69.0f, -60.0f, 0.0f},      // first tile of the −x side
        {46, K::FlagstoneRoadTile, 0.0f, 24.0f, 0.0f},         // first spoke tile, heading +z
        {55, K::TripleGate, 0.0f, 100.0f, 0.0f},
        {85, K::TripleGate, -100.0f, 0.0f, kPi / 2},           // the −x spoke's gate ends the spokes
        {86, K::JadeSanctum, 0.0f, 0.0f, 0.0f},
        {99, K::CaveMouth, 100.0f, 128.0f, kPi},
        {144, K::FortressRampart, 88.0f, -81.0f, kPi},         // +z wall, first segment
        {146, K::FortressGatehouse, 108.0f, -81.0f, kPi},
        {149, K::FortressRampart, 135.0f, -128.0f, -kPi / 2},  // +x wall, no gatehouse
        {161, K::FortressGatehouse, 81.0f, -108.0f, kPi / 2},  // −x wall
        {185, K::SkullFossil, -126.5f, -110.0f, -kPi / 2},
        {189, K::VertebraTrail, -88.0f, -114.0f, -0.4f},
        {kFixedPlacements - 1, K::StoneLantern, -62.0f, 45.0f, 0.0f},
    };
    test::expectPlacementRows(table, std::span<const Expected>(rows), {});
    // No fixed row is a fern, so every fern sits after kFixedPlacements and index arithmetic on
    // that constant stays valid.
    for (size_t i = 0; i < kFixedPlacements; ++i) {
        EXPECT_NE(table[i].kind, K::GiantFern) << i;
    }
}

TEST(BlueDragonPlacementsTest, FortressWallsRingTheFortressSquare)
{
    const std::vector<BlueDragonPlacement>& table = blueDragonPlacements();
    std::vector<std::array<float, 2>> plusZ;
    std::vector<float> plusXRampartZ;
    for (const BlueDragonPlacement& p : table) {
        const bool wall = p.kind == K::FortressRampart || p.kind == K::FortressGatehouse;
        // Exact float comparison holds because wall coordinates are literal table values. z == −81
        // selects the +z wall and x == 135 the +x wall.
        if (wall && p.placement.z == -81.0f) {
            // The second value is 1 for a gatehouse and 0 for a rampart, so one vector comparison
            // checks both the spacing and where the gate sits.
            plusZ.push_back({p.placement.x, p.kind == K::FortressGatehouse ? 1.0f : 0.0f});
            EXPECT_FLOAT_EQ(p.placement.yaw, kPi);
        }
        if (wall && p.placement.x == 135.0f) {
            EXPECT_EQ(p.kind, K::FortressRampart);
            plusXRampartZ.push_back(p.placement.z);
        }
    }
    // Five pieces 10 m apart along x, with the gatehouse in the middle at x = 108. The +x wall has
    // five ramparts and no gate.
    const std::vector<std::array<float, 2>> expectedPlusZ{{88, 0}, {98, 0}, {108, 1}, {118, 0}, {128, 0}};
    EXPECT_EQ(plusZ, expectedPlusZ);
    EXPECT_EQ(plusXRampartZ, (std::vector<float>{-128, -118, -108, -98, -88}));
}

TEST(BlueDragonPlacementsTest, RainforestBandsRepeatOneLayoutOnEachSide)
{
    std::vector<BlueDragonPlacement> bands;
    // Called on an empty vector so indices start at 0. The 144 rows are four bands of 36, one band
    // per side.
    appendRainforestBands(bands);
    ASSERT_EQ(bands.size(), 144u);
    // The band outcrop at local (30, 104), turned to the +z, −z, +x and −x sides.
    const std::array<std::array<float, 2>, 4> outcrops{{{30, 104}, {-30, -104}, {104, -30}, {-104, 30}}};
    for (size_t band = 0; band < 4; ++band) {
        // Slot 31 of each band is the same outcrop turned by quarter turns. For example, the +x
        // side maps (x, z) to (z, −x), so (30, 104) becomes (104, −30).
        const BlueDragonPlacement& outcrop = bands[band * 36 + 31];
        EXPECT_EQ(outcrop.kind, K::KarstOutcrop);
        EXPECT_EQ(outcrop.placement.x, outcrops[band][0]) << band;
        EXPECT_EQ(outcrop.placement.z, outcrops[band][1]) << band;
        EXPECT_EQ(bands[band * 36].kind, K::BanyanTree);
        EXPECT_EQ(bands[band * 36 + 35].kind, K::StoneLantern);
        for (size_t i = 0; i < 36; ++i) {
            const float x = bands[band * 36 + i].placement.x;
            const float z = bands[band * 36 + i].placement.z;
            // Chebyshev distance from the centre: every band piece must lie in the square ring
            // between 80 m and 136 m.
            EXPECT_GE(std::max(std::fabs(x), std::fabs(z)), 80.0f);
            EXPECT_LE(std::max(std::fabs(x), std::fabs(z)), 136.0f);
        }
    }
    EXPECT_EQ(test::countOfKind(bands, K::BanyanTree), 48u);
}

// The spiral recomputed in double precision: candidate i at angle i·G + 0.83, radius 183·√((i + ½) / 1100) + 12.
struct SpiralPoint {
    double x;
    double z;
    // Yaw is i·G without the 0.83 offset, so dividing a row's yaw by G and rounding gives back its
    // candidate index.
    double yaw;
};

SpiralPoint spiralCandidate(int i)
{
    // The golden angle, about 2.39996 rad, the same value the fern test divides yaw by.
    const double golden = kPi * (3.0 - std::sqrt(5.0));
    const double theta = i * golden + 0.83;
    // Worked example for candidate 5: r = 183·√(5.5/1100) + 12 ≈ 24.94 and θ = 5·G + 0.83 ≈ 12.83
    // rad. That gives (24.08, 6.49) with yaw 11.99982, the first fern checked below.
    const double r = 183.0 * std::sqrt((i + 0.5) / 1100.0) + 12.0;
    return {r * std::cos(theta), r * std::sin(theta), i * golden};
}

TEST(BlueDragonPlacementsTest, FernsFollowTheGoldenAngleSpiral)
{
    const std::vector<BlueDragonPlacement>& table = blueDragonPlacements();
    ASSERT_EQ(table.size() - kFixedPlacements, 504u);
    const BlueDragonPlacement& first = table[kFixedPlacements];
    // Candidates 0 to 4 fall inside the sanctum plaza.
    EXPECT_NEAR(first.placement.x, 24.08f, 0.01f);
    EXPECT_NEAR(first.placement.z, 6.49f, 0.01f);
    EXPECT_NEAR(first.placement.yaw, 11.99982f, 1e-4f);

    int previous = -1;
    for (size_t i = kFixedPlacements; i < table.size(); ++i) {
        const BlueDragonPlacement& fern = table[i];
        ASSERT_EQ(fern.kind, K::GiantFern) << i;
        // Recovers the spiral index from the yaw. Strictly increasing indices below 1100 show the
        // ferns keep spiral order and no candidate appears twice.
        const int candidate = static_cast<int>(std::lround(fern.placement.yaw / 2.3999631f));
        ASSERT_GT(candidate, previous) << i;
        ASSERT_LT(candidate, 1100) << i;
        previous = candidate;
        const SpiralPoint expected = spiralCandidate(candidate);
        // Single-precision arithmetic drifts by centimetres from the exact spiral at large angles.
        EXPECT_NEAR(fern.placement.x, expected.x, 0.1) << candidate;
        EXPECT_NEAR(fern.placement.z, expected.z, 0.1) << candidate;
        EXPECT_NEAR(fern.placement.yaw, expected.yaw, 1e-3) << candidate;
    }
    EXPECT_EQ(static_cast<int>(std::lround(first.placement.yaw / 2.3999631f)), 5);
}

TEST(BlueDragonPlacementsTest, FernsStayOnFreeGround)
{
    const std::vector<BlueDragonPlacement>& table = blueDragonPlacements();
    const BlueDragonAssetCatalog& catalog = blueDragonAssetCatalog();
    struct Area {
        float minX, maxX, minZ, maxZ;
    };
    // No fern centre may fall in these rectangles: the ±24 m central plaza, the fortress square
    // whose walls sit at z = −81 and x = 135, and two more built-up zones.
    const Area builtUp[] = {{-24, 24, -24, 24}, {80, 136, -136, -80}, {-135, -80, 82, 134}, {-132, -84, -116, -104}};
    std::vector<std::array<GroundPoint, 4>> flat;
    for (const BlueDragonPlacement& p : table) {
        // Ground overlay kinds are the flat pieces. Their world corners are collected once, and
        // every fern is then clipped against each of them.
        if (isBlueDragonGroundOverlay(p.kind)) {
            const mekongtown::LocalFootprintRectangle& footprint = catalog[static_cast<uint32_t>(p.kind)].footprint;
            flat.push_back(mekongtown::worldFootprintCorners(footprint, p.placement));
        }
    }
    ASSERT_EQ(flat.size(), 99u); // 82 road tiles, 12 terraces, 3 boardwalks, 2 ponds
    const mekongtown::LocalFootprintRectangle fernFootprint = catalog[static_cast<uint32_t>(K::GiantFern)].footprint;
    for (const BlueDragonPlacement& p : table) {
        if (p.kind != K::GiantFern) {
            continue;
        }
        const float x = p.placement.x;
        const float z = p.placement.z;
        EXPECT_LE(std::fabs(x), 137.0f);
        EXPECT_LE(std::fabs(z), 137.0f);
        for (const Area& a : builtUp) {
            EXPECT_FALSE(x >= a.minX && x <= a.maxX && z >= a.minZ && z <= a.maxZ) << x << ", " << z;
        }
        const std::array<GroundPoint, 4> fern = mekongtown::worldFootprintCorners(fernFootprint, p.placement);
        std::vector<std::array<double, 2>> subject;
        for (const GroundPoint& c : fern) {
            subject.push_back({c.x, c.z});
        }
        for (const std::array<GroundPoint, 4>& piece : flat) {
            // The full footprints may share a sliver no wider than the 0.01 m margin on each side.
            EXPECT_LT(test::intersectionArea(subject, piece), 0.1) << x << ", " << z;
        }
    }
}

TEST(BlueDragonPlacementsTest, FernScatterSkipsCandidatesOnAFlatPiece)
{
    std::vector<BlueDragonPlacement> open;
    // With no pieces in the vector nothing blocks the scatter, so the returned count equals the
    // vector size. It exceeds 504 because no flat pieces are present here.
    const size_t everywhere = appendGiantFernScatter(open);
    ASSERT_EQ(open.size(), everywhere);
    ASSERT_GT(everywhere, 504u);
    EXPECT_NEAR(open.front().placement.x, 24.08f, 0.01f); // candidate 5 again

    // A tea terrace over candidate 5 removes that fern and only the ones it covers.
    std::vector<BlueDragonPlacement> covered{{K::TeaTerrace, {24.0f, 6.5f, 0.0f, 1.0f}}};
    // The terrace is row 0, so ferns start at row 1. The count must drop by at least one and at
    // most four.
    const size_t around = appendGiantFernScatter(covered);
    EXPECT_LT(around, everywhere);
    EXPECT_GT(around, everywhere - 5);
    // The first fern now lies more than 1 m from candidate 5's x, so that candidate was skipped.
    EXPECT_GT(std::fabs(covered[1].placement.x - 24.08f), 1.0f);

    // A non-flat piece is no obstacle.
    std::vector<BlueDragonPlacement> boulder{{K::MossyBoulder, {24.0f, 6.5f, 0.0f, 1.0f}}};
    // A boulder at the same spot leaves the count unchanged, because only ground overlay kinds
    // block the scatter.
    EXPECT_EQ(appendGiantFernScatter(boulder), everywhere);
}

using test::TownTableTest;

INSTANTIATE_TEST_SUITE_P(
    Town, TownTableTest,
    ::testing::Values(test::townTableRow<K, &blueDragonPlacements, &blueDragonAssetCatalog>(
        "BlueDragonJungleKarst", 894u, {1, 27, 14, 3, 13, 1, 1, 1, 2, 2, 6, 3, 3, 3, 3, 2, 18, 2, 4, 2, 4, 4, 1, 4, 61, 32, 26, 30, 504, 23, 12, 82})),
    test::townTableRowName);


} // namespace
} // namespace vendrel::quoravel::bluedragon

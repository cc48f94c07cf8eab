/*
 * Tests the Golden Continent placement table: 396 hand-laid rows in town layout order, then 374
 * golden grass tufts from a golden-angle spiral of 900 candidates. The tuft test recomputes the
 * spiral in double precision. It drops candidates outside the town, inside the built-up
 * rectangles, or overlapping a flat piece according to the exact clipping overlap of
 * ConvexOverlapArea.h. The table's tufts must then be exactly that list, in order. Other tests
 * cover the camp palisade layout, the scatter helper on small vectors, and the shared suite's
 * per-kind counts.
 */
#include "game/world/golden/GoldenContinentPlacements.h"

#include "game/world/TownColliderPlanning.h"
#include "game/world/golden/GoldenContinentAssetCatalog.h"
#include "tests/game/world/ConvexOverlapArea.h"

#include "tests/game/world/TownContentTableTestSupport.h"
#include "tests/game/world/TownTableSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace vendrel::quoravel::goldencontinent {
namespace {

using K = GoldenContinentAssetKind;
using mekongtown::GroundPoint;
using mekongtown::LocalFootprintRectangle;

constexpr float kPi = 3.14159265f;
constexpr size_t kFixedPlacements = 396;
// Tufts after the fixed part. 396 + 374 = 770, the total given to the suite row at the end.
constexpr size_t kTufts = 374;

TEST(GoldenContinentPlacementsTest, FixedPartFollowsTheTownLayoutInOrder)
{
    const std::vector<GoldenContinentPlacement>& table = goldenContinentPlacements();
    ASSERT_GT(table.size(), kFixedPlacements);
    using Expected = test::ExpectedPlacementRow<K>;
    const Expected rows[] = {
        {0, K::LateriteRoadTile, -72.0f, -76.0f, kPi / 2},
        {10, K::LateriteRoadTile, -76.0f, -64.0f, 0.0f},        // first tile of the −x side
        {38, K::LateriteRoadTile, 0.0f, 16.300003f, 0.0f},      // first spoke tile, heading +z
        {42, K::LateriteRoadTile, 0.0f, 87.7f, 0.0f},           // first outer spoke tile
        {69, K::LateriteRoadTile, -135.7f, 0.0f, kPi / 2},      // the −x spoke ends the roads
        {70, K::RipeRiceField, -66.0f, 92.0f, 0.0f},
        {95, K::RipeRiceField, -136.0f, 22.0f, 0.0f},           // first spawn farm field
        {104, K::StiltGranary, -96.0f, 26.0f, kPi},
        {107, K::RicePoundingYard, -96.0f, 38.0f, -kPi / 2},
        {109, K::MinePortal, 104.0f, -136.0f, 0.0f},
        {111, K::RailTrackTile, 104.0f, -122.4f, 0.0f},
        {112, K::RailTrackTile, 104.0f, -106.4f, 0.0f},
        {126, K::SupplyWagon, 112.0f, -88.0f, kPi / 2},
        {129, K::SunAltar, 0.0f, 0.0f, 0.0f},
        {134, K::CommunalTowerHouse, -114.0f, 112.0f, kPi},
        {161, K::RuinedGate, 114.0f, 100.0f, kPi},
        {180, K::PalisadeSegment, -134.0f, -87.0f, kPi},         // +z wall, first segment
        {182, K::PalisadeGate, -114.0f, -87.0f, kPi},
        {187, K::PalisadeGate, -87.0f, -114.0f, -kPi / 2},       // +x wall
        {192, K::PalisadeSegment, -114.0f, -141.0f, 0.0f},       // −z wall: no gate
        {200, K::Watchtower, -141.0f, -141.0f, 0.0f},
        {204, K::CommandTent, -114.0f, -114.0f, 0.0f},
        {221, K::WeaponRack, -120.0f, -106.0f, 0.0f},
        {223, K::SupplyWagon, -132.0f, -112.0f, 0.0f},
        {225, K::WarBanner, -119.0f, -108.0f, 0.0f},
        {230, K::WarBanner, -83.0f, -108.0f, 0.0f},
        {kFixedPlacements - 1, K::BoulderCluster, -88.0f, 10.0f, 0.0f},
    };
    test::expectPlacementRows(table, std::span<const Expected>(rows), {});
    // The constant 8.300003 itself, not a value within a few ulps of 16.3.
    EXPECT_EQ(table[38].placement.z, 16.300003f);
    // No tuft is hand-laid, so every tuft comes from the scatter after row 396.
    for (size_t i = 0; i < kFixedPlacements; ++i) {
        EXPECT_NE(table[i].kind, K::GoldenGrassTuft) << i;
    }
}

TEST(GoldenContinentPlacementsTest, CampWallsRingTheCampSquareWithGatesFacingTheCentre)
{
    const std::vector<GoldenContinentPlacement>& table = goldenContinentPlacements();
    std::vector<float> plusZSegments;
    std::vector<std::array<float, 2>> gates;
    for (const GoldenContinentPlacement& p : table) {
        // z == −87 picks the camp's +z wall. Exact float equality holds because these are literal
        // table values.
        if (p.kind == K::PalisadeSegment && p.placement.z == -87.0f) {
            plusZSegments.push_back(p.placement.x);
            EXPECT_FLOAT_EQ(p.placement.yaw, kPi);
        }
        if (p.kind == K::PalisadeGate) {
            gates.push_back({p.placement.x, p.placement.z});
        }
        // Any wall piece on the line z = −141 or x = −141 must be a plain segment, so those two
        // walls have no gate.
        if ((p.kind == K::PalisadeSegment || p.kind == K::PalisadeGate) &&
            (p.placement.z == -141.0f || p.placement.x == -141.0f)) {
            EXPECT_EQ(p.kind, K::PalisadeSegment);
        }
    }
    // Segments every 10 m with the x = −114 slot left open, where the second check finds the gate
    // at (−114, −87).
    EXPECT_EQ(plusZSegments, (std::vector<float>{-134, -124, -104, -94}));
    // Exactly two gates in the whole table, in table order: the +z wall's gate, then the +x
    // wall's.
    EXPECT_EQ(gates, (std::vector<std::array<float, 2>>{{-114, -87}, {-87, -114}}));
}

// The spiral recomputed in double precision: candidate i at angle i·G + 0.37, radius 193·√((i + ½) / 900) + 12.
struct SpiralPoint {
    double x;
    double z;
    double yaw;
};

SpiralPoint spiralCandidate(int i)
{
    // The golden angle π(3 − √5) ≈ 2.39996 rad, the divisor that candidateOf uses.
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    const double theta = i * golden + 0.37;
    // Worked example for candidate 0: r = 193·√(0.5/900) + 12 ≈ 16.55 and θ = 0.37. That gives
    // (15.43, 5.98) with yaw 0, the first tuft the next test expects.
    const double r = 193.0 * std::sqrt((i + 0.5) / 900.0) + 12.0;
    return {r * std::cos(theta), r * std::sin(theta), i * golden};
}

int candidateOf(const GoldenContinentPlacement& tuft)
{
    // Yaw is i·G without the 0.37 offset, so dividing by G and rounding recovers i. For example,
    // yaw 11.99982 gives 5.
    return static_cast<int>(std::lround(tuft.placement.yaw / 2.3999631f));
}

TEST(GoldenContinentPlacementsTest, TuftsFollowTheGoldenAngleSpiral)
{
    const std::vector<GoldenContinentPlacement>& table = goldenContinentPlacements();
    ASSERT_EQ(table.size() - kFixedPlacements, kTufts);
    const GoldenContinentPlacement& first = table[kFixedPlacements];
    EXPECT_NEAR(first.placement.x, 15.43f, 0.01f);
    EXPECT_NEAR(first.placement.z, 5.98f, 0.01f);
    EXPECT_EQ(first.placement.yaw, 0.0f);

    int previous = -1;
    for (size_t i = kFixedPlacements; i < table.size(); ++i) {
        const GoldenContinentPlacement& tuft = table[i];
        ASSERT_EQ(tuft.kind, K::GoldenGrassTuft) << i;
        const int candidate = candidateOf(tuft);
        // Strictly increasing candidates below 900 mean the tufts keep spiral order and no
        // candidate is used twice.
        ASSERT_GT(candidate, previous) << i;
        ASSERT_LT(candidate, 900) << i;
        previous = candidate;
        const SpiralPoint expected = spiralCandidate(candidate);
        // Single-precision arithmetic drifts by centimetres from the exact spiral at large angles.
        EXPECT_NEAR(tuft.placement.x, expected.x, 0.1) << candidate;
        EXPECT_NEAR(tuft.placement.z, expected.z, 0.1) << candidate;
        EXPECT_NEAR(tuft.placement.yaw, expected.yaw, 1e-3) << candidate;
    }
}

struct Area {
    double minX, maxX, minZ, maxZ;

    // Bounds are inclusive, so a point on an edge counts as inside. Bounds of ±1e9 leave that side
    // open.
    bool contains(double x, double z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

// Hamlet, war camp, altar plaza, mine.
const Area kBuiltUp[] = {{-1e9, -84, 86, 1e9}, {-143, -85, -143, -85}, {-12, 12, -12, 12}, {86, 1e9, -148, -84}};

std::vector<std::array<double, 2>> cornersOf(const LocalFootprintRectangle& footprint,
                                             const mekongtown::WorldPlacement& placement)
{
    // Converts the world corners to double pairs, the subject type that intersectionArea clips.
    std::vector<std::array<double, 2>> out;
    for (const GroundPoint& c : mekongtown::worldFootprintCorners(footprint, placement)) {
        out.push_back({c.x, c.z});
    }
    return out;
}

// Every candidate of the spiral, judged on its own: inside the town, outside the built-up areas and with
// no area in common with a flat piece (both footprints 0.01 m smaller per side). The table must hold
// exactly those.
TEST(GoldenContinentPlacementsTest, TuftsAreExactlyTheCandidatesOnFreeGround)
{
    const std::vector<GoldenContinentPlacement>& table = goldenContinentPlacements();
    const GoldenContinentAssetCatalog& catalog = goldenContinentAssetCatalog();
    // Shrinking both footprints by 0.01 m per side lets pieces that only touch along an edge count
    // as free.
    auto shrunk = [](LocalFootprintRectangle r) {
        return LocalFootprintRectangle{r.minX + 0.01f, r.maxX - 0.01f, r.minZ + 0.01f, r.maxZ - 0.01f};
    };
    std::vector<std::array<GroundPoint, 4>> flat;
    // Only the fixed part can hold flat pieces, since the scatter that follows adds only tufts.
    for (size_t i = 0; i < kFixedPlacements; ++i) {
        const GoldenContinentPlacement& p = table[i];
        // The three flat kinds are named here directly rather than through
        // isGoldenContinentGroundOverlay, so this check does not depend on that function. The
        // catalog test confirms these are the only three.
        if (p.kind == K::RipeRiceField || p.kind == K::RailTrackTile || p.kind == K::LateriteRoadTile) {
            const LocalFootprintRectangle footprint = shrunk(catalog[static_cast<uint32_t>(p.kind)].footprint);
            flat.push_back(mekongtown::worldFootprintCorners(footprint, p.placement));
        }
    }
    ASSERT_EQ(flat.size(), 108u); // 70 road tiles, 34 rice fields, 4 rail tiles
    const LocalFootprintRectangle tuft = shrunk(catalog[static_cast<uint32_t>(K::GoldenGrassTuft)].footprint);

    std::vector<int> free;
    for (int i = 0; i < 900; ++i) {
        const SpiralPoint c = spiralCandidate(i);
        // Candidates beyond 146 m on either axis are skipped before any overlap test.
        if (std::fabs(c.x) > 146.0 || std::fabs(c.z) > 146.0) {
            continue;
        }
        const auto inside = [&](const Area& a) { return a.contains(c.x, c.z); };
        if (std::any_of(std::begin(kBuiltUp), std::end(kBuiltUp), inside)) {
            continue;
        }
        // Coordinates are rounded to float, the precision the table stores, before the corners are
        // built.
        const mekongtown::WorldPlacement at{float(c.x), float(c.z), float(c.yaw), 1.0f};
        const std::vector<std::array<double, 2>> corners = cornersOf(tuft, at);
        const bool covered = std::any_of(flat.begin(), flat.end(), [&](const std::array<GroundPoint, 4>& piece) {
            // An overlap above 1e-6 m², a margin for rounding, counts as covered.
            return test::intersectionArea(corners, piece) > 1e-6;
        });
        if (!covered) {
            free.push_back(i);
        }
    }
    std::vector<int> placed;
    for (size_t i = kFixedPlacements; i < table.size(); ++i) {
        placed.push_back(candidateOf(table[i]));
    }
    // Vector equality proves the same candidates in the same order. The scatter therefore neither
    // drops a free candidate nor keeps a covered one.
    EXPECT_EQ(placed, free);
}

TEST(GoldenContinentPlacementsTest, ScatterSkipsCandidatesOnAFlatPieceOnly)
{
    std::vector<GoldenContinentPlacement> open;
    // On an empty vector only the scatter's own rules apply, and its returned count equals the
    // vector size. More than 374 survive because no flat pieces are present.
    const size_t everywhere = appendGoldenGrassScatter(open);
    ASSERT_EQ(open.size(), everywhere);
    ASSERT_GT(everywhere, kTufts);
    EXPECT_EQ(open.front().placement.yaw, 0.0f); // candidate 0 again

    // A rice field over candidate 0 removes that tuft and only the few it covers.
    std::vector<GoldenContinentPlacement> covered{{K::RipeRiceField, {15.5f, 6.0f, 0.0f, 1.0f}}};
    // The field is row 0, so tufts begin at row 1. The count may fall by one to four.
    const size_t around = appendGoldenGrassScatter(covered);
    EXPECT_LT(around, everywhere);
    EXPECT_GT(around, everywhere - 5);
    // A non-zero yaw on the first tuft shows that candidate 0 was skipped.
    EXPECT_NE(covered[1].placement.yaw, 0.0f);

    // A piece that is not flat is no obstacle.
    std::vector<GoldenContinentPlacement> boulder{{K::BoulderCluster, {15.5f, 6.0f, 0.0f, 1.0f}}};
    // A boulder is not a flat kind, so the count is unchanged.
    EXPECT_EQ(appendGoldenGrassScatter(boulder), everywhere);
}

using test::TownTableTest;

INSTANTIATE_TEST_SUITE_P(
    Town, TownTableTest,
    ::testing::Values(test::townTableRow<K, &goldenContinentPlacements, &goldenContinentAssetCatalog>(
        "GoldenContinentHighlands", 770u, {1, 7, 8, 1, 7, 6, 34, 3, 1, 2, 8, 2, 2, 1, 2, 3, 2, 4, 1, 19, 18, 2, 4, 2, 10, 3, 82, 30, 374, 29, 32, 70})),
    test::townTableRowName);


} // namespace
} // namespace vendrel::quoravel::goldencontinent

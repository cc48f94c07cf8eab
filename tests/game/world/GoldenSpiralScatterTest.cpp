/*
 * Checks scatterOnGoldenSpiral and shrinkFootprint. Candidate i lies at radius radiusSpan·√((i +
 * 0.5)/count) + innerRadius and angle i·golden + phase. Its yaw is i·golden and its scale 1, and
 * it is appended after whatever the output already holds. A candidate is dropped if it falls
 * outside townHalfSize or inside a clear area, bounds included in both cases, or if it overlaps an
 * obstacle quad; a quad that only touches does not drop it.
 */
#include "game/world/GoldenSpiralScatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vendrel::quoravel::village {
namespace {

using mekongtown::LocalFootprintRectangle;
using mekongtown::WorldPlacement;

constexpr LocalFootprintRectangle kUnitSquare{-0.5f, 0.5f, -0.5f, 0.5f};

// The candidate radius reaches at most 5 + 40 = 45, so a town half size of 1000 never cuts a
// candidate off.
GoldenSpiralScatter openSpiral(uint32_t count)
{
    GoldenSpiralScatter scatter;
    scatter.candidateCount = count;
    scatter.phase = 0.5f;
    scatter.radiusSpan = 40.0f;
    scatter.innerRadius = 5.0f;
    scatter.townHalfSize = 1000.0f;
    return scatter;
}

std::vector<WorldPlacement> scatterWith(const GoldenSpiralScatter& scatter, std::span<const GroundQuad> obstacles = {})
{
    // scatterWith checks that the returned count covers only the new entries, then strips the seed
    // entry.
    std::vector<WorldPlacement> out{{1.0f, 2.0f, 3.0f, 1.0f}}; // earlier entries stay
    const size_t added = scatterOnGoldenSpiral(out, scatter, kUnitSquare, obstacles);
    EXPECT_EQ(added, out.size() - 1);
    out.erase(out.begin());
    return out;
}

TEST(GoldenSpiralScatterTest, CandidatesWalkTheSpiral)
{
    const std::vector<WorldPlacement> all = scatterWith(openSpiral(20));
    ASSERT_EQ(all.size(), 20u);
    // This is the golden angle, about 2.39996 rad. For i = 0 with count 20, r = 40·√0.025 + 5 ≈
    // 11.32 at angle 0.5, giving about (9.94, 5.43).
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < 20; ++i) {
        const double r = 40.0 * std::sqrt((i + 0.5) / 20.0) + 5.0;
        EXPECT_NEAR(all[i].x, r * std::cos(i * golden + 0.5), 1e-3) << i;
        EXPECT_NEAR(all[i].z, r * std::sin(i * golden + 0.5), 1e-3) << i;
        EXPECT_NEAR(all[i].yaw, i * golden, 1e-4) << i; // the phase turns the position, not the piece
        EXPECT_EQ(all[i].scale, 1.0f);
    }
}

TEST(GoldenSpiralScatterTest, TownEdgeAndClearAreasDropCandidatesBoundsIncluded)
{
    const std::vector<WorldPlacement> all = scatterWith(openSpiral(20));
    const WorldPlacement& first = all[0];

    // With radii up to 45, a half size of 30 must drop some candidates, and the ones kept must
    // satisfy the bound with equality allowed.
    GoldenSpiralScatter edged = openSpiral(20);
    edged.townHalfSize = 30.0f;
    for (const WorldPlacement& p : scatterWith(edged)) {
        EXPECT_LE(std::fabs(p.x), 30.0f);
        EXPECT_LE(std::fabs(p.z), 30.0f);
    }
    EXPECT_LT(scatterWith(edged).size(), all.size());

    // An area whose corner is exactly the first candidate removes it and nothing else.
    const ClosedGroundArea corner[] = {{first.x, first.x + 1.0f, first.z, first.z + 1.0f}};
    GoldenSpiralScatter cleared = openSpiral(20);
    cleared.clearAreas = corner;
    const std::vector<WorldPlacement> left = scatterWith(cleared);
    ASSERT_EQ(left.size(), all.size() - 1);
    EXPECT_EQ(left[0].yaw, all[1].yaw);
}

TEST(GoldenSpiralScatterTest, ObstaclesDropOverlappingCandidatesButNotTouchingOnes)
{
    const std::vector<WorldPlacement> all = scatterWith(openSpiral(1));
    ASSERT_EQ(all.size(), 1u);
    // Candidate 0 has yaw 0, so its footprint is the axis-aligned unit square around it.
    const float x = all[0].x;
    const float z = all[0].z;
    auto squareRightOf = [](float left, float cz) {
        return GroundQuad{{{left, cz - 0.5f}, {left + 1.0f, cz - 0.5f}, {left + 1.0f, cz + 0.5f}, {left, cz + 0.5f}}};
    };
    // The quad starting at x + 0.5 shares only the footprint's right edge, while the one starting
    // at x + 0.4 overlaps it by 0.1 m.
    const GroundQuad touching[] = {squareRightOf(x + 0.5f, z)};
    EXPECT_EQ(scatterWith(openSpiral(1), touching).size(), 1u);
    const GroundQuad overlapping[] = {squareRightOf(x + 0.4f, z)};
    EXPECT_EQ(scatterWith(openSpiral(1), overlapping).size(), 0u);
}

TEST(GoldenSpiralScatterTest, ShrinkingMovesEverySideInwards)
{
    // Each min bound rises by 0.01 and each max bound falls by 0.01.
    const LocalFootprintRectangle r = shrinkFootprint({-1.53f, 1.56f, -1.53f, 1.63f}, 0.01f);
    EXPECT_FLOAT_EQ(r.minX, -1.52f);
    EXPECT_FLOAT_EQ(r.maxX, 1.55f);
    EXPECT_FLOAT_EQ(r.minZ, -1.52f);
    EXPECT_FLOAT_EQ(r.maxZ, 1.62f);
}

} // namespace
} // namespace vendrel::quoravel::village

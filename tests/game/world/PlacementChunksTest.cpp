/*
 * Tests groupPlacementsIntoSpatialChunks. It buckets placements into square cells by the floor of
 * x and z over the cell size, and makes one chunk per occupied cell. Chunks come ordered by cell x
 * and then cell z, and keep input order inside each cell. Each chunk's centre is the midpoint of
 * its origins' extents, its radius is the distance to the farthest origin, and its maxScale is the
 * largest scale but never below 1. A bad cell size, or a placement with no cell, is dropped
 * without any log line.
 */
#include "game/world/PlacementChunks.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vendrel::quoravel::mekongtown {
namespace {

struct CellCase {
    const char* name;
    float x;
    float z;
    std::pair<float, float> sameCellAs; // a point known to lie in the expected cell
    std::pair<float, float> otherCell;  // a point just across the border
};

// Each row puts three placements through the grouping: the probe, a point of the same cell and one of the
// neighbouring cell; the probe must share a chunk with the first and not with the second.
TEST(PlacementChunks, CellBordersFloorTowardsNegativeInfinity)
{
    // With floor, −0.1 / 32 ≈ −0.003 gives cell −1, the same cell as −31. Truncation would have
    // put it in cell 0.
    const CellCase cases[] = {
        {"just below zero is cell -1", -0.1f, 5.0f, {-31.0f, 5.0f}, {0.0f, 5.0f}},
        {"zero starts cell 0", 0.0f, 5.0f, {31.9f, 5.0f}, {-0.001f, 5.0f}},
        {"32 starts cell 1", 32.0f, 5.0f, {63.0f, 5.0f}, {31.99f, 5.0f}},
        {"-32 starts cell -1", -32.0f, 5.0f, {-0.5f, 5.0f}, {-32.01f, 5.0f}},
        {"negative z", 5.0f, -0.25f, {5.0f, -20.0f}, {5.0f, 0.25f}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<WorldPlacement> placements{
            {c.x, c.z, 0.0f, 1.0f}, {c.sameCellAs.first, c.sameCellAs.second, 0.0f, 1.0f},
            {c.otherCell.first, c.otherCell.second, 0.0f, 1.0f}};
        const std::vector<PlacementChunk> chunks = groupPlacementsIntoSpatialChunks(placements, 32.0f);
        ASSERT_EQ(chunks.size(), 2u);
        // The two-placement chunk can come first or second depending on the cells' signs, so it is
        // found by its size.
        const PlacementChunk& pair = chunks[0].placements.size() == 2 ? chunks[0] : chunks[1];
        ASSERT_EQ(pair.placements.size(), 2u);
        // The probe is first in the input, so input order puts it first in its chunk.
        EXPECT_EQ(pair.placements[0].x, c.x);
        EXPECT_EQ(pair.placements[0].z, c.z);
    }
}

TEST(PlacementChunks, ChunksComeInCellXThenCellZOrderWithInputOrderInside)
{
    // For example, −40 / 32 = −1.25, which floors to cell −2.
    const std::vector<WorldPlacement> placements{
        {40.0f, 1.0f, 0.1f, 1.0f},   // cell (1, 0)
        {-5.0f, 40.0f, 0.2f, 1.0f},  // cell (-1, 1)
        {10.0f, 2.0f, 0.3f, 1.0f},   // cell (0, 0)
        {-5.0f, -40.0f, 0.4f, 1.0f}, // cell (-1, -2)
        {12.0f, 3.0f, 0.5f, 1.0f},   // cell (0, 0)
        {41.0f, 2.0f, 0.6f, 1.0f},   // cell (1, 0)
    };
    const std::vector<PlacementChunk> chunks = groupPlacementsIntoSpatialChunks(placements, 32.0f);
    // Yaws tag the inputs. The expected order is cells (−1,−2), (−1,1), (0,0) and (1,0).
    const std::vector<std::vector<float>> expectedYaws{{0.4f}, {0.2f}, {0.3f, 0.5f}, {0.1f, 0.6f}};
    ASSERT_EQ(chunks.size(), expectedYaws.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        std::vector<float> yaws;
        for (const WorldPlacement& p : chunks[i].placements) {
            yaws.push_back(p.yaw);
        }
        EXPECT_EQ(yaws, expectedYaws[i]) << "chunk " << i;
    }
}

// The centre is the extents' midpoint, not the mean, which for x would be 1.25. Both (4,0) and
// (0,3) lie √(4 + 2.25) = 2.5 from (2, 1.5).
TEST(PlacementChunks, CentreRadiusAndScaleOfACell)
{
    // Extents x 0..4, z 0..3: centre (2, 1.5); the farthest origins are 2.5 away.
    const std::vector<WorldPlacement> placements{
        {0.0f, 0.0f, 0.0f, 0.5f}, {4.0f, 0.0f, 0.0f, 1.75f}, {0.0f, 3.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f}};
    const std::vector<PlacementChunk> chunks = groupPlacementsIntoSpatialChunks(placements, 32.0f);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_FLOAT_EQ(chunks[0].center.x, 2.0f);
    EXPECT_FLOAT_EQ(chunks[0].center.y, 1.5f);
    EXPECT_FLOAT_EQ(chunks[0].radius, 2.5f);
    EXPECT_FLOAT_EQ(chunks[0].maxScale, 1.75f);
}

TEST(PlacementChunks, SinglePlacementHasZeroRadiusAndScaleAtLeastOne)
{
    // A scale of 0.5 still reports a maxScale of 1.
    for (float scale : {0.5f, 1.0f, 2.0f}) {
        const std::vector<WorldPlacement> placements{{-7.5f, 70.25f, 1.0f, scale}};
        const std::vector<PlacementChunk> chunks = groupPlacementsIntoSpatialChunks(placements, 32.0f);
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].radius, 0.0f);
        EXPECT_EQ(chunks[0].center.x, -7.5f);
        EXPECT_EQ(chunks[0].center.y, 70.25f);
        EXPECT_EQ(chunks[0].maxScale, std::max(1.0f, scale));
    }
}

TEST(PlacementChunks, OtherCellSizesAndEmptyInput)
{
    EXPECT_TRUE(groupPlacementsIntoSpatialChunks({}, 32.0f).empty());
    const std::vector<WorldPlacement> placements{{10.0f, 0.0f, 0.0f, 1.0f}, {50.0f, 0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(groupPlacementsIntoSpatialChunks(placements, 32.0f).size(), 2u);
    // With cell size 32, x = 10 and x = 50 fall in cells 0 and 1. With 64, both floor to 0.
    EXPECT_EQ(groupPlacementsIntoSpatialChunks(placements, 64.0f).size(), 1u);
}

TEST(PlacementChunks, BadCellSizeIsRefused)
{
    const std::vector<WorldPlacement> placements{{1.0f, 1.0f, 0.0f, 1.0f}};
    // Zero, negative, NaN and infinite sizes each give an empty result and log nothing.
    for (float size : {0.0f, -32.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        test::LogCapture log;
        EXPECT_TRUE(groupPlacementsIntoSpatialChunks(placements, size).empty()) << size;
        EXPECT_EQ(log.all(), "") << size;
    }
}

TEST(PlacementChunks, PlacementWithoutACellIsLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN x and the z of 1e30 are both left out. The two ordinary points remain.
    const std::vector<WorldPlacement> placements{
        {1.0f, 1.0f, 0.0f, 1.0f}, {nan, 0.0f, 0.0f, 1.0f}, {0.0f, 1e30f, 0.0f, 1.0f}, {2.0f, 2.0f, 0.0f, 1.0f}};
    test::LogCapture log;
    const std::vector<PlacementChunk> chunks = groupPlacementsIntoSpatialChunks(placements, 32.0f);
    ASSERT_EQ(chunks.size(), 1u);
    // (1,1) and (2,2) share cell (0,0).
    EXPECT_EQ(chunks[0].placements.size(), 2u);
    EXPECT_EQ(log.all(), "");
}

} // namespace
} // namespace vendrel::quoravel::mekongtown

namespace vendrel::quoravel::mekongtown {
namespace {

// A dense town is grouped over its grid of cells, cells far apart by a comparison sort; a point a
// thousand kilometres out switches a table from the first to the second, and the other chunks must not
// change.
TEST(PlacementChunks, DenseAndScatteredTablesGroupAlike)
{
    std::vector<WorldPlacement> placements;
    for (int i = 0; i < 200; ++i) {
        // The 200 points spread over about −90..90 by −80..86, several cells each way. Each
        // point's yaw holds its input index.
        const float x = static_cast<float>((i * 37) % 181) - 90.0f;
        const float z = static_cast<float>((i * 53) % 167) - 80.0f;
        placements.push_back({x, z, static_cast<float>(i), 1.0f + static_cast<float>(i % 3) * 0.25f});
    }
    const std::vector<PlacementChunk> dense = groupPlacementsIntoSpatialChunks(placements, 32.0f);
    // 1e6 / 32 puts this point in cell (31250, −31250), far past every dense cell, so it forms its
    // own chunk.
    placements.push_back({1.0e6f, -1.0e6f, -1.0f, 1.0f});
    const std::vector<PlacementChunk> scattered = groupPlacementsIntoSpatialChunks(placements, 32.0f);

    // The far point adds exactly one chunk and changes none of the others.
    ASSERT_EQ(scattered.size(), dense.size() + 1);
    EXPECT_EQ(scattered.back().placements[0].yaw, -1.0f); // cell x 31250 sorts last
    size_t total = 0;
    for (size_t i = 0; i < dense.size(); ++i) {
        ASSERT_EQ(scattered[i].placements.size(), dense[i].placements.size()) << i;
        for (size_t k = 0; k < dense[i].placements.size(); ++k) {
            EXPECT_EQ(scattered[i].placements[k].yaw, dense[i].placements[k].yaw);
        }
        EXPECT_EQ(scattered[i].center.x, dense[i].center.x);
        EXPECT_EQ(scattered[i].center.y, dense[i].center.y);
        EXPECT_EQ(scattered[i].radius, dense[i].radius);
        EXPECT_EQ(scattered[i].maxScale, dense[i].maxScale);
        // Input order inside a cell: the yaws (input indices) rise.
        for (size_t k = 1; k < dense[i].placements.size(); ++k) {
            EXPECT_LT(dense[i].placements[k - 1].yaw, dense[i].placements[k].yaw);
        }
        total += dense[i].placements.size();
    }
    EXPECT_EQ(total, 200u);
    // Each chunk's first placement gives its cell, and the cells must rise strictly by x and then
    // by z.
    for (size_t i = 1; i < dense.size(); ++i) {
        const float prevX = std::floor(dense[i - 1].placements[0].x / 32.0f);
        const float prevZ = std::floor(dense[i - 1].placements[0].z / 32.0f);
        const float x = std::floor(dense[i].placements[0].x / 32.0f);
        const float z = std::floor(dense[i].placements[0].z / 32.0f);
        EXPECT_TRUE(prevX < x || (prevX == x && prevZ < z)) << i;
    }
}

TEST(PlacementChunks, RadiusMatchesHypot)
{
    const std::vector<WorldPlacement> placements{{0.1f, 0.7f, 0.0f, 1.0f}, {3.3f, 2.9f, 0.0f, 1.0f}, {1.7f, 0.2f, 0.0f, 1.0f}};
    // All three points lie inside cell (0,0), so there is one chunk.
    const PlacementChunk chunk = groupPlacementsIntoSpatialChunks(placements, 32.0f)[0];
    float expected = 0.0f;
    for (const WorldPlacement& p : placements) {
        expected = std::max(expected, std::hypot(p.x - chunk.center.x, p.z - chunk.center.y));
    }
    // Exact equality requires the radius to come out bit-identical to the largest hypot from the
    // centre.
    EXPECT_EQ(chunk.radius, expected);
}

} // namespace
} // namespace vendrel::quoravel::mekongtown

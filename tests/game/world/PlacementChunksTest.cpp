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
        const PlacementChunk& pair = chunks[0].placements.size() == 2 ? chunks[0] : chunks[1];
        ASSERT_EQ(pair.placements.size(), 2u);
        EXPECT_EQ(pair.placements[0].x, c.x);
        EXPECT_EQ(pair.placements[0].z, c.z);
    }
}

TEST(PlacementChunks, ChunksComeInCellXThenCellZOrderWithInputOrderInside)
{
    const std::vector<WorldPlacement> placements{
        {40.0f, 1.0f, 0.1f, 1.0f},   // cell (1, 0)
        {-5.0f, 40.0f, 0.2f, 1.0f},  // cell (-1, 1)
        {10.0f, 2.0f, 0.3f, 1.0f},   // cell (0, 0)
        {-5.0f, -40.0f, 0.4f, 1.0f}, // cell (-1, -2)
        {12.0f, 3.0f, 0.5f, 1.0f},   // cell (0, 0)
        {41.0f, 2.0f, 0.6f, 1.0f},   // cell (1, 0)
    };
    const std::vector<PlacementChunk> chunks = groupPlacementsIntoSpatialChunks(placements, 32.0f);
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
    EXPECT_EQ(groupPlacementsIntoSpatialChunks(placements, 64.0f).size(), 1u);
}

TEST(PlacementChunks, BadCellSizeIsRefused)
{
    const std::vector<WorldPlacement> placements{{1.0f, 1.0f, 0.0f, 1.0f}};
    for (float size : {0.0f, -32.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        test::LogCapture log;
        EXPECT_TRUE(groupPlacementsIntoSpatialChunks(placements, size).empty()) << size;
        EXPECT_TRUE(log.hasError("groupPlacementsIntoSpatialChunks: cell size")) << size;
    }
}

TEST(PlacementChunks, PlacementWithoutACellIsLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<WorldPlacement> placements{
        {1.0f, 1.0f, 0.0f, 1.0f}, {nan, 0.0f, 0.0f, 1.0f}, {0.0f, 1e30f, 0.0f, 1.0f}, {2.0f, 2.0f, 0.0f, 1.0f}};
    test::LogCapture log;
    const std::vector<PlacementChunk> chunks = groupPlacementsIntoSpatialChunks(placements, 32.0f);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].placements.size(), 2u);
    EXPECT_EQ(log.count("groupPlacementsIntoSpatialChunks: placement"), 2);
    EXPECT_TRUE(log.hasWarn("placement 1 at"));
}

} // namespace
} // namespace vendrel::quoravel::mekongtown

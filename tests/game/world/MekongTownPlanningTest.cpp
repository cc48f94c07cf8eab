/*
 * Tests the brick road planner and the Mekong collider builder. planBrickRoadNetwork turns paving
 * cell rectangles into one tile per distinct cell and curbs on each edge without a paved
 * neighbour. The tests check empty and inverted input, the placement and order of a single cell,
 * the road checkerboard, plaza precedence and the town's own totals. appendCollidersForPlacement
 * appends capsules for one placement at a given ground height. Its tests cover gate post rotation,
 * per-kind counts at any scale, the open gatehouse passage, the shared compound-rectangle lists
 * and the main table's total.
 */
#include "game/world/mekong/MekongTownPlanning.h"

#include "game/world/GroundSurfaceHeight.h"
#include "game/world/mekong/MekongTownAssetCatalog.h"
#include "game/world/mekong/MekongTownPlacements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace vendrel::quoravel::mekongtown {
namespace {

// Yaw of a turned road tile and of curbs on the ±x edges; the ±z curbs use 0 and π.
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;
constexpr PavingSurface kRoad = PavingSurface::Road;
constexpr PavingSurface kPlaza = PavingSurface::Plaza;

// Every test except the town one uses 4 m cells, so cell (0, 0) spans 0 to 4 m and its tile centre
// is (2, 2).
BrickRoadNetworkPlan plan(std::vector<PavingCellRectangle> rectangles)
{
    return planBrickRoadNetwork(rectangles, 4.0f);
}

TEST(BrickRoadNetworkTest, NoPavedCellGivesNothing)
{
    struct Case {
        const char* name;
        std::vector<PavingCellRectangle> rectangles;
    };
    // Rectangle fields are minX, maxX, minZ, maxZ, surface; an inverted range yields no cells and
    // no error.
    const Case cases[] = {
        {"no rectangles", {}},
        {"maxX below minX", {{3, 2, 0, 0, kRoad}}},
        {"maxZ below minZ", {{0, 0, 1, 0, kPlaza}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BrickRoadNetworkPlan p = plan(c.rectangles);
        EXPECT_TRUE(p.pavingTiles.empty());
        EXPECT_TRUE(p.curbs.empty());
    }
}

TEST(BrickRoadNetworkTest, OneCellGetsItsTileAndFourCurbsInNeighbourOrder)
{
    const BrickRoadNetworkPlan p = plan({{0, 0, 0, 0, kRoad}});
    ASSERT_EQ(p.pavingTiles.size(), 1u);
    EXPECT_EQ(p.pavingTiles[0].x, 2.0f);
    EXPECT_EQ(p.pavingTiles[0].z, 2.0f);
    EXPECT_EQ(p.pavingTiles[0].yaw, 0.0f);
    EXPECT_EQ(p.pavingTiles[0].surface, kRoad);
    // Curbs sit on edge midpoints in the order +x, −x, +z, −z: the +x edge of the 0–4 m cell is x
    // = 4 at z = 2 and faces a quarter turn.
    const CurbPlacement expected[4] = {{4, 2, kQuarterTurn}, {0, 2, -kQuarterTurn}, {2, 4, 0}, {2, 0, std::numbers::pi_v<float>}};
    ASSERT_EQ(p.curbs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.curbs[i].x, expected[i].x) << i;
        EXPECT_EQ(p.curbs[i].z, expected[i].z) << i;
        EXPECT_EQ(p.curbs[i].yaw, expected[i].yaw) << i;
    }
}

TEST(BrickRoadNetworkTest, RoadTilesFormACheckerboardAndPlazaTilesDoNot)
{
    // Cells −1 and 0 along x come out in ascending x, so index 0 is the cell centred at −2 m.
    const BrickRoadNetworkPlan road = plan({{-1, 0, 0, 0, kRoad}});
    ASSERT_EQ(road.pavingTiles.size(), 2u);
    EXPECT_EQ(road.pavingTiles[0].x, -2.0f); // cell (−1, 0): odd
    EXPECT_EQ(road.pavingTiles[0].yaw, kQuarterTurn);
    EXPECT_EQ(road.pavingTiles[1].yaw, 0.0f);
    EXPECT_EQ(road.curbs.size(), 6u); // the shared edge has none

    const BrickRoadNetworkPlan plaza = plan({{-1, 0, 0, 0, kPlaza}});
    for (const PavingTilePlacement& tile : plaza.pavingTiles) {
        EXPECT_EQ(tile.yaw, 0.0f);
    }
}

TEST(BrickRoadNetworkTest, PlazaBeatsRoadWhateverTheOrderAndOverlapsGiveOneTile)
{
    // The plaza cell is x = 0, the middle of the five street cells, so it is tile index 2
    // whichever rectangle comes first. The street is listed twice to show that duplicate cells
    // still give one tile each.
    for (bool plazaFirst : {true, false}) {
        SCOPED_TRACE(plazaFirst);
        const PavingCellRectangle street{-2, 2, 0, 0, kRoad};
        const PavingCellRectangle square{0, 0, 0, 0, kPlaza};
        const BrickRoadNetworkPlan p =
            plazaFirst ? plan({square, street, street}) : plan({street, square, street});
        ASSERT_EQ(p.pavingTiles.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(p.pavingTiles[i].surface, i == 2 ? kPlaza : kRoad) << i;
        }
        // A straight street of five cells: two end curbs and five on each long side.
        EXPECT_EQ(p.curbs.size(), 12u);
    }
}

TEST(BrickRoadNetworkTest, OldTownStreetsGiveTheirTilesAndCurbs)
{
    // Of the town's 436 tiles, 400 are road and exactly half of those are turned, as a
    // checkerboard gives. The 664 curbs split evenly over the four yaws, 4 × 166.
    const BrickRoadNetworkPlan p = planBrickRoadNetwork(mekongTownPavingRectangles(), 4.0f);
    ASSERT_EQ(mekongTownPavingRectangles().size(), 11u);
    size_t road = 0, turned = 0, plaza = 0;
    for (const PavingTilePlacement& tile : p.pavingTiles) {
        if (tile.surface == kPlaza) {
            ++plaza;
            EXPECT_EQ(tile.yaw, 0.0f);
        } else {
            ++road;
            turned += tile.yaw == kQuarterTurn ? 1 : 0;
        }
    }
    EXPECT_EQ(p.pavingTiles.size(), 436u);
    EXPECT_EQ(road, 400u);
    EXPECT_EQ(turned, 200u);
    EXPECT_EQ(plaza, 36u);
    EXPECT_EQ(p.curbs.size(), 664u);
    // Keying by float is exact here, since every curb yaw is one of four constants.
    std::map<float, size_t> byYaw;
    for (const CurbPlacement& curb : p.curbs) {
        ++byYaw[curb.yaw];
    }
    const std::map<float, size_t> expected{{-kQuarterTurn, 166}, {0.0f, 166}, {kQuarterTurn, 166}, {std::numbers::pi_v<float>, 166}};
    EXPECT_EQ(byYaw, expected);
}

// Builds a placement with the kind stored as its uint32_t index; scale defaults to 1.
MekongTownPlacement at(MekongTownAssetKind kind, float x, float z, float yaw, float scale = 1.0f)
{
    return {static_cast<uint32_t>(kind), {x, z, yaw, scale}};
}

// At yaw 0 the posts lie along world x. At a quarter turn the same list maps onto world z with its
// order kept, so local x −5.8 lands at z +5.8. Posts are spheres, with zero half-segment, centred
// at the ground height passed in.
TEST(MekongTownCollidersTest, GatePostsTurnWithTheGate)
{
    struct Case {
        float x, z, yaw;
        float posts[4][2];
    };
    const Case cases[] = {
        {0, 66, 0, {{-5.8f, 66}, {-2.8f, 66}, {2.8f, 66}, {5.8f, 66}}},
        {66, 0, kQuarterTurn, {{66, 5.8f}, {66, 2.8f}, {66, -2.8f}, {66, -5.8f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        std::vector<Collider> colliders;
        appendCollidersForPlacement(at(MekongTownAssetKind::TownGate, c.x, c.z, c.yaw, 2.0f), 0.39999998f, colliders);
        ASSERT_EQ(colliders.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(colliders[i].center.x, c.posts[i][0], 1e-5f) << i;
            EXPECT_NEAR(colliders[i].center.z, c.posts[i][1], 1e-5f) << i;
            EXPECT_EQ(colliders[i].center.y, 0.39999998f);
            EXPECT_EQ(colliders[i].radius, 0.5f);
            EXPECT_EQ(colliders[i].halfSegment.x, 0.0f);
            EXPECT_EQ(colliders[i].halfSegment.z, 0.0f);
        }
    }
}

// Capsule counts must not change with scale; 1.0 and 1.6 are both checked at one position and yaw.
TEST(MekongTownCollidersTest, EachKindGetsItsCapsulesWhateverItsScale)
{
    struct Case {
        MekongTownAssetKind kind;
        size_t capsules;
    };
    const Case cases[] = {
        {MekongTownAssetKind::CitadelGatehouse, 11}, // 4, 4, 1, 1, 1
        {MekongTownAssetKind::CommunalHall, 11},     // 10, 1
        {MekongTownAssetKind::Shophouse, 5},
        {MekongTownAssetKind::LanternPost, 1},
        {MekongTownAssetKind::CitadelWall, 0}, // the spawner's side capsules stand in
        {MekongTownAssetKind::RicePaddy, 0},
    };
    for (const Case& c : cases) {
        for (float scale : {1.0f, 1.6f}) {
            SCOPED_TRACE(testing::Message() << static_cast<uint32_t>(c.kind) << " scale " << scale);
            std::vector<Collider> colliders(1); // appended after what is there
            appendCollidersForPlacement(at(c.kind, 10, -5, 0.3f, scale), 0.39999998f, colliders);
            EXPECT_EQ(colliders.size(), 1 + c.capsules);
        }
    }
    std::vector<Collider> lantern;
    appendCollidersForPlacement(at(MekongTownAssetKind::LanternPost, 3, 4, 0, 2.5f), 0.39999998f, lantern);
    ASSERT_EQ(lantern.size(), 1u);
    EXPECT_FLOAT_EQ(lantern[0].radius, 0.3f);
    EXPECT_EQ(lantern[0].halfSegment.x, 0.0f);
    EXPECT_EQ(lantern[0].halfSegment.z, 0.0f);

    std::vector<Collider> none;
    // Kind 38 lies past the catalog's last index, 37, and yields no capsules rather than a
    // failure.
    appendCollidersForPlacement({38, {0, 0, 0, 1}}, 0.39999998f, none); // outside the catalog
    EXPECT_TRUE(none.empty());
}

// With the gatehouse turned by π at (0, 81), every capsule whose centre lies within 2.6 m of the
// front line must keep its inner reach at least 2.5 m from x = 0. That leaves a 5 m passage.
TEST(MekongTownCollidersTest, GatehousePassageStaysOpen)
{
    std::vector<Collider> colliders;
    appendCollidersForPlacement(at(MekongTownAssetKind::CitadelGatehouse, 0, 81, std::numbers::pi_v<float>), 0.39999998f, colliders);
    for (const Collider& c : colliders) {
        // No capsule reaches into the 5 m passage through the front blocks.
        const bool front = std::fabs(c.center.z - 81.0f) < 2.6f;
        if (front) {
            EXPECT_GE(std::fabs(c.center.x) - std::fabs(c.halfSegment.x) - c.radius, 2.5f - 1e-4f);
        }
    }
    // Kind 12 has five rectangles and kind 13 two; any other kind gets the shared empty list.
    EXPECT_EQ(mekongTownCompoundColliderRectangles(12).size(), 5u);
    EXPECT_EQ(mekongTownCompoundColliderRectangles(13).size(), 2u);
    EXPECT_TRUE(mekongTownCompoundColliderRectangles(0).empty());
    // One list per kind for the whole run: callers may keep the reference.
    EXPECT_EQ(&mekongTownCompoundColliderRectangles(12), &citadelGatehouseColliderRectangles());
    EXPECT_EQ(&mekongTownCompoundColliderRectangles(13), &communalHallColliderRectangles());
    EXPECT_EQ(&mekongTownCompoundColliderRectangles(0), &kNoRectangles);
}

// Sums the capsules of every main-table row at ground height; 589 is the figure the spawner tests
// add their wall capsules to.
TEST(MekongTownCollidersTest, MainTableGetsFiveHundredEightyNineCapsules)
{
    std::vector<Collider> colliders;
    for (const MekongTownPlacement& p : mekongTownPlacements()) {
        appendCollidersForPlacement(p, config::kGroundSurfaceY, colliders);
    }
    EXPECT_EQ(colliders.size(), 589u);
}

} // namespace
} // namespace vendrel::quoravel::mekongtown

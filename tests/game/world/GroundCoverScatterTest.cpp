/*
 * Tests the ground-cover tile scatter in three stages. planGroundScatterTiles turns a recipe's
 * colour field into one placement per 8 m cell of a 62 x 62 grid, skipping cells under blocked
 * quads. groupGroundScatterTilesByMesh splits those placements by surface and model variant.
 * spawnTownGroundCoverScatter turns a town theme into instanced batches in the registry. A
 * one-surface recipe isolates grid order, blocking, seeding and extent handling, while the real
 * town recipes must give the same per-surface counts as the recipe test's grid figures. The spawn
 * fixture first writes a one-triangle model file at each tile model path of the recipes it spawns.
 */
#include "game/world/GroundCoverScatter.h"
#include "game/world/GroundCoverScatterSpawn.h"

#include "game/world/GroundCoverRecipes.h"
#include "game/world/GroundSurfaceHeight.h"
#include "game/world/TownThemes.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::quoravel::groundcover {
namespace {

using mekongtown::GroundPoint;

// Pi over two as a float. Turned tiles must take yaws exactly equal to 0, 1, 2 or 3 times this
// constant.
constexpr float kHalfPi = 1.5707964f;

// One tiled surface everywhere; `orientation` as the recipe's surfaces take it.
struct OneSurfaceRecipe {
    // The recipe points at this object's own surface and zone members. A copy of the object would
    // therefore keep pointing into the original.
    explicit OneSurfaceRecipe(uint32_t orientation)
    {
        surface.name = "test_turf";
        surface.tileModels[0] = "assets/models/ground_cover/test/turf_a.glb";
        surface.tileModels[1] = "assets/models/ground_cover/test/turf_b.glb";
        surface.drawDistance = 110.0f;
        surface.tileHeight = 0.4f;
        surface.orientation = orientation;
        recipe = {&surface, 1, &zone, 1, 0.0f, 17};
    }
    GroundCoverSurface surface;
    // The single zone covers everything and points at surface 0.
    GroundCoverZone zone{0, static_cast<uint32_t>(GroundCoverZoneShape::Everywhere)};
    GroundCoverRecipe recipe;
};

// Builds a fresh colour field from the recipe for each call and plans over the full
// kGroundScatterExtent.
std::vector<GroundScatterTilePlacement> planUnblocked(const GroundCoverRecipe& recipe,
                                                      const std::vector<GroundScatterBlockedQuad>& quads = {})
{
    const GroundCoverColorField field(recipe);
    return planGroundScatterTiles(field, recipe, kGroundScatterExtent, quads);
}

// (row, column) of every cell that got no tile.
std::set<std::pair<int, int>> missingCells(const std::vector<GroundScatterTilePlacement>& tiles)
{
    // Starts from all 62 x 62 (row, column) pairs and removes the cell of each tile. The row comes
    // from z and the column from x, so a tile at x = 12, z = -4 clears (-1, 1).
    std::set<std::pair<int, int>> missing;
    for (int i = -31; i < 31; ++i) {
        for (int j = -31; j < 31; ++j) {
            missing.insert({i, j});
        }
    }
    for (const GroundScatterTilePlacement& t : tiles) {
        missing.erase({static_cast<int>(std::floor(t.placement.z / 8.0f)), static_cast<int>(std::floor(t.placement.x / 8.0f))});
    }
    return missing;
}

TEST(GroundScatterPlan, CoversTheSquareInRowMajorOrderFromCornerToCorner)
{
    const OneSurfaceRecipe one(0);
    const std::vector<GroundScatterTilePlacement> tiles = planUnblocked(one.recipe);
    ASSERT_EQ(tiles.size(), 3844u);
    // The first centre is (-31 + 0.5) * 8 = -244 on both axes. Rows run along x, so tiles[62] is
    // the first tile of the second row.
    EXPECT_EQ(tiles.front().placement.x, -244.0f);
    EXPECT_EQ(tiles.front().placement.z, -244.0f);
    EXPECT_EQ(tiles[1].placement.x, -236.0f); // along x first
    EXPECT_EQ(tiles[62].placement.z, -236.0f);
    EXPECT_EQ(tiles.back().placement.x, 244.0f);
    EXPECT_EQ(tiles.back().placement.z, 244.0f);
    // With one everywhere-zone, every tile is full size and on surface 0.
    for (const GroundScatterTilePlacement& t : tiles) {
        EXPECT_EQ(t.placement.scale, 1.0f);
        EXPECT_EQ(t.surfaceIndex, 0u);
    }
}

TEST(GroundScatterPlan, QuadBlocksEveryCellItsBoundingBoxMeets)
{
    struct Case {
        const char* what;
        GroundScatterBlockedQuad quad;
        std::set<std::pair<int, int>> blocked; // (row, column)
    };
    const float inf = INFINITY;
    // Each expected set is exactly the cells that the quad's bounding box overlaps with positive
    // area. The box 8..16 only touches the edges of its neighbours, so only (1, 1) is blocked,
    // while 7.9 reaches 0.1 into column 0. The far box x 230..400, z 240..400 clips to row 30 and
    // columns 28 to 30. A box starting at x 260 lies beyond the last cell edge at 248, and a
    // non-finite corner blocks nothing.
    const Case cases[] = {
        {"x 8..16 on cell edges", {{{8, 8}, {16, 8}, {16, 16}, {8, 16}}}, {{1, 1}}},
        {"x 7.9..16", {{{7.9f, 8}, {16, 8}, {16, 16}, {7.9f, 16}}}, {{1, 0}, {1, 1}}},
        {"turned square, bounding box only", {{{0, -4}, {4, 0}, {0, 4}, {-4, 0}}}, {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}},
        {"reaching past the grid", {{{230, 240}, {400, 240}, {400, 400}, {230, 400}}}, {{30, 28}, {30, 29}, {30, 30}}},
        {"wholly outside", {{{260, 0}, {300, 0}, {300, 8}, {260, 8}}}, {}},
        {"not finite", {{{inf, 0}, {8, 0}, {8, 8}, {0, 8}}}, {}},
    };
    const OneSurfaceRecipe one(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(missingCells(planUnblocked(one.recipe, {c.quad})), c.blocked);
    }
}

TEST(GroundScatterPlan, EachTownsUnblockedTilesFallOnItsSurfaces)
{
    struct Case {
        const GroundCoverRecipe* recipe;
        size_t total;
        std::map<std::string, size_t> perSurface; // only the surfaces named
    };
    // The PineForest and StormTown counts match the grid figures of the recipe test. The sea
    // surfaces of BlueDragon and GoldenContinent get zero tiles, which matches their lower totals.
    const Case cases[] = {
        {&kPineForestGroundCoverRecipe,
         3844,
         {{"pine_needle_duff", 3588}, {"moss_carpet_glade", 183}, {"granite_scree", 57}, {"camp_clearing_earth", 16}}},
        {&kStormTownGroundCoverRecipe,
         3844,
         {{"storm_moor_heath", 2154},
          {"wave_cut_rock_shelf", 1121},
          {"salt_grass_commons", 288},
          {"tidal_shingle", 96},
          {"wet_basalt_setts", 185}}},
        {&kBlueDragonGroundCoverRecipe, 1599, {{"shallow_coral_sea", 0}}},
        {&kGoldenContinentGroundCoverRecipe, 1858, {{"deep_strait_sea", 0}}},
        {&kWhiteStoneGroundCoverRecipe, 3844, {}},
        {&kGoldenSandGroundCoverRecipe, 3844, {}},
        {&kMistVillageGroundCoverRecipe, 3844, {}},
    };
    for (const Case& c : cases) {
        const std::vector<GroundScatterTilePlacement> tiles = planUnblocked(*c.recipe);
        EXPECT_EQ(tiles.size(), c.total);
        std::map<std::string, size_t> counts;
        std::set<float> turnedYaws;
        for (const GroundScatterTilePlacement& t : tiles) {
            const GroundCoverSurface& surface = c.recipe->surfaces[t.surfaceIndex];
            ++counts[surface.name];
            // Orientation 1 pins yaw at zero. Other surfaces must use each of the four quarter
            // turns somewhere in the town, and no other angle.
            if (surface.orientation == 1) {
                EXPECT_EQ(t.placement.yaw, 0.0f) << surface.name;
            } else {
                turnedYaws.insert(t.placement.yaw);
            }
            // variant selects tileModels[0] or tileModels[1], so it is never above 1.
            EXPECT_LE(t.variant, 1u);
        }
        for (const auto& [name, expected] : c.perSurface) {
            EXPECT_EQ(counts[name], expected) << name;
        }
        EXPECT_EQ(turnedYaws, (std::set<float>{0.0f, kHalfPi, 2.0f * kHalfPi, 3.0f * kHalfPi}));
    }
}

TEST(GroundScatterPlan, SameRecipeGivesTheSameTilesAndTheSeedVariesThem)
{
    const OneSurfaceRecipe one(0);
    const std::vector<GroundScatterTilePlacement> a = planUnblocked(one.recipe);
    const std::vector<GroundScatterTilePlacement> b = planUnblocked(one.recipe);
    OneSurfaceRecipe reseeded(0);
    // Only the seed changes, from 17 to 18.
    reseeded.recipe.seed = 18;
    const std::vector<GroundScatterTilePlacement> c = planUnblocked(reseeded.recipe);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    size_t variantOnes = 0, differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].variant, b[i].variant);
        EXPECT_EQ(a[i].placement.yaw, b[i].placement.yaw);
        variantOnes += a[i].variant;
        // Counts tiles whose variant or yaw differs between seed 17 and seed 18.
        differ += a[i].variant != c[i].variant || a[i].placement.yaw != c[i].placement.yaw;
    }
    // Both models are used about equally, and another seed gives another pattern.
    EXPECT_GT(variantOnes, a.size() / 3);
    // With 3844 tiles, the count of variant 1 must lie strictly between 1281 and 2562, and more
    // than 1922 tiles must differ under the other seed.
    EXPECT_LT(variantOnes, 2 * a.size() / 3);
    EXPECT_GT(differ, a.size() / 2);

    // Orientation 1 gives yaw 0 to every tile, whatever the seed.
    const OneSurfaceRecipe fixed(1);
    for (const GroundScatterTilePlacement& t : planUnblocked(fixed.recipe)) {
        EXPECT_EQ(t.placement.yaw, 0.0f);
    }
}

TEST(GroundScatterPlan, ExtentOutOfRangeGivesNothingSilently)
{
    const OneSurfaceRecipe one(0);
    const GroundCoverColorField field(one.recipe);
    test::LogCapture log;
    // NaN, infinity and a huge extent each give an empty plan. The log check below shows that none
    // of them writes to the log.
    for (const float extent : {NAN, INFINITY, 1.0e9f}) {
        EXPECT_TRUE(planGroundScatterTiles(field, one.recipe, extent, {}).empty()) << extent;
    }
    EXPECT_TRUE(planGroundScatterTiles(field, one.recipe, 7.9f, {}).empty()); // no whole cell
    // The extent acts as a half-width: 8 m holds one whole cell on each side of the origin on both
    // axes, giving 2 x 2 = 4 tiles.
    EXPECT_EQ(planGroundScatterTiles(field, one.recipe, 8.0f, {}).size(), 4u);
    EXPECT_EQ(log.all(), "");
}

TEST(GroundScatterGroups, OneGroupPerUsedModelInSurfaceOrder)
{
    const std::vector<GroundScatterTilePlacement> tiles = planUnblocked(kBlueDragonGroundCoverRecipe);
    const std::vector<GroundScatterTileGroup> groups = groupGroundScatterTilesByMesh(kBlueDragonGroundCoverRecipe, tiles);
    size_t placed = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const GroundScatterTileGroup& group = groups[g];
        const GroundCoverSurface& surface = kBlueDragonGroundCoverRecipe.surfaces[group.surfaceIndex];
        // A group is made only for a model that has at least one tile.
        ASSERT_FALSE(group.placements.empty());
        EXPECT_NE(group.surfaceIndex, 0u) << "the sea has no tiles";
        if (g > 0) {
            // Groups are strictly ordered by (surfaceIndex, variant), so no pair repeats.
            EXPECT_LT(std::make_pair(groups[g - 1].surfaceIndex, groups[g - 1].variant),
                      std::make_pair(group.surfaceIndex, group.variant));
        }
        // Each spec uses its variant's model path, has no LOD, and has an 8 m square footprint
        // centred on the tile. Its height is the surface's tileHeight, its collider mode is 0 and
        // it casts no shadow.
        EXPECT_STREQ(group.spec.modelPath, surface.tileModels[group.variant]);
        EXPECT_EQ(group.spec.lodModelPath, nullptr);
        EXPECT_EQ(group.spec.lodDistance, 0.0f);
        EXPECT_EQ(group.spec.footprint.minX, -4.0f);
        EXPECT_EQ(group.spec.footprint.maxX, 4.0f);
        EXPECT_EQ(group.spec.footprint.minZ, -4.0f);
        EXPECT_EQ(group.spec.footprint.maxZ, 4.0f);
        EXPECT_EQ(group.spec.height, surface.tileHeight);
        EXPECT_EQ(group.spec.colliderMode, 0u);
        EXPECT_FALSE(group.spec.castsShadow);
        placed += group.placements.size();
    }
    // Every planned tile lands in exactly one group.
    EXPECT_EQ(placed, tiles.size());
    EXPECT_EQ(groups.size(), 12u); // six tiled surfaces, both variants of each in use

    // Each group keeps its tiles in plan order.
    const GroundScatterTileGroup& first = groups.front();
    std::vector<mekongtown::WorldPlacement> expected;
    // Rebuilds the first group's expected list by filtering the plan in its original order.
    for (const GroundScatterTilePlacement& t : tiles) {
        if (t.surfaceIndex == first.surfaceIndex && t.variant == first.variant) {
            expected.push_back(t.placement);
        }
    }
    ASSERT_EQ(first.placements.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(first.placements[i].x, expected[i].x);
        EXPECT_EQ(first.placements[i].z, expected[i].z);
    }
}

// Spawns through a recording device with a one-triangle model at every tile model path.
class GroundScatterSpawnTest : public vendrel::test::TownContentSpawnTest {
protected:
    GroundScatterSpawnTest() : TownContentSpawnTest({})
    {
        const std::vector<uint8_t> glb = vendrel::test::triangleGlb();
        const std::string bytes(glb.begin(), glb.end());
        // Only these three recipes get model files; they belong to the three towns that the
        // fixture's tests spawn.
        for (const GroundCoverRecipe* recipe :
             {&kStormTownGroundCoverRecipe, &kPineForestGroundCoverRecipe, &kWhiteStoneGroundCoverRecipe}) {
            for (uint64_t s = 0; s < recipe->surfaceCount; ++s) {
                // Null model entries belong to untiled surfaces and get no file.
                for (const char* model : recipe->surfaces[s].tileModels) {
                    if (model != nullptr) {
                        scratch.writeText(model, bytes);
                    }
                }
            }
        }
    }

    // Instances over all batches, and the batches' draw distances.
    std::pair<size_t, std::set<float>> batchTotals()
    {
        size_t instances = 0;
        std::set<float> distances;
        // Treats every entity in state.townEntities as a batch. Each must cast no shadow and have
        // its bounds centred at ground height.
        for (uint32_t entity : state.townEntities) {
            const ecs::InstancedVegetationBatch& batch = registry.getComponent<ecs::InstancedVegetationBatch>(entity);
            instances += batch.instanceCount;
            distances.insert(batch.maxDrawDistance);
            EXPECT_FALSE(batch.castsShadow);
            EXPECT_EQ(batch.boundsCenter.y, config::kGroundSurfaceY);
        }
        return {instances, distances};
    }
};

TEST_F(GroundScatterSpawnTest, TownWithoutRecipeGetsNothingAndSaysNothing)
{
    const TownTheme& grove = themeForTown(shared::TownId::CoconutGroveTown);
    // Precondition: this town's theme has no recipe, so the call must do nothing.
    ASSERT_EQ(grove.groundCoverRecipe, nullptr);
    vendrel::test::LogCapture log;
    spawnTownGroundCoverScatter(context, state, grove);
    EXPECT_TRUE(state.townEntities.empty());
    EXPECT_EQ(registry.aliveCount, 0u);
    EXPECT_EQ(log.all(), "");
}

TEST_F(GroundScatterSpawnTest, PineForestIsCoveredWholeInBatchesOfItsDrawDistance)
{
    vendrel::test::LogCapture log;
    spawnTownGroundCoverScatter(context, state, themeForTown(shared::TownId::PineForest));
    // The info line reports the town slug and the tile count, and it must appear as a whole line.
    EXPECT_TRUE(vendrel::test::loggedWholeLine(log, "[INFO] spawnTownGroundCoverScatter: town=rung_thong tiles=3844\n"))
        << log.all();
    EXPECT_FALSE(log.hasWarn("") || log.hasError("")) << log.all();
    const auto [instances, distances] = batchTotals();
    EXPECT_EQ(instances, 3844u);
    // Every PineForest surface uses the 110 draw distance, so all batches share it.
    EXPECT_EQ(distances, std::set<float>{110.0f});
    // 32 m cells: at least the 16 x 16 cells of the square, each with tiles of several models.
    EXPECT_GT(state.townEntities.size(), 256u);
    for (float y : batchHeights()) {
        EXPECT_EQ(y, config::kGroundSurfaceY);
    }
}

TEST_F(GroundScatterSpawnTest, TownsContentKeepsItsFlatPiecesFreeOfTiles)
{
    struct Case {
        shared::TownId town;
        std::set<float> distances;
    };
    // Both towns spawn surfaces at both draw distances.
    for (const Case& c : {Case{shared::TownId::StormTown, {110.0f, 170.0f}},
                          Case{shared::TownId::WhiteStoneTown, {110.0f, 170.0f}}}) {
        const TownTheme& theme = themeForTown(c.town);
        SCOPED_TRACE(theme.slug);
        // A town with content must yield at least one blocked quad, or this case would test
        // nothing.
        const std::vector<GroundScatterBlockedQuad> quads = groundScatterBlockedQuads(theme);
        ASSERT_FALSE(quads.empty());
        const GroundCoverColorField field(*theme.groundCoverRecipe);
        const std::vector<GroundScatterTilePlacement> tiles =
            planGroundScatterTiles(field, *theme.groundCoverRecipe, kGroundScatterExtent, quads);
        EXPECT_LT(tiles.size(), 3844u);
        // No tile's square meets a blocked footprint's bounding box.
        for (const GroundScatterBlockedQuad& q : quads) {
            // The blocked area is the quad's bounding box, as in the blocking cases above, not its
            // exact outline.
            float minX = q[0].x, maxX = q[0].x, minZ = q[0].z, maxZ = q[0].z;
            for (const GroundPoint& p : q) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            }
            for (const GroundScatterTilePlacement& t : tiles) {
                // The comparisons are strict, so a tile that only shares an edge with the box is
                // allowed, matching the cell-edge case above.
                const bool meets = t.placement.x + 4.0f > minX && t.placement.x - 4.0f < maxX &&
                                   t.placement.z + 4.0f > minZ && t.placement.z - 4.0f < maxZ;
                ASSERT_FALSE(meets) << "tile at " << t.placement.x << ", " << t.placement.z;
            }
        }

        vendrel::test::LogCapture log;
        state.townEntities.clear(); // the batches of the town before stay in the registry, unread
        spawnTownGroundCoverScatter(context, state, theme);
        // The logged count equals the count planned here, which shows that spawning blocks the
        // same quads.
        EXPECT_TRUE(vendrel::test::loggedWholeLine(log, "[INFO] spawnTownGroundCoverScatter: town=" +
                                                            std::string(theme.slug) +
                                                            " tiles=" + std::to_string(tiles.size()) + "\n"))
            << log.all();
        const auto [instances, distances] = batchTotals();
        EXPECT_EQ(instances, tiles.size());
        EXPECT_EQ(distances, c.distances);
    }
}

TEST(GroundScatterBlockedQuads, OnlyTheSpawnedTownsFlatPiecesBlock)
{
    // PineForest and CoconutGroveTown give no quads; each of the other six towns gives some.
    EXPECT_TRUE(groundScatterBlockedQuads(themeForTown(shared::TownId::PineForest)).empty());
    EXPECT_TRUE(groundScatterBlockedQuads(themeForTown(shared::TownId::CoconutGroveTown)).empty());
    for (const shared::TownId town : {shared::TownId::WhiteStoneTown, shared::TownId::StormTown,
                                      shared::TownId::GoldenSandTown, shared::TownId::MistTown,
                                      shared::TownId::BlueDragonContinent, shared::TownId::GoldenContinent}) {
        EXPECT_FALSE(groundScatterBlockedQuads(themeForTown(town)).empty()) << themeForTown(town).slug;
    }
    // Two towns' flags give both towns' quads, in content order.
    TownTheme both = themeForTown(shared::TownId::StormTown);
    both.hasWhiteStoneMarbleTown = true;
    const auto white = groundScatterBlockedQuads(themeForTown(shared::TownId::WhiteStoneTown));
    const auto storm = groundScatterBlockedQuads(themeForTown(shared::TownId::StormTown));
    const auto combined = groundScatterBlockedQuads(both);
    ASSERT_EQ(combined.size(), white.size() + storm.size());
    EXPECT_EQ(combined.front()[0].x, white.front()[0].x);
    EXPECT_EQ(combined.back()[2].z, storm.back()[2].z);
}

} // namespace
} // namespace vendrel::quoravel::groundcover

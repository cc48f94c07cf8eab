/*
 * Checks the seven towns' ground-cover recipe tables in three ways. One table of expected values
 * per town drives a loop over each recipe's surfaces and zones. A few single entries are
 * spot-checked. A local copy of the per-tile surface choice counts which surface each cell of a 62
 * x 62 grid of 8 m tiles takes. tileSurfaceAt feeds tileCountsPerSurface, whose counts are
 * compared with fixed figures, and total sums them where only the tiled count matters. The copy
 * calls the shared edgeWarp, zoneWeight and zoneInsideDistance, so a change to those functions or
 * to any zone table moves these counts.
 */
#include "game/world/GroundCoverRecipes.h"

#include "game/world/GroundCoverColorField.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::quoravel::groundcover {
namespace {

// One row of expected values per town. The first and last surface names pin both ends of the
// surface table, and modelFolder is the prefix that every tile model path of that town must carry.
struct RecipeCase {
    const char* town;
    const GroundCoverRecipe* recipe;
    uint64_t surfaceCount;
    uint64_t zoneCount;
    float edgeNoise;
    uint32_t seed;
    const char* modelFolder;
    const char* firstSurface;
    const char* lastSurface;
};

// The town string is used only as trace text. The pointers must name the recipes that the later
// tests and the scatter tests also read.
const RecipeCase kRecipeCases[] = {
    {"StormTown", &kStormTownGroundCoverRecipe, 5, 5, 2.5f, 6203, "assets/models/ground_cover/storm_town/",
     "storm_moor_heath", "wet_basalt_setts"},
    {"BlueDragonContinent", &kBlueDragonGroundCoverRecipe, 7, 8, 3.0f, 9533,
     "assets/models/ground_cover/blue_dragon/", "shallow_coral_sea", "laterite_drill_ground"},
    {"GoldenSandTown", &kGoldenSandGroundCoverRecipe, 4, 5, 3.0f, 7307, "assets/models/ground_cover/golden_sand/",
     "rippled_dune_sand", "salt_pan_crust"},
    {"PineForest", &kPineForestGroundCoverRecipe, 4, 10, 4.0f, 11743, "assets/models/ground_cover/pine_forest/",
     "pine_needle_duff", "camp_clearing_earth"},
    {"WhiteStoneTown", &kWhiteStoneGroundCoverRecipe, 5, 5, 2.0f, 5101, "assets/models/ground_cover/white_stone/",
     "chalk_down_grass", "marble_temple_court"},
    {"MistTown", &kMistVillageGroundCoverRecipe, 4, 4, 2.0f, 8419, "assets/models/ground_cover/mist_village/",
     "water_fern_marsh", "bamboo_leaf_mulch"},
    {"GoldenContinent", &kGoldenContinentGroundCoverRecipe, 7, 12, 3.5f, 10631,
     "assets/models/ground_cover/golden_continent/", "deep_strait_sea", "trampled_camp_earth"},
};

TEST(GroundCoverRecipes, EachTownsRecipeHasItsShapeAndModels)
{
    for (const RecipeCase& c : kRecipeCases) {
        SCOPED_TRACE(c.town);
        const GroundCoverRecipe& r = *c.recipe;
        // ASSERT inside the loop ends the whole test at the first town whose counts differ, so the
        // towns after it go unchecked in that run.
        ASSERT_EQ(r.surfaceCount, c.surfaceCount);
        ASSERT_EQ(r.zoneCount, c.zoneCount);
        EXPECT_EQ(r.edgeNoise, c.edgeNoise);
        EXPECT_EQ(r.seed, c.seed);
        EXPECT_STREQ(r.surfaces[0].name, c.firstSurface);
        // The last name is read at surfaceCount - 1, which needs a nonzero count; every row above
        // has at least four surfaces.
        EXPECT_STREQ(r.surfaces[r.surfaceCount - 1].name, c.lastSurface);

        for (uint64_t s = 0; s < r.surfaceCount; ++s) {
            const GroundCoverSurface& surface = r.surfaces[s];
            SCOPED_TRACE(surface.name);
            EXPECT_GT(surface.colorNoiseScale, 0.0f);
            // A surface without a first tile model must have no second one either. Such a surface
            // gets no tiles, so the path and draw-distance checks skip it.
            if (surface.tileModels[0] == nullptr) {
                EXPECT_EQ(surface.tileModels[1], nullptr);
                continue;
            }
            // For example, StormTown's wet_basalt_setts must name
            // assets/models/ground_cover/storm_town/wet_basalt_setts_a.glb and the matching
            // _b.glb.
            const std::string stem = std::string(c.modelFolder) + surface.name;
            EXPECT_EQ(std::string(surface.tileModels[0]), stem + "_a.glb");
            EXPECT_EQ(std::string(surface.tileModels[1]), stem + "_b.glb");
            // Tiled surfaces use one of exactly two draw distances. The spawn tests expect batch
            // distances drawn from this pair.
            EXPECT_TRUE(surface.drawDistance == 110.0f || surface.drawDistance == 170.0f);
        }

        // Zone 0 must cover all ground, so every point has a base surface that later zones may
        // override.
        EXPECT_EQ(r.zones[0].shape, static_cast<uint32_t>(GroundCoverZoneShape::Everywhere));
        for (uint64_t z = 0; z < r.zoneCount; ++z) {
            const GroundCoverZone& zone = r.zones[z];
            // zone.surface indexes the surface table, so it has to stay below surfaceCount.
            EXPECT_LT(zone.surface, r.surfaceCount) << "zone " << z;
            const auto shape = static_cast<GroundCoverZoneShape>(zone.shape);
            // Circle and square-ring zones must have equal half extents on x and z.
            if (shape == GroundCoverZoneShape::Circle || shape == GroundCoverZoneShape::SquareRing) {
                EXPECT_EQ(zone.halfZ, zone.halfX) << "zone " << z;
            }
            // Every zone after the base needs a positive softness. Zone 0 is exempt because
            // tileSurfaceAt takes its surface without weighing it.
            if (z > 0) {
                EXPECT_GT(zone.softness, 0.0f) << "zone " << z;
            }
        }
    }
}

TEST(GroundCoverRecipes, SpotChecksOfTheTables)
{
    // Index 4 is StormTown's last surface, wet_basalt_setts by the case table, which uses the 170
    // draw distance and orientation 1.
    const GroundCoverSurface& setts = stormground::kSurfaces[4];
    EXPECT_EQ(setts.colorLow, 0x3A3C3Du);
    EXPECT_EQ(setts.colorMid, 0x4F5253u);
    EXPECT_EQ(setts.colorHigh, 0x676A6Au);
    EXPECT_EQ(setts.drawDistance, 170.0f);
    EXPECT_EQ(setts.tileHeight, 0.08f);
    EXPECT_EQ(setts.orientation, 1u);

    // The second StormTown zone's centre and half depth are pinned exactly, together with its 6 m
    // softness.
    const GroundCoverZone& shelf = stormground::kZones[1];
    EXPECT_EQ(shelf.centerZ, -550.65f);
    EXPECT_EQ(shelf.halfX, 1000.0f);
    EXPECT_EQ(shelf.halfZ, 449.35f);
    EXPECT_EQ(shelf.softness, 6.0f);

    // WhiteStoneTown's second zone is a square ring, 1000 half-wide with a 124.6 inner half and 18
    // softness.
    const GroundCoverZone& ring = whitestoneground::kZones[1];
    EXPECT_EQ(ring.shape, static_cast<uint32_t>(GroundCoverZoneShape::SquareRing));
    EXPECT_EQ(ring.halfX, 1000.0f);
    EXPECT_EQ(ring.innerHalf, 124.6f);
    EXPECT_EQ(ring.softness, 18.0f);

    EXPECT_EQ(goldensandground::kZones[4].surface, 1u); // the lane back onto packed sand
    EXPECT_EQ(goldensandground::kSurfaces[0].orientation, 1u);
    EXPECT_EQ(goldencontinentground::kSurfaces[4].orientation, 1u);
    EXPECT_EQ(mistground::kSurfaces[0].tileHeight, 1.7f);
    EXPECT_EQ(bluedragonground::kZones[7].shape, static_cast<uint32_t>(GroundCoverZoneShape::Circle));
    EXPECT_EQ(pineforestground::kZones[9].centerX, 16.0f);
    EXPECT_EQ(pineforestground::kZones[9].halfX, 18.0f);
}

// The surface an 8 m ground tile centred at (x, z) takes: each later zone takes over where its
// weight reaches one half, the same boundary where the ground colour is half-way.
uint64_t tileSurfaceAt(const GroundCoverRecipe& recipe, float x, float z)
{
    // The warp is computed once per point and passed to every zone's weight, so all zones see the
    // same warp at that point.
    const float warp = edgeWarp(recipe, x, z);
    uint64_t surface = recipe.zones[0].surface;
    // Zones are applied in index order from 1, so the last zone whose weight reaches 0.5 wins. A
    // weight of exactly 0.5 already counts as taking over.
    for (uint64_t i = 1; i < recipe.zoneCount; ++i) {
        const GroundCoverZone& zone = recipe.zones[i];
        if (zoneWeight(zone, zoneInsideDistance(zone, x, z), warp) >= 0.5f)
            surface = zone.surface;
    }
    return surface;
}

// Cell centres run from (-31 + 0.5) * 8 = -244 to (30 + 0.5) * 8 = 244 on each axis. Cells whose
// surface has no first model are not counted, so sea surfaces bring the total below 62 x 62 =
// 3844.
std::map<std::string, int> tileCountsPerSurface(const GroundCoverRecipe& recipe)
{
    std::map<std::string, int> counts;
    for (int row = -31; row < 31; ++row) {
        for (int column = -31; column < 31; ++column) {
            const uint64_t s = tileSurfaceAt(recipe, (static_cast<float>(column) + 0.5f) * 8.0f,
                                             (static_cast<float>(row) + 0.5f) * 8.0f);
            if (recipe.surfaces[s].tileModels[0] != nullptr)
                ++counts[recipe.surfaces[s].name];
        }
    }
    return counts;
}

int total(const std::map<std::string, int>& counts)
{
    int sum = 0;
    for (const auto& [name, count] : counts)
        sum += count;
    return sum;
}

// Where the zones fall, warp included, checked against the published tile figures of the 62 x 62
// tile grid.
TEST(GroundCoverRecipes, ZonesClaimThePublishedShareOfTheTileGrid)
{
    // The four PineForest figures sum to 3844, so every cell of that town takes a tiled surface.
    const std::map<std::string, int> pine = tileCountsPerSurface(kPineForestGroundCoverRecipe);
    EXPECT_EQ(pine, (std::map<std::string, int>{{"pine_needle_duff", 3588},
                                                {"moss_carpet_glade", 183},
                                                {"granite_scree", 57},
                                                {"camp_clearing_earth", 16}}));
    // The five StormTown figures also sum to 3844, one count per surface in the recipe.
    const std::map<std::string, int> storm = tileCountsPerSurface(kStormTownGroundCoverRecipe);
    EXPECT_EQ(storm, (std::map<std::string, int>{{"storm_moor_heath", 2154},
                                                 {"wave_cut_rock_shelf", 1121},
                                                 {"salt_grass_commons", 288},
                                                 {"tidal_shingle", 96},
                                                 {"wet_basalt_setts", 185}}));
    // These two towns have untiled surfaces, so only the tiled total is pinned: 1599 and 1858 of
    // 3844.
    EXPECT_EQ(total(tileCountsPerSurface(kBlueDragonGroundCoverRecipe)), 1599);
    EXPECT_EQ(total(tileCountsPerSurface(kGoldenContinentGroundCoverRecipe)), 1858);
    // Each of these three recipes tiles every one of the 3844 cells.
    for (const GroundCoverRecipe* full : {&kGoldenSandGroundCoverRecipe, &kWhiteStoneGroundCoverRecipe,
                                          &kMistVillageGroundCoverRecipe})
        EXPECT_EQ(total(tileCountsPerSurface(*full)), 3844);
}

} // namespace
} // namespace vendrel::quoravel::groundcover

/*
 * Each theme is a TownTheme built with designated initialisers, so its fields must stay in
 * TownTheme's declaration order, and any field left out takes that type's default. The ground
 * height and the chasm depth and width come from themedata, so changing one value there changes
 * every theme at once. All eight themes enable water and use the default colour grade. Only the
 * coconut grove's sets a sky texture, paved ground with a tile size, renderer flag 1 and a weather
 * cap below 1, and it has no ground-cover recipe. Every theme but the pine forest sets one
 * district flag of its own, and the coconut grove's constant sits in config beside the live copy
 * that starts from it.
 */
#pragma once

// The eight town themes, the rule that maps a town to its theme, and the live copy of the theme of
// the town on screen. Constant-initialised data: nothing runs at start-up to build them.

#include "game/world/GroundCoverRecipes.h"
#include "game/world/TownId.h"
#include "game/world/TownTheme.h"

namespace vendrel::quoravel {

namespace themedata {
// Height of every campfire and landmark position in all eight themes.
inline constexpr float kGroundY = 0.4f;
// Every theme copies these two chasm values; being constexpr they never change, so runtime edits
// reach only the live copy.
inline constexpr float kChasmDropDepth = 49.311f;
inline constexpr float kChasmTransitionWidth = 20.117f;
} // namespace themedata

namespace config {

// Coconut grove: half-extents of 90 around a landmark at the origin with radius 20. Its ground
// textures come from the lakeside shore set and its rock textures from the pine forest's
// forest_ground_04 set. Its weather is capped at a quarter of the 1.0 the others allow. The null
// recipe makes it the one theme without a ground-cover recipe, so code reading groundCoverRecipe
// from the active theme can meet null here.
inline constexpr TownTheme kCoconutGroveTownTheme{
    .slug = "tran_rang_dua",
    .halfExtentX = 90.0f,
    .halfExtentZ = 90.0f,
    .campfirePosition = {19.54f, themedata::kGroundY, 28.23f},
    .landmarkPosition = {0.0f, themedata::kGroundY, 0.0f},
    .landmarkRadius = 20.0f,
    .playerSpawn = {25.0f, 3.0f},
    .groundDiffusePath = "assets/textures/lakeside_shore/lakeside_shore_diffuse.jpg",
    .groundNormalPath = "assets/textures/lakeside_shore/lakeside_shore_normal.jpg",
    .groundRoughnessPath = "assets/textures/lakeside_shore/lakeside_shore_roughness.jpg",
    .rockDiffusePath = "assets/textures/pine_forest/forest_ground_04/forest_ground_04_Diffuse_1k.jpg",
    .rockNormalPath = "assets/textures/pine_forest/forest_ground_04/forest_ground_04_nor_gl_1k.jpg",
    .rockArmPath = "assets/textures/pine_forest/forest_ground_04/forest_ground_04_arm_1k.jpg",
    .rockMountainScale = 1.0f,
    .colorGrade = renderer::kDefaultColorGradeParams,
    .hasWater = true,
    .chasmDropDepth = themedata::kChasmDropDepth,
    .chasmTransitionWidth = themedata::kChasmTransitionWidth,
    .rendererThemeFlag = 1,
    .hasRockMountain = false,
    .hasMekongOldTownDistrict = true,
    .skyTexturePath = "assets/textures/sky/coconut_grove_clear_sky.jpg",
    .maxWeatherIntensity = 0.25f,
    .pavedGround = {"assets/textures/terracotta_floor_tiles/terracotta_floor_tiles_weathered_diff_1k.jpg",
                    "assets/textures/terracotta_floor_tiles/terracotta_floor_tiles_nor_gl_1k.jpg",
                    "assets/textures/terracotta_floor_tiles/terracotta_floor_tiles_arm_1k.jpg"},
    .pavingTileSize = 2.08f,
    .groundCoverRecipe = nullptr,
};

// The theme of the town on screen: a copy of the coconut grove's until the first town spawn, then
// of the theme each spawn applies. The only theme the rest of the game reads; the environment
// tuning panel edits its chasm values in place. Game thread only.
extern TownTheme g_activeTownTheme;

} // namespace config

// White stone: half-extents of 65, with the landmark at (-5, -4) and radius 10, and a rock
// mountain scale of 0.5; its ground cover comes from the white stone recipe.
inline constexpr TownTheme kWhiteStoneTownTheme{
    .slug = "tran_da_trang",
    .halfExtentX = 65.0f,
    .halfExtentZ = 65.0f,
    .campfirePosition = {10.0f, themedata::kGroundY, 8.0f},
    .landmarkPosition = {-5.0f, themedata::kGroundY, -4.0f},
    .landmarkRadius = 10.0f,
    .playerSpawn = {-26.207497f, 27.01385f},
    .groundDiffusePath = "assets/textures/ground_grain/white_stone_grain_diffuse.jpg",
    .groundNormalPath = "assets/textures/ground_grain/white_stone_grain_normal.jpg",
    .groundRoughnessPath = "assets/textures/ground_grain/white_stone_grain_roughness.jpg",
    .rockDiffusePath = "assets/textures/coral_rock/coral_rock_diffuse.jpg",
    .rockNormalPath = "assets/textures/coral_rock/coral_rock_normal.jpg",
    .rockArmPath = "assets/textures/coral_rock/coral_rock_roughness.jpg",
    .rockMountainScale = 0.5f,
    .colorGrade = renderer::kDefaultColorGradeParams,
    .hasWater = true,
    .chasmDropDepth = themedata::kChasmDropDepth,
    .chasmTransitionWidth = themedata::kChasmTransitionWidth,
    .rendererThemeFlag = 0,
    .hasRockMountain = false,
    .hasWhiteStoneMarbleTown = true,
    .skyTexturePath = nullptr,
    .maxWeatherIntensity = 1.0f,
    .pavedGround = {},
    .pavingTileSize = 0.0f,
    .groundCoverRecipe = &groundcover::kWhiteStoneGroundCoverRecipe,
};

// Storm town: half-extents of 100 and a landmark radius of 35 centred on the origin. Among the
// five TownIds ending in Town, both that radius and its rock scale of 1.75 are the largest.
inline constexpr TownTheme kStormTownTheme{
    .slug = "tran_phong_ba",
    .halfExtentX = 100.0f,
    .halfExtentZ = 100.0f,
    .campfirePosition = {25.0f, themedata::kGroundY, 20.0f},
    .landmarkPosition = {0.0f, themedata::kGroundY, 0.0f},
    .landmarkRadius = 35.0f,
    .playerSpawn = {-73.32972f, 46.19939f},
    .groundDiffusePath = "assets/textures/ground_grain/storm_town_grain_diffuse.jpg",
    .groundNormalPath = "assets/textures/ground_grain/storm_town_grain_normal.jpg",
    .groundRoughnessPath = "assets/textures/ground_grain/storm_town_grain_roughness.jpg",
    .rockDiffusePath = "assets/textures/storm_rock/storm_rock_diffuse.jpg",
    .rockNormalPath = "assets/textures/storm_rock/storm_rock_normal.jpg",
    .rockArmPath = "assets/textures/storm_rock/storm_rock_roughness.jpg",
    .rockMountainScale = 1.75f,
    .colorGrade = renderer::kDefaultColorGradeParams,
    .hasWater = true,
    .chasmDropDepth = themedata::kChasmDropDepth,
    .chasmTransitionWidth = themedata::kChasmTransitionWidth,
    .rendererThemeFlag = 0,
    .hasRockMountain = false,
    .hasStormHarborTown = true,
    .skyTexturePath = nullptr,
    .maxWeatherIntensity = 1.0f,
    .pavedGround = {},
    .pavingTileSize = 0.0f,
    .groundCoverRecipe = &groundcover::kStormTownGroundCoverRecipe,
};

// Golden sand: half-extents of 110, with the landmark off centre at (-40, -40). Its landmark
// radius of 8 and its rock scale of 0.4 are both the smallest of all eight themes.
inline constexpr TownTheme kGoldenSandTownTheme{
    .slug = "tran_cat_vang",
    .halfExtentX = 110.0f,
    .halfExtentZ = 110.0f,
    .campfirePosition = {30.0f, themedata::kGroundY, 10.0f},
    .landmarkPosition = {-40.0f, themedata::kGroundY, -40.0f},
    .landmarkRadius = 8.0f,
    .playerSpawn = {-28.931772f, 59.41853f},
    .groundDiffusePath = "assets/textures/ground_grain/golden_sand_grain_diffuse.jpg",
    .groundNormalPath = "assets/textures/ground_grain/golden_sand_grain_normal.jpg",
    .groundRoughnessPath = "assets/textures/ground_grain/golden_sand_grain_roughness.jpg",
    .rockDiffusePath = "assets/textures/golden_sandstone_rock/golden_sandstone_rock_diffuse.jpg",
    .rockNormalPath = "assets/textures/golden_sandstone_rock/golden_sandstone_rock_normal.jpg",
    .rockArmPath = "assets/textures/golden_sandstone_rock/golden_sandstone_rock_roughness.jpg",
    .rockMountainScale = 0.4f,
    .colorGrade = renderer::kDefaultColorGradeParams,
    .hasWater = true,
    .chasmDropDepth = themedata::kChasmDropDepth,
    .chasmTransitionWidth = themedata::kChasmTransitionWidth,
    .rendererThemeFlag = 0,
    .hasRockMountain = false,
    .hasGoldenSandDuneVillage = true,
    .skyTexturePath = nullptr,
    .maxWeatherIntensity = 1.0f,
    .pavedGround = {},
    .pavingTileSize = 0.0f,
    .groundCoverRecipe = &groundcover::kGoldenSandGroundCoverRecipe,
};

// Mist town: the smallest half-extents of the eight, 60, with the campfire at (8, 6) and the
// landmark at (-6, -8), both near the centre.
inline constexpr TownTheme kMistTownTheme{
    .slug = "tran_suong_mu",
    .halfExtentX = 60.0f,
    .halfExtentZ = 60.0f,
    .campfirePosition = {8.0f, themedata::kGroundY, 6.0f},
    .landmarkPosition = {-6.0f, themedata::kGroundY, -8.0f},
    .landmarkRadius = 9.0f,
    .playerSpawn = {-25.674227f, 26.470428f},
    .groundDiffusePath = "assets/textures/ground_grain/mist_village_grain_diffuse.jpg",
    .groundNormalPath = "assets/textures/ground_grain/mist_village_grain_normal.jpg",
    .groundRoughnessPath = "assets/textures/ground_grain/mist_village_grain_roughness.jpg",
    .rockDiffusePath = "assets/textures/mist_mossy_rock/mist_mossy_rock_diffuse.jpg",
    .rockNormalPath = "assets/textures/mist_mossy_rock/mist_mossy_rock_normal.jpg",
    .rockArmPath = "assets/textures/mist_mossy_rock/mist_mossy_rock_roughness.jpg",
    .rockMountainScale = 0.45f,
    .colorGrade = renderer::kDefaultColorGradeParams,
    .hasWater = true,
    .chasmDropDepth = themedata::kChasmDropDepth,
    .chasmTransitionWidth = themedata::kChasmTransitionWidth,
    .rendererThemeFlag = 0,
    .hasRockMountain = false,
    .hasMistRiversideVillage = true,
    .skyTexturePath = nullptr,
    .maxWeatherIntensity = 1.0f,
    .pavedGround = {},
    .pavingTileSize = 0.0f,
    .groundCoverRecipe = &groundcover::kMistVillageGroundCoverRecipe,
};

// Blue dragon continent: half-extents of 140 and a spawn at about (-89, -94), the only spawn of
// the eight with both coordinates negative.
inline constexpr TownTheme kBlueDragonContinentTheme{
    .slug = "luc_dia_rong_xanh",
    .halfExtentX = 140.0f,
    .halfExtentZ = 140.0f,
    .campfirePosition = {35.0f, themedata::kGroundY, 25.0f},
    .landmarkPosition = {-10.0f, themedata::kGroundY, -15.0f},
    .landmarkRadius = 28.0f,
    .playerSpawn = {-89.19596f, -94.19596f},
    .groundDiffusePath = "assets/textures/ground_grain/blue_dragon_grain_diffuse.jpg",
    .groundNormalPath = "assets/textures/ground_grain/blue_dragon_grain_normal.jpg",
    .groundRoughnessPath = "assets/textures/ground_grain/blue_dragon_grain_roughness.jpg",
    .rockDiffusePath = "assets/textures/dragon_jungle_rock/dragon_jungle_rock_diffuse.jpg",
    .rockNormalPath = "assets/textures/dragon_jungle_rock/dragon_jungle_rock_normal.jpg",
    .rockArmPath = "assets/textures/dragon_jungle_rock/dragon_jungle_rock_roughness.jpg",
    .rockMountainScale = 1.4f,
    .colorGrade = renderer::kDefaultColorGradeParams,
    .hasWater = true,
    .chasmDropDepth = themedata::kChasmDropDepth,
    .chasmTransitionWidth = themedata::kChasmTransitionWidth,
    .rendererThemeFlag = 0,
    .hasRockMountain = false,
    .hasBlueDragonJungleKarst = true,
    .skyTexturePath = nullptr,
    .maxWeatherIntensity = 1.0f,
    .pavedGround = {},
    .pavingTileSize = 0.0f,
    .groundCoverRecipe = &groundcover::kBlueDragonGroundCoverRecipe,
};

// Golden continent: half-extents of 150, and the largest landmark radius (40) and rock scale (2.0)
// of all eight. Its campfire, at (40, -30), is the only one with a negative third coordinate.
inline constexpr TownTheme kGoldenContinentTheme{
    .slug = "luc_dia_hoang_kim",
    .halfExtentX = 150.0f,
    .halfExtentZ = 150.0f,
    .campfirePosition = {40.0f, themedata::kGroundY, -30.0f},
    .landmarkPosition = {0.0f, themedata::kGroundY, 0.0f},
    .landmarkRadius = 40.0f,
    .playerSpawn = {-91.087906f, 54.545048f},
    .groundDiffusePath = "assets/textures/ground_grain/golden_continent_grain_diffuse.jpg",
    .groundNormalPath = "assets/textures/ground_grain/golden_continent_grain_normal.jpg",
    .groundRoughnessPath = "assets/textures/ground_grain/golden_continent_grain_roughness.jpg",
    .rockDiffusePath = "assets/textures/golden_continent_rock/golden_continent_rock_diffuse.jpg",
    .rockNormalPath = "assets/textures/golden_continent_rock/golden_continent_rock_normal.jpg",
    .rockArmPath = "assets/textures/golden_continent_rock/golden_continent_rock_roughness.jpg",
    .rockMountainScale = 2.0f,
    .colorGrade = renderer::kDefaultColorGradeParams,
    .hasWater = true,
    .chasmDropDepth = themedata::kChasmDropDepth,
    .chasmTransitionWidth = themedata::kChasmTransitionWidth,
    .rendererThemeFlag = 0,
    .hasRockMountain = false,
    .hasGoldenContinentHighlands = true,
    .skyTexturePath = nullptr,
    .maxWeatherIntensity = 1.0f,
    .pavedGround = {},
    .pavingTileSize = 0.0f,
    .groundCoverRecipe = &groundcover::kGoldenContinentGroundCoverRecipe,
};

// The only town with a rock mountain, and the only one without a content spawner.
inline constexpr TownTheme kPineForestTheme{
    .slug = "rung_thong",
    .halfExtentX = 220.0f,
    .halfExtentZ = 220.0f,
    .campfirePosition = {12.0f, themedata::kGroundY, 8.0f},
    .landmarkPosition = {-30.0f, themedata::kGroundY, -24.0f},
    .landmarkRadius = 16.0f,
    .playerSpawn = {0.0f, 0.0f},
    .groundDiffusePath = "assets/textures/ground_grain/pine_forest_grain_diffuse.jpg",
    .groundNormalPath = "assets/textures/ground_grain/pine_forest_grain_normal.jpg",
    .groundRoughnessPath = "assets/textures/ground_grain/pine_forest_grain_roughness.jpg",
    .rockDiffusePath = "assets/textures/pine_forest/rocky_trail/rocky_trail_Diffuse_1k.jpg",
    .rockNormalPath = "assets/textures/pine_forest/rocky_trail/rocky_trail_nor_gl_1k.jpg",
    .rockArmPath = "assets/textures/pine_forest/rocky_trail/rocky_trail_arm_1k.jpg",
    .rockMountainScale = 0.8f,
    .colorGrade = renderer::kDefaultColorGradeParams,
    .hasWater = true,
    .chasmDropDepth = themedata::kChasmDropDepth,
    .chasmTransitionWidth = themedata::kChasmTransitionWidth,
    .rendererThemeFlag = 0,
    .hasRockMountain = true,
    .skyTexturePath = nullptr,
    .maxWeatherIntensity = 1.0f,
    .pavedGround = {},
    .pavingTileSize = 0.0f,
    .groundCoverRecipe = &groundcover::kPineForestGroundCoverRecipe,
};

// The theme constant of a town; every value above 7 yields the coconut grove's.
const TownTheme& themeForTown(shared::TownId town);

} // namespace vendrel::quoravel

/*
 * Checks the eight town themes against a table of expected values. themeForTown must return the
 * very theme object each town owns, and that theme's positions, extents, textures and ground-cover
 * recipe must match the town's row. Fields that are shared, such as chasm depth and colour grade,
 * must equal one common value. Further tests derive companion texture paths from the diffuse path,
 * pin which town carries which content and renderer flags, and check the fallback for unknown ids
 * and the starting state of the active theme. The last test ties the world-map landmarks to the
 * themes by town id and slug.
 */
#include "game/world/TownThemes.h"
#include "game/world/WorldMapLandmarks.h"

#include "game/i18n/I18n.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vendrel::quoravel {
namespace {

using shared::TownId;

// One row per town: the values that differ between themes.
struct ThemeRow {
    // theme holds the address themeForTown must return for this town, and recipe is null for the
    // coconut grove row.
    TownId town;
    const TownTheme* theme;
    const char* slug;
    float halfExtent;
    float campfireX, campfireZ;
    float landmarkX, landmarkZ;
    float landmarkRadius;
    float spawnX, spawnZ;
    float rockMountainScale;
    const char* groundDiffuse;
    const char* rockDiffuse;
    const groundcover::GroundCoverRecipe* recipe;
};

// One row for each of the eight themes. In the first row the spawn is (25, 3) and the recipe is
// null, and the pine forest row has spawn (0, 0).
const ThemeRow kRows[] = {
    {TownId::CoconutGroveTown, &config::kCoconutGroveTownTheme, "tran_rang_dua", 90, 19.54f, 28.23f, 0, 0, 20, 25, 3,
     1, "assets/textures/lakeside_shore/lakeside_shore_diffuse.jpg",
     "assets/textures/pine_forest/forest_ground_04/forest_ground_04_Diffuse_1k.jpg", nullptr},
    {TownId::WhiteStoneTown, &kWhiteStoneTownTheme, "tran_da_trang", 65, 10, 8, -5, -4, 10, -26.207497f, 27.01385f,
     0.5f, "assets/textures/ground_grain/white_stone_grain_diffuse.jpg",
     "assets/textures/coral_rock/coral_rock_diffuse.jpg", &groundcover::kWhiteStoneGroundCoverRecipe},
    {TownId::StormTown, &kStormTownTheme, "tran_phong_ba", 100, 25, 20, 0, 0, 35, -73.32972f, 46.19939f, 1.75f,
     "assets/textures/ground_grain/storm_town_grain_diffuse.jpg", "assets/textures/storm_rock/storm_rock_diffuse.jpg",
     &groundcover::kStormTownGroundCoverRecipe},
    {TownId::GoldenSandTown, &kGoldenSandTownTheme, "tran_cat_vang", 110, 30, 10, -40, -40, 8, -28.931772f,
     59.41853f, 0.4f, "assets/textures/ground_grain/golden_sand_grain_diffuse.jpg",
     "assets/textures/golden_sandstone_rock/golden_sandstone_rock_diffuse.jpg",
     &groundcover::kGoldenSandGroundCoverRecipe},
    {TownId::MistTown, &kMistTownTheme, "tran_suong_mu", 60, 8, 6, -6, -8, 9, -25.674227f, 26.470428f, 0.45f,
     "assets/textures/ground_grain/mist_village_grain_diffuse.jpg",
     "assets/textures/mist_mossy_rock/mist_mossy_rock_diffuse.jpg", &groundcover::kMistVillageGroundCoverRecipe},
    {TownId::BlueDragonContinent, &kBlueDragonContinentTheme, "luc_dia_rong_xanh", 140, 35, 25, -10, -15, 28,
     -89.19596f, -94.19596f, 1.4f, "assets/textures/ground_grain/blue_dragon_grain_diffuse.jpg",
     "assets/textures/dragon_jungle_rock/dragon_jungle_rock_diffuse.jpg", &groundcover::kBlueDragonGroundCoverRecipe},
    {TownId::GoldenContinent, &kGoldenContinentTheme, "luc_dia_hoang_kim", 150, 40, -30, 0, 0, 40, -91.087906f,
     54.545048f, 2, "assets/textures/ground_grain/golden_continent_grain_diffuse.jpg",
     "assets/textures/golden_continent_rock/golden_continent_rock_diffuse.jpg",
     &groundcover::kGoldenContinentGroundCoverRecipe},
    {TownId::PineForest, &kPineForestTheme, "rung_thong", 220, 12, 8, -30, -24, 16, 0, 0, 0.8f,
     "assets/textures/ground_grain/pine_forest_grain_diffuse.jpg",
     "assets/textures/pine_forest/rocky_trail/rocky_trail_Diffuse_1k.jpg", &groundcover::kPineForestGroundCoverRecipe},
};

// Each bool adds 0 or 1, so the sum is how many of the seven content flags the theme sets.
int contentSpawnerCount(const TownTheme& theme)
{
    return theme.hasMekongOldTownDistrict + theme.hasMistRiversideVillage + theme.hasGoldenSandDuneVillage +
           theme.hasStormHarborTown + theme.hasWhiteStoneMarbleTown + theme.hasGoldenContinentHighlands +
           theme.hasBlueDragonJungleKarst;
}

TEST(TownThemes, EveryTownMapsToItsThemeWithItsValues)
{
    for (const ThemeRow& row : kRows) {
        // Every failure inside the loop carries the row's slug, so a mismatch names the town.
        SCOPED_TRACE(row.slug);
        const TownTheme& theme = themeForTown(row.town);
        // The theme must be the row's object itself, not an equal copy. ASSERT returns from the
        // whole test on failure, so the rows after it are then not checked.
        ASSERT_EQ(&theme, row.theme);
        EXPECT_STREQ(theme.slug, row.slug);
        // Both half extents come from one row value, so each theme's ground is square, for example
        // 90 by 90 in the first row.
        EXPECT_EQ(theme.halfExtentX, row.halfExtent);
        EXPECT_EQ(theme.halfExtentZ, row.halfExtent);
        EXPECT_EQ(theme.campfirePosition.x, row.campfireX);
        EXPECT_EQ(theme.campfirePosition.z, row.campfireZ);
        EXPECT_EQ(theme.landmarkPosition.x, row.landmarkX);
        EXPECT_EQ(theme.landmarkPosition.z, row.landmarkZ);
        EXPECT_EQ(theme.campfirePosition.y, 0.4f);
        EXPECT_EQ(theme.landmarkPosition.y, 0.4f);
        EXPECT_EQ(theme.landmarkRadius, row.landmarkRadius);
        EXPECT_EQ(theme.playerSpawn.x, row.spawnX);
        // The row's spawnZ is compared with playerSpawn's y component.
        EXPECT_EQ(theme.playerSpawn.y, row.spawnZ);
        EXPECT_EQ(theme.rockMountainScale, row.rockMountainScale);
        EXPECT_STREQ(theme.groundDiffusePath, row.groundDiffuse);
        EXPECT_STREQ(theme.rockDiffusePath, row.rockDiffuse);
        EXPECT_EQ(theme.groundCoverRecipe, row.recipe);
        // From here on the expectations are the same for all eight themes: water on, one chasm
        // depth and width, and the default colour grade, with two of its components pinned
        // directly.
        EXPECT_TRUE(theme.hasWater);
        EXPECT_EQ(theme.chasmDropDepth, 49.311f);
        EXPECT_EQ(theme.chasmTransitionWidth, 20.117f);
        EXPECT_EQ(theme.colorGrade, renderer::kDefaultColorGradeParams);
        EXPECT_EQ(theme.colorGrade.shadowTintAndStrength.w, 0.542f);
        EXPECT_EQ(theme.colorGrade.saturationContrastExposureVignette.z, 1.317f);
    }
}

TEST(TownThemes, GroundAndRockTexturesFollowTheirNamingPattern)
{
    for (const ThemeRow& row : kRows) {
        SCOPED_TRACE(row.slug);
        const TownTheme& theme = *row.theme;
        const std::string diffuse = theme.groundDiffusePath;
        // The stem drops the trailing diffuse.jpg, so storm_town_grain_diffuse.jpg gives
        // storm_town_grain_, and from that storm_town_grain_normal.jpg and
        // storm_town_grain_roughness.jpg.
        const std::string stem = diffuse.substr(0, diffuse.size() - std::strlen("diffuse.jpg"));
        EXPECT_STREQ(theme.groundNormalPath, (stem + "normal.jpg").c_str());
        EXPECT_STREQ(theme.groundRoughnessPath, (stem + "roughness.jpg").c_str());
    }
    // Only these six themes follow the pattern for rock, and the rock arm path takes the roughness
    // suffix.
    for (const TownTheme* theme : {&kWhiteStoneTownTheme, &kStormTownTheme, &kGoldenSandTownTheme, &kMistTownTheme,
                                   &kBlueDragonContinentTheme, &kGoldenContinentTheme}) {
        const std::string diffuse = theme->rockDiffusePath;
        const std::string stem = diffuse.substr(0, diffuse.size() - std::strlen("diffuse.jpg"));
        EXPECT_STREQ(theme->rockNormalPath, (stem + "normal.jpg").c_str()) << theme->slug;
        EXPECT_STREQ(theme->rockArmPath, (stem + "roughness.jpg").c_str()) << theme->slug;
    }
    // The pine forest and coconut grove rock textures are named differently, so single paths are
    // pinned for them.
    EXPECT_STREQ(kPineForestTheme.rockArmPath, "assets/textures/pine_forest/rocky_trail/rocky_trail_arm_1k.jpg");
    EXPECT_STREQ(config::kCoconutGroveTownTheme.rockNormalPath,
                 "assets/textures/pine_forest/forest_ground_04/forest_ground_04_nor_gl_1k.jpg");
}

TEST(TownThemes, ContentSpawnersSkyPavingAndWeather)
{
    for (const ThemeRow& row : kRows) {
        SCOPED_TRACE(row.slug);
        const TownTheme& theme = *row.theme;
        const bool isPineForest = row.town == TownId::PineForest;
        const bool isCoconutGrove = row.town == TownId::CoconutGroveTown;
        // The pine forest is the only theme with no content spawner and the only one with a rock
        // mountain, and every other theme sets exactly one spawner flag.
        EXPECT_EQ(contentSpawnerCount(theme), isPineForest ? 0 : 1);
        EXPECT_EQ(theme.hasRockMountain, isPineForest);
        // Only the coconut grove has the renderer flag, the 0.25 weather cap, a sky texture, paved
        // ground and a paving tile size. The other themes have null paths and a tile size of zero.
        EXPECT_EQ(theme.rendererThemeFlag, isCoconutGrove ? 1 : 0);
        EXPECT_EQ(theme.maxWeatherIntensity, isCoconutGrove ? 0.25f : 1.0f);
        EXPECT_EQ(theme.skyTexturePath != nullptr, isCoconutGrove);
        EXPECT_EQ(theme.pavedGround.diffusePath != nullptr, isCoconutGrove);
        EXPECT_EQ(theme.pavedGround.armPath != nullptr, isCoconutGrove);
        EXPECT_EQ(theme.pavingTileSize, isCoconutGrove ? 2.08f : 0.0f);
    }
    // The loop allows one flag per town, so these lines fix which flag each town sets.
    EXPECT_TRUE(config::kCoconutGroveTownTheme.hasMekongOldTownDistrict);
    EXPECT_TRUE(kWhiteStoneTownTheme.hasWhiteStoneMarbleTown);
    EXPECT_TRUE(kStormTownTheme.hasStormHarborTown);
    EXPECT_TRUE(kGoldenSandTownTheme.hasGoldenSandDuneVillage);
    EXPECT_TRUE(kMistTownTheme.hasMistRiversideVillage);
    EXPECT_TRUE(kBlueDragonContinentTheme.hasBlueDragonJungleKarst);
    EXPECT_TRUE(kGoldenContinentTheme.hasGoldenContinentHighlands);
    EXPECT_STREQ(config::kCoconutGroveTownTheme.skyTexturePath, "assets/textures/sky/coconut_grove_clear_sky.jpg");
    EXPECT_STREQ(config::kCoconutGroveTownTheme.pavedGround.normalPath,
                 "assets/textures/terracotta_floor_tiles/terracotta_floor_tiles_nor_gl_1k.jpg");
}

TEST(TownThemes, IdsAboveSevenFallBackToTheCoconutGrove)
{
    // Ids from 8 up to 255 must all return the coconut grove theme object itself.
    for (int id : {8, 9, 100, 200, 255}) {
        EXPECT_EQ(&themeForTown(static_cast<TownId>(id)), &config::kCoconutGroveTownTheme) << id;
    }
}

TEST(TownThemes, ActiveThemeStartsAsTheCoconutGroveCopy)
{
    const TownTheme& active = config::g_activeTownTheme;
    const TownTheme& grove = config::kCoconutGroveTownTheme;
    // The active theme is a separate object whose checked fields equal the grove's when the test
    // runs. Its null recipe matches the grove row.
    EXPECT_NE(&active, &grove);
    EXPECT_STREQ(active.slug, "tran_rang_dua");
    EXPECT_EQ(active.playerSpawn.x, grove.playerSpawn.x);
    EXPECT_EQ(active.campfirePosition.z, grove.campfirePosition.z);
    EXPECT_EQ(active.colorGrade, grove.colorGrade);
    EXPECT_EQ(active.maxWeatherIntensity, grove.maxWeatherIntensity);
    EXPECT_EQ(active.groundCoverRecipe, nullptr);
    EXPECT_EQ(active.pavingTileSize, grove.pavingTileSize);
}

TEST(WorldMapLandmarks, OneLandmarkPerTownNamedLikeItsTheme)
{
    const char* const englishNames[] = {"Phu Giang Old Quarter",  "Whitemarble Ward",       "Blackstone Harbor",
                                        "Goldendune Village",     "Mistcreek Hamlet",       "Dragonbone Karst Wilds",
                                        "Sungold Highlands",      "Mossrock Pinewood"};
    // The language is saved and switched to English so the name keys resolve to the names above,
    // then restored afterwards so later tests keep their language.
    const i18n::Language previous = i18n::getLanguage();
    i18n::setLanguage(i18n::Language::English);
    // Landmark i must carry town id i, so the array is indexed by town id.
    ASSERT_EQ(std::size(worldmap::kWorldMapLandmarks), 8u);
    for (size_t i = 0; i < std::size(worldmap::kWorldMapLandmarks); ++i) {
        const worldmap::WorldMapLandmark& landmark = worldmap::kWorldMapLandmarks[i];
        SCOPED_TRACE(landmark.slug);
        EXPECT_EQ(static_cast<size_t>(landmark.townId), i);
        EXPECT_STREQ(landmark.slug, themeForTown(landmark.townId).slug);
        EXPECT_STREQ(i18n::get(landmark.nameKey), englishNames[i]);
        EXPECT_EQ(landmark.travelEnabled, 1);
    }
    i18n::setLanguage(previous);
    // These fields do not depend on language, so they are checked after the language is restored.
    EXPECT_EQ(worldmap::kWorldMapLandmarks[0].kind, worldmap::WorldMapLandmarkKind::Town);
    EXPECT_EQ(worldmap::kWorldMapLandmarks[5].kind, worldmap::WorldMapLandmarkKind::Continent);
    EXPECT_EQ(worldmap::kWorldMapLandmarks[7].kind, worldmap::WorldMapLandmarkKind::Forest);
    EXPECT_EQ(worldmap::kWorldMapLandmarks[1].mapV, 0.79f);
    EXPECT_EQ(worldmap::kWorldMapLandmarks[2].mapU, 0.215f);
}

} // namespace
} // namespace vendrel::quoravel

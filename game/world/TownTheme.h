#pragma once

// Everything that differs between towns and is not a content table of the town itself: its size,
// anchor spots, ground, rock and paving textures, colour grade, sky, content spawners, weather limit
// and ground-cover recipe. Positions are metres with Y up; a town's ground lies at y = 0.4.

#include "engine/core/Math.h"
#include "engine/renderer/ColorGrade.h"
#include "game/world/GroundCoverRecipe.h"

#include <cstdint>

namespace vendrel::quoravel {

// The paved ground's textures; all null for a town without paving.
struct TownPavedGroundSurface {
    const char* diffusePath = nullptr;
    const char* normalPath = nullptr;
    const char* armPath = nullptr;
};

struct TownTheme {
    const char* slug = nullptr; // also names the town's world-map landmark
    float halfExtentX = 0.0f;   // the map rectangle spans -halfExtentX..halfExtentX
    float halfExtentZ = 0.0f;
    core::Vec3 campfirePosition;
    core::Vec3 landmarkPosition; // the rock mountain, and the anchor of the town's NPCs
    float landmarkRadius = 0.0f; // the rock mountain's collider radius
    core::Vec2 playerSpawn;      // (x, z)
    const char* groundDiffusePath = nullptr;
    const char* groundNormalPath = nullptr;
    const char* groundRoughnessPath = nullptr;
    const char* rockDiffusePath = nullptr;
    const char* rockNormalPath = nullptr;
    const char* rockArmPath = nullptr;
    float rockMountainScale = 1.0f;
    renderer::ColorGradeParams colorGrade = renderer::kDefaultColorGradeParams;
    bool hasWater = false; // the ground plane
    float chasmDropDepth = 0.0f;
    float chasmTransitionWidth = 0.0f;
    uint8_t rendererThemeFlag = 0;
    bool hasRockMountain = false;
    // Content spawners, run in this order when set.
    bool hasMekongOldTownDistrict = false; // also enables the paved ground
    bool hasMistRiversideVillage = false;
    bool hasGoldenSandDuneVillage = false;
    bool hasStormHarborTown = false;
    bool hasWhiteStoneMarbleTown = false;
    bool hasGoldenContinentHighlands = false;
    bool hasBlueDragonJungleKarst = false;
    const char* skyTexturePath = nullptr; // null: a solid sky colour
    float maxWeatherIntensity = 1.0f;     // below 0.8 the town never shows lightning
    TownPavedGroundSurface pavedGround;
    float pavingTileSize = 0.0f; // metres per repeat of the paving textures; 0 without paving
    const groundcover::GroundCoverRecipe* groundCoverRecipe = nullptr;
};

} // namespace vendrel::quoravel

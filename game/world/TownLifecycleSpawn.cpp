/*
 * Builds one town's scene. The theme is first stored in the global active theme, the renderer is
 * themed when one is given, and then the world, player, camera, NPC and content spawners run in a
 * fixed sequence. Content spawners are picked by independent theme flags, so one theme may enable
 * several. The camera and sky handles come back through the reference parameters; the other
 * handles land in GameplayState.
 */
#include "game/world/TownLifecycleCoordinator.h"

#include "engine/core/AssetManager.h"
#include "engine/core/Logger.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/render/GameContext.h"
#include "game/render/GameRenderResources.h"
#include "game/spawn/NpcSpawners.h"
#include "game/spawn/PlayerSpawner.h"
#include "game/spawn/SunAndCamera.h"
#include "game/state/GameplayState.h"
#include "game/world/GroundCoverScatterSpawn.h"
#include "game/world/MapBoundaryOutline.h"
#include "game/world/RiverbankBand.h"
#include "game/world/RockMountain.h"
#include "game/world/TownCampfire.h"
#include "game/world/TownGatherables.h"
#include "game/world/TownGround.h"
#include "game/world/TownSky.h"
#include "game/world/TownStorageChest.h"
#include "game/world/TownThemes.h"
#include "game/world/bluedragon/BlueDragonJungleKarstSpawner.h"
#include "game/world/golden/GoldenContinentHighlandsSpawner.h"
#include "game/world/goldensand/GoldenSandDuneVillageSpawner.h"
#include "game/world/mekong/MekongOldTownDistrictSpawner.h"
#include "game/world/mist/MistRiversideVillageSpawner.h"
#include "game/world/storm/StormHarborTownSpawner.h"
#include "game/world/whitestone/WhiteStoneMarbleTownSpawner.h"

#include <memory>
#include <string>

namespace vendrel::quoravel {

namespace {

// The fallback sky colour, made into an opaque 1x1 texture when no sky image is available.
inline constexpr uint8_t kSolidSkyRed = 135;
inline constexpr uint8_t kSolidSkyGreen = 206;
inline constexpr uint8_t kSolidSkyBlue = 235;

void applyThemeToRenderer(renderer::ForwardRenderer& renderer, GameContext& context, const TownTheme& theme)
{
    renderer.setColorGradeOverride(theme.colorGrade);
    renderer.themeShadingFlag = theme.rendererThemeFlag != 0;
    std::shared_ptr<rhi::Texture> sky;
    // Needs both a path and an asset manager; otherwise it goes straight to the solid-colour
    // fallback.
    if (theme.skyTexturePath != nullptr && context.assets != nullptr) {
        sky = context.assets->getTexture(theme.skyTexturePath);
    }
    // An empty pointer from getTexture also falls back to the solid colour.
    if (!sky) {
        sky = GameRenderResources::createSolidTexture(context.device, kSolidSkyRed, kSolidSkyGreen, kSolidSkyBlue, 255);
    }
    // Replaces the renderer's previous sky texture reference.
    renderer.skyTexture = std::move(sky);
}

void spawnContent(GameContext& context, GameplayState& state, const TownTheme& theme)
{
    // Each flag is tested on its own, so two set flags run both spawners, in this order.
    if (theme.hasMekongOldTownDistrict) {
        spawnMekongOldTownDistrict(context, state);
    }
    if (theme.hasMistRiversideVillage) {
        spawnMistRiversideVillage(context, state);
    }
    if (theme.hasGoldenSandDuneVillage) {
        spawnGoldenSandDuneVillage(context, state);
    }
    if (theme.hasStormHarborTown) {
        spawnStormHarborTown(context, state);
    }
    if (theme.hasWhiteStoneMarbleTown) {
        spawnWhiteStoneMarbleTown(context, state);
    }
    if (theme.hasGoldenContinentHighlands) {
        spawnGoldenContinentHighlands(context, state);
    }
    if (theme.hasBlueDragonJungleKarst) {
        spawnBlueDragonJungleKarst(context, state);
    }
}

} // namespace

void TownLifecycleCoordinator::spawnTown(GameContext& context, GameplayState& state, GameRenderResources& resources,
                                         renderer::ForwardRenderer* renderer, uint32_t& cameraEntity,
                                         uint32_t& skyEntity, const TownTheme& theme)
{
    // Every spawner below reads the active theme.
    config::g_activeTownTheme = theme;
    // With a null renderer only the render steps are skipped; the ground material update and all
    // spawners still run.
    if (renderer != nullptr) {
        applyThemeToRenderer(*renderer, context, theme);
    }
    // Before the ground plane, which takes the context's ground material.
    resources.updateGroundMaterialForTheme(context, theme);
    if (theme.hasWater) {
        spawnWater(context, state);
    }
    spawnRiverbankBand(context, state);
    spawnPlayer(context, state);
    // Writes both the camera handle and state.cameraFillLightEntity.
    spawnSunAndCamera(context, state, cameraEntity, state.cameraFillLightEntity);
    // spawnSky returns 0 on failure, and teardown treats 0 as an unset handle.
    skyEntity = spawnSky(context);
    spawnCampfire(context, state);
    spawnStorageChest(context, state);
    spawnTownGatherables(context, state);
    if (theme.hasRockMountain) {
        spawnRockMountain(context, state);
    }
    spawnContent(context, state, theme);
    groundcover::spawnTownGroundCoverScatter(context, state, theme);
    spawnBoss(context, state);
    spawnWarrior(context, state);
    spawnPeasantGirl(context, state);
    // The map boundary outline is the last step of the spawn.
    spawnMapBoundaryOutline(context, state);
}

} // namespace vendrel::quoravel

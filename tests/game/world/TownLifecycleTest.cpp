/*
 * Runs whole town spawns and teardowns through TownLifecycleCoordinator and TownTeardown against a
 * scratch asset tree, then checks logs, registry counts, entity handles and renderer state. The
 * fixture constructor writes a placeholder triangle model at every path listed for the character
 * rigs, the player gear, the campfire, the seven asset catalogs and each theme's ground-cover
 * tiles. It writes an OBJ at the rock-mountain path. Each lifecycle test calls spawn(), inspects
 * the world, then calls tearDown() before the next spawn. The TownTeardown tests use a bare
 * registry to exercise handle-list and single-handle destruction and the clearing of per-town
 * state.
 */
#include "game/world/TownLifecycleCoordinator.h"

#include "engine/ecs/Components.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/ArrowComponent.h"
#include "game/spawn/PlayerSpawner.h"
#include "game/state/GameplayComponents.h"
#include "game/world/RockMountain.h"
#include "game/world/TownCampfire.h"
#include "game/world/TownTeardown.h"
#include "game/world/TownThemes.h"
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"
#include "game/world/golden/GoldenContinentAssetCatalog.h"
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"
#include "game/world/mekong/MekongTownAssetCatalog.h"
#include "game/world/mist/MistVillageAssetCatalog.h"
#include "game/world/storm/StormTownAssetCatalog.h"
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"
#include "tests/game/render/PixelRecordingDevice.h"
#include "tests/game/spawn/SpawnTestSupport.h"
#include "tests/game/world/TownContentSpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using test::writeRig;

// Written through writeRig in the fixture constructor, which records a failure for any rig that
// cannot be written.
constexpr const char* kCharacterFiles[] = {
    "assets/models/main-char/idle.glb",     "assets/models/main-char/jump.glb",
    "assets/models/main-char/main.glb",     "assets/models/main-char/collect.glb",
    "assets/models/main-char/swimming.glb", "assets/models/main-char/Sitting.glb",
    "assets/models/main-char/StandingDrawArrow.glb", "assets/models/main-char/HitReaction.glb",
    "assets/models/warrior/WarriorIdle.glb", "assets/models/peasantgirl/StandingTorchLightTorch.glb",
    "assets/models/boss/BreathingIdle.glb",
};

// A single-face OBJ with three vertices, written at the rock-mountain model path so that model
// loads as minimal geometry.
constexpr const char* kRockObj = "v -1 0 0\nv 1 0 0\nv 0 3 0\nf 1 2 3\n";

// Every town with the content line its spawn logs; PineForest has no content.
struct TownCase {
    shared::TownId town;
    const char* slug;
    // The exact whole log line, with its level prefix and trailing newline. The null entry for
    // PineForest means no content spawner may log at all.
    const char* contentLine;
};

// Order matters: the two-pass teardown test spawns in this order and indexes firstPass by position
// here.
const TownCase kTowns[] = {
    {shared::TownId::CoconutGroveTown, "tran_rang_dua",
     "[INFO] spawnMekongOldTownDistrict: placements=286 outskirts=1256 pavingTiles=436 curbs=664 colliders=597\n"},
    {shared::TownId::WhiteStoneTown, "tran_da_trang",
     "[INFO] spawnWhiteStoneMarbleTown: placements=242 colliders=365\n"},
    {shared::TownId::StormTown, "tran_phong_ba", "[INFO] spawnStormHarborTown: placements=439 colliders=592\n"},
    {shared::TownId::GoldenSandTown, "tran_cat_vang",
     "[INFO] spawnGoldenSandDuneVillage: placements=443 colliders=581\n"},
    {shared::TownId::MistTown, "tran_suong_mu", "[INFO] spawnMistRiversideVillage: placements=185 colliders=225\n"},
    {shared::TownId::BlueDragonContinent, "luc_dia_rong_xanh",
     "[INFO] spawnBlueDragonJungleKarst: placements=894 colliders=637\n"},
    {shared::TownId::GoldenContinent, "luc_dia_hoang_kim",
     "[INFO] spawnGoldenContinentHighlands: placements=770 colliders=532\n"},
    {shared::TownId::PineForest, "rung_thong", nullptr},
};

// Prefixes of the content spawners' log lines. A spawn must log exactly one of them in total for a
// town with content, and none for PineForest.
constexpr const char* kContentSpawners[] = {
    "spawnMistRiversideVillage:",  "spawnGoldenSandDuneVillage:",    "spawnStormHarborTown:",
    "spawnWhiteStoneMarbleTown:",  "spawnGoldenContinentHighlands:", "spawnBlueDragonJungleKarst:",
    "spawnMekongOldTownDistrict:",
};

// What a town leaves in the registry and the state: live entities, the size of every gameplay component
// array (in type-id order), colliders and the town list.
struct WorldCounts {
    uint32_t alive = 0;
    // One size per type listed in countsOf, 16 in all. ComponentIndex names positions in this
    // vector.
    std::vector<size_t> components;
    size_t colliders = 0;
    size_t townEntities = 0;

    // Defaulted equality compares all four fields, so the second pass must match the first
    // component by component.
    bool operator==(const WorldCounts&) const = default;
};

template <typename... T>
std::vector<size_t> componentCounts(ecs::Registry& registry)
{
    // The pack expands to one size per type in template order. Each store pointer is dereferenced
    // directly.
    return {registry.storeOf<T>()->components.size()...};
}

WorldCounts countsOf(ecs::Registry& registry, const GameplayState& state)
{
    return {registry.aliveCount,
            componentCounts<ecs::Transform, ecs::MeshRenderer, ecs::InstancedVegetationBatch, ecs::Camera,
                            ecs::CameraControllerComponent, ecs::Light, ecs::SkinnedMesh, WindSway, ecs::Health,
                            systems::combat::ArrowComponent, BowAttachment, VisualProjectile, npc::NpcIdentity,
                            npc::NpcMerchantLink, npc::NpcSectElderLink, systems::PickBounds>(registry),
            state.colliders.size(), state.townEntities.size()};
}

// Positions in the countsOf type list: Transform 0, InstancedVegetationBatch 2, Camera 3, Light 5,
// SkinnedMesh 6, BowAttachment 10. Reordering or inserting types in countsOf shifts these.
enum ComponentIndex : size_t { kTransforms = 0, kBatches = 2, kCameras = 3, kLights = 5, kSkinned = 6, kGear = 10 };

class TownLifecycleTest : public test::SpawnFixture {
protected:
    TownLifecycleTest()
    {
        for (const char* file : kCharacterFiles) {
            EXPECT_TRUE(writeRig(file));
        }
        // The GLB bytes are copied into a string because writeText takes text. The same bytes
        // serve every GLB path below.
        const std::vector<uint8_t> glb = vendrel::test::triangleGlb();
        const std::string triangle(glb.begin(), glb.end());
        // Player gear and the campfire, all given the same triangle model.
        for (const char* file : {kPlayerBowModel, kPlayerArrowModel, kPlayerRightWingModel, kPlayerLeftWingModel,
                                 kCampfireModelPath}) {
            scratch.writeText(file, triangle);
        }
        // The rock mountain gets the OBJ text rather than the GLB bytes.
        scratch.writeText(kRockMountainModelPath, kRockObj);
        // writeCatalog takes a span of MekongTownAssetSpec, and all seven catalogs are passed
        // through it.
        writeCatalog(bluedragon::blueDragonAssetCatalog(), triangle);
        writeCatalog(goldencontinent::goldenContinentAssetCatalog(), triangle);
        writeCatalog(goldensandvillage::goldenSandVillageAssetCatalog(), triangle);
        writeCatalog(mekongtown::mekongTownAssetCatalog(), triangle);
        writeCatalog(mistvillage::mistVillageAssetCatalog(), triangle);
        writeCatalog(stormtown::stormTownAssetCatalog(), triangle);
        writeCatalog(whitestonetown::whiteStoneTownAssetCatalog(), triangle);
        for (const TownCase& town : kTowns) {
            // A town whose theme has no recipe gets a null pointer, and the loop condition below
            // then skips it.
            const groundcover::GroundCoverRecipe* recipe = themeForTown(town.town).groundCoverRecipe;
            for (uint64_t s = 0; recipe != nullptr && s < recipe->surfaceCount; ++s) {
                for (const char* model : recipe->surfaces[s].tileModels) {
                    // Null entries in a surface's tileModels are skipped rather than written.
                    if (model != nullptr) {
                        scratch.writeText(model, triangle);
                    }
                }
            }
        }
    }

    // Writes the triangle at each spec's model path and, only when it is set, at its LOD path.
    void writeCatalog(std::span<const mekongtown::MekongTownAssetSpec> catalog, const std::string& triangle)
    {
        for (const mekongtown::MekongTownAssetSpec& spec : catalog) {
            scratch.writeText(spec.modelPath, triangle);
            if (spec.lodModelPath != nullptr) {
                scratch.writeText(spec.lodModelPath, triangle);
            }
        }
    }

    // A null renderer is the default; only the renderer test passes one. The camera and sky handle
    // members go to spawnTown and are later checked alive.
    void spawn(shared::TownId town, renderer::ForwardRenderer* renderer = nullptr)
    {
        TownLifecycleCoordinator::spawnTown(context, state, resources, renderer, cameraEntity, skyEntity,
                                            themeForTown(town));
    }

    // The teardown test expects cameraEntity and skyEntity to read zero afterwards, so destroyTown
    // resets them through these members.
    void tearDown() { TownTeardown::destroyTown(registry, state, cameraEntity, skyEntity); }

    // Zero until a spawn. The tests check that they are alive after a spawn and zero again after
    // teardown.
    uint32_t cameraEntity = 0;
    uint32_t skyEntity = 0;
};

// All towns share one fixture. The tearDown at the end of each iteration is what clears the
// previous town before the next spawn.
TEST_F(TownLifecycleTest, EveryTownSpawnsItsSceneWithItsOwnContentLine)
{
    for (const TownCase& town : kTowns) {
        SCOPED_TRACE(town.slug);
        // A fresh capture per town, so counts and searches only see this town's spawn.
        vendrel::test::LogCapture log;
        spawn(town.town);

        EXPECT_STREQ(config::g_activeTownTheme.slug, town.slug);
        if (town.contentLine != nullptr) {
            EXPECT_TRUE(vendrel::test::loggedWholeLine(log, town.contentLine)) << log.all();
        }
        // Summing over every spawner catches a town that logs another town's content line
        // alongside its own.
        int contentLines = 0;
        for (const char* spawner : kContentSpawners) {
            contentLines += log.count(spawner);
        }
        EXPECT_EQ(contentLines, town.contentLine != nullptr ? 1 : 0);
        // Every town with a recipe gets its ground cover, after its content.
        const bool hasRecipe = themeForTown(town.town).groundCoverRecipe != nullptr;
        // The prefix carries the slug, so a scatter logged for the wrong town does not count.
        EXPECT_EQ(log.count("spawnTownGroundCoverScatter: town=" + std::string(town.slug) + " tiles="),
                  hasRecipe ? 1 : 0);
        if (hasRecipe && town.contentLine != nullptr) {
            // Compares positions in the whole log: the content line must come before the first
            // scatter line.
            EXPECT_LT(log.all().find(town.contentLine), log.all().find("spawnTownGroundCoverScatter:"));
        }
        EXPECT_FALSE(log.has("stale handle"));

        const WorldCounts counts = countsOf(registry, state);
        // The player and the three NPCs are skinned; the player alone carries gear.
        EXPECT_EQ(counts.components[kSkinned], 4u);
        EXPECT_EQ(counts.components[kGear], 1u);
        EXPECT_EQ(counts.components[kCameras], 1u);
        EXPECT_GE(counts.components[kLights], 2u); // the sun and the camera fill light
        // Vegetation batches exist exactly when the town has a content spawner or a ground-cover
        // recipe.
        EXPECT_EQ(counts.components[kBatches] > 0, town.contentLine != nullptr || hasRecipe);
        EXPECT_TRUE(registry.isAlive(cameraEntity));
        EXPECT_TRUE(registry.isAlive(skyEntity));
        EXPECT_TRUE(registry.isAlive(state.playerEntity));
        EXPECT_TRUE(registry.isAlive(state.campfireEntity));
        EXPECT_TRUE(registry.isAlive(state.bossEntity));
        // Only PineForest creates the rock mountain; for every other town the handle stays 0.
        EXPECT_EQ(state.rockMountainEntity != 0, town.town == shared::TownId::PineForest);
        // The sky is tracked through skyEntity rather than the town list.
        EXPECT_EQ(std::count(state.townEntities.begin(), state.townEntities.end(), skyEntity), 0);

        tearDown();
    }
}

TEST_F(TownLifecycleTest, TeardownLeavesNothingAndTheNextSpawnIsTheSame)
{
    std::vector<WorldCounts> firstPass;
    // Two passes over every town, torn down in between as travel does: town A is followed by town B.
    for (int pass = 0; pass < 2; ++pass) {
        // i indexes both kTowns and firstPass, so both passes compare the same town.
        for (size_t i = 0; i < std::size(kTowns); ++i) {
            SCOPED_TRACE(std::string(kTowns[i].slug) + " pass " + std::to_string(pass));
            vendrel::test::LogCapture log;
            spawn(kTowns[i].town);
            const WorldCounts counts = countsOf(registry, state);
            if (pass == 0) {
                firstPass.push_back(counts);
            } else {
                // On the second pass every other town has been spawned and torn down in between,
                // yet the counts must reproduce the first pass exactly.
                EXPECT_EQ(counts, firstPass[i]);
            }

            // Teardown runs while the capture is alive, so any stale-handle warning from
            // destroyTown is caught below.
            tearDown();
            EXPECT_FALSE(log.has("stale handle")) << log.all();
            const WorldCounts empty = countsOf(registry, state);
            EXPECT_EQ(empty.alive, 0u);
            // Sixteen zeros, one per type in countsOf. This must change if that list grows.
            EXPECT_EQ(empty.components, std::vector<size_t>(16, 0));
            EXPECT_EQ(empty.colliders, 0u);
            EXPECT_EQ(empty.townEntities, 0u);
            // Every state handle, plus the fixture's camera and sky, must be reset to 0, not only
            // destroyed.
            const uint32_t handles[] = {state.playerEntity,       state.bowEntity,         state.arrowEntity,
                                        state.campfireEntity,     state.campfireLightEntity, state.rockMountainEntity,
                                        state.bossEntity,         state.cameraFillLightEntity, state.waterEntity,
                                        cameraEntity,             skyEntity};
            for (const uint32_t handle : handles) {
                EXPECT_EQ(handle, 0u);
            }
        }
    }
}

// The renderer persists across all cases, so each spawn has to replace what the previous town
// left.
TEST_F(TownLifecycleTest, RendererTakesTheThemesGradeFlagAndSky)
{
    vendrel::test::PixelRecordingDevice pixelDevice;
    // Swapping in the recording device and its asset manager lets the test read back the sky
    // texture's size and pixels.
    context.device = &pixelDevice;
    core::AssetManager pixelAssets{&pixelDevice};
    context.assets = &pixelAssets;

    renderer::ForwardRenderer renderer(&pixelDevice, "");
    renderer::ColorGradeParams changed = renderer::kDefaultColorGradeParams;
    changed.extraConfig = {1.4f, 0.06f, 0.85f, 0.276f};
    // Applied here and again before each spawn, so every case starts from a non-default grade.
    renderer.setColorGradeOverride(changed);

    struct Case {
        shared::TownId town;
        bool placeSkyImage; // before the spawn; the image stays for the later cases
        bool themeFlag;
        uint32_t skyWidth; // 1: the solid sky
    };
    // Cases run in order on one scratch tree. The sky image placed in the second case stays for
    // the fourth, which is why that case expects width 3.
    const Case cases[] = {
        {shared::TownId::CoconutGroveTown, false, true, 1}, // its sky image is missing
        {shared::TownId::CoconutGroveTown, true, true, 3},
        {shared::TownId::PineForest, false, false, 1},
        {shared::TownId{200}, false, true, 3}, // every id above 7 is the coconut grove
        {shared::TownId::StormTown, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.town));
        if (c.placeSkyImage) {
            // Copies a 3x2 test PNG to the coconut grove's sky path, so loads of that path after
            // this yield a 3-wide texture.
            ASSERT_TRUE(scratch.placeTestData("textures/rgba8_3x2.png", config::kCoconutGroveTownTheme.skyTexturePath));
        }
        // Kept to prove the spawn installs a new sky texture instead of keeping the previous one.
        const std::shared_ptr<rhi::Texture> previousSky = renderer.skyTexture;
        renderer.setColorGradeOverride(changed);
        spawn(c.town, &renderer);
        EXPECT_EQ(renderer.themeShadingFlag, c.themeFlag);
        EXPECT_EQ(renderer.colorGradePresetIndex, -1);
        // The override set just before the spawn must come back as the defaults, with the preset
        // index at -1.
        EXPECT_EQ(renderer.colorGradeOverride, renderer::kDefaultColorGradeParams);
        ASSERT_NE(renderer.skyTexture, nullptr);
        EXPECT_NE(renderer.skyTexture, previousSky);
        const auto* sky = vendrel::test::PixelRecordingDevice::asRecorded(renderer.skyTexture.get());
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->width, c.skyWidth);
        if (c.skyWidth == 1) {
            // The solid sky is a one-pixel texture holding exactly these RGBA bytes.
            EXPECT_EQ(pixelDevice.pixelsOf(sky), (std::vector<uint8_t>{135, 206, 235, 255}));
        }
        tearDown();
    }
}

TEST_F(TownLifecycleTest, WithoutRendererOrModelsTheTownStillSpawnsAndTearsDown)
{
    // Deletes every model, so all model loads fail; the ground-cover tiles and catalog models are
    // gone too.
    std::filesystem::remove_all(scratch.root / "assets/models");
    vendrel::test::LogCapture log;
    spawn(shared::TownId::BlueDragonContinent);
    EXPECT_STREQ(config::g_activeTownTheme.slug, "luc_dia_rong_xanh");
    // The same counts are logged as when models exist, so placements and colliders do not depend
    // on model files.
    EXPECT_TRUE(vendrel::test::loggedWholeLine(log, "[INFO] spawnBlueDragonJungleKarst: placements=894 colliders=637\n"));
    // The collider list matches the logged colliders figure exactly.
    EXPECT_EQ(state.colliders.size(), 637u);
    EXPECT_TRUE(registry.isAlive(cameraEntity));
    tearDown();
    // Teardown still leaves no live entity even after failed loads.
    EXPECT_EQ(registry.aliveCount, 0u);
}

TEST(TownTeardownTest, EntityListDestroysOnlyLiveHandlesAndEmptiesTheList)
{
    ecs::Registry registry;
    // Destroyed at once, so its handle is stale when passed to destroyEntityList below.
    const uint32_t stale = registry.createEntity();
    registry.destroyEntity(stale);
    const uint32_t live = registry.createEntity();
    const uint32_t kept = registry.createEntity();
    ASSERT_NE(stale, live); // the index is reused with a raised generation

    vendrel::test::LogCapture log;
    // A zero handle, a stale one and a live one. Only the live one may be destroyed, the zero and
    // stale ones are skipped without a warning, and the list is cleared.
    std::vector<uint32_t> list{0, stale, live};
    TownTeardown::destroyEntityList(registry, list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(registry.isAlive(live));
    EXPECT_TRUE(registry.isAlive(kept));
    // Only kept remains.
    EXPECT_EQ(registry.aliveCount, 1u);
    EXPECT_FALSE(log.has("stale handle")) << log.all();
}

TEST(TownTeardownTest, SingleHandleIsZeroAfterwardsWhateverItHeld)
{
    ecs::Registry registry;
    const uint32_t kept = registry.createEntity();
    // Destroyed before live is created, so live may take its index with a new generation.
    const uint32_t stale = registry.createEntity();
    registry.destroyEntity(stale);
    const uint32_t live = registry.createEntity();

    vendrel::test::LogCapture log;
    struct Case {
        uint32_t handle;
        uint32_t aliveAfter;
    };
    // Zero and stale leave the count at 2 (kept and live). Destroying live drops it to 1. The
    // handle reads 0 after every case.
    for (const Case& c : {Case{0, 2}, Case{stale, 2}, Case{live, 1}}) {
        uint32_t handle = c.handle;
        TownTeardown::destroyEntityIfSet(registry, handle);
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(registry.aliveCount, c.aliveAfter);
    }
    EXPECT_TRUE(registry.isAlive(kept));
    EXPECT_FALSE(log.has("stale handle")) << log.all();
}

TEST(TownTeardownTest, PerTownRecordsAreEmptiedAndTargetsCleared)
{
    ecs::Registry registry;
    GameplayState state;
    // Each per-town record gets at least one entry before teardown on an empty registry with zero
    // camera and sky handles.
    state.colliders.resize(3);
    state.pendingLootDrops.resize(2);
    state.droppedItems[7] = {};
    state.worldChests[8] = {};
    state.glowBurstRequests.resize(1);
    state.pendingPickups.push_back(4);
    // Both directions of the animal id map are filled, and both must be emptied.
    state.animalIdsByEntity[5] = 6;
    state.animalEntitiesById[6] = 5;
    state.floatingTexts.resize(2);
    state.pendingPlayerHits.resize(1);
    // Targets hold nonzero handles; teardown must reset them to 0 even though no such entities
    // exist.
    state.worldContextMenuTarget = 9;
    state.targetEntity = 10;
    state.chatMessages.resize(2);
    state.pendingTravelRequests.push_back(shared::TownId::MistTown);
    uint32_t camera = 0;
    uint32_t sky = 0;

    TownTeardown::destroyTown(registry, state, camera, sky);
    EXPECT_TRUE(state.colliders.empty());
    EXPECT_TRUE(state.pendingLootDrops.empty());
    EXPECT_TRUE(state.droppedItems.empty());
    EXPECT_TRUE(state.worldChests.empty());
    EXPECT_TRUE(state.glowBurstRequests.empty());
    EXPECT_TRUE(state.pendingPickups.empty());
    EXPECT_TRUE(state.animalIdsByEntity.empty());
    EXPECT_TRUE(state.animalEntitiesById.empty());
    EXPECT_TRUE(state.floatingTexts.empty());
    EXPECT_TRUE(state.pendingPlayerHits.empty());
    EXPECT_EQ(state.worldContextMenuTarget, 0u);
    EXPECT_EQ(state.targetEntity, 0u);
    // Not the town's: chat and the travel announcements survive.
    EXPECT_EQ(state.chatMessages.size(), 2u);
    EXPECT_EQ(state.pendingTravelRequests.size(), 1u);
}

} // namespace
} // namespace vendrel::quoravel

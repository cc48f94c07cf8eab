/*
 * Builds, on first use, one table of every asset file the game loads. Each row holds a path, an
 * asset kind, a group name and an index, and town and ground-cover models also carry a footprint
 * and height. The add functions run in a fixed order inside gameAssetTable and pass every path
 * through TableBuilder, which drops empty paths and repeats, so the first source to list a shared
 * file decides its kind and group. The table is built once and returned by reference for the rest
 * of the program.
 */
#include "game/content/AssetTable.h"

#include "engine/systems/hud/HudIconNames.h"
#include "game/hud/HudTextBatchSet.h"
#include "engine/systems/hud/ItemIconAtlas.h"
#include "game/auth/AuthLogoVfxSetup.h"
#include "game/combat/ArrowHitResolver.h"
#include "game/combat/EquipmentLootTables.h"
#include "game/combat/HaiUngWeaponsManifest.h"
#include "game/combat/MinedStone.h"
#include "game/combat/VisualArrowSpawn.h"
#include "game/effects/AuraCatalog.h"
#include "game/effects/PlayerAuraRandomizer.h"
#include "game/music/BackgroundMusicTracks.h"
#include "game/network/RemoteAnimalPresentation.h"
#include "game/render/GameRenderResources.h"
#include "game/sfx/SfxCue.h"
#include "game/spawn/CharacterClips.h"
#include "game/spawn/NpcSpawners.h"
#include "game/spawn/PlayerSpawner.h"
#include "game/systems/GameSystemsBootstrapper.h"
#include "game/world/RockMountain.h"
#include "game/world/TownCampfire.h"
#include "game/world/TownStorageChest.h"
#include "game/world/TownThemes.h"
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"
#include "game/world/golden/GoldenContinentAssetCatalog.h"
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"
#include "game/world/mekong/MekongTownAssetCatalog.h"
#include "game/world/mist/MistVillageAssetCatalog.h"
#include "game/world/storm/StormTownAssetCatalog.h"
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"

#include <cstdio>
#include <unordered_set>

namespace vendrel::quoravel::content {

namespace {

// Collects rows in insertion order and remembers every path added, so a path is written once
// however many sources list it.
class TableBuilder {
public:
    // The first row of a path wins: a file shared by two sources is written once.
    AssetRow& add(std::string path, AssetKind kind, std::string group = {}, uint32_t index = 0)
    {
        // Refused rows return this shared dummy, reset on each refusal, so callers can set
        // footprint fields on the result without checking whether the row was kept.
        static AssetRow ignored;
        if (path.empty() || !seen.insert(path).second) {
            ignored = {};
            return ignored;
        }
        AssetRow row;
        row.path = std::move(path);
        row.kind = kind;
        row.group = std::move(group);
        row.index = index;
        rows.push_back(std::move(row));
        // The reference stays valid only until the next add, since push_back may reallocate; every
        // caller writes its fields before adding again.
        return rows.back();
    }

    std::vector<AssetRow> rows;

private:
    std::unordered_set<std::string> seen;
};

// Each catalog's elements must bind to a MekongTownAssetSpec reference. Each model and its far
// model become rows of the given town group, with the spec's footprint and height.
template <typename Catalog>
void addTownCatalog(TableBuilder& table, const Catalog& catalog, const char* town)
{
    for (const mekongtown::MekongTownAssetSpec& spec : catalog) {
        for (const char* path : {spec.modelPath, spec.lodModelPath}) {
            if (path == nullptr) {
                continue;
            }
            // Kind is chosen by pointer identity: the main model path is a TownModel and the far
            // model a TownFarModel.
            AssetRow& row =
                table.add(path, path == spec.modelPath ? AssetKind::TownModel : AssetKind::TownFarModel, town);
            row.minX = spec.footprint.minX;
            row.maxX = spec.footprint.maxX;
            row.minZ = spec.footprint.minZ;
            row.maxZ = spec.footprint.maxZ;
            row.height = spec.height;
        }
    }
}

// For every town id from 0 through PineForest, lists the theme's ground, rock, paving and sky
// pictures under the theme slug, then the ground-cover tile models of its recipe.
void addThemes(TableBuilder& table)
{
    for (uint8_t town = 0; town <= static_cast<uint8_t>(shared::TownId::PineForest); ++town) {
        const TownTheme& theme = themeForTown(static_cast<shared::TownId>(town));
        const std::string slug = theme.slug;
        // A null path becomes an empty string, which add refuses, so a theme without that picture
        // adds no row.
        table.add(theme.groundDiffusePath ? theme.groundDiffusePath : "", AssetKind::ColorTexture, slug + "/ground");
        table.add(theme.groundNormalPath ? theme.groundNormalPath : "", AssetKind::NormalTexture, slug + "/ground");
        table.add(theme.groundRoughnessPath ? theme.groundRoughnessPath : "", AssetKind::RoughnessTexture,
                  slug + "/ground");
        table.add(theme.rockDiffusePath ? theme.rockDiffusePath : "", AssetKind::ColorTexture, slug + "/rock");
        table.add(theme.rockNormalPath ? theme.rockNormalPath : "", AssetKind::NormalTexture, slug + "/rock");
        table.add(theme.rockArmPath ? theme.rockArmPath : "", AssetKind::RoughnessTexture, slug + "/rock");
        table.add(theme.pavedGround.diffusePath ? theme.pavedGround.diffusePath : "", AssetKind::ColorTexture,
                  slug + "/paving");
        table.add(theme.pavedGround.normalPath ? theme.pavedGround.normalPath : "", AssetKind::NormalTexture,
                  slug + "/paving");
        table.add(theme.pavedGround.armPath ? theme.pavedGround.armPath : "", AssetKind::RoughnessTexture,
                  slug + "/paving");
        table.add(theme.skyTexturePath ? theme.skyTexturePath : "", AssetKind::SkyPicture, slug);

        const groundcover::GroundCoverRecipe* recipe = theme.groundCoverRecipe;
        // A theme with no recipe adds no tiles.
        for (uint64_t s = 0; recipe != nullptr && s < recipe->surfaceCount; ++s) {
            const groundcover::GroundCoverSurface& surface = recipe->surfaces[s];
            // Each surface has two tile variants; the variant number becomes the row index, and a
            // null variant is skipped.
            for (uint32_t variant = 0; variant < 2; ++variant) {
                if (surface.tileModels[variant] == nullptr) {
                    continue;
                }
                AssetRow& row = table.add(surface.tileModels[variant], AssetKind::GroundCoverTile, surface.name,
                                          variant);
                // Tiles get a fixed 8 by 8 footprint centred on their origin, with the surface's
                // tile height and mid colour.
                row.minX = -4.0f;
                row.maxX = 4.0f;
                row.minZ = -4.0f;
                row.maxZ = 4.0f;
                row.height = surface.tileHeight;
                row.color = surface.colorMid;
            }
        }
    }
}

// Adds the player skin and its clips, the three NPC rigs and the animal species rigs numbered in
// file order.
void addCharacters(TableBuilder& table)
{
    table.add(kPlayerSkinPath, AssetKind::PlayerSkin, "player");
    for (const PlayerClipFile& clip : kPlayerClips) {
        table.add(clip.path, AssetKind::PlayerClip, clip.name);
    }
    table.add(kWarriorRigPath, AssetKind::NpcRig, "warrior");
    table.add(kPeasantGirlRigPath, AssetKind::NpcRig, "peasant_girl");
    table.add(kBossRigPath, AssetKind::NpcRig, "boss");
    uint32_t species = 0;
    for (const RemoteAnimalSpeciesFile& file : kRemoteAnimalSpeciesFiles) {
        table.add(file.path, AssetKind::AnimalRig, "animal", species++);
    }
}

void addGearAndItems(TableBuilder& table)
{
    table.add(kPlayerBowModel, AssetKind::GearModel, "bow");
    table.add(kPlayerArrowModel, AssetKind::GearModel, "arrow");
    // The visual arrow model shares the arrow group; if its path equals the player arrow's, this
    // row is dropped as a repeat.
    table.add(kVisualArrowModelPath, AssetKind::GearModel, "arrow");
    table.add(kPlayerRightWingModel, AssetKind::GearModel, "wing_right");
    table.add(kPlayerLeftWingModel, AssetKind::GearModel, "wing_left");

    // Weapon rows are numbered in the order of the weapon definitions; a refused repeat still uses
    // up its number, as with every counter here.
    uint32_t weapon = 0;
    for (const combat::WeaponDefinition& definition : combat::haiUngWeaponDefinitions()) {
        table.add(definition.modelPath, AssetKind::ItemModel, "weapon", weapon++);
    }
    table.add(config::kChickenMeatModelPath, AssetKind::ItemModel, "meat", 0);
    table.add(config::kRabbitMeatModelPath, AssetKind::ItemModel, "meat", 1);
    table.add(config::kRawMeatModelPath, AssetKind::ItemModel, "meat", 2);

    for (uint8_t kind = 0; kind < combat::kEquipmentVisualKindNames.size(); ++kind) {
        for (uint8_t tier = 0; tier < combat::kEquipmentVisualTierNames.size(); ++tier) {
            combat::EquipmentLoot loot;
            loot.kind = kind;
            loot.tier = tier;
            // The index is kind times 8 plus tier, so kind 2 and tier 3 give 19; indices stay
            // distinct only while there are at most 8 tier names.
            table.add(std::string(kLootDropModelFolder) + combat::equipmentVisualName(loot) + ".glb",
                      AssetKind::ItemModel, "equipment", kind * 8u + tier);
        }
    }
    uint32_t resource = 0;
    for (std::string_view name : kResourceDropModelNames) {
        table.add(std::string(kLootDropModelFolder) + std::string(name) + ".glb", AssetKind::ItemModel,
                  "resource", resource++);
    }
    table.add(kCampfireModelPath, AssetKind::ItemModel, "campfire");
    table.add(kStorageChestModelPath, AssetKind::ItemModel, "storage_chest");
    // The rock mountain and the custom arrows are listed as OBJ models.
    table.add(kRockMountainModelPath, AssetKind::ObjModel, "rock_mountain");
    uint32_t arrow = 0;
    for (const char* name : kCustomArrowNames) {
        table.add(std::string(kCustomArrowFolder) + name + ".obj", AssetKind::ObjModel, "custom_arrow", arrow++);
    }
}

void addPictures(TableBuilder& table)
{
    table.add(kDetailNormalTexturePath, AssetKind::NormalTexture, "detail");
    table.add(kShoreGravelDiffusePath, AssetKind::ColorTexture, "shore_gravel");
    table.add(kShoreGravelNormalPath, AssetKind::NormalTexture, "shore_gravel");
    table.add(kShoreGravelRoughnessPath, AssetKind::RoughnessTexture, "shore_gravel");
    table.add(systems::kMinedStoneDiffusePath, AssetKind::ColorTexture, "mined_stone");
    table.add(systems::kMinedStoneNormalPath, AssetKind::NormalTexture, "mined_stone");
    table.add(systems::kMinedStoneRoughnessPath, AssetKind::RoughnessTexture, "mined_stone");

    // Sprite indices restart at 0 for each group, so a sprite is identified by its group and index
    // together.
    uint32_t sprite = 0;
    for (const char* name : AuraCatalog::kRingTextureFileNames) {
        table.add(std::string(kParticleTextureFolder) + name, AssetKind::ParticleSprite, "ring", sprite++);
    }
    sprite = 0;
    for (const char* name : AuraCatalog::kSparkTextureFileNames) {
        table.add(std::string(kParticleTextureFolder) + name, AssetKind::ParticleSprite, "spark", sprite++);
    }
    table.add(kRainSplashRingTexturePath, AssetKind::ParticleSprite, "splash_ring");
    table.add(kRainStreakTexturePath, AssetKind::ParticleSprite, "rain_streak");
    table.add(kRainDropletTexturePath, AssetKind::ParticleSprite, "splash_droplet");

    table.add(systems::hud::kHudPanelGrainTexturePath, AssetKind::UiPicture, "panel_grain");
    table.add(systems::hud::kHudTravelPatternTexturePath, AssetKind::UiPicture, "travel_pattern");
    table.add(systems::hud::kHudWorldMapChartTexturePath, AssetKind::UiPicture, "world_map");

    using namespace systems::hud;
    // Icon names run HUD first, then items, then skills, and each icon's index is its position in
    // that combined list; the name also serves as the group.
    const std::vector<std::string> icons =
        concatenateIconNameLists(concatenateIconNameLists(kHudIconNames, kItemIconNames), kSkillIconNames);
    uint32_t icon = 0;
    for (const std::string& name : icons) {
        table.add(kHudIconImageFolder + name + ".png", AssetKind::IconPicture, name, icon++);
    }
    table.add(kItemIconAtlasPath, AssetKind::IconAtlas, "item_atlas");
    icon = 0;
    for (const std::string& name : kHudIconNamesWithObjMesh) {
        table.add(kHudIconMeshFolder + name + ".obj", AssetKind::IconMesh, name, icon++);
    }

    // Frames are numbered from 1 and padded to three digits, so frame 7 becomes 007 between the
    // prefix and suffix; the buffer holds the digits and the terminator.
    char number[8];
    for (uint32_t frame = 1; frame <= auth::kAuthBackgroundVfxFrameCount; ++frame) {
        std::snprintf(number, sizeof(number), "%03u", frame);
        table.add(std::string(auth::kAuthBackgroundVfxFramePrefix) + number + auth::kAuthBackgroundVfxFrameSuffix,
                  AssetKind::BackdropFrame, "auth_bg", frame);
    }
}

void addSounds(TableBuilder& table)
{
    uint32_t cue = 0;
    // Cue rows are numbered in the order of the cue sound table.
    for (const sfx::SfxCueSound& sound : sfx::kSfxCueSounds) {
        table.add(std::string(sound.path), AssetKind::SoundCue, "cue", cue++);
    }
    table.add(std::string(sfx::kRainLoopPath), AssetKind::SoundLoop, "rain");
    uint32_t track = 0;
    // The track counter continues across both lists, so the gameplay tracks are numbered after the
    // background tracks; each title serves as the group.
    for (const std::vector<audio::TrackInfo>* list : {&kBackgroundMusicTracks, &kGameplayBackgroundMusicTracks}) {
        for (const audio::TrackInfo& info : *list) {
            table.add(info.path, AssetKind::MusicTrack, info.title, track++);
        }
    }
}

} // namespace

const std::vector<AssetRow>& gameAssetTable()
{
    // A function-local static, so the table is built once on the first call, and the language
    // makes that initialisation thread-safe.
    static const std::vector<AssetRow> rows = [] {
        TableBuilder table;
        // Town catalogs come first, so a model shared between a town and a later source is listed
        // as a town model.
        addTownCatalog(table, bluedragon::blueDragonAssetCatalog(), "blue_dragon_continent");
        addTownCatalog(table, goldencontinent::goldenContinentAssetCatalog(), "golden_continent");
        addTownCatalog(table, goldensandvillage::goldenSandVillageAssetCatalog(), "golden_sand_village");
        addTownCatalog(table, mekongtown::mekongTownAssetCatalog(), "mekong_town");
        addTownCatalog(table, mistvillage::mistVillageAssetCatalog(), "mist_village");
        addTownCatalog(table, stormtown::stormTownAssetCatalog(), "storm_town");
        addTownCatalog(table, whitestonetown::whiteStoneTownAssetCatalog(), "white_stone_town");
        addThemes(table);
        addCharacters(table);
        addGearAndItems(table);
        addPictures(table);
        addSounds(table);
        // Only the rows leave; the set of seen paths is dropped with the builder.
        return std::move(table.rows);
    }();
    return rows;
}

} // namespace vendrel::quoravel::content

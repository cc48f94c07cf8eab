#pragma once

// Every asset file the game reads, gathered from the tables and constants of the code that reads it
// (town catalogs and themes, ground-cover recipes, spawners, gear, loot, icons, cues and playlists),
// so that tools and tests see the same list the game does.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::quoravel::content {

enum class AssetKind : uint8_t {
    TownModel,        // near model of a town catalog kind
    TownFarModel,     // the simpler model drawn far away
    GroundCoverTile,  // 8 m ground-cover tile
    PlayerSkin,       // skinned player with its own "run" clip
    PlayerClip,       // one clip of the player's skeleton
    NpcRig,           // skin and idle clip of a town NPC
    AnimalRig,        // four-legged skin with idle and walk clips
    GearModel,        // bow, arrow, wings
    ItemModel,        // weapons, meat, loot, campfire
    ObjModel,         // Wavefront OBJ models
    IconMesh,         // OBJ mesh of a HUD icon
    ColorTexture,     // a diffuse map
    NormalTexture,    // a tangent-space normal map
    RoughnessTexture, // roughness, or ambient-occlusion/roughness/metal packed
    SkyPicture,
    ParticleSprite,
    UiPicture,
    IconPicture,
    IconAtlas,
    BackdropFrame,    // one frame of the login backdrop animation
    SoundCue,
    SoundLoop,
    MusicTrack,
};

struct AssetRow {
    std::string path; // relative to the working directory, exact letter case
    AssetKind kind = AssetKind::ItemModel;
    // Town models and ground-cover tiles: the catalog's footprint at scale 1 and height, metres.
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    float height = 0.0f;
    std::string group; // the town, surface or texture set a row belongs to ("" when none)
    uint32_t index = 0; // position within its source list (frame number, tier, ...)
    uint32_t color = 0; // 0xRRGGBB where the source gives one (ground-cover surfaces), else 0
};

// Every path once, in a fixed order; built on the first call.
const std::vector<AssetRow>& gameAssetTable();

// Dropped equipment is kLootDropModelFolder + equipment visual name + ".glb".
inline constexpr const char* kLootDropModelFolder = "assets/models/loot_drops/";

// Resource drop models by resource kind: kinds 7 to 11 are meat (see the meat models), the others
// are kLootDropModelFolder + name + ".glb"; a kind past the list is a loot pouch.
inline constexpr std::array<std::string_view, 7> kResourceDropModelNames = {
    "loot_pouch", "res_coconut", "res_wood", "res_shell", "res_stone", "res_trunk", "res_leaf",
};

} // namespace vendrel::quoravel::content

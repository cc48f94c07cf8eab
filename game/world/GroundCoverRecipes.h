/*
 * Holds constant surface and zone tables for seven towns, each wrapped in a GroundCoverRecipe with
 * an edge-warp amplitude and a seed. Each zone's surface field indexes the kSurfaces of its own
 * namespace. Zone 0 is always an Everywhere base, and later rows override earlier ones, so broad
 * bands come first and small features last. Tile model paths are built by adjacent string-literal
 * concatenation under a per-town folder macro, which is undefined again after each table.
 */
#pragma once

// The ground-cover recipes of the seven towns that paint their ground (every town but the coconut
// grove). Constant-initialised data: nothing runs at start-up to build them.

#include "game/world/GroundCoverRecipe.h"

#include <cstdint>
#include <iterator>

namespace vendrel::quoravel::groundcover {

namespace recipedata {
// The shapes are stored as raw uint32_t in GroundCoverZone, and an enum class does not convert
// implicitly, so these casts give initialiser-ready values.
constexpr uint32_t kEverywhere = static_cast<uint32_t>(GroundCoverZoneShape::Everywhere);
constexpr uint32_t kRectangle = static_cast<uint32_t>(GroundCoverZoneShape::Rectangle);
constexpr uint32_t kCircle = static_cast<uint32_t>(GroundCoverZoneShape::Circle);
constexpr uint32_t kSquareRing = static_cast<uint32_t>(GroundCoverZoneShape::SquareRing);
} // namespace recipedata

namespace stormground {
// The macro is undefined right after the table so the next town can define it again with its own
// folder.
#define VENDREL_GC_DIR "assets/models/ground_cover/storm_town/"
// Row order is: name, low/mid/high colour, noise scale (m), two tile models, draw distance (m),
// tile height (m), orientation. The last row alone uses orientation 1 (yaw 0), a 170 m draw
// distance and a 0.08 m tile height.
inline constexpr GroundCoverSurface kSurfaces[] = {
    {"storm_moor_heath", 0x3E4436, 0x56604A, 0x6F7A5C, 12.0f,
     {VENDREL_GC_DIR "storm_moor_heath_a.glb", VENDREL_GC_DIR "storm_moor_heath_b.glb"}, 110.0f, 0.8f, 0},
    {"wave_cut_rock_shelf", 0x2F3436, 0x444B4D, 0x5D6566, 9.0f,
     {VENDREL_GC_DIR "wave_cut_rock_shelf_a.glb", VENDREL_GC_DIR "wave_cut_rock_shelf_b.glb"}, 110.0f, 0.4f, 0},
    {"salt_grass_commons", 0x5D6A4C, 0x7A8763, 0x97A07A, 8.0f,
     {VENDREL_GC_DIR "salt_grass_commons_a.glb", VENDREL_GC_DIR "salt_grass_commons_b.glb"}, 110.0f, 0.4f, 0},
    {"tidal_shingle", 0x5A5752, 0x7A766E, 0x9B968B, 5.0f,
     {VENDREL_GC_DIR "tidal_shingle_a.glb", VENDREL_GC_DIR "tidal_shingle_b.glb"}, 110.0f, 0.4f, 0},
    {"wet_basalt_setts", 0x3A3C3D, 0x4F5253, 0x676A6A, 5.0f,
     {VENDREL_GC_DIR "wet_basalt_setts_a.glb", VENDREL_GC_DIR "wet_basalt_setts_b.glb"}, 170.0f, 0.08f, 1},
};
#undef VENDREL_GC_DIR
// Zone 1 spans x ±1000 and z from −1000 to −101.3. Zones 2, 3 and 4 share x ±97.3 and stack along
// z: 0.4 to 97.3, −97.3 to −60.6, and −60.6 to 0.4.
inline constexpr GroundCoverZone kZones[] = {
    {0, recipedata::kEverywhere, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1, recipedata::kRectangle, 0.0f, -550.65f, 1000.0f, 449.35f, 0.0f, 6.0f},
    {2, recipedata::kRectangle, 0.0f, 48.850002f, 97.3f, 48.45f, 0.0f, 4.0f},
    {3, recipedata::kRectangle, 0.0f, -78.95f, 97.3f, 18.350002f, 0.0f, 3.0f},
    {4, recipedata::kRectangle, 0.0f, -30.099998f, 97.3f, 30.5f, 0.0f, 2.0f},
};
} // namespace stormground

namespace bluedragonground {
#define VENDREL_GC_DIR "assets/models/ground_cover/blue_dragon/"
// The first surface has no tile models and a draw distance of 0, so the scatter planner leaves its
// cells empty while the ground is still coloured with it.
inline constexpr GroundCoverSurface kSurfaces[] = {
    {"shallow_coral_sea", 0x1F5E63, 0x2A7A7C, 0x3A9491, 16.0f, {nullptr, nullptr}, 0.0f, 0.0f, 0},
    {"coral_sand_beach", 0xCDBF97, 0xDDD1AB, 0xEBE2C2, 9.0f,
     {VENDREL_GC_DIR "coral_sand_beach_a.glb", VENDREL_GC_DIR "coral_sand_beach_b.glb"}, 110.0f, 0.4f, 0},
    {"jungle_leaf_litter", 0x3D3A24, 0x544F31, 0x6B6640, 7.0f,
     {VENDREL_GC_DIR "jungle_leaf_litter_a.glb", VENDREL_GC_DIR "jungle_leaf_litter_b.glb"}, 110.0f, 0.8f, 0},
    {"karst_moss_stone", 0x5B6154, 0x737A6B, 0x8C9283, 8.0f,
     {VENDREL_GC_DIR "karst_moss_stone_a.glb", VENDREL_GC_DIR "karst_moss_stone_b.glb"}, 110.0f, 0.8f, 0},
    {"mangrove_mudflat", 0x4A4636, 0x5E5944, 0x736D55, 6.0f,
     {VENDREL_GC_DIR "mangrove_mudflat_a.glb", VENDREL_GC_DIR "mangrove_mudflat_b.glb"}, 110.0f, 0.8f, 0},
    {"bone_ash_barren", 0x7D7563, 0x978E79, 0xAEA58F, 7.0f,
     {VENDREL_GC_DIR "bone_ash_barren_a.glb", VENDREL_GC_DIR "bone_ash_barren_b.glb"}, 110.0f, 0.4f, 0},
    {"laterite_drill_ground", 0x8A4A2C, 0xA35D37, 0xB87447, 5.0f,
     {VENDREL_GC_DIR "laterite_drill_ground_a.glb", VENDREL_GC_DIR "laterite_drill_ground_b.glb"}, 110.0f, 0.4f, 0},
};
#undef VENDREL_GC_DIR
// The ±158 beach square encloses the ±140 jungle square, leaving an 18 m beach band with the base
// sea beyond. Zones 3–6 are rectangles centred about 110 m out in each quadrant. The final row, a
// radius-24 circle using surface 6, comes last and so wins at the centre; its halfZ is never read.
inline constexpr GroundCoverZone kZones[] = {
    {0, recipedata::kEverywhere, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1, recipedata::kRectangle, 0.0f, 0.0f, 158.0f, 158.0f, 0.0f, 5.0f},
    {2, recipedata::kRectangle, 0.0f, 0.0f, 140.0f, 140.0f, 0.0f, 4.0f},
    {3, recipedata::kRectangle, 109.0f, 110.0f, 31.0f, 30.0f, 0.0f, 8.0f},
    {4, recipedata::kRectangle, -110.0f, 112.0f, 30.0f, 28.0f, 0.0f, 5.0f},
    {5, recipedata::kRectangle, -110.0f, -110.0f, 30.0f, 13.0f, 0.0f, 5.0f},
    {6, recipedata::kRectangle, 108.0f, -108.0f, 30.0f, 30.0f, 0.0f, 2.5f},
    {6, recipedata::kCircle, 0.0f, 0.0f, 24.0f, 24.0f, 0.0f, 2.5f},
};
} // namespace bluedragonground

namespace goldensandground {
#define VENDREL_GC_DIR "assets/models/ground_cover/golden_sand/"
// Only the first surface here uses orientation 1, so its tiles all keep yaw 0.
inline constexpr GroundCoverSurface kSurfaces[] = {
    {"rippled_dune_sand", 0xC9A86A, 0xDCBD80, 0xEAD09A, 13.0f,
     {VENDREL_GC_DIR "rippled_dune_sand_a.glb", VENDREL_GC_DIR "rippled_dune_sand_b.glb"}, 110.0f, 0.8f, 1},
    {"packed_village_sand", 0xB99A66, 0xCDB07C, 0xDCC394, 7.0f,
     {VENDREL_GC_DIR "packed_village_sand_a.glb", VENDREL_GC_DIR "packed_village_sand_b.glb"}, 110.0f, 0.4f, 0},
    {"wet_lagoon_shore_sand", 0x8E7A58, 0xA58F68, 0xBBA57C, 6.0f,
     {VENDREL_GC_DIR "wet_lagoon_shore_sand_a.glb", VENDREL_GC_DIR "wet_lagoon_shore_sand_b.glb"}, 110.0f, 0.4f, 0},
    {"salt_pan_crust", 0xB5B0A6, 0xC4C0B7, 0xD0CCC4, 5.0f,
     {VENDREL_GC_DIR "salt_pan_crust_a.glb", VENDREL_GC_DIR "salt_pan_crust_b.glb"}, 110.0f, 0.4f, 0},
};
#undef VENDREL_GC_DIR
// Zone 1 covers x ±109 and z −42 to 86, and zone 2 covers z −83 to −44. The z −109 to −83 band is
// split at x = −10 between surface 3 to the west and surface 1 again to the east, so one surface
// can appear in several zones.
inline constexpr GroundCoverZone kZones[] = {
    {0, recipedata::kEverywhere, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1, recipedata::kRectangle, 0.0f, 22.0f, 109.0f, 64.0f, 0.0f, 4.0f},
    {2, recipedata::kRectangle, 0.0f, -63.5f, 109.0f, 19.5f, 0.0f, 3.0f},
    {3, recipedata::kRectangle, -59.5f, -96.0f, 49.5f, 13.0f, 0.0f, 3.0f},
    {1, recipedata::kRectangle, 49.5f, -96.0f, 59.5f, 13.0f, 0.0f, 4.0f},
};
} // namespace goldensandground

namespace pineforestground {
#define VENDREL_GC_DIR "assets/models/ground_cover/pine_forest/"
// Every surface here has two tile models and orientation 0, so all their tiles get hashed
// quarter-turns.
inline constexpr GroundCoverSurface kSurfaces[] = {
    {"pine_needle_duff", 0x4A3522, 0x5E452C, 0x735636, 7.0f,
     {VENDREL_GC_DIR "pine_needle_duff_a.glb", VENDREL_GC_DIR "pine_needle_duff_b.glb"}, 110.0f, 0.4f, 0},
    {"moss_carpet_glade", 0x3C5A2A, 0x4F7236, 0x648A45, 6.0f,
     {VENDREL_GC_DIR "moss_carpet_glade_a.glb", VENDREL_GC_DIR "moss_carpet_glade_b.glb"}, 110.0f, 0.8f, 0},
    {"granite_scree", 0x6A6862, 0x85827A, 0x9F9B92, 5.0f,
     {VENDREL_GC_DIR "granite_scree_a.glb", VENDREL_GC_DIR "granite_scree_b.glb"}, 110.0f, 0.4f, 0},
    {"camp_clearing_earth", 0x6D5436, 0x836744, 0x987B54, 5.0f,
     {VENDREL_GC_DIR "camp_clearing_earth_a.glb", VENDREL_GC_DIR "camp_clearing_earth_b.glb"}, 110.0f, 0.4f, 0},
};
#undef VENDREL_GC_DIR
// Seven soft-edged circles of surface 1, with radii 20–26 m and softness 7, scatter over the base.
// A radius-34 circle of surface 2 and a radius-18 circle of surface 3 follow, and being later,
// they override the earlier circles wherever they overlap.
inline constexpr GroundCoverZone kZones[] = {
    {0, recipedata::kEverywhere, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1, recipedata::kCircle, 60.0f, 40.0f, 22.0f, 22.0f, 0.0f, 7.0f},
    {1, recipedata::kCircle, -85.0f, 75.0f, 26.0f, 26.0f, 0.0f, 7.0f},
    {1, recipedata::kCircle, 95.0f, -90.0f, 24.0f, 24.0f, 0.0f, 7.0f},
    {1, recipedata::kCircle, -60.0f, -130.0f, 20.0f, 20.0f, 0.0f, 7.0f},
    {1, recipedata::kCircle, 150.0f, 120.0f, 22.0f, 22.0f, 0.0f, 7.0f},
    {1, recipedata::kCircle, -150.0f, -20.0f, 24.0f, 24.0f, 0.0f, 7.0f},
    {1, recipedata::kCircle, 20.0f, -170.0f, 22.0f, 22.0f, 0.0f, 7.0f},
    {2, recipedata::kCircle, -30.0f, -24.0f, 34.0f, 34.0f, 0.0f, 6.0f},
    {3, recipedata::kCircle, 16.0f, 7.0f, 18.0f, 18.0f, 0.0f, 4.0f},
};
} // namespace pineforestground

namespace whitestoneground {
#define VENDREL_GC_DIR "assets/models/ground_cover/white_stone/"
// The last surface uses a 170 m draw distance, a 0.08 m tile height and yaw 0.
inline constexpr GroundCoverSurface kSurfaces[] = {
    {"chalk_down_grass", 0x6E7648, 0x838B56, 0x979C66, 11.0f,
     {VENDREL_GC_DIR "chalk_down_grass_a.glb", VENDREL_GC_DIR "chalk_down_grass_b.glb"}, 110.0f, 0.4f, 0},
    {"limestone_pavement_heath", 0x7A786A, 0x8B897A, 0x9C998A, 14.0f,
     {VENDREL_GC_DIR "limestone_pavement_heath_a.glb", VENDREL_GC_DIR "limestone_pavement_heath_b.glb"}, 110.0f, 0.4f, 0},
    {"lime_dust_yard", 0x877C68, 0x978C77, 0xA59A85, 6.0f,
     {VENDREL_GC_DIR "lime_dust_yard_a.glb", VENDREL_GC_DIR "lime_dust_yard_b.glb"}, 110.0f, 0.4f, 0},
    {"quarry_spoil_chips", 0x857F73, 0x969084, 0xA6A094, 4.0f,
     {VENDREL_GC_DIR "quarry_spoil_chips_a.glb", VENDREL_GC_DIR "quarry_spoil_chips_b.glb"}, 110.0f, 0.4f, 0},
    {"marble_temple_court", 0x958A76, 0xA39884, 0xB0A591, 7.0f,
     {VENDREL_GC_DIR "marble_temple_court_a.glb", VENDREL_GC_DIR "marble_temple_court_b.glb"}, 170.0f, 0.08f, 1},
};
#undef VENDREL_GC_DIR
inline constexpr GroundCoverZone kZones[] = {
    {0, recipedata::kEverywhere, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1, recipedata::kSquareRing, 0.0f, 0.0f, 1000.0f, 1000.0f, 124.6f, 18.0f},
    {2, recipedata::kRectangle, 0.0f, 0.0f, 62.3f, 62.3f, 0.0f, 2.0f},
    {3, recipedata::kRectangle, 0.0f, -49.65f, 62.3f, 12.65f, 0.0f, 4.0f},
    {4, recipedata::kRectangle, 0.0f, 37.0f, 22.0f, 15.0f, 0.0f, 1.5f},
};
} // namespace whitestoneground

namespace mistground {
#define VENDREL_GC_DIR "assets/models/ground_cover/mist_village/"
// Two surfaces use a 1.7 m tile height, the tallest tiles in any town here.
inline constexpr GroundCoverSurface kSurfaces[] = {
    {"water_fern_marsh", 0x2F3F2C, 0x405338, 0x566A45, 9.0f,
     {VENDREL_GC_DIR "water_fern_marsh_a.glb", VENDREL_GC_DIR "water_fern_marsh_b.glb"}, 110.0f, 1.7f, 0},
    {"mossy_leaf_litter", 0x4A4230, 0x5F573F, 0x756C4F, 6.0f,
     {VENDREL_GC_DIR "mossy_leaf_litter_a.glb", VENDREL_GC_DIR "mossy_leaf_litter_b.glb"}, 110.0f, 0.4f, 0},
    {"creek_silt_bank", 0x5A5646, 0x6F6A57, 0x857F69, 5.0f,
     {VENDREL_GC_DIR "creek_silt_bank_a.glb", VENDREL_GC_DIR "creek_silt_bank_b.glb"}, 110.0f, 1.7f, 0},
    {"bamboo_leaf_mulch", 0x7A6A45, 0x92804F, 0xA8955F, 4.0f,
     {VENDREL_GC_DIR "bamboo_leaf_mulch_a.glb", VENDREL_GC_DIR "bamboo_leaf_mulch_b.glb"}, 110.0f, 0.4f, 0},
};
#undef VENDREL_GC_DIR
// The last row is a ring from 53 to 64 m. It overlaps the outer 6 m of the ±59 square and, coming
// last, covers it there. Beyond 64 m the base surface shows.
inline constexpr GroundCoverZone kZones[] = {
    {0, recipedata::kEverywhere, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1, recipedata::kRectangle, 0.0f, 0.0f, 59.0f, 59.0f, 0.0f, 2.0f},
    {2, recipedata::kRectangle, 0.0f, -30.5f, 59.0f, 9.5f, 0.0f, 2.5f},
    {3, recipedata::kSquareRing, 0.0f, 0.0f, 64.0f, 64.0f, 53.0f, 2.0f},
};
} // namespace mistground

namespace goldencontinentground {
#define VENDREL_GC_DIR "assets/models/ground_cover/golden_continent/"
// As with the other coastal town, the first surface has no tiles and is colour only.
inline constexpr GroundCoverSurface kSurfaces[] = {
    {"deep_strait_sea", 0x1D4A66, 0x265D7C, 0x347292, 18.0f, {nullptr, nullptr}, 0.0f, 0.0f, 0},
    {"sunlit_sand_beach", 0xD2B47C, 0xE0C592, 0xECD6A8, 10.0f,
     {VENDREL_GC_DIR "sunlit_sand_beach_a.glb", VENDREL_GC_DIR "sunlit_sand_beach_b.glb"}, 110.0f, 0.4f, 0},
    {"golden_savanna_grass", 0x9C8440, 0xB89C4E, 0xD0B562, 12.0f,
     {VENDREL_GC_DIR "golden_savanna_grass_a.glb", VENDREL_GC_DIR "golden_savanna_grass_b.glb"}, 110.0f, 0.8f, 0},
    {"dipterocarp_leaf_litter", 0x7B5E33, 0x93733F, 0xA8884D, 6.0f,
     {VENDREL_GC_DIR "dipterocarp_leaf_litter_a.glb", VENDREL_GC_DIR "dipterocarp_leaf_litter_b.glb"}, 110.0f, 0.4f, 0},
    {"red_earth_furrows", 0x7A4428, 0x93552F, 0xA8683B, 5.0f,
     {VENDREL_GC_DIR "red_earth_furrows_a.glb", VENDREL_GC_DIR "red_earth_furrows_b.glb"}, 110.0f, 0.4f, 1},
    {"mine_slag_scree", 0x3C3935, 0x524D46, 0x6A645A, 4.0f,
     {VENDREL_GC_DIR "mine_slag_scree_a.glb", VENDREL_GC_DIR "mine_slag_scree_b.glb"}, 110.0f, 0.4f, 0},
    {"trampled_camp_earth", 0x8A6C48, 0xA08058, 0xB5946A, 5.0f,
     {VENDREL_GC_DIR "trampled_camp_earth_a.glb", VENDREL_GC_DIR "trampled_camp_earth_b.glb"}, 110.0f, 0.4f, 0},
};
#undef VENDREL_GC_DIR
// The layout is a base sea, a ±172 beach square, and a ±150 surface-2 square, followed by
// rectangles repeating surfaces 3, 4 and 6. A radius-23 circle of surface 6 comes last at the
// centre.
inline constexpr GroundCoverZone kZones[] = {
    {0, recipedata::kEverywhere, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1, recipedata::kRectangle, 0.0f, 0.0f, 172.0f, 172.0f, 0.0f, 6.0f},
    {2, recipedata::kRectangle, 0.0f, 0.0f, 150.0f, 150.0f, 0.0f, 4.0f},
    {3, recipedata::kRectangle, 41.0f, 118.0f, 27.0f, 26.0f, 0.0f, 5.0f},
    {3, recipedata::kRectangle, 119.0f, 0.0f, 27.0f, 70.0f, 0.0f, 5.0f},
    {3, recipedata::kRectangle, -119.0f, -40.0f, 27.0f, 24.0f, 0.0f, 5.0f},
    {4, recipedata::kRectangle, -38.0f, 112.0f, 34.0f, 26.0f, 0.0f, 2.5f},
    {4, recipedata::kRectangle, -122.0f, 32.0f, 21.0f, 16.0f, 0.0f, 2.5f},
    {5, recipedata::kRectangle, 117.0f, -114.0f, 29.0f, 32.0f, 0.0f, 4.0f},
    {6, recipedata::kRectangle, -114.0f, -114.0f, 31.0f, 31.0f, 0.0f, 3.0f},
    {6, recipedata::kRectangle, -117.0f, 117.5f, 33.0f, 32.5f, 0.0f, 3.0f},
    {6, recipedata::kCircle, 0.0f, 0.0f, 23.0f, 23.0f, 0.0f, 3.0f},
};
} // namespace goldencontinentground

// Aggregate fields in order: surfaces, surfaceCount, zones, zoneCount, edgeNoise (m), seed.
// std::size derives the counts from the arrays, so adding a row needs no count edit. Here that is
// 5 surfaces, 5 zones and a ±2.5 m edge warp.
inline constexpr GroundCoverRecipe kStormTownGroundCoverRecipe = {
    stormground::kSurfaces, std::size(stormground::kSurfaces),
    stormground::kZones, std::size(stormground::kZones), 2.5f, 6203};
// 7 surfaces and 8 zones, with a ±3 m warp.
inline constexpr GroundCoverRecipe kBlueDragonGroundCoverRecipe = {
    bluedragonground::kSurfaces, std::size(bluedragonground::kSurfaces),
    bluedragonground::kZones, std::size(bluedragonground::kZones), 3.0f, 9533};
// 4 surfaces and 5 zones, with a ±3 m warp.
inline constexpr GroundCoverRecipe kGoldenSandGroundCoverRecipe = {
    goldensandground::kSurfaces, std::size(goldensandground::kSurfaces),
    goldensandground::kZones, std::size(goldensandground::kZones), 3.0f, 7307};
// 4 surfaces and 10 zones, with a ±4 m warp, the widest of these recipes.
inline constexpr GroundCoverRecipe kPineForestGroundCoverRecipe = {
    pineforestground::kSurfaces, std::size(pineforestground::kSurfaces),
    pineforestground::kZones, std::size(pineforestground::kZones), 4.0f, 11743};
// 5 surfaces and 5 zones, with a ±2 m warp.
inline constexpr GroundCoverRecipe kWhiteStoneGroundCoverRecipe = {
    whitestoneground::kSurfaces, std::size(whitestoneground::kSurfaces),
    whitestoneground::kZones, std::size(whitestoneground::kZones), 2.0f, 5101};
// 4 surfaces and 4 zones, with a ±2 m warp.
inline constexpr GroundCoverRecipe kMistVillageGroundCoverRecipe = {
    mistground::kSurfaces, std::size(mistground::kSurfaces),
    mistground::kZones, std::size(mistground::kZones), 2.0f, 8419};
// 7 surfaces and 12 zones, with a ±3.5 m warp.
inline constexpr GroundCoverRecipe kGoldenContinentGroundCoverRecipe = {
    goldencontinentground::kSurfaces, std::size(goldencontinentground::kSurfaces),
    goldencontinentground::kZones, std::size(goldencontinentground::kZones), 3.5f, 10631};

} // namespace vendrel::quoravel::groundcover

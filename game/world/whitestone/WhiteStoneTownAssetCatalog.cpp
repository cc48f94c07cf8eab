/*
 * Builds the White Stone town's asset catalog once. Four constant row tables (buildings, yard
 * props, landscape pieces, enclosure pieces) are copied into a 25-slot array, and a function-local
 * static keeps the result for every later call. Each row names its own kind, and the kind's value
 * is its catalog index, so the tables need not follow enum order. For example, QuarryCliff (kind
 * 20) sits among the buildings. Across the four tables, 6 + 10 + 6 + 3 rows name each of the 25
 * kinds once, so every slot is filled.
 */
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"

#include <cstddef>

namespace vendrel::quoravel::whitestonetown {

namespace {

using Kind = WhiteStoneTownAssetKind;

// One catalog row: the kind picks the slot, and the spec is what goes into it.
struct WhiteStoneTownAssetSpecRow {
    WhiteStoneTownAssetKind kind;
    mekongtown::MekongTownAssetSpec spec;
};

// Rows: model, no far model, footprint, height, collider mode, aux flag, casts shadow.
constexpr std::array<WhiteStoneTownAssetSpecRow, 6> kWhiteStoneTownBuildingSpecs{{
    {Kind::MasonHouse,
     {"assets/models/white_stone_town/wstone_mason_house.glb", nullptr, 0.0f,
      {-4.78f, 4.78f, -3.56f, 4.21f}, 5.61f, 1, true, true}},
    {Kind::MarbleMerchantHouse,
     {"assets/models/white_stone_town/wstone_marble_merchant_house.glb", nullptr, 0.0f,
      {-6.33f, 6.33f, -3.87f, 6.46f}, 9.53f, 1, true, true}},
    {Kind::CarvingWorkshop,
     {"assets/models/white_stone_town/wstone_carving_workshop.glb", nullptr, 0.0f,
      {-5.28f, 5.28f, -3.56f, 3.56f}, 5.57f, 1, true, true}},
    {Kind::WhiteStoneTemple,
     {"assets/models/white_stone_town/wstone_white_stone_temple.glb", nullptr, 0.0f,
      {-8.03f, 8.03f, -6.53f, 9.1f}, 10.36f, 1, true, true}},
    {Kind::SevenTierStupa,
     {"assets/models/white_stone_town/wstone_seven_tier_stupa.glb", nullptr, 0.0f,
      {-2.9f, 2.9f, -2.9f, 2.9f}, 15.45f, 1, true, true}},
    {Kind::QuarryCliff,
     {"assets/models/white_stone_town/wstone_quarry_cliff.glb", nullptr, 0.0f,
      {-8.02f, 8.02f, -3.9f, 6.39f}, 7.56f, 1, true, true}},
}};
// Rubble heap is the only yard kind with collider mode 0; the other nine use mode 1.
constexpr std::array<WhiteStoneTownAssetSpecRow, 10> kWhiteStoneTownYardSpecs{{
    {Kind::StoneWell,
     {"assets/models/white_stone_town/wstone_stone_well.glb", nullptr, 0.0f,
      {-1.53f, 1.53f, -1.35f, 1.68f}, 3.47f, 1, true, true}},
    {Kind::LimeKiln,
     {"assets/models/white_stone_town/wstone_lime_kiln.glb", nullptr, 0.0f,
      {-3.4f, 3.93f, -2.3f, 2.53f}, 4.2f, 1, true, true}},
    {Kind::TimberCrane,
     {"assets/models/white_stone_town/wstone_timber_crane.glb", nullptr, 0.0f,
      {-2.0f, 2.7f, -2.4f, 2.6f}, 6.83f, 1, true, true}},
    {Kind::StoneSled,
     {"assets/models/white_stone_town/wstone_stone_sled.glb", nullptr, 0.0f,
      {-0.85f, 0.85f, -1.7f, 2.0f}, 1.33f, 1, true, true}},
    {Kind::MarbleBlockStack,
     {"assets/models/white_stone_town/wstone_marble_block_stack.glb", nullptr, 0.0f,
      {-1.6f, 2.94f, -1.04f, 1.71f}, 1.66f, 1, true, true}},
    {Kind::StatueYard,
     {"assets/models/white_stone_town/wstone_statue_yard.glb", nullptr, 0.0f,
      {-2.8f, 2.8f, -1.7f, 1.7f}, 2.28f, 1, true, true}},
    {Kind::StoneLantern,
     {"assets/models/white_stone_town/wstone_stone_lantern.glb", nullptr, 0.0f,
      {-0.75f, 0.75f, -0.75f, 0.75f}, 2.91f, 1, true, true}},
    {Kind::JuniperPlanter,
     {"assets/models/white_stone_town/wstone_juniper_planter.glb", nullptr, 0.0f,
      {-0.75f, 0.75f, -0.75f, 0.75f}, 2.54f, 1, true, true}},
    {Kind::BalustradeFence,
     {"assets/models/white_stone_town/wstone_balustrade_fence.glb", nullptr, 0.0f,
      {-4.13f, 4.13f, -0.25f, 0.25f}, 1.17f, 1, true, true}},
    {Kind::RubbleHeap,
     {"assets/models/white_stone_town/wstone_rubble_heap.glb", nullptr, 0.0f,
      {-1.79f, 1.73f, -1.81f, 1.66f}, 0.55f, 0, true, true}},
}};
// Grass tuft, half-moon pond and avenue tile take collider mode 0 and cast no shadow, and grass
// tuft and avenue tile also clear the aux flag. The pond and avenue tile are the two
// ground-overlay kinds. The avenue tile's 7 by 8 footprint fits the 8 m tile spacing used in the
// placement table.
constexpr std::array<WhiteStoneTownAssetSpecRow, 6> kWhiteStoneTownLandscapeSpecs{{
    {Kind::FrangipaniTree,
     {"assets/models/white_stone_town/wstone_frangipani_tree.glb", nullptr, 0.0f,
      {-0.8f, 0.8f, -0.8f, 0.8f}, 4.87f, 1, true, true}},
    {Kind::WhiteRockOutcrop,
     {"assets/models/white_stone_town/wstone_white_rock_outcrop.glb", nullptr, 0.0f,
      {-1.71f, 1.86f, -1.64f, 1.79f}, 2.24f, 1, true, true}},
    {Kind::GrassTuft,
     {"assets/models/white_stone_town/wstone_grass_tuft.glb", nullptr, 0.0f,
      {-1.02f, 1.07f, -0.78f, 1.03f}, 0.26f, 0, false, false}},
    {Kind::HalfMoonPond,
     {"assets/models/white_stone_town/wstone_half_moon_pond.glb", nullptr, 0.0f,
      {-6.64f, 6.64f, -3.54f, 3.52f}, 0.3f, 0, true, false}},
    {Kind::LotusFountain,
     {"assets/models/white_stone_town/wstone_lotus_fountain.glb", nullptr, 0.0f,
      {-3.9f, 3.9f, -3.9f, 3.9f}, 4.1f, 1, true, true}},
    {Kind::FlagstoneAvenueTile,
     {"assets/models/white_stone_town/wstone_flagstone_avenue_tile.glb", nullptr, 0.0f,
      {-3.5f, 3.5f, -4.0f, 4.0f}, 0.1f, 0, false, false}},
}};
// Segment and gate share one footprint (8 wide, 0.9 bounds across), matching the ring's 8 m piece
// length and its last field 0.9, so a gate can take any segment's slot. All three enclosure kinds
// clear the aux flag.
constexpr std::array<WhiteStoneTownAssetSpecRow, 3> kWhiteStoneTownEnclosureSpecs{{
    {Kind::RampartSegment,
     {"assets/models/white_stone_town/wstone_rampart_segment.glb", nullptr, 0.0f,
      {-4.0f, 4.0f, -0.9f, 0.9f}, 6.04f, 1, false, true}},
    {Kind::RampartCornerTower,
     {"assets/models/white_stone_town/wstone_rampart_corner_tower.glb", nullptr, 0.0f,
      {-2.45f, 2.45f, -2.45f, 2.45f}, 9.77f, 1, false, true}},
    {Kind::VaultedGate,
     {"assets/models/white_stone_town/wstone_vaulted_gate.glb", nullptr, 0.0f,
      {-4.0f, 4.0f, -0.9f, 0.9f}, 9.66f, 1, false, true}},
}};

// Starts from a value-initialised array. The four copies touch disjoint kinds, so their order does
// not matter.
WhiteStoneTownAssetCatalog buildCatalog()
{
    WhiteStoneTownAssetCatalog catalog{};
    mekongtown::copyCatalogRows(catalog, kWhiteStoneTownBuildingSpecs);
    mekongtown::copyCatalogRows(catalog, kWhiteStoneTownYardSpecs);
    mekongtown::copyCatalogRows(catalog, kWhiteStoneTownLandscapeSpecs);
    mekongtown::copyCatalogRows(catalog, kWhiteStoneTownEnclosureSpecs);
    return catalog;
}

} // namespace

const WhiteStoneTownAssetCatalog& whiteStoneTownAssetCatalog()
{
    // A function-local static is initialised once, even when the first calls race, and every
    // caller then shares that one object.
    static const WhiteStoneTownAssetCatalog kCatalog = buildCatalog();
    return kCatalog;
}

} // namespace vendrel::quoravel::whitestonetown

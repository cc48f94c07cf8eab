/*
 * Builds the Blue Dragon continent's asset catalog once, from four constant tables of (kind, spec)
 * rows grouped by area: sanctum and karst, grave and fisher village, fortress, and wild growth.
 * buildCatalog copies every table into one catalog array through mekongtown::copyCatalogRows, and
 * blueDragonAssetCatalog keeps the result in a function-local static, so the tables are read only
 * while that static is first built. Together the tables hold 32 rows, one per enum kind, listed in
 * enum value order from JadeSanctum (0) to FlagstoneRoadTile (31). A new kind needs its enum
 * value, a row in one of these tables and a larger count in the header.
 */
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"

namespace vendrel::quoravel::bluedragon {

namespace {

using Kind = BlueDragonAssetKind;

// One catalog row: the kind whose slot the spec describes, then the spec in the field order given
// by the comment below the anonymous namespace's alias.
struct BlueDragonAssetSpecRow {
    BlueDragonAssetKind kind;
    mekongtown::MekongTownAssetSpec spec;
};

// Rows in kind order: model, no far model, footprint, height, collider mode, aux flag, casts shadow.
constexpr std::array<BlueDragonAssetSpecRow, 7> kBlueDragonSanctumAndKarstSpecs{{
    {Kind::JadeSanctum,
     {"assets/models/blue_dragon_continent/dragon_jade_sanctum.glb", nullptr, 0.0f,
      {-9.15f, 9.15f, -9.15f, 9.15f}, 13.52f, 1, true, true}},
    {Kind::StoneLantern,
     {"assets/models/blue_dragon_continent/dragon_stone_lantern.glb", nullptr, 0.0f,
      {-0.45f, 0.45f, -0.45f, 0.45f}, 2.54f, 1, true, true}},
    {Kind::SerpentBanner,
     {"assets/models/blue_dragon_continent/dragon_serpent_banner.glb", nullptr, 0.0f,
      {-0.3f, 0.3f, -0.3f, 0.3f}, 6.44f, 1, true, true}},
    {Kind::KarstPinnacle,
     {"assets/models/blue_dragon_continent/dragon_karst_pinnacle.glb", nullptr, 0.0f,
      {-6.2f, 7.2f, -6.2f, 6.2f}, 24.77f, 1, true, true}},
    {Kind::KarstOutcrop,
     {"assets/models/blue_dragon_continent/dragon_karst_outcrop.glb", nullptr, 0.0f,
      {-3.4f, 3.8f, -3.0f, 2.8f}, 8.99f, 1, true, true}},
    {Kind::CaveMouth,
     {"assets/models/blue_dragon_continent/dragon_cave_mouth.glb", nullptr, 0.0f,
      {-6.2f, 6.8f, -5.8f, 3.4f}, 9.39f, 1, true, true}},
    {Kind::WaterfallPool,
     {"assets/models/blue_dragon_continent/dragon_waterfall_pool.glb", nullptr, 0.0f,
      {-6.2f, 6.5f, -6.4f, 6.2f}, 10.31f, 1, true, true}},
}};
// Kinds 7 to 15. RibArch has collider mode 0 and the aux flag off, so its capsules come only from
// kRibArchFootRows. PlankBoardwalk and LotusPond are ground overlays with mode 0, aux off and no
// shadow.
constexpr std::array<BlueDragonAssetSpecRow, 9> kBlueDragonGraveAndVillageSpecs{{
    {Kind::SkullFossil,
     {"assets/models/blue_dragon_continent/dragon_skull_fossil.glb", nullptr, 0.0f,
      {-3.4f, 3.4f, -4.5f, 4.0f}, 2.93f, 1, true, true}},
    {Kind::RibArch,
     {"assets/models/blue_dragon_continent/dragon_rib_arch.glb", nullptr, 0.0f,
      {-4.3f, 4.3f, -4.6f, 4.6f}, 7.4f, 0, false, true}},
    {Kind::VertebraTrail,
     {"assets/models/blue_dragon_continent/dragon_vertebra_trail.glb", nullptr, 0.0f,
      {-3.5f, 3.3f, -1.2f, 1.2f}, 2.08f, 1, true, true}},
    {Kind::StiltFisherHouse,
     {"assets/models/blue_dragon_continent/dragon_stilt_fisher_house.glb", nullptr, 0.0f,
      {-3.5f, 3.5f, -2.7f, 3.8f}, 7.08f, 1, true, true}},
    {Kind::NetDryingRack,
     {"assets/models/blue_dragon_continent/dragon_net_drying_rack.glb", nullptr, 0.0f,
      {-2.9f, 2.9f, -0.5f, 0.5f}, 2.45f, 1, true, true}},
    {Kind::BasketBoat,
     {"assets/models/blue_dragon_continent/dragon_basket_boat.glb", nullptr, 0.0f,
      {-2.1f, 2.3f, -2.7f, 1.4f}, 1.91f, 1, true, true}},
    {Kind::FishTrapStack,
     {"assets/models/blue_dragon_continent/dragon_fish_trap_stack.glb", nullptr, 0.0f,
      {-1.9f, 1.9f, -0.9f, 1.1f}, 1.63f, 1, true, true}},
    {Kind::PlankBoardwalk,
     {"assets/models/blue_dragon_continent/dragon_plank_boardwalk.glb", nullptr, 0.0f,
      {-1.2f, 1.2f, -4.0f, 4.0f}, 0.63f, 0, false, false}},
    {Kind::LotusPond,
     {"assets/models/blue_dragon_continent/dragon_lotus_pond.glb", nullptr, 0.0f,
      {-5.0f, 5.0f, -3.5f, 3.5f}, 1.39f, 0, false, false}},
}};
// Kinds 16 to 23. The gatehouse and triple gate have collider mode 0 with aux off, as the rib arch
// does. Their post tables lie inside these footprints: the gatehouse spans x −4.98..4.98 and its
// posts end at ±2.05, leaving a 4.1 m passage.
constexpr std::array<BlueDragonAssetSpecRow, 8> kBlueDragonFortressSpecs{{
    {Kind::FortressRampart,
     {"assets/models/blue_dragon_continent/dragon_fortress_rampart.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -1.2f, 1.2f}, 5.49f, 1, true, true}},
    {Kind::FortressGatehouse,
     {"assets/models/blue_dragon_continent/dragon_fortress_gatehouse.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -1.5f, 1.5f}, 9.55f, 0, false, true}},
    {Kind::PagodaWatchtower,
     {"assets/models/blue_dragon_continent/dragon_pagoda_watchtower.glb", nullptr, 0.0f,
      {-2.0f, 2.0f, -2.0f, 2.0f}, 11.2f, 1, true, true}},
    {Kind::BarracksHall,
     {"assets/models/blue_dragon_continent/dragon_barracks_hall.glb", nullptr, 0.0f,
      {-6.3f, 6.3f, -3.3f, 3.9f}, 7.39f, 1, true, true}},
    {Kind::TrainingDummy,
     {"assets/models/blue_dragon_continent/dragon_training_dummy.glb", nullptr, 0.0f,
      {-2.2f, 2.2f, -0.35f, 0.35f}, 2.05f, 1, true, true}},
    {Kind::SpearRack,
     {"assets/models/blue_dragon_continent/dragon_spear_rack.glb", nullptr, 0.0f,
      {-1.7f, 1.7f, -0.45f, 0.6f}, 3.05f, 1, true, true}},
    {Kind::BronzeWarDrum,
     {"assets/models/blue_dragon_continent/dragon_bronze_war_drum.glb", nullptr, 0.0f,
      {-0.9f, 0.9f, -0.9f, 0.9f}, 1.51f, 1, true, true}},
    {Kind::TripleGate,
     {"assets/models/blue_dragon_continent/dragon_triple_gate.glb", nullptr, 0.0f,
      {-7.0f, 7.0f, -0.6f, 0.6f}, 7.72f, 0, false, true}},
}};
// Kinds 24 to 31. TeaTerrace differs from the other flat pieces by keeping the aux flag on.
// GiantFern has mode 0, aux off and no shadow, like the overlays, though it is not in the overlay
// list. The tree footprints are small next to their heights, for example ±1.4 m for the 13.47 m
// banyan.
constexpr std::array<BlueDragonAssetSpecRow, 8> kBlueDragonWildSpecs{{
    {Kind::BanyanTree,
     {"assets/models/blue_dragon_continent/dragon_banyan_tree.glb", nullptr, 0.0f,
      {-1.4f, 1.4f, -1.4f, 1.4f}, 13.47f, 1, true, true}},
    {Kind::ArecaPalm,
     {"assets/models/blue_dragon_continent/dragon_areca_palm.glb", nullptr, 0.0f,
      {-0.8f, 1.1f, -1.0f, 0.2f}, 11.93f, 1, true, true}},
    {Kind::BambooClump,
     {"assets/models/blue_dragon_continent/dragon_bamboo_clump.glb", nullptr, 0.0f,
      {-1.2f, 1.2f, -1.2f, 1.2f}, 9.13f, 1, true, true}},
    {Kind::WildBanana,
     {"assets/models/blue_dragon_continent/dragon_wild_banana.glb", nullptr, 0.0f,
      {-0.7f, 1.0f, -0.9f, 0.9f}, 4.44f, 1, true, true}},
    {Kind::GiantFern,
     {"assets/models/blue_dragon_continent/dragon_giant_fern.glb", nullptr, 0.0f,
      {-1.5f, 1.7f, -1.2f, 1.3f}, 1.03f, 0, false, false}},
    {Kind::MossyBoulder,
     {"assets/models/blue_dragon_continent/dragon_mossy_boulder.glb", nullptr, 0.0f,
      {-2.0f, 2.4f, -1.9f, 1.6f}, 1.7f, 1, true, true}},
    {Kind::TeaTerrace,
     {"assets/models/blue_dragon_continent/dragon_tea_terrace.glb", nullptr, 0.0f,
      {-6.0f, 6.0f, -4.0f, 4.0f}, 0.75f, 0, true, false}},
    {Kind::FlagstoneRoadTile,
     {"assets/models/blue_dragon_continent/dragon_flagstone_road_tile.glb", nullptr, 0.0f,
      {-3.0f, 3.0f, -6.0f, 6.0f}, 0.26f, 0, false, false}},
}};


// The four calls follow the kind ranges 0–6, 7–15, 16–23 and 24–31, so each table fills one block
// of the catalog.
BlueDragonAssetCatalog buildCatalog()
{
    // Value-initialised with {}, so a slot that no row writes holds the spec type's
    // value-initialised state.
    BlueDragonAssetCatalog catalog{};
    mekongtown::copyCatalogRows(catalog, kBlueDragonSanctumAndKarstSpecs);
    mekongtown::copyCatalogRows(catalog, kBlueDragonGraveAndVillageSpecs);
    mekongtown::copyCatalogRows(catalog, kBlueDragonFortressSpecs);
    mekongtown::copyCatalogRows(catalog, kBlueDragonWildSpecs);
    return catalog;
}

} // namespace

// Callers index the returned array by a kind's numeric value, which the enum fixes as its catalog
// index.
const BlueDragonAssetCatalog& blueDragonAssetCatalog()
{
    // C++ initialises a function-local static once, on the first call, and makes that
    // initialisation thread-safe. The returned reference stays valid until program exit.
    static const BlueDragonAssetCatalog kCatalog = buildCatalog();
    return kCatalog;
}

} // namespace vendrel::quoravel::bluedragon

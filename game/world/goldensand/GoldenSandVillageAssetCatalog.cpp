/*
 * Builds the dune village's asset catalog once. Four constant row groups (dwellings, yards, shore,
 * and greenery with enclosure) each pair a kind with its spec. buildCatalog copies the groups in
 * turn into a value-initialised array through copyCatalogRows, and goldenSandVillageAssetCatalog
 * keeps the result in a function-local static. Any slot that no row writes keeps its
 * value-initialised spec.
 */
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"

#include <cstddef>

namespace vendrel::quoravel::goldensandvillage {

namespace {

using Kind = GoldenSandVillageAssetKind;

// Pairs a kind with its spec, so each group lists its kinds beside their data.
struct GoldenSandVillageAssetSpecRow {
    GoldenSandVillageAssetKind kind;
    mekongtown::MekongTownAssetSpec spec;
};

// Rows in kind order within each group: model, no far model, footprint, height, collider mode, aux flag,
// casts shadow. The coconut palm is the Mekong town's.
constexpr std::array<GoldenSandVillageAssetSpecRow, 5> kGoldenSandVillageDwellingSpecs{{
    {Kind::WeightedThatchCottage,
     {"assets/models/golden_sand_village/gsand_weighted_thatch_cottage.glb", nullptr, 0.0f,
      {-3.98f, 3.99f, -2.99f, 3.38f}, 4.79f, 1, true, true}},
    {Kind::FishSauceMerchantHouse,
     {"assets/models/golden_sand_village/gsand_fish_sauce_merchant_house.glb", nullptr, 0.0f,
      {-6.29f, 6.29f, -3.9f, 6.6f}, 6.05f, 1, true, true}},
    {Kind::FishSauceBarrelShed,
     {"assets/models/golden_sand_village/gsand_fish_sauce_barrel_shed.glb", nullptr, 0.0f,
      {-4.23f, 4.22f, -3.13f, 3.13f}, 5.72f, 1, true, true}},
    {Kind::NetMendingShelter,
     {"assets/models/golden_sand_village/gsand_net_mending_shelter.glb", nullptr, 0.0f,
      {-3.73f, 3.73f, -2.9f, 2.9f}, 4.92f, 1, true, true}},
    {Kind::WhaleTemple,
     {"assets/models/golden_sand_village/gsand_whale_temple.glb", nullptr, 0.0f,
      {-4.8f, 4.8f, -4.82f, 6.38f}, 6.07f, 1, true, true}},
}};
// Every yard row uses mode 1 with the aux flag and shadows on. Footprints read x min, x max, z
// min, z max, so the well's −1.24 to 4.37 sits about 1.6 m off-centre toward +x.
constexpr std::array<GoldenSandVillageAssetSpecRow, 8> kGoldenSandVillageYardSpecs{{
    {Kind::FishDryingRack,
     {"assets/models/golden_sand_village/gsand_fish_drying_rack.glb", nullptr, 0.0f,
      {-2.05f, 2.05f, -1.1f, 0.84f}, 1.91f, 1, true, true}},
    {Kind::BasketBoatStack,
     {"assets/models/golden_sand_village/gsand_basket_boat_stack.glb", nullptr, 0.0f,
      {-1.5f, 1.52f, -1.5f, 1.5f}, 2.07f, 1, true, true}},
    {Kind::NetDryingPoles,
     {"assets/models/golden_sand_village/gsand_net_drying_poles.glb", nullptr, 0.0f,
      {-3.06f, 3.06f, -0.3f, 0.3f}, 2.3f, 1, true, true}},
    {Kind::SandWell,
     {"assets/models/golden_sand_village/gsand_sand_well.glb", nullptr, 0.0f,
      {-1.24f, 4.37f, -1.25f, 1.6f}, 3.15f, 1, true, true}},
    {Kind::DragonFruitPlot,
     {"assets/models/golden_sand_village/gsand_dragon_fruit_plot.glb", nullptr, 0.0f,
      {-3.34f, 3.46f, -2.06f, 2.08f}, 1.86f, 1, true, true}},
    {Kind::CactusHedge,
     {"assets/models/golden_sand_village/gsand_cactus_hedge.glb", nullptr, 0.0f,
      {-4.14f, 4.39f, -0.81f, 0.75f}, 2.24f, 1, true, true}},
    {Kind::SaltHeap,
     {"assets/models/golden_sand_village/gsand_salt_heap.glb", nullptr, 0.0f,
      {-1.68f, 1.74f, -1.44f, 1.3f}, 1.71f, 1, true, true}},
    {Kind::FishSauceJarYard,
     {"assets/models/golden_sand_village/gsand_fish_sauce_jar_yard.glb", nullptr, 0.0f,
      {-1.9f, 1.9f, -1.4f, 1.4f}, 1.55f, 1, true, true}},
}};
// Only the beached junk here uses collider mode 1. The other seven use mode 0 with the aux flag
// off. Of those, the lagoon, salt pan and lane tile also cast no shadow, and they are the three
// the spawner lays 0.01 m up.
constexpr std::array<GoldenSandVillageAssetSpecRow, 8> kGoldenSandVillageShoreSpecs{{
    {Kind::BeachedFishingJunk,
     {"assets/models/golden_sand_village/gsand_beached_fishing_junk.glb", nullptr, 0.0f,
      {-6.5f, 6.5f, -2.36f, 2.36f}, 9.8f, 1, true, true}},
    {Kind::LagoonSegment,
     {"assets/models/golden_sand_village/gsand_lagoon_segment.glb", nullptr, 0.0f,
      {-5.0f, 5.0f, -9.0f, 9.0f}, 0.61f, 0, false, false}},
    {Kind::BasketBoat,
     {"assets/models/golden_sand_village/gsand_basket_boat.glb", nullptr, 0.0f,
      {-1.31f, 1.14f, -1.14f, 1.14f}, 0.45f, 0, false, true}},
    {Kind::LagoonJetty,
     {"assets/models/golden_sand_village/gsand_lagoon_jetty.glb", nullptr, 0.0f,
      {-1.0f, 1.0f, -1.41f, 9.09f}, 1.55f, 0, false, true}},
    {Kind::StakeFishWeir,
     {"assets/models/golden_sand_village/gsand_stake_fish_weir.glb", nullptr, 0.0f,
      {-4.04f, 4.04f, -3.05f, 4.04f}, 1.44f, 0, false, true}},
    {Kind::PlankFootbridge,
     {"assets/models/golden_sand_village/gsand_plank_footbridge.glb", nullptr, 0.0f,
      {-0.83f, 0.83f, -10.08f, 10.07f}, 1.95f, 0, false, true}},
    {Kind::SaltPan,
     {"assets/models/golden_sand_village/gsand_salt_pan.glb", nullptr, 0.0f,
      {-5.0f, 5.0f, -5.0f, 5.0f}, 0.31f, 0, false, false}},
    {Kind::SandLaneTile,
     {"assets/models/golden_sand_village/gsand_sand_lane_tile.glb", nullptr, 0.0f,
      {-3.7f, 3.7f, -8.0f, 8.0f}, 0.08f, 0, false, false}},
}};
// Across the catalog every mode-1 row has the aux flag on, except the last four here (windbreak,
// dune corner, gate and lagoon-mouth weir); every mode-0 row has it off. The windbreak, gate and
// weir share one 9.96 × 1.8 m footprint.
constexpr std::array<GoldenSandVillageAssetSpecRow, 7> kGoldenSandVillageGreeneryAndEnclosureSpecs{{
    {Kind::CasuarinaTree,
     {"assets/models/golden_sand_village/gsand_casuarina_tree.glb", nullptr, 0.0f,
      {-0.4f, 0.4f, -0.4f, 0.4f}, 10.7f, 1, true, true}},
    {Kind::CoconutPalm,
     {"assets/models/mekong_town/mekong_coconut_palm.glb", nullptr, 0.0f,
      {-0.35f, 0.35f, -0.35f, 0.35f}, 12.0f, 1, true, true}},
    {Kind::DuneScrub,
     {"assets/models/golden_sand_village/gsand_dune_scrub.glb", nullptr, 0.0f,
      {-1.95f, 1.42f, -1.91f, 1.95f}, 0.53f, 0, false, true}},
    {Kind::CasuarinaWindbreak,
     {"assets/models/golden_sand_village/gsand_casuarina_windbreak.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 12.0f, 1, false, true}},
    {Kind::DuneCorner,
     {"assets/models/golden_sand_village/gsand_dune_corner.glb", nullptr, 0.0f,
      {-2.45f, 2.45f, -2.45f, 2.45f}, 12.5f, 1, false, true}},
    {Kind::VillageGate,
     {"assets/models/golden_sand_village/gsand_village_gate.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 12.0f, 1, false, true}},
    {Kind::LagoonMouthWeir,
     {"assets/models/golden_sand_village/gsand_lagoon_mouth_weir.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 4.8f, 1, false, true}},
}};

GoldenSandVillageAssetCatalog buildCatalog()
{
    // Value-initialised, so slots that no row writes are not left indeterminate.
    GoldenSandVillageAssetCatalog catalog{};
    // The groups go in one after another; each row carries its kind, and where its spec lands in
    // the array is up to copyCatalogRows.
    mekongtown::copyCatalogRows(catalog, kGoldenSandVillageDwellingSpecs);
    mekongtown::copyCatalogRows(catalog, kGoldenSandVillageYardSpecs);
    mekongtown::copyCatalogRows(catalog, kGoldenSandVillageShoreSpecs);
    mekongtown::copyCatalogRows(catalog, kGoldenSandVillageGreeneryAndEnclosureSpecs);
    return catalog;
}

} // namespace

const GoldenSandVillageAssetCatalog& goldenSandVillageAssetCatalog()
{
    // Built on the first call, with concurrent first calls waiting for it; every later call
    // returns the same catalog.
    static const GoldenSandVillageAssetCatalog kCatalog = buildCatalog();
    return kCatalog;
}

} // namespace vendrel::quoravel::goldensandvillage

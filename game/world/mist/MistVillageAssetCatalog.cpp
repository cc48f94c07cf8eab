/*
 * Builds the Mist village's asset catalog from three constant row tables typed with the Mekong
 * town's spec. buildCatalog passes them to mekongtown::copyCatalogRows in the order dwellings,
 * enclosure, then water and greenery. Several rows reuse Mekong town models: the dirt road tile,
 * coconut palm, banana clump, nipa palm cluster and bamboo grove. The catalog is a function-local
 * static built on the first call, and every caller shares that one object by reference.
 */
#include "game/world/mist/MistVillageAssetCatalog.h"

namespace vendrel::quoravel::mistvillage {

namespace {

using Kind = MistVillageAssetKind;

// Pairs each spec with its kind, so a row states its kind explicitly rather than through its
// position.
struct MistVillageAssetSpecRow {
    MistVillageAssetKind kind;
    mekongtown::MekongTownAssetSpec spec;
};

// Rows in kind order: model, no far model, footprint, height, collider mode, aux flag, casts shadow.
constexpr std::array<MistVillageAssetSpecRow, 11> kMistVillageDwellingSpecs{{
    {Kind::LeafHut,
     {"assets/models/mist_village/mist_leaf_hut.glb", nullptr, 0.0f,
      {-3.7f, 4.05f, -3.1f, 4.4f}, 4.65f, 1, true, true}},
    {Kind::StiltHouse,
     {"assets/models/mist_village/mist_stilt_house.glb", nullptr, 0.0f,
      {-4.25f, 4.25f, -3.35f, 4.95f}, 6.25f, 1, true, true}},
    {Kind::TimberHouse,
     {"assets/models/mist_village/mist_timber_house.glb", nullptr, 0.0f,
      {-5.35f, 5.7f, -3.9f, 3.9f}, 5.8f, 1, true, true}},
    {Kind::TeaStall,
     {"assets/models/mist_village/mist_tea_stall.glb", nullptr, 0.0f,
      {-3.15f, 3.5f, -2.45f, 2.45f}, 4.0f, 1, true, true}},
    {Kind::RicePoundingYard,
     {"assets/models/mist_village/mist_rice_pounding_yard.glb", nullptr, 0.0f,
      {-2.15f, 2.1f, -1.6f, 1.6f}, 0.95f, 1, true, true}},
    {Kind::ChickenCoop,
     {"assets/models/mist_village/mist_chicken_coop.glb", nullptr, 0.0f,
      {-1.9f, 1.9f, -1.1f, 2.25f}, 2.2f, 1, true, true}},
    {Kind::GourdTrellis,
     {"assets/models/mist_village/mist_gourd_trellis.glb", nullptr, 0.0f,
      {-2.06f, 2.06f, -1.56f, 1.56f}, 2.3f, 1, true, true}},
    {Kind::HeavenAltar,
     {"assets/models/mist_village/mist_heaven_altar.glb", nullptr, 0.0f,
      {-0.38f, 0.38f, -0.3f, 0.3f}, 1.9f, 1, true, true}},
    {Kind::StrawRick,
     {"assets/models/mist_village/mist_straw_rick.glb", nullptr, 0.0f,
      {-1.95f, 2.15f, -1.95f, 1.85f}, 3.7f, 1, true, true}},
    {Kind::OutdoorKitchen,
     {"assets/models/mist_village/mist_outdoor_kitchen.glb", nullptr, 0.0f,
      {-2.6f, 1.9f, -1.4f, 1.65f}, 2.8f, 1, true, true}},
    {Kind::DirtRoadTile,
     {"assets/models/mekong_town/dirt_road_tile.glb", nullptr, 0.0f,
      {-3.7f, 3.7f, -8.0f, 8.0f}, 0.3f, 0, false, false}},
}};
// Palisade, gate and stake barrier share one footprint, 9.96 m along local x and 1.8 m deep; the
// thicket corner is a 4.9 m square. None of the four sets the aux flag.
constexpr std::array<MistVillageAssetSpecRow, 4> kMistVillageEnclosureSpecs{{
    {Kind::BambooPalisade,
     {"assets/models/mist_village/mist_bamboo_palisade.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 9.6f, 1, false, true}},
    {Kind::BambooThicketCorner,
     {"assets/models/mist_village/mist_bamboo_thicket_corner.glb", nullptr, 0.0f,
      {-2.45f, 2.45f, -2.45f, 2.45f}, 9.5f, 1, false, true}},
    {Kind::VillageGate,
     {"assets/models/mist_village/mist_village_gate.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 9.6f, 1, false, true}},
    {Kind::CreekStakeBarrier,
     {"assets/models/mist_village/mist_creek_stake_barrier.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 10.1f, 1, false, true}},
}};
// Collider mode is 0 for the creek, bridge, boat, landing, lift net and nipa palms, and 1 for the
// three trees. The creek segment is the only row here that casts no shadow, like the dirt road
// tile above.
constexpr std::array<MistVillageAssetSpecRow, 9> kMistVillageWaterAndGreenerySpecs{{
    {Kind::CreekSegment,
     {"assets/models/mist_village/mist_creek_segment.glb", nullptr, 0.0f,
      {-5.0f, 5.0f, -5.4f, 5.4f}, 0.32f, 0, false, false}},
    {Kind::MonkeyBridge,
     {"assets/models/mist_village/mist_monkey_bridge.glb", nullptr, 0.0f,
      {-0.6f, 0.6f, -6.0f, 6.0f}, 2.35f, 0, false, true}},
    {Kind::ThreePlankBoat,
     {"assets/models/mist_village/mist_three_plank_boat.glb", nullptr, 0.0f,
      {-2.3f, 2.55f, -0.55f, 0.55f}, 2.4f, 0, false, true}},
    {Kind::RiverLanding,
     {"assets/models/mist_village/mist_river_landing.glb", nullptr, 0.0f,
      {-1.1f, 1.1f, -1.4f, 4.5f}, 1.45f, 0, false, true}},
    {Kind::LiftNet,
     {"assets/models/mist_village/mist_lift_net.glb", nullptr, 0.0f,
      {-1.82f, 1.82f, -1.4f, 5.45f}, 2.35f, 0, false, true}},
    {Kind::CoconutPalm,
     {"assets/models/mekong_town/mekong_coconut_palm.glb", nullptr, 0.0f,
      {-0.35f, 0.35f, -0.35f, 0.35f}, 12.0f, 1, true, true}},
    {Kind::BananaClump,
     {"assets/models/mekong_town/mekong_banana_clump.glb", nullptr, 0.0f,
      {-0.75f, 0.75f, -0.75f, 0.75f}, 4.5f, 1, true, true}},
    {Kind::NipaPalmCluster,
     {"assets/models/mekong_town/mekong_nipa_palm_cluster.glb", nullptr, 0.0f,
      {-2.0f, 2.0f, -2.0f, 2.0f}, 5.5f, 0, false, true}},
    {Kind::BambooGrove,
     {"assets/models/mekong_town/mekong_bamboo_grove.glb", nullptr, 0.0f,
      {-1.8f, 1.8f, -1.8f, 1.8f}, 17.0f, 1, true, true}},
}};

MistVillageAssetCatalog buildCatalog()
{
    // Starts value-initialized; each copyCatalogRows call then adds one table.
    MistVillageAssetCatalog catalog{};
    mekongtown::copyCatalogRows(catalog, kMistVillageDwellingSpecs);
    mekongtown::copyCatalogRows(catalog, kMistVillageEnclosureSpecs);
    mekongtown::copyCatalogRows(catalog, kMistVillageWaterAndGreenerySpecs);
    return catalog;
}

} // namespace

const MistVillageAssetCatalog& mistVillageAssetCatalog()
{
    // Concurrent first calls wait for this single build.
    static const MistVillageAssetCatalog kCatalog = buildCatalog();
    return kCatalog;
}

} // namespace vendrel::quoravel::mistvillage

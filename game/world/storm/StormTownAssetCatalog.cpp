/*
 * Fills the Storm town's asset catalog from four constant row groups, each row pairing a kind with
 * its spec. buildCatalog starts from a value-initialised array and copies the groups in one after
 * another. stormTownAssetCatalog keeps the result in a function-local static built on the first
 * call. The groups hold 5, 9, 5 and 7 rows, 26 in all, which equals kStormTownAssetKindCount.
 */
#include "game/world/storm/StormTownAssetCatalog.h"

#include <cstddef>

namespace vendrel::quoravel::stormtown {

namespace {

using Kind = StormTownAssetKind;

// The groups are not contiguous kind ranges. For example, the harbour group ends with
// CobbleLaneTile, kind 25, right after Slipway, kind 17. So the kind stored beside each spec, not
// the row's position in its group, is what ties the row to a catalog slot.
struct StormTownAssetSpecRow {
    StormTownAssetKind kind;
    mekongtown::MekongTownAssetSpec spec;
};

// Rows in kind order within each group: model, no far model, footprint, height, collider mode, aux flag,
// casts shadow. The net-drying poles are the Golden Sand village's.
constexpr std::array<StormTownAssetSpecRow, 5> kStormTownDwellingSpecs{{
    {Kind::BasaltCottage,
     {"assets/models/storm_town/storm_basalt_cottage.glb", nullptr, 0.0f,
      {-4.02f, 4.02f, -3.1f, 3.58f}, 4.79f, 1, true, true}},
    {Kind::HarborMasterHouse,
     {"assets/models/storm_town/storm_harbor_master_house.glb", nullptr, 0.0f,
      {-5.57f, 5.57f, -3.85f, 4.56f}, 7.71f, 1, true, true}},
    {Kind::BoatShed,
     {"assets/models/storm_town/storm_boat_shed.glb", nullptr, 0.0f,
      {-5.07f, 5.07f, -4.15f, 4.13f}, 5.25f, 1, true, true}},
    {Kind::SignalTower,
     {"assets/models/storm_town/storm_signal_tower.glb", nullptr, 0.0f,
      {-2.4f, 2.4f, -2.4f, 2.4f}, 16.5f, 1, true, true}},
    {Kind::SeaShrine,
     {"assets/models/storm_town/storm_sea_shrine.glb", nullptr, 0.0f,
      {-3.8f, 3.8f, -4.07f, 5.0f}, 5.17f, 1, true, true}},
}};
// GarlicBed is the only yard row with collider mode 0 and no shadow. Every other yard row has mode
// 1, the aux flag set and casts a shadow.
constexpr std::array<StormTownAssetSpecRow, 9> kStormTownYardSpecs{{
    {Kind::StoneWell,
     {"assets/models/storm_town/storm_stone_well.glb", nullptr, 0.0f,
      {-1.62f, 1.62f, -1.45f, 1.77f}, 3.25f, 1, true, true}},
    {Kind::GarlicBed,
     {"assets/models/storm_town/storm_garlic_bed.glb", nullptr, 0.0f,
      {-4.24f, 4.25f, -2.7f, 2.7f}, 0.64f, 0, true, false}},
    {Kind::SandbagBarrier,
     {"assets/models/storm_town/storm_sandbag_barrier.glb", nullptr, 0.0f,
      {-2.36f, 2.36f, -1.35f, 0.92f}, 1.0f, 1, true, true}},
    {Kind::SupplyCache,
     {"assets/models/storm_town/storm_supply_cache.glb", nullptr, 0.0f,
      {-2.18f, 2.32f, -0.9f, 1.28f}, 1.21f, 1, true, true}},
    {Kind::RopeAnchorRack,
     {"assets/models/storm_town/storm_rope_anchor_rack.glb", nullptr, 0.0f,
      {-1.57f, 1.57f, -1.14f, 1.2f}, 1.96f, 1, true, true}},
    {Kind::CrabTrapStack,
     {"assets/models/storm_town/storm_crab_trap_stack.glb", nullptr, 0.0f,
      {-1.38f, 1.21f, -1.06f, 1.06f}, 1.48f, 1, true, true}},
    {Kind::DryStoneFence,
     {"assets/models/storm_town/storm_dry_stone_fence.glb", nullptr, 0.0f,
      {-4.08f, 4.0f, -0.41f, 0.41f}, 1.01f, 1, true, true}},
    {Kind::NetDryingPoles,
     {"assets/models/golden_sand_village/gsand_net_drying_poles.glb", nullptr, 0.0f,
      {-3.06f, 3.06f, -0.3f, 0.3f}, 2.3f, 1, true, true}},
    {Kind::RiprapBoulders,
     {"assets/models/storm_town/storm_riprap_boulders.glb", nullptr, 0.0f,
      {-2.81f, 2.91f, -1.63f, 1.39f}, 1.42f, 1, true, true}},
}};
// Every harbour row has collider mode 0 and the aux flag off. The two ground-overlay kinds, the
// harbour segment and the cobble lane tile, also cast no shadow. The harbour segment's footprint
// is 10 m along x, matching the 10 m spacing of the harbour front, and 20 m along z.
constexpr std::array<StormTownAssetSpecRow, 5> kStormTownHarborSpecs{{
    {Kind::HarborSegment,
     {"assets/models/storm_town/storm_harbor_segment.glb", nullptr, 0.0f,
      {-5.0f, 5.0f, -10.0f, 10.0f}, 0.26f, 0, false, false}},
    {Kind::MooredFishingBoat,
     {"assets/models/storm_town/storm_moored_fishing_boat.glb", nullptr, 0.0f,
      {-4.2f, 4.2f, -1.46f, 1.46f}, 1.36f, 0, false, true}},
    {Kind::BreakwaterPier,
     {"assets/models/storm_town/storm_breakwater_pier.glb", nullptr, 0.0f,
      {-1.98f, 1.98f, -1.4f, 12.98f}, 4.43f, 0, false, true}},
    {Kind::Slipway,
     {"assets/models/storm_town/storm_slipway.glb", nullptr, 0.0f,
      {-1.2f, 1.77f, -3.7f, 8.01f}, 1.12f, 0, false, true}},
    {Kind::CobbleLaneTile,
     {"assets/models/storm_town/storm_cobble_lane_tile.glb", nullptr, 0.0f,
      {-3.7f, 3.7f, -8.0f, 8.0f}, 0.12f, 0, false, false}},
}};
// The seawall segment, land gate and harbour sea gate share one footprint, −4.98..4.98 by
// −0.9..0.9. That is 9.96 m wide, just under the ring's 10 m piece length, with a half depth equal
// to the 0.9 m wall capsule radius. The corner bastion is a 4.9 m square. Among the greenery, only
// the scrub has collider mode 0.
constexpr std::array<StormTownAssetSpecRow, 7> kStormTownGreeneryAndSeawallSpecs{{
    {Kind::SeaAlmondTree,
     {"assets/models/storm_town/storm_sea_almond_tree.glb", nullptr, 0.0f,
      {-0.35f, 0.35f, -0.35f, 0.35f}, 8.76f, 1, true, true}},
    {Kind::ScrewPine,
     {"assets/models/storm_town/storm_screw_pine.glb", nullptr, 0.0f,
      {-0.6f, 0.6f, -0.6f, 0.6f}, 4.64f, 1, true, true}},
    {Kind::WindsweptScrub,
     {"assets/models/storm_town/storm_windswept_scrub.glb", nullptr, 0.0f,
      {-1.71f, 1.89f, -1.14f, 1.35f}, 0.4f, 0, false, true}},
    {Kind::SeawallSegment,
     {"assets/models/storm_town/storm_seawall_segment.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 3.79f, 1, false, true}},
    {Kind::SeawallCornerBastion,
     {"assets/models/storm_town/storm_seawall_corner_bastion.glb", nullptr, 0.0f,
      {-2.45f, 2.45f, -2.45f, 2.45f}, 7.2f, 1, false, true}},
    {Kind::SeawallGate,
     {"assets/models/storm_town/storm_seawall_gate.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 6.79f, 1, false, true}},
    {Kind::HarborSeaGate,
     {"assets/models/storm_town/storm_harbor_sea_gate.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.9f, 0.9f}, 7.5f, 1, false, true}},
}};

StormTownAssetCatalog buildCatalog()
{
    // The braces value-initialise every slot before any rows are copied in.
    StormTownAssetCatalog catalog{};
    mekongtown::copyCatalogRows(catalog, kStormTownDwellingSpecs);
    mekongtown::copyCatalogRows(catalog, kStormTownYardSpecs);
    mekongtown::copyCatalogRows(catalog, kStormTownHarborSpecs);
    mekongtown::copyCatalogRows(catalog, kStormTownGreeneryAndSeawallSpecs);
    return catalog;
}

} // namespace

const StormTownAssetCatalog& stormTownAssetCatalog()
{
    // The static is initialised once, on the first call, and later calls return the same object.
    static const StormTownAssetCatalog kCatalog = buildCatalog();
    return kCatalog;
}

} // namespace vendrel::quoravel::stormtown

/*
 * Builds the golden continent's asset catalog once from five constant tables of (kind, spec) rows:
 * settlement, ruins, mine, military camp and wild growth. buildCatalog copies each table into one
 * catalog array with mekongtown::copyCatalogRows, in declaration order.
 * goldenContinentAssetCatalog holds the result in a function-local static and returns it by const
 * reference. The tables hold 32 rows in all, with the same spec layout as the Blue Dragon catalog.
 */
#include "game/world/golden/GoldenContinentAssetCatalog.h"

namespace vendrel::quoravel::goldencontinent {

namespace {

using Kind = GoldenContinentAssetKind;

// One catalog row: the kind whose slot the spec describes, then the spec in the field order given
// by the comment below.
struct GoldenContinentAssetSpecRow {
    GoldenContinentAssetKind kind;
    mekongtown::MekongTownAssetSpec spec;
};

// Rows in kind order: model, no far model, footprint, height, collider mode, aux flag, casts shadow.
constexpr std::array<GoldenContinentAssetSpecRow, 7> kGoldenContinentSettlementSpecs{{
    {Kind::SunAltar,
     {"assets/models/golden_continent/gold_sun_altar.glb", nullptr, 0.0f,
      {-7.9f, 7.9f, -7.9f, 7.9f}, 7.65f, 1, true, true}},
    {Kind::StiltLonghouse,
     {"assets/models/golden_continent/gold_stilt_longhouse.glb", nullptr, 0.0f,
      {-7.72f, 7.72f, -3.34f, 3.51f}, 7.73f, 1, true, true}},
    {Kind::StiltGranary,
     {"assets/models/golden_continent/gold_stilt_granary.glb", nullptr, 0.0f,
      {-2.27f, 2.27f, -2.09f, 2.42f}, 5.83f, 1, true, true}},
    {Kind::CommunalTowerHouse,
     {"assets/models/golden_continent/gold_communal_tower_house.glb", nullptr, 0.0f,
      {-5.63f, 5.63f, -3.94f, 5.67f}, 15.24f, 1, true, true}},
    {Kind::RicePoundingYard,
     {"assets/models/golden_continent/gold_rice_pounding_yard.glb", nullptr, 0.0f,
      {-2.39f, 2.6f, -1.54f, 1.2f}, 1.68f, 1, true, true}},
    {Kind::WovenBambooFence,
     {"assets/models/golden_continent/gold_woven_bamboo_fence.glb", nullptr, 0.0f,
      {-3.98f, 3.98f, -0.25f, 0.25f}, 1.25f, 1, true, true}},
    {Kind::RipeRiceField,
     {"assets/models/golden_continent/gold_ripe_rice_field.glb", nullptr, 0.0f,
      {-6.0f, 6.0f, -4.0f, 4.0f}, 1.09f, 0, true, false}},
}};
// RuinedGate has collider mode 0 but keeps the aux flag on, unlike the Blue Dragon gate-like
// kinds, which turn it off.
constexpr std::array<GoldenContinentAssetSpecRow, 5> kGoldenContinentRuinSpecs{{
    {Kind::RuinedBrickTower,
     {"assets/models/golden_continent/gold_ruined_brick_tower.glb", nullptr, 0.0f,
      {-3.3f, 3.3f, -3.3f, 3.45f}, 11.56f, 1, true, true}},
    {Kind::RuinedGate,
     {"assets/models/golden_continent/gold_ruined_gate.glb", nullptr, 0.0f,
      {-3.55f, 3.55f, -2.14f, 2.52f}, 5.95f, 0, true, true}},
    {Kind::FallenColonnade,
     {"assets/models/golden_continent/gold_fallen_colonnade.glb", nullptr, 0.0f,
      {-5.2f, 5.2f, -1.6f, 1.6f}, 5.75f, 1, true, true}},
    {Kind::RuinedWall,
     {"assets/models/golden_continent/gold_ruined_wall.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.5f, 0.5f}, 2.52f, 1, true, true}},
    {Kind::GuardianStatue,
     {"assets/models/golden_continent/gold_guardian_statue.glb", nullptr, 0.0f,
      {-0.8f, 0.8f, -1.05f, 1.05f}, 2.83f, 1, true, true}},
}};
// Several mine footprints are off-centre: the portal's z range −7.2..0.7 puts nearly all of it on
// the −z side of its origin, so its yaw decides which way it extends. RailTrackTile is the group's
// flat piece, with mode 0, aux off, no shadow and a 16 m length.
constexpr std::array<GoldenContinentAssetSpecRow, 6> kGoldenContinentMineSpecs{{
    {Kind::MinePortal,
     {"assets/models/golden_continent/gold_mine_portal.glb", nullptr, 0.0f,
      {-6.9f, 6.7f, -7.2f, 0.7f}, 5.35f, 1, true, true}},
    {Kind::MineHeadframe,
     {"assets/models/golden_continent/gold_mine_headframe.glb", nullptr, 0.0f,
      {-2.26f, 2.26f, -4.8f, 1.76f}, 10.62f, 1, true, true}},
    {Kind::OreCart,
     {"assets/models/golden_continent/gold_ore_cart.glb", nullptr, 0.0f,
      {-0.9f, 0.9f, -1.5f, 1.5f}, 1.58f, 1, true, true}},
    {Kind::TailingsHeap,
     {"assets/models/golden_continent/gold_tailings_heap.glb", nullptr, 0.0f,
      {-2.96f, 2.72f, -2.1f, 2.32f}, 1.51f, 1, true, true}},
    {Kind::SluiceBox,
     {"assets/models/golden_continent/gold_sluice_box.glb", nullptr, 0.0f,
      {-3.13f, 3.0f, -0.5f, 0.5f}, 1.55f, 1, true, true}},
    {Kind::RailTrackTile,
     {"assets/models/golden_continent/gold_rail_track_tile.glb", nullptr, 0.0f,
      {-0.9f, 0.9f, -8.0f, 8.0f}, 0.26f, 0, false, false}},
}};
// PalisadeGate has collider mode 0 with aux on. PalisadeSegment has the same 9.96 m width but
// keeps mode 1.
constexpr std::array<GoldenContinentAssetSpecRow, 8> kGoldenContinentCampSpecs{{
    {Kind::CommandTent,
     {"assets/models/golden_continent/gold_command_tent.glb", nullptr, 0.0f,
      {-3.9f, 3.9f, -2.8f, 2.8f}, 5.34f, 1, true, true}},
    {Kind::SoldierTent,
     {"assets/models/golden_continent/gold_soldier_tent.glb", nullptr, 0.0f,
      {-1.4f, 1.4f, -1.6f, 1.6f}, 2.36f, 1, true, true}},
    {Kind::PalisadeSegment,
     {"assets/models/golden_continent/gold_palisade_segment.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -0.25f, 0.25f}, 3.99f, 1, true, true}},
    {Kind::PalisadeGate,
     {"assets/models/golden_continent/gold_palisade_gate.glb", nullptr, 0.0f,
      {-4.98f, 4.98f, -1.2f, 1.2f}, 8.53f, 0, true, true}},
    {Kind::Watchtower,
     {"assets/models/golden_continent/gold_watchtower.glb", nullptr, 0.0f,
      {-1.7f, 1.7f, -1.7f, 1.7f}, 11.13f, 1, true, true}},
    {Kind::WeaponRack,
     {"assets/models/golden_continent/gold_weapon_rack.glb", nullptr, 0.0f,
      {-1.15f, 1.15f, -0.59f, 0.5f}, 2.45f, 1, true, true}},
    {Kind::WarBanner,
     {"assets/models/golden_continent/gold_war_banner.glb", nullptr, 0.0f,
      {-0.5f, 0.5f, -0.5f, 0.5f}, 7.12f, 1, true, true}},
    {Kind::SupplyWagon,
     {"assets/models/golden_continent/gold_supply_wagon.glb", nullptr, 0.0f,
      {-1.0f, 1.9f, -1.7f, 1.7f}, 2.14f, 1, true, true}},
}};
// GoldenGrassTuft and LateriteRoadTile have mode 0, aux off and no shadow, the settings the Blue
// Dragon catalog gives its road tile. The road tile is 7.4 × 16 m.
constexpr std::array<GoldenContinentAssetSpecRow, 6> kGoldenContinentWildSpecs{{
    {Kind::DipterocarpTree,
     {"assets/models/golden_continent/gold_dipterocarp_tree.glb", nullptr, 0.0f,
      {-0.4f, 0.4f, -0.4f, 0.4f}, 11.93f, 1, true, true}},
    {Kind::SavannaShrub,
     {"assets/models/golden_continent/gold_savanna_shrub.glb", nullptr, 0.0f,
      {-0.5f, 0.5f, -0.5f, 0.5f}, 3.76f, 1, true, true}},
    {Kind::GoldenGrassTuft,
     {"assets/models/golden_continent/gold_golden_grass_tuft.glb", nullptr, 0.0f,
      {-1.53f, 1.56f, -1.53f, 1.63f}, 1.17f, 0, false, false}},
    {Kind::BoulderCluster,
     {"assets/models/golden_continent/gold_boulder_cluster.glb", nullptr, 0.0f,
      {-2.4f, 2.3f, -1.6f, 1.9f}, 1.59f, 1, true, true}},
    {Kind::TermiteMound,
     {"assets/models/golden_continent/gold_termite_mound.glb", nullptr, 0.0f,
      {-1.25f, 1.25f, -1.25f, 1.25f}, 2.3f, 1, true, true}},
    {Kind::LateriteRoadTile,
     {"assets/models/golden_continent/gold_laterite_road_tile.glb", nullptr, 0.0f,
      {-3.7f, 3.7f, -8.0f, 8.0f}, 0.39f, 0, false, false}},
}};

// Shares its name with the Blue Dragon builder, but each sits in its own translation unit's
// anonymous namespace, so the two never clash. RipeRiceField in the first table has the tea
// terrace's 12 × 8 m footprint and the same mode 0, aux on, no-shadow flags.
GoldenContinentAssetCatalog buildCatalog()
{
    // Value-initialised with {}, so a slot that no row writes holds the spec type's
    // value-initialised state.
    GoldenContinentAssetCatalog catalog{};
    mekongtown::copyCatalogRows(catalog, kGoldenContinentSettlementSpecs);
    mekongtown::copyCatalogRows(catalog, kGoldenContinentRuinSpecs);
    mekongtown::copyCatalogRows(catalog, kGoldenContinentMineSpecs);
    mekongtown::copyCatalogRows(catalog, kGoldenContinentCampSpecs);
    mekongtown::copyCatalogRows(catalog, kGoldenContinentWildSpecs);
    return catalog;
}

} // namespace

// Callers index the returned array by a kind's numeric value.
const GoldenContinentAssetCatalog& goldenContinentAssetCatalog()
{
    // Initialised once, on the first call, with the thread-safe initialisation C++ gives
    // function-local statics; the reference stays valid until program exit.
    static const GoldenContinentAssetCatalog kCatalog = buildCatalog();
    return kCatalog;
}

} // namespace vendrel::quoravel::goldencontinent

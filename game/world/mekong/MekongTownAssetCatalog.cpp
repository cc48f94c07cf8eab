/*
 * Defines the Mekong town's three source tables and builds the catalog from them once. Each row
 * pairs a kind with its spec, and buildCatalog copies each row into the catalog slot of its kind,
 * so a row's position in its table does not matter. The tables hold 13, 12 and 13 rows, 38 in all,
 * naming each kind value from 0 to 37 exactly once. Only the brick road tile and the two rice
 * paddy kinds have a far model, switching at 38 m and 55 m; every other row has nullptr and 0.
 */
#include "game/world/mekong/MekongTownAssetCatalog.h"

#include <cstddef>

namespace vendrel::quoravel::mekongtown {

namespace {
using Kind = MekongTownAssetKind;
} // namespace

// Rows: model, far model and its switch distance, footprint, height, collider mode, aux flag, casts shadow.
// The street kinds, then the paving the road plan lays.
const std::array<MekongTownAssetSpecRow, 13> kMekongTownStreetAssetSpecs{{
    {Kind::Shophouse,
     {"assets/models/mekong_town/mekong_shophouse.glb", nullptr, 0.0f,
      {-3.1f, 3.1f, -5.15f, 5.4f}, 9.2f, 1, true, true}},
    {Kind::AncestralHouse,
     {"assets/models/mekong_town/mekong_ancestral_house.glb", nullptr, 0.0f,
      {-6.15f, 6.15f, -4.65f, 5.75f}, 6.8f, 1, true, true}},
    {Kind::GeneralStore,
     {"assets/models/mekong_town/mekong_general_store.glb", nullptr, 0.0f,
      {-3.55f, 3.55f, -3.0f, 4.95f}, 6.1f, 1, true, true}},
    {Kind::MarketStall,
     {"assets/models/mekong_town/mekong_market_stall.glb", nullptr, 0.0f,
      {-2.05f, 2.05f, -1.55f, 1.55f}, 3.7f, 1, true, true}},
    {Kind::ThatchedCottage,
     {"assets/models/mekong_town/mekong_thatched_cottage.glb", nullptr, 0.0f,
      {-3.6f, 4.55f, -2.85f, 3.7f}, 5.4f, 1, true, true}},
    {Kind::TownGate,
     {"assets/models/mekong_town/mekong_town_gate.glb", nullptr, 0.0f,
      {-6.3f, 6.3f, -0.85f, 0.85f}, 6.6f, 2, false, true}},
    {Kind::BrickWell,
     {"assets/models/mekong_town/mekong_brick_well.glb", nullptr, 0.0f,
      {-1.35f, 1.35f, -1.1f, 1.1f}, 3.4f, 1, true, true}},
    {Kind::LanternPost,
     {"assets/models/mekong_town/mekong_lantern_post.glb", nullptr, 0.0f,
      {-0.3f, 0.3f, -0.3f, 0.3f}, 3.9f, 1, true, true}},
    {Kind::MaiPlanter,
     {"assets/models/mekong_town/mekong_mai_planter.glb", nullptr, 0.0f,
      {-0.45f, 0.45f, -0.45f, 0.45f}, 1.8f, 1, true, true}},
    {Kind::WaterJarCluster,
     {"assets/models/mekong_town/mekong_water_jar_cluster.glb", nullptr, 0.0f,
      {-1.1f, 1.1f, -1.1f, 1.1f}, 1.1f, 1, true, true}},
    {Kind::BrickRoadTile,
     {"assets/models/mekong_town/brick_road_tile.glb", "assets/models/mekong_town/brick_road_tile_lod1.glb", 38.0f,
      {-2.0f, 2.0f, -2.0f, 2.0f}, 0.05f, 0, false, false}},
    {Kind::BrickPlazaTile,
     {"assets/models/mekong_town/brick_plaza_tile.glb", nullptr, 0.0f,
      {-2.0f, 2.0f, -2.0f, 2.0f}, 0.05f, 0, false, false}},
    {Kind::BluestoneRoadCurb,
     {"assets/models/mekong_town/bluestone_road_curb.glb", nullptr, 0.0f,
      {-2.0f, 2.0f, 0.0f, 0.38f}, 0.1f, 0, false, false}},
}};

// The citadel, the landmarks and the yard props.
const std::array<MekongTownAssetSpecRow, 12> kMekongTownCitadelAndLandmarkSpecs{{
    {Kind::CitadelWall,
     {"assets/models/mekong_town/mekong_citadel_wall.glb", nullptr, 0.0f,
      {-4.25f, 4.25f, -1.7f, 1.7f}, 9.8f, 0, true, true}},
    {Kind::CitadelCornerTower,
     {"assets/models/mekong_town/mekong_citadel_corner_tower.glb", nullptr, 0.0f,
      {-5.0f, 5.0f, -5.0f, 5.0f}, 15.5f, 1, true, true}},
    {Kind::CitadelGatehouse,
     {"assets/models/mekong_town/mekong_citadel_gatehouse.glb", nullptr, 0.0f,
      {-8.0f, 8.0f, -8.3f, 5.0f}, 15.5f, 3, false, true}},
    {Kind::CommunalHall,
     {"assets/models/mekong_town/mekong_communal_hall.glb", nullptr, 0.0f,
      {-8.3f, 8.3f, -6.3f, 11.4f}, 10.0f, 3, true, true}},
    {Kind::LotusPond,
     {"assets/models/mekong_town/mekong_lotus_pond.glb", nullptr, 0.0f,
      {-5.4f, 5.4f, -3.9f, 3.9f}, 1.2f, 1, true, true}},
    {Kind::BanyanShrine,
     {"assets/models/mekong_town/mekong_banyan_shrine.glb", nullptr, 0.0f,
      {-1.3f, 1.3f, -1.3f, 3.0f}, 14.5f, 1, true, true}},
    {Kind::CoconutPalm,
     {"assets/models/mekong_town/mekong_coconut_palm.glb", nullptr, 0.0f,
      {-0.35f, 0.35f, -0.35f, 0.35f}, 12.0f, 1, true, true}},
    {Kind::BananaClump,
     {"assets/models/mekong_town/mekong_banana_clump.glb", nullptr, 0.0f,
      {-0.75f, 0.75f, -0.75f, 0.75f}, 4.5f, 1, true, true}},
    {Kind::BambooFence,
     {"assets/models/mekong_town/mekong_bamboo_fence.glb", nullptr, 0.0f,
      {-2.05f, 2.05f, -0.12f, 0.12f}, 1.4f, 1, true, true}},
    {Kind::RiceStrawStack,
     {"assets/models/mekong_town/mekong_rice_straw_stack.glb", nullptr, 0.0f,
      {-1.65f, 1.65f, -1.65f, 1.65f}, 4.2f, 1, true, true}},
    {Kind::OxCart,
     {"assets/models/mekong_town/mekong_ox_cart.glb", nullptr, 0.0f,
      {-1.35f, 4.05f, -0.95f, 0.95f}, 1.8f, 1, true, true}},
    {Kind::TeaTableSet,
     {"assets/models/mekong_town/mekong_tea_table_set.glb", nullptr, 0.0f,
      {-1.2f, 1.2f, -1.2f, 1.2f}, 2.6f, 1, true, true}},
}};

// The countryside beyond the moat and the distant hills.
const std::array<MekongTownAssetSpecRow, 13> kMekongTownOutskirtSpecs{{
    {Kind::RicePaddy,
     {"assets/models/mekong_town/mekong_rice_paddy.glb", "assets/models/mekong_town/mekong_rice_paddy_lod1.glb", 55.0f,
      {-8.0f, 8.0f, -8.0f, 8.0f}, 0.7f, 0, false, false}},
    {Kind::RicePaddyRipening,
     {"assets/models/mekong_town/mekong_rice_paddy_ripening.glb", "assets/models/mekong_town/mekong_rice_paddy_ripening_lod1.glb", 55.0f,
      {-8.0f, 8.0f, -8.0f, 8.0f}, 0.7f, 0, false, false}},
    {Kind::BambooGrove,
     {"assets/models/mekong_town/mekong_bamboo_grove.glb", nullptr, 0.0f,
      {-1.8f, 1.8f, -1.8f, 1.8f}, 17.0f, 0, false, true}},
    {Kind::NipaPalmCluster,
     {"assets/models/mekong_town/mekong_nipa_palm_cluster.glb", nullptr, 0.0f,
      {-2.0f, 2.0f, -2.0f, 2.0f}, 5.5f, 0, false, true}},
    {Kind::MoatSegment,
     {"assets/models/mekong_town/mekong_moat_segment.glb", nullptr, 0.0f,
      {-8.0f, 8.0f, -5.8f, 5.8f}, 0.8f, 0, false, false}},
    {Kind::MoatCorner,
     {"assets/models/mekong_town/mekong_moat_corner.glb", nullptr, 0.0f,
      {-5.0f, 5.8f, -5.8f, 5.0f}, 0.8f, 0, false, false}},
    {Kind::StoneArchBridge,
     {"assets/models/mekong_town/mekong_stone_arch_bridge.glb", nullptr, 0.0f,
      {-2.5f, 2.5f, -7.0f, 7.0f}, 4.2f, 0, false, true}},
    {Kind::CanalSegment,
     {"assets/models/mekong_town/mekong_canal_segment.glb", nullptr, 0.0f,
      {-8.0f, 8.0f, -4.4f, 4.4f}, 0.4f, 0, false, false}},
    {Kind::MonkeyBridge,
     {"assets/models/mekong_town/mekong_monkey_bridge.glb", nullptr, 0.0f,
      {-0.5f, 0.5f, -4.5f, 4.5f}, 2.5f, 0, false, true}},
    {Kind::Sampan,
     {"assets/models/mekong_town/mekong_sampan.glb", nullptr, 0.0f,
      {-2.3f, 2.3f, -0.65f, 0.65f}, 1.0f, 0, false, true}},
    {Kind::FieldWatchHut,
     {"assets/models/mekong_town/mekong_field_watch_hut.glb", nullptr, 0.0f,
      {-1.6f, 1.6f, -1.6f, 2.2f}, 5.2f, 0, false, true}},
    {Kind::DirtRoadTile,
     {"assets/models/mekong_town/dirt_road_tile.glb", nullptr, 0.0f,
      {-3.7f, 3.7f, -8.0f, 8.0f}, 0.3f, 0, false, false}},
    {Kind::DistantHill,
     {"assets/models/mekong_town/mekong_distant_hill.glb", nullptr, 0.0f,
      {-34.0f, 34.0f, -20.0f, 20.0f}, 34.0f, 0, false, false}},
}};

namespace {

// Copies the street rows, then the citadel-and-landmark rows, then the outskirt rows. No kind
// appears in two tables, so the copy order does not change the result.
MekongTownAssetCatalog buildCatalog()
{
    // Value-initialised, so every field of every entry starts zeroed or null before the rows are
    // copied in.
    MekongTownAssetCatalog catalog{};
    // The street table also carries the paving kinds 35 to 37, whose collider mode is 0 and which
    // cast no shadow. TownGate is the only street kind with collider mode 2 and its aux flag
    // false.
    copyCatalogRows(catalog, kMekongTownStreetAssetSpecs);
    // The citadel wall row's 1.7 m footprint half-depth equals the radius the spawner gives its
    // wall capsules. The wall is the only kind in this table with collider mode 0.
    copyCatalogRows(catalog, kMekongTownCitadelAndLandmarkSpecs);
    // Every outskirt row has collider mode 0 and its aux flag false. The grove, nipa palms, both
    // bridges, sampan and watch hut cast shadows; the paddy, moat, canal, dirt road and hill
    // pieces do not.
    copyCatalogRows(catalog, kMekongTownOutskirtSpecs);
    return catalog;
}

} // namespace

const MekongTownAssetCatalog& mekongTownAssetCatalog()
{
    // As a function-local static, it is initialised once even when first calls race, and every
    // caller gets a reference to the same unchanged array.
    static const MekongTownAssetCatalog kCatalog = buildCatalog();
    return kCatalog;
}

} // namespace vendrel::quoravel::mekongtown

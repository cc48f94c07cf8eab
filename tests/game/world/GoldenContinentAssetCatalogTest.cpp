/*
 * Pins down every row of the Golden Continent asset catalog and two facts other code relies on:
 * which kinds count as flat ground pieces, and that the two gates' post rectangles leave an open
 * passage. The first test hands a full expected table to the shared catalog checker along with the
 * model folder. The other two tests read the catalog directly by casting a kind to its index.
 */
#include "game/world/golden/GoldenContinentAssetCatalog.h"

#include "tests/game/world/TownContentTableTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <string>

namespace vendrel::quoravel::goldencontinent {
namespace {

using K = GoldenContinentAssetKind;

TEST(GoldenContinentAssetCatalogTest, EveryRowMatchesTheTownTable)
{
    using Row = test::ExpectedCatalogRow<K>;
    // Each row gives the kind, model file, footprint as {minX, maxX, minZ, maxZ}, then a number,
    // an integer and two flags. The integer is 0 only for the three flat kinds, the grass tuft and
    // the two gates. The first flag is false only for the rail tile, tuft and road tile; the
    // second flag is also false for the rice field. Some footprints are off-centre, for example
    // the mine portal spans z from −7.2 to 0.7.
    const Row rows[] = {
        {K::SunAltar, "gold_sun_altar.glb", {-7.9f, 7.9f, -7.9f, 7.9f}, 7.65f, 1, true, true},
        {K::StiltLonghouse, "gold_stilt_longhouse.glb", {-7.72f, 7.72f, -3.34f, 3.51f}, 7.73f, 1, true, true},
        {K::StiltGranary, "gold_stilt_granary.glb", {-2.27f, 2.27f, -2.09f, 2.42f}, 5.83f, 1, true, true},
        {K::CommunalTowerHouse, "gold_communal_tower_house.glb", {-5.63f, 5.63f, -3.94f, 5.67f}, 15.24f, 1, true, true},
        {K::RicePoundingYard, "gold_rice_pounding_yard.glb", {-2.39f, 2.6f, -1.54f, 1.2f}, 1.68f, 1, true, true},
        {K::WovenBambooFence, "gold_woven_bamboo_fence.glb", {-3.98f, 3.98f, -0.25f, 0.25f}, 1.25f, 1, true, true},
        {K::RipeRiceField, "gold_ripe_rice_field.glb", {-6.0f, 6.0f, -4.0f, 4.0f}, 1.09f, 0, true, false},
        {K::RuinedBrickTower, "gold_ruined_brick_tower.glb", {-3.3f, 3.3f, -3.3f, 3.45f}, 11.56f, 1, true, true},
        {K::RuinedGate, "gold_ruined_gate.glb", {-3.55f, 3.55f, -2.14f, 2.52f}, 5.95f, 0, true, true},
        {K::FallenColonnade, "gold_fallen_colonnade.glb", {-5.2f, 5.2f, -1.6f, 1.6f}, 5.75f, 1, true, true},
        {K::RuinedWall, "gold_ruined_wall.glb", {-4.98f, 4.98f, -0.5f, 0.5f}, 2.52f, 1, true, true},
        {K::GuardianStatue, "gold_guardian_statue.glb", {-0.8f, 0.8f, -1.05f, 1.05f}, 2.83f, 1, true, true},
        {K::MinePortal, "gold_mine_portal.glb", {-6.9f, 6.7f, -7.2f, 0.7f}, 5.35f, 1, true, true},
        {K::MineHeadframe, "gold_mine_headframe.glb", {-2.26f, 2.26f, -4.8f, 1.76f}, 10.62f, 1, true, true},
        {K::OreCart, "gold_ore_cart.glb", {-0.9f, 0.9f, -1.5f, 1.5f}, 1.58f, 1, true, true},
        {K::TailingsHeap, "gold_tailings_heap.glb", {-2.96f, 2.72f, -2.1f, 2.32f}, 1.51f, 1, true, true},
        {K::SluiceBox, "gold_sluice_box.glb", {-3.13f, 3.0f, -0.5f, 0.5f}, 1.55f, 1, true, true},
        {K::RailTrackTile, "gold_rail_track_tile.glb", {-0.9f, 0.9f, -8.0f, 8.0f}, 0.26f, 0, false, false},
        {K::CommandTent, "gold_command_tent.glb", {-3.9f, 3.9f, -2.8f, 2.8f}, 5.34f, 1, true, true},
        {K::SoldierTent, "gold_soldier_tent.glb", {-1.4f, 1.4f, -1.6f, 1.6f}, 2.36f, 1, true, true},
        {K::PalisadeSegment, "gold_palisade_segment.glb", {-4.98f, 4.98f, -0.25f, 0.25f}, 3.99f, 1, true, true},
        {K::PalisadeGate, "gold_palisade_gate.glb", {-4.98f, 4.98f, -1.2f, 1.2f}, 8.53f, 0, true, true},
        {K::Watchtower, "gold_watchtower.glb", {-1.7f, 1.7f, -1.7f, 1.7f}, 11.13f, 1, true, true},
        {K::WeaponRack, "gold_weapon_rack.glb", {-1.15f, 1.15f, -0.59f, 0.5f}, 2.45f, 1, true, true},
        {K::WarBanner, "gold_war_banner.glb", {-0.5f, 0.5f, -0.5f, 0.5f}, 7.12f, 1, true, true},
        {K::SupplyWagon, "gold_supply_wagon.glb", {-1.0f, 1.9f, -1.7f, 1.7f}, 2.14f, 1, true, true},
        {K::DipterocarpTree, "gold_dipterocarp_tree.glb", {-0.4f, 0.4f, -0.4f, 0.4f}, 11.93f, 1, true, true},
        {K::SavannaShrub, "gold_savanna_shrub.glb", {-0.5f, 0.5f, -0.5f, 0.5f}, 3.76f, 1, true, true},
        {K::GoldenGrassTuft, "gold_golden_grass_tuft.glb", {-1.53f, 1.56f, -1.53f, 1.63f}, 1.17f, 0, false, false},
        {K::BoulderCluster, "gold_boulder_cluster.glb", {-2.4f, 2.3f, -1.6f, 1.9f}, 1.59f, 1, true, true},
        {K::TermiteMound, "gold_termite_mound.glb", {-1.25f, 1.25f, -1.25f, 1.25f}, 2.3f, 1, true, true},
        {K::LateriteRoadTile, "gold_laterite_road_tile.glb", {-3.7f, 3.7f, -8.0f, 8.0f}, 0.39f, 0, false, false},
    };
    test::expectWholeCatalog(goldenContinentAssetCatalog(), std::span<const Row>(rows), "assets/models/golden_continent/");
}

TEST(GoldenContinentAssetCatalogTest, FlatPiecesAreTheFieldTrackAndRoad)
{
    int flat = 0;
    // Walks every kind index from 0 below the kind count, so a new flat kind would change the
    // total of 3 even if the named checks still pass.
    for (uint32_t kind = 0; kind < kGoldenContinentAssetKindCount; ++kind) {
        flat += isGoldenContinentGroundOverlay(static_cast<K>(kind)) ? 1 : 0;
    }
    EXPECT_EQ(flat, 3);
    EXPECT_TRUE(isGoldenContinentGroundOverlay(K::RipeRiceField));
    EXPECT_TRUE(isGoldenContinentGroundOverlay(K::RailTrackTile));
    EXPECT_TRUE(isGoldenContinentGroundOverlay(K::LateriteRoadTile));
    // The tuft has the same integer and flags as the rail and road rows, yet must not count as a
    // ground overlay.
    EXPECT_FALSE(isGoldenContinentGroundOverlay(K::GoldenGrassTuft));
}

TEST(GoldenContinentAssetCatalogTest, GatePostsLeaveThePassageOpen)
{
    // Each gate's posts lie inside its footprint, one on each side of a gap around the centre line.
    struct Case {
        K kind;
        // Post rectangles in the gate's local frame, the same frame as its catalog footprint.
        std::span<const mekongtown::LocalFootprintRectangle> posts;
        // Half the open passage width: 2.55 gives a 5.1 m palisade passage and 2.05 a 4.1 m
        // ruined-gate passage.
        float gapHalfWidth;
    };
    const Case cases[] = {
        {K::PalisadeGate, kPalisadeGateTowerPosts, 2.55f},
        {K::RuinedGate, kRuinedGatePillarPosts, 2.05f},
    };
    for (const Case& c : cases) {
        const mekongtown::LocalFootprintRectangle& footprint =
            goldenContinentAssetCatalog()[static_cast<uint32_t>(c.kind)].footprint;
        // Exactly two posts: index 0 on the −x side ends at −gap, and index 1 on the +x side
        // starts at +gap.
        ASSERT_EQ(c.posts.size(), 2u);
        // Exact equality, so the post tables must hold these literal values rather than something
        // computed close to them.
        EXPECT_EQ(c.posts[0].maxX, -c.gapHalfWidth);
        EXPECT_EQ(c.posts[1].minX, c.gapHalfWidth);
        for (const mekongtown::LocalFootprintRectangle& post : c.posts) {
            // Each post must fit inside the footprint, for example within ±4.98 by ±1.2 for the
            // palisade gate.
            EXPECT_GE(post.minX, footprint.minX);
            EXPECT_LE(post.maxX, footprint.maxX);
            EXPECT_GE(post.minZ, footprint.minZ);
            EXPECT_LE(post.maxZ, footprint.maxZ);
        }
    }
}

} // namespace
} // namespace vendrel::quoravel::goldencontinent

/*
 * Checks the storm town's asset catalog against a hand-written table of expected rows, then checks
 * which kinds count as ground overlays and seawall pieces, and finally the fixed numbers of the
 * seawall ring. The expected rows go to the shared support helper expectWholeCatalog together with
 * the storm_town model directory. The overlay test visits every kind by casting each index from
 * zero up to kStormTownAssetKindCount, and it reads the catalog by that same index.
 */
#include "game/world/storm/StormTownAssetCatalog.h"

#include "tests/game/world/TownContentTableTestSupport.h"

#include <gtest/gtest.h>

#include <span>

namespace vendrel::quoravel::stormtown {
namespace {

using K = StormTownAssetKind;

TEST(StormTownAssetCatalogTest, EveryRowMatchesTheTownTable)
{
    using Row = test::ExpectedCatalogRow<K>;
    // There are 26 rows. Each gives a kind, its model path, a four-number footprint, a height, the
    // integer that the next test reads as colliderMode, and two flags. Both overlay rows carry
    // collider mode 0, and all four seawall rows carry 1. Most paths are bare file names.
    // NetDryingPoles is the exception: it gives a full path under golden_sand_village, the second
    // directory that the download test expects StormTown to need.
    const Row rows[] = {
        {K::BasaltCottage, "storm_basalt_cottage.glb", {-4.02f, 4.02f, -3.1f, 3.58f}, 4.79f, 1, true, true},
        {K::HarborMasterHouse, "storm_harbor_master_house.glb", {-5.57f, 5.57f, -3.85f, 4.56f}, 7.71f, 1, true, true},
        {K::BoatShed, "storm_boat_shed.glb", {-5.07f, 5.07f, -4.15f, 4.13f}, 5.25f, 1, true, true},
        {K::SignalTower, "storm_signal_tower.glb", {-2.4f, 2.4f, -2.4f, 2.4f}, 16.5f, 1, true, true},
        {K::SeaShrine, "storm_sea_shrine.glb", {-3.8f, 3.8f, -4.07f, 5.0f}, 5.17f, 1, true, true},
        {K::StoneWell, "storm_stone_well.glb", {-1.62f, 1.62f, -1.45f, 1.77f}, 3.25f, 1, true, true},
        {K::GarlicBed, "storm_garlic_bed.glb", {-4.24f, 4.25f, -2.7f, 2.7f}, 0.64f, 0, true, false},
        {K::SandbagBarrier, "storm_sandbag_barrier.glb", {-2.36f, 2.36f, -1.35f, 0.92f}, 1.0f, 1, true, true},
        {K::SupplyCache, "storm_supply_cache.glb", {-2.18f, 2.32f, -0.9f, 1.28f}, 1.21f, 1, true, true},
        {K::RopeAnchorRack, "storm_rope_anchor_rack.glb", {-1.57f, 1.57f, -1.14f, 1.2f}, 1.96f, 1, true, true},
        {K::CrabTrapStack, "storm_crab_trap_stack.glb", {-1.38f, 1.21f, -1.06f, 1.06f}, 1.48f, 1, true, true},
        {K::DryStoneFence, "storm_dry_stone_fence.glb", {-4.08f, 4.0f, -0.41f, 0.41f}, 1.01f, 1, true, true},
        {K::NetDryingPoles, "assets/models/golden_sand_village/gsand_net_drying_poles.glb", {-3.06f, 3.06f, -0.3f, 0.3f}, 2.3f, 1, true, true},
        {K::RiprapBoulders, "storm_riprap_boulders.glb", {-2.81f, 2.91f, -1.63f, 1.39f}, 1.42f, 1, true, true},
        {K::HarborSegment, "storm_harbor_segment.glb", {-5.0f, 5.0f, -10.0f, 10.0f}, 0.26f, 0, false, false},
        {K::MooredFishingBoat, "storm_moored_fishing_boat.glb", {-4.2f, 4.2f, -1.46f, 1.46f}, 1.36f, 0, false, true},
        {K::BreakwaterPier, "storm_breakwater_pier.glb", {-1.98f, 1.98f, -1.4f, 12.98f}, 4.43f, 0, false, true},
        {K::Slipway, "storm_slipway.glb", {-1.2f, 1.77f, -3.7f, 8.01f}, 1.12f, 0, false, true},
        {K::SeaAlmondTree, "storm_sea_almond_tree.glb", {-0.35f, 0.35f, -0.35f, 0.35f}, 8.76f, 1, true, true},
        {K::ScrewPine, "storm_screw_pine.glb", {-0.6f, 0.6f, -0.6f, 0.6f}, 4.64f, 1, true, true},
        {K::WindsweptScrub, "storm_windswept_scrub.glb", {-1.71f, 1.89f, -1.14f, 1.35f}, 0.4f, 0, false, true},
        {K::SeawallSegment, "storm_seawall_segment.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 3.79f, 1, false, true},
        {K::SeawallCornerBastion, "storm_seawall_corner_bastion.glb", {-2.45f, 2.45f, -2.45f, 2.45f}, 7.2f, 1, false, true},
        {K::SeawallGate, "storm_seawall_gate.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 6.79f, 1, false, true},
        {K::HarborSeaGate, "storm_harbor_sea_gate.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 7.5f, 1, false, true},
        {K::CobbleLaneTile, "storm_cobble_lane_tile.glb", {-3.7f, 3.7f, -8.0f, 8.0f}, 0.12f, 0, false, false},
    };
    // The storm_town directory goes in as the third argument, next to the bare file names of the
    // rows.
    test::expectWholeCatalog(stormTownAssetCatalog(), std::span<const Row>(rows), "assets/models/storm_town/");
}

TEST(StormTownAssetCatalogTest, OverlaysAreTheHarbourWaterAndLaneTiles)
{
    const StormTownAssetCatalog& catalog = stormTownAssetCatalog();
    int overlays = 0;
    int seawall = 0;
    // Walking raw indices works only while the kinds run contiguously from zero to
    // kStormTownAssetKindCount. The catalog is indexed by the same integer.
    for (uint32_t kind = 0; kind < kStormTownAssetKindCount; ++kind) {
        const K k = static_cast<K>(kind);
        if (isStormTownGroundOverlay(k)) {
            ++overlays;
            EXPECT_FALSE(catalog[kind].castsShadow) << kind;
            EXPECT_EQ(catalog[kind].colliderMode, 0u) << kind;
        }
        if (isStormTownSeawallPiece(k)) {
            ++seawall;
            EXPECT_EQ(catalog[kind].colliderMode, 1u) << kind;
        }
        // Every solid kind of this town collides by its footprint.
        EXPECT_LE(catalog[kind].colliderMode, 1u) << kind;
    }
    // Counting as well as naming pins the sets exactly. A third overlay kind or a fifth seawall
    // kind would fail here, even though the named checks below would still pass.
    EXPECT_EQ(overlays, 2);
    EXPECT_TRUE(isStormTownGroundOverlay(K::HarborSegment));
    EXPECT_TRUE(isStormTownGroundOverlay(K::CobbleLaneTile));
    EXPECT_EQ(seawall, 4);
    for (K k : {K::SeawallSegment, K::SeawallCornerBastion, K::SeawallGate, K::HarborSeaGate}) {
        EXPECT_TRUE(isStormTownSeawallPiece(k));
    }
}

// EXPECT_EQ compares these floats exactly, so each literal must match the constant bit for bit.
TEST(StormTownAssetCatalogTest, SeawallRingIsTheSquareAroundTheHarbour)
{
    EXPECT_EQ(kStormTownSeawallRing.halfSize, 97.3f);
    EXPECT_EQ(kStormTownSeawallRing.segmentLength, 10.0f);
    // Worked example: 19 segments of 10 m, centred from −90 to 90, cover −95 to 95 along each
    // side. The corner bastions at ±97.5 sit just past the wall line at 97.3.
    EXPECT_EQ(kStormTownSeawallRing.segmentsPerSide, 19u);
    EXPECT_EQ(kStormTownSeawallRing.cornerPosition, 97.5f);
    // This 0.9 equals the half-depth of the seawall segment and gate footprints in the catalog,
    // which run from −0.9 to 0.9.
    EXPECT_EQ(kStormTownSeawallRing.wallRadius, 0.9f);
}

} // namespace
} // namespace vendrel::quoravel::stormtown

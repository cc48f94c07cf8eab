/*
 * Checks the golden sand village asset catalog against a full expected table, the two kind
 * predicates for ground overlays and enclosure pieces, and the fixed constants of the ring. The
 * first test hands every expected row to expectWholeCatalog together with a folder prefix; the
 * coconut palm row alone gives a full path under another folder. The second walks each kind by
 * index to count and check overlays and enclosure kinds. The third pins the ring numbers that the
 * placements table and the spawner's four wall capsules both rely on.
 */
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"

#include "tests/game/world/TownContentTableTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <string>

namespace vendrel::quoravel::goldensandvillage {
namespace {

using K = GoldenSandVillageAssetKind;

TEST(GoldenSandVillageAssetCatalogTest, EveryRowMatchesTheVillageTable)
{
    using Row = test::ExpectedCatalogRow<K>;
    // Each row gives the kind, its model file, four footprint bounds read as minX, maxX, minZ,
    // maxZ (the spawner test's junk capsule uses ±6.5 along x and ±2.36 along z), a size value,
    // the collider mode and two flags. The last flag is false only in the three overlay rows, and
    // the overlay test below requires castsShadow to be false for exactly those kinds.
    const Row rows[] = {
        {K::WeightedThatchCottage, "gsand_weighted_thatch_cottage.glb", {-3.98f, 3.99f, -2.99f, 3.38f}, 4.79f, 1, true, true},
        {K::FishSauceMerchantHouse, "gsand_fish_sauce_merchant_house.glb", {-6.29f, 6.29f, -3.9f, 6.6f}, 6.05f, 1, true, true},
        {K::FishSauceBarrelShed, "gsand_fish_sauce_barrel_shed.glb", {-4.23f, 4.22f, -3.13f, 3.13f}, 5.72f, 1, true, true},
        {K::NetMendingShelter, "gsand_net_mending_shelter.glb", {-3.73f, 3.73f, -2.9f, 2.9f}, 4.92f, 1, true, true},
        {K::WhaleTemple, "gsand_whale_temple.glb", {-4.8f, 4.8f, -4.82f, 6.38f}, 6.07f, 1, true, true},
        {K::FishDryingRack, "gsand_fish_drying_rack.glb", {-2.05f, 2.05f, -1.1f, 0.84f}, 1.91f, 1, true, true},
        {K::BasketBoatStack, "gsand_basket_boat_stack.glb", {-1.5f, 1.52f, -1.5f, 1.5f}, 2.07f, 1, true, true},
        {K::NetDryingPoles, "gsand_net_drying_poles.glb", {-3.06f, 3.06f, -0.3f, 0.3f}, 2.3f, 1, true, true},
        {K::SandWell, "gsand_sand_well.glb", {-1.24f, 4.37f, -1.25f, 1.6f}, 3.15f, 1, true, true},
        {K::DragonFruitPlot, "gsand_dragon_fruit_plot.glb", {-3.34f, 3.46f, -2.06f, 2.08f}, 1.86f, 1, true, true},
        {K::CactusHedge, "gsand_cactus_hedge.glb", {-4.14f, 4.39f, -0.81f, 0.75f}, 2.24f, 1, true, true},
        {K::SaltHeap, "gsand_salt_heap.glb", {-1.68f, 1.74f, -1.44f, 1.3f}, 1.71f, 1, true, true},
        {K::FishSauceJarYard, "gsand_fish_sauce_jar_yard.glb", {-1.9f, 1.9f, -1.4f, 1.4f}, 1.55f, 1, true, true},
        {K::BeachedFishingJunk, "gsand_beached_fishing_junk.glb", {-6.5f, 6.5f, -2.36f, 2.36f}, 9.8f, 1, true, true},
        {K::LagoonSegment, "gsand_lagoon_segment.glb", {-5.0f, 5.0f, -9.0f, 9.0f}, 0.61f, 0, false, false},
        {K::BasketBoat, "gsand_basket_boat.glb", {-1.31f, 1.14f, -1.14f, 1.14f}, 0.45f, 0, false, true},
        {K::LagoonJetty, "gsand_lagoon_jetty.glb", {-1.0f, 1.0f, -1.41f, 9.09f}, 1.55f, 0, false, true},
        {K::StakeFishWeir, "gsand_stake_fish_weir.glb", {-4.04f, 4.04f, -3.05f, 4.04f}, 1.44f, 0, false, true},
        {K::PlankFootbridge, "gsand_plank_footbridge.glb", {-0.83f, 0.83f, -10.08f, 10.07f}, 1.95f, 0, false, true},
        {K::SaltPan, "gsand_salt_pan.glb", {-5.0f, 5.0f, -5.0f, 5.0f}, 0.31f, 0, false, false},
        {K::CasuarinaTree, "gsand_casuarina_tree.glb", {-0.4f, 0.4f, -0.4f, 0.4f}, 10.7f, 1, true, true},
        {K::CoconutPalm, "assets/models/mekong_town/mekong_coconut_palm.glb", {-0.35f, 0.35f, -0.35f, 0.35f}, 12.0f, 1, true, true},
        {K::DuneScrub, "gsand_dune_scrub.glb", {-1.95f, 1.42f, -1.91f, 1.95f}, 0.53f, 0, false, true},
        {K::CasuarinaWindbreak, "gsand_casuarina_windbreak.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 12.0f, 1, false, true},
        {K::DuneCorner, "gsand_dune_corner.glb", {-2.45f, 2.45f, -2.45f, 2.45f}, 12.5f, 1, false, true},
        {K::VillageGate, "gsand_village_gate.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 12.0f, 1, false, true},
        {K::LagoonMouthWeir, "gsand_lagoon_mouth_weir.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 4.8f, 1, false, true},
        {K::SandLaneTile, "gsand_sand_lane_tile.glb", {-3.7f, 3.7f, -8.0f, 8.0f}, 0.08f, 0, false, false},
    };
    test::expectWholeCatalog(goldenSandVillageAssetCatalog(), std::span<const Row>(rows), "assets/models/golden_sand_village/");
}

TEST(GoldenSandVillageAssetCatalogTest, OverlaysAreTheFlatShadowlessPieces)
{
    const GoldenSandVillageAssetCatalog& catalog = goldenSandVillageAssetCatalog();
    int overlays = 0;
    int enclosure = 0;
    // The loop goes by numeric index, so catalog[kind] reads the same entry that the predicates
    // judge for the cast kind.
    for (uint32_t kind = 0; kind < kGoldenSandVillageAssetKindCount; ++kind) {
        const K k = static_cast<K>(kind);
        if (isGoldenSandVillageGroundOverlay(k)) {
            ++overlays;
            EXPECT_FALSE(catalog[kind].castsShadow) << kind;
            // Overlays must also have collider mode 0, which is why the spawner test sees the same
            // 581 colliders when only overlay models are loaded.
            EXPECT_EQ(catalog[kind].colliderMode, 0u) << kind;
        }
        enclosure += isGoldenSandVillageEnclosure(k) ? 1 : 0;
    }
    // Exact counts pin both sets: three overlays and four enclosure kinds, each named below. A
    // kind added to either predicate therefore fails here even if its own checks pass.
    EXPECT_EQ(overlays, 3);
    EXPECT_TRUE(isGoldenSandVillageGroundOverlay(K::LagoonSegment));
    EXPECT_TRUE(isGoldenSandVillageGroundOverlay(K::SaltPan));
    EXPECT_TRUE(isGoldenSandVillageGroundOverlay(K::SandLaneTile));
    EXPECT_EQ(enclosure, 4);
    for (K k : {K::CasuarinaWindbreak, K::DuneCorner, K::VillageGate, K::LagoonMouthWeir}) {
        EXPECT_TRUE(isGoldenSandVillageEnclosure(k));
    }
}

TEST(GoldenSandVillageAssetCatalogTest, RingIsTheSquareOfWindbreaks)
{
    // These values fit together. 21 segments 10 m apart span −100 to 100 along a side, as the
    // placements test checks. The corners sit at 107.5, and walls 109 m out with radius 0.9 match
    // the spawner's ring capsules.
    EXPECT_EQ(kGoldenSandVillageRing.halfSize, 109.0f);
    EXPECT_EQ(kGoldenSandVillageRing.segmentLength, 10.0f);
    EXPECT_EQ(kGoldenSandVillageRing.segmentsPerSide, 21u);
    EXPECT_EQ(kGoldenSandVillageRing.cornerPosition, 107.5f);
    EXPECT_EQ(kGoldenSandVillageRing.wallRadius, 0.9f);
}

} // namespace
} // namespace vendrel::quoravel::goldensandvillage

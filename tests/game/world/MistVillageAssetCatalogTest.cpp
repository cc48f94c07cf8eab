/*
 * Checks the mist village asset catalog against literal expectations. It compares each kind's
 * model path, four footprint bounds, height and flags. It checks how many footprint capsules the
 * shared collider planner makes for each kind, which kinds count as ground overlays or enclosure
 * pieces, and the enclosure's four side directions and size. The catalog is indexed by a kind's
 * integer value, so the loops walk 0 to kMistVillageAssetKindCount and cast back to the enum.
 */
#include "game/world/mist/MistVillageAssetCatalog.h"

#include "game/world/TownColliderPlanning.h"

#include "tests/game/world/TownContentTableTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <string>

namespace vendrel::quoravel::mistvillage {
namespace {

using K = MistVillageAssetKind;

TEST(MistVillageAssetCatalogTest, EveryRowMatchesTheVillageTable)
{
    using Row = test::ExpectedCatalogRow<K>; // models under "assets/models/"
    // Rows run in enum order, since the whole catalog is compared row by row. Several kinds reuse
    // models from the mekong_town folder rather than mist_village.
    const Row rows[] = {
        {K::LeafHut, "mist_village/mist_leaf_hut.glb", {-3.7f, 4.05f, -3.1f, 4.4f}, 4.65f, 1, true, true},
        {K::StiltHouse, "mist_village/mist_stilt_house.glb", {-4.25f, 4.25f, -3.35f, 4.95f}, 6.25f, 1, true, true},
        {K::TimberHouse, "mist_village/mist_timber_house.glb", {-5.35f, 5.7f, -3.9f, 3.9f}, 5.8f, 1, true, true},
        {K::TeaStall, "mist_village/mist_tea_stall.glb", {-3.15f, 3.5f, -2.45f, 2.45f}, 4.0f, 1, true, true},
        {K::CreekSegment, "mist_village/mist_creek_segment.glb", {-5.0f, 5.0f, -5.4f, 5.4f}, 0.32f, 0, false, false},
        {K::MonkeyBridge, "mist_village/mist_monkey_bridge.glb", {-0.6f, 0.6f, -6.0f, 6.0f}, 2.35f, 0, false, true},
        {K::ThreePlankBoat, "mist_village/mist_three_plank_boat.glb", {-2.3f, 2.55f, -0.55f, 0.55f}, 2.4f, 0, false, true},
        {K::RiverLanding, "mist_village/mist_river_landing.glb", {-1.1f, 1.1f, -1.4f, 4.5f}, 1.45f, 0, false, true},
        {K::RicePoundingYard, "mist_village/mist_rice_pounding_yard.glb", {-2.15f, 2.1f, -1.6f, 1.6f}, 0.95f, 1, true, true},
        {K::ChickenCoop, "mist_village/mist_chicken_coop.glb", {-1.9f, 1.9f, -1.1f, 2.25f}, 2.2f, 1, true, true},
        {K::GourdTrellis, "mist_village/mist_gourd_trellis.glb", {-2.06f, 2.06f, -1.56f, 1.56f}, 2.3f, 1, true, true},
        {K::LiftNet, "mist_village/mist_lift_net.glb", {-1.82f, 1.82f, -1.4f, 5.45f}, 2.35f, 0, false, true},
        {K::HeavenAltar, "mist_village/mist_heaven_altar.glb", {-0.38f, 0.38f, -0.3f, 0.3f}, 1.9f, 1, true, true},
        {K::StrawRick, "mist_village/mist_straw_rick.glb", {-1.95f, 2.15f, -1.95f, 1.85f}, 3.7f, 1, true, true},
        {K::OutdoorKitchen, "mist_village/mist_outdoor_kitchen.glb", {-2.6f, 1.9f, -1.4f, 1.65f}, 2.8f, 1, true, true},
        {K::CoconutPalm, "mekong_town/mekong_coconut_palm.glb", {-0.35f, 0.35f, -0.35f, 0.35f}, 12.0f, 1, true, true},
        {K::BananaClump, "mekong_town/mekong_banana_clump.glb", {-0.75f, 0.75f, -0.75f, 0.75f}, 4.5f, 1, true, true},
        {K::NipaPalmCluster, "mekong_town/mekong_nipa_palm_cluster.glb", {-2.0f, 2.0f, -2.0f, 2.0f}, 5.5f, 0, false, true},
        {K::BambooGrove, "mekong_town/mekong_bamboo_grove.glb", {-1.8f, 1.8f, -1.8f, 1.8f}, 17.0f, 1, true, true},
        {K::BambooPalisade, "mist_village/mist_bamboo_palisade.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 9.6f, 1, false, true},
        {K::BambooThicketCorner, "mist_village/mist_bamboo_thicket_corner.glb", {-2.45f, 2.45f, -2.45f, 2.45f}, 9.5f, 1, false, true},
        {K::VillageGate, "mist_village/mist_village_gate.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 9.6f, 1, false, true},
        {K::CreekStakeBarrier, "mist_village/mist_creek_stake_barrier.glb", {-4.98f, 4.98f, -0.9f, 0.9f}, 10.1f, 1, false, true},
        {K::DirtRoadTile, "mekong_town/dirt_road_tile.glb", {-3.7f, 3.7f, -8.0f, 8.0f}, 0.3f, 0, false, false},
    };
    // The "assets/models/" prefix is handed over so that each short path in the rows is compared
    // against the catalog's full path.
    test::expectWholeCatalog(mistVillageAssetCatalog(), std::span<const Row>(rows), "assets/models/");
}

// What one placement of each kind adds through its footprint rule. The enclosure kinds add none: the
// spawner leaves them to the enclosure walls (checked there).
TEST(MistVillageAssetCatalogTest, FootprintCapsulesPerKind)
{
    // Counts are indexed by kind value. Zeros sit at the creek (4), bridge, boat, landing, lift
    // net, nipa palm (17) and road (23). The zeros at 19 to 22 are never read, because the loop
    // skips enclosure pieces.
    const size_t expected[kMistVillageAssetKindCount] = {5, 6, 6, 4, 0, 0, 0, 0, 3, 3, 3, 0,
                                                         1, 3, 3, 1, 1, 0, 3, 0, 0, 0, 0, 0};
    const MistVillageAssetCatalog& catalog = mistVillageAssetCatalog();
    for (uint32_t kind = 0; kind < kMistVillageAssetKindCount; ++kind) {
        if (isMistVillageEnclosurePiece(static_cast<K>(kind))) {
            continue;
        }
        std::vector<Collider> capsules;
        // Every kind is planned at a default-constructed placement, so the count depends only on
        // its catalog spec.
        mekongtown::appendCollidersForSpec(capsules, catalog[kind], {}, 0.4f, {});
        EXPECT_EQ(capsules.size(), expected[kind]) << "kind " << kind;
    }
    // A leaf hut: five strips of radius 0.75 across its 7.5 m depth, each running 3.125 m either way
    // along local X.
    std::vector<Collider> hut;
    // Index 0 is LeafHut. Its footprint runs from −3.1 to 4.4, a depth of 7.5; five strips give
    // 1.5 each, so radius 0.75. Its width runs from −3.7 to 4.05, or 7.75; half of that less the
    // radius is 3.875 − 0.75 = 3.125.
    mekongtown::appendCollidersForSpec(hut, catalog[0], {}, 0.4f, {});
    for (const Collider& c : hut) {
        EXPECT_NEAR(c.radius, 0.75f, 1e-6f);
        EXPECT_NEAR(c.halfSegment.x, 3.125f, 1e-5f);
        EXPECT_EQ(c.halfSegment.z, 0.0f);
    }
}

TEST(MistVillageAssetCatalogTest, OnlyTheCreekAndRoadAreGroundOverlays)
{
    for (uint32_t kind = 0; kind < kMistVillageAssetKindCount; ++kind) {
        const K k = static_cast<K>(kind);
        // Kind 4 is CreekSegment and kind 23 is DirtRoadTile. Kinds 19 to 22 are the palisade,
        // thicket corner, gate and stake barrier, which are contiguous in the enum.
        EXPECT_EQ(isMistVillageGroundOverlay(k), kind == 4 || kind == 23) << kind;
        EXPECT_EQ(isMistVillageEnclosurePiece(k), kind >= 19 && kind <= 22) << kind;
    }
}

TEST(MistVillageAssetCatalogTest, EnclosureSidesAreSouthNorthWestEast)
{
    // Each row holds dirX, dirZ and yaw for south, north, west and east in turn: south faces −z at
    // yaw 0, north faces +z at π, west faces −x at π/2 and east faces +x at −π/2. Directions
    // compare exactly; yaws compare within float tolerance.
    const float rows[4][3] = {{0, -1, 0}, {0, 1, 3.14159265f}, {-1, 0, 3.14159265f / 2}, {1, 0, -3.14159265f / 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kEnclosureSides[i].dirX, rows[i][0]) << i;
        EXPECT_EQ(kEnclosureSides[i].dirZ, rows[i][1]) << i;
        EXPECT_FLOAT_EQ(kEnclosureSides[i].yaw, rows[i][2]) << i;
    }
    // A half size of 59 puts the walls at ±59, where the placement table's wall pieces stand.
    EXPECT_EQ(kMistVillageEnclosure.halfSize, 59.0f);
    EXPECT_EQ(kMistVillageEnclosure.wallRadius, 0.9f);
}

} // namespace
} // namespace vendrel::quoravel::mistvillage

/*
 * Checks the White Stone town asset catalog against fixed expectations: each kind's full row
 * through the shared whole-catalog helper, the overlay and rampart predicates counted over every
 * kind value, and each field of the rampart ring record.
 */
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"

#include "tests/game/world/TownContentTableTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <string>

namespace vendrel::quoravel::whitestonetown {
namespace {

using K = WhiteStoneTownAssetKind;

// There is one row per kind, 25 in all, and the helper gets them with the folder the model files
// sit under. The flag pairs set a few kinds apart: only the grass tuft and the avenue tile have
// both false, the pond has only the first set, and the three rampart kinds have only the second
// set.
TEST(WhiteStoneTownAssetCatalogTest, EveryRowMatchesTheTownTable)
{
    using Row = test::ExpectedCatalogRow<K>;
    // clang-format off
    const Row rows[] = {
        {K::MasonHouse, "wstone_mason_house.glb", {-4.78f, 4.78f, -3.56f, 4.21f}, 5.61f, 1, true, true},
        {K::MarbleMerchantHouse, "wstone_marble_merchant_house.glb", {-6.33f, 6.33f, -3.87f, 6.46f}, 9.53f, 1, true, true},
        {K::CarvingWorkshop, "wstone_carving_workshop.glb", {-5.28f, 5.28f, -3.56f, 3.56f}, 5.57f, 1, true, true},
        {K::WhiteStoneTemple, "wstone_white_stone_temple.glb", {-8.03f, 8.03f, -6.53f, 9.1f}, 10.36f, 1, true, true},
        {K::SevenTierStupa, "wstone_seven_tier_stupa.glb", {-2.9f, 2.9f, -2.9f, 2.9f}, 15.45f, 1, true, true},
        {K::StoneWell, "wstone_stone_well.glb", {-1.53f, 1.53f, -1.35f, 1.68f}, 3.47f, 1, true, true},
        {K::LimeKiln, "wstone_lime_kiln.glb", {-3.4f, 3.93f, -2.3f, 2.53f}, 4.2f, 1, true, true},
        {K::TimberCrane, "wstone_timber_crane.glb", {-2.0f, 2.7f, -2.4f, 2.6f}, 6.83f, 1, true, true},
        {K::StoneSled, "wstone_stone_sled.glb", {-0.85f, 0.85f, -1.7f, 2.0f}, 1.33f, 1, true, true},
        {K::MarbleBlockStack, "wstone_marble_block_stack.glb", {-1.6f, 2.94f, -1.04f, 1.71f}, 1.66f, 1, true, true},
        {K::StatueYard, "wstone_statue_yard.glb", {-2.8f, 2.8f, -1.7f, 1.7f}, 2.28f, 1, true, true},
        {K::StoneLantern, "wstone_stone_lantern.glb", {-0.75f, 0.75f, -0.75f, 0.75f}, 2.91f, 1, true, true},
        {K::JuniperPlanter, "wstone_juniper_planter.glb", {-0.75f, 0.75f, -0.75f, 0.75f}, 2.54f, 1, true, true},
        {K::BalustradeFence, "wstone_balustrade_fence.glb", {-4.13f, 4.13f, -0.25f, 0.25f}, 1.17f, 1, true, true},
        {K::RubbleHeap, "wstone_rubble_heap.glb", {-1.79f, 1.73f, -1.81f, 1.66f}, 0.55f, 0, true, true},
        {K::FrangipaniTree, "wstone_frangipani_tree.glb", {-0.8f, 0.8f, -0.8f, 0.8f}, 4.87f, 1, true, true},
        {K::WhiteRockOutcrop, "wstone_white_rock_outcrop.glb", {-1.71f, 1.86f, -1.64f, 1.79f}, 2.24f, 1, true, true},
        {K::GrassTuft, "wstone_grass_tuft.glb", {-1.02f, 1.07f, -0.78f, 1.03f}, 0.26f, 0, false, false},
        {K::HalfMoonPond, "wstone_half_moon_pond.glb", {-6.64f, 6.64f, -3.54f, 3.52f}, 0.3f, 0, true, false},
        {K::LotusFountain, "wstone_lotus_fountain.glb", {-3.9f, 3.9f, -3.9f, 3.9f}, 4.1f, 1, true, true},
        {K::QuarryCliff, "wstone_quarry_cliff.glb", {-8.02f, 8.02f, -3.9f, 6.39f}, 7.56f, 1, true, true},
        {K::RampartSegment, "wstone_rampart_segment.glb", {-4.0f, 4.0f, -0.9f, 0.9f}, 6.04f, 1, false, true},
        {K::RampartCornerTower, "wstone_rampart_corner_tower.glb", {-2.45f, 2.45f, -2.45f, 2.45f}, 9.77f, 1, false, true},
        {K::VaultedGate, "wstone_vaulted_gate.glb", {-4.0f, 4.0f, -0.9f, 0.9f}, 9.66f, 1, false, true},
        {K::FlagstoneAvenueTile, "wstone_flagstone_avenue_tile.glb", {-3.5f, 3.5f, -4.0f, 4.0f}, 0.1f, 0, false, false},
    };
    // clang-format on
    test::expectWholeCatalog(whiteStoneTownAssetCatalog(), std::span<const Row>(rows), "assets/models/white_stone_town/");
}

// Counting over all kinds, and also naming the kinds that must be true, pins each set exactly
// rather than just checking that it holds the named members.
TEST(WhiteStoneTownAssetCatalogTest, OverlaysAreThePondAndTheAvenueTile)
{
    int overlays = 0;
    int rampart = 0;
    // This walks kind values from 0 up to kWhiteStoneTownAssetKindCount − 1 and casts each one, so
    // it relies on the kinds being numbered from zero without gaps.
    for (uint32_t kind = 0; kind < kWhiteStoneTownAssetKindCount; ++kind) {
        overlays += isWhiteStoneTownGroundOverlay(static_cast<K>(kind)) ? 1 : 0;
        rampart += isWhiteStoneTownRampartKind(static_cast<K>(kind)) ? 1 : 0;
    }
    // With both named kinds true, a count of 2 leaves no room for a third. Marking any other kind
    // as an overlay would raise it to 3 and fail.
    EXPECT_EQ(overlays, 2);
    EXPECT_TRUE(isWhiteStoneTownGroundOverlay(K::HalfMoonPond));
    EXPECT_TRUE(isWhiteStoneTownGroundOverlay(K::FlagstoneAvenueTile));
    // In the same way, three named rampart kinds and a count of 3 mean no other kind may answer
    // true.
    EXPECT_EQ(rampart, 3);
    EXPECT_TRUE(isWhiteStoneTownRampartKind(K::RampartSegment));
    EXPECT_TRUE(isWhiteStoneTownRampartKind(K::RampartCornerTower));
    EXPECT_TRUE(isWhiteStoneTownRampartKind(K::VaultedGate));
}

TEST(WhiteStoneTownAssetCatalogTest, RampartRingRecord)
{
    // Equality here is exact, so any change to the record must be copied into this test. The
    // numbers fit the placement table's ring: 15 pieces 8 m long, centred from −56 to 56, span 120
    // m. The walls stand at ±62.3 and the corner towers at ±62.5.
    EXPECT_EQ(kWhiteStoneRampartRing.halfSize, 62.3f);
    EXPECT_EQ(kWhiteStoneRampartRing.segmentLength, 8.0f);
    EXPECT_EQ(kWhiteStoneRampartRing.segmentsPerSide, 15u);
    EXPECT_EQ(kWhiteStoneRampartRing.cornerPosition, 62.5f);
    EXPECT_EQ(kWhiteStoneRampartRing.wallRadius, 0.9f);
}

} // namespace
} // namespace vendrel::quoravel::whitestonetown

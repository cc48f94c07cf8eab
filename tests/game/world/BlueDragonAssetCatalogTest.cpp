/*
 * Checks the blue dragon asset catalog from blueDragonAssetCatalog(). Each of its 32 kinds must
 * have a model in the continent folder, no far model and a footprint with positive width and
 * depth. Ten chosen rows must match the expected values through the shared row helper. Collider
 * mode and shadow casting must follow from the ground-overlay, gate-like and fern groupings.
 */
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"

#include "tests/game/world/TownContentTableTestSupport.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace vendrel::quoravel::bluedragon {
namespace {

TEST(BlueDragonAssetCatalogTest, EveryKindHasAModelInTheTownFolderAndNoFarModel)
{
    const BlueDragonAssetCatalog& catalog = blueDragonAssetCatalog();
    ASSERT_EQ(catalog.size(), 32u);
    for (uint32_t kind = 0; kind < catalog.size(); ++kind) {
        ASSERT_NE(catalog[kind].modelPath, nullptr) << kind;
        // rfind starting at position 0 can only match at the very start, so it returns 0 exactly
        // when the path begins with the prefix and npos otherwise.
        EXPECT_EQ(std::string(catalog[kind].modelPath).rfind("assets/models/blue_dragon_continent/dragon_", 0), 0u)
            << kind;
        EXPECT_EQ(catalog[kind].lodModelPath, nullptr) << kind;
        // The check needs exact equality with zero, so any nonzero distance fails, however small.
        EXPECT_EQ(catalog[kind].lodDistance, 0.0f) << kind;
        // Strict less-than also rejects a footprint of zero width.
        EXPECT_LT(catalog[kind].footprint.minX, catalog[kind].footprint.maxX) << kind;
        EXPECT_LT(catalog[kind].footprint.minZ, catalog[kind].footprint.maxZ) << kind;
    }
}

TEST(BlueDragonAssetCatalogTest, RowsMatchTheTownTable)
{
    using Row = test::ExpectedCatalogRow<BlueDragonAssetKind>;
    const Row rows[] = {
        {BlueDragonAssetKind::JadeSanctum, "dragon_jade_sanctum.glb",
         {-9.15f, 9.15f, -9.15f, 9.15f}, 13.52f, 1, true, true},
        {BlueDragonAssetKind::CaveMouth, "dragon_cave_mouth.glb", {-6.2f, 6.8f, -5.8f, 3.4f}, 9.39f, 1, true, true},
        {BlueDragonAssetKind::RibArch, "dragon_rib_arch.glb", {-4.3f, 4.3f, -4.6f, 4.6f}, 7.4f, 0, false, true},
        {BlueDragonAssetKind::LotusPond, "dragon_lotus_pond.glb", {-5.0f, 5.0f, -3.5f, 3.5f}, 1.39f, 0, false, false},
        {BlueDragonAssetKind::FortressGatehouse, "dragon_fortress_gatehouse.glb",
         {-4.98f, 4.98f, -1.5f, 1.5f}, 9.55f, 0, false, true},
        {BlueDragonAssetKind::SpearRack, "dragon_spear_rack.glb", {-1.7f, 1.7f, -0.45f, 0.6f}, 3.05f, 1, true, true},
        {BlueDragonAssetKind::ArecaPalm, "dragon_areca_palm.glb", {-0.8f, 1.1f, -1.0f, 0.2f}, 11.93f, 1, true, true},
        {BlueDragonAssetKind::GiantFern, "dragon_giant_fern.glb", {-1.5f, 1.7f, -1.2f, 1.3f}, 1.03f, 0, false, false},
        {BlueDragonAssetKind::TeaTerrace, "dragon_tea_terrace.glb", {-6.0f, 6.0f, -4.0f, 4.0f}, 0.75f, 0, true, false},
        {BlueDragonAssetKind::FlagstoneRoadTile, "dragon_flagstone_road_tile.glb",
         {-3.0f, 3.0f, -6.0f, 6.0f}, 0.26f, 0, false, false},
    };
    // The rows hold only file names, and the folder prefix is passed to the helper alongside them.
    test::expectCatalogRows(blueDragonAssetCatalog(), std::span<const Row>(rows),
                            "assets/models/blue_dragon_continent/");
}

TEST(BlueDragonAssetCatalogTest, ModeZeroKindsAreTheFlatPiecesFernAndGateLikeKinds)
{
    const BlueDragonAssetCatalog& catalog = blueDragonAssetCatalog();
    int flat = 0;
    for (uint32_t kind = 0; kind < catalog.size(); ++kind) {
        const auto k = static_cast<BlueDragonAssetKind>(kind);
        const bool gateLike = k == BlueDragonAssetKind::RibArch || k == BlueDragonAssetKind::FortressGatehouse ||
                              k == BlueDragonAssetKind::TripleGate;
        // Kinds in any of these groups must have collider mode 0; for example, the RibArch row
        // expects mode 0 yet still casts a shadow.
        const bool noCollider = isBlueDragonGroundOverlay(k) || gateLike || k == BlueDragonAssetKind::GiantFern;
        EXPECT_EQ(catalog[kind].colliderMode, noCollider ? 0u : 1u) << kind;
        // Flat pieces and ferns cast no shadow; everything else does.
        EXPECT_EQ(catalog[kind].castsShadow, !(isBlueDragonGroundOverlay(k) || k == BlueDragonAssetKind::GiantFern))
            << kind;
        flat += isBlueDragonGroundOverlay(k) ? 1 : 0;
    }
    // Exactly four kinds are ground overlays, so adding or removing one breaks this count.
    EXPECT_EQ(flat, 4);
}

} // namespace
} // namespace vendrel::quoravel::bluedragon

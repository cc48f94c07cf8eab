/*
 * Checks the 185-entry mist village placement table. The table is built in a fixed order: road
 * tiles, creek segments, bridges, boats, landings, lift nets and nipa palms, then the homesteads
 * from index 46, the tea stall, loose trees, the four enclosure walls and the four thicket
 * corners. Selected rows are spot-checked. Every homestead piece is recomputed from its house
 * origin and a rotated local offset, and every wall piece from its side and its slot. The shared
 * table suite then checks the per-kind counts.
 */
#include "game/world/mist/MistVillagePlacements.h"

#include "game/world/mist/MistVillageAssetCatalog.h"
#include "tests/game/world/TownContentTableTestSupport.h"
#include "tests/game/world/TownTableSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace vendrel::quoravel::mistvillage {
namespace {

using K = MistVillageAssetKind;

constexpr float kPi = 3.14159265f;

// Where each step of the table begins.
constexpr size_t kFirstHomesteadPiece = 46;
// 46 plus 4 leaf homesteads × 5 pieces, 3 timber × 7 and 6 stilt × 4 gives 46 + 20 + 21 + 24 =
// 111.
constexpr size_t kTeaStall = 111;
// The loose trees fill 112 to 136.
constexpr size_t kFirstWallPiece = 137;
// Four walls of 11 pieces take 137 + 44 = 181; the four corners then end the table at 184.
constexpr size_t kFirstCorner = 181;

TEST(MistVillagePlacementsTest, StepsFollowTheVillageLayoutInOrder)
{
    const std::vector<MistVillagePlacement>& table = mistVillagePlacements();
    ASSERT_EQ(table.size(), 185u);
    using Expected = test::ExpectedPlacementRow<K>;
    // Each row holds an index, kind, x, z and yaw. Only selected indices are listed, and the gaps
    // are covered by the other tests.
    const Expected rows[] = {
        {0, K::DirtRoadTile, -48.0f, -8.0f, kPi / 2},
        {6, K::DirtRoadTile, 48.0f, -8.0f, kPi / 2},
        {7, K::DirtRoadTile, -4.0f, 4.0f, 0.0f},
        {9, K::DirtRoadTile, -4.0f, 36.0f, 0.0f},
        {10, K::CreekSegment, -55.0f, -30.0f, 0.0f},
        {21, K::CreekSegment, 55.0f, -30.0f, 0.0f},
        {22, K::MonkeyBridge, -24.0f, -30.0f, 0.0f},
        {23, K::MonkeyBridge, 14.0f, -30.0f, 0.0f},
        {24, K::ThreePlankBoat, -40.0f, -31.0f, 0.2f},
        {27, K::ThreePlankBoat, 48.0f, -29.4f, 2.9f},
        {28, K::RiverLanding, -32.0f, -24.2f, kPi},
        {30, K::RiverLanding, 52.0f, -24.2f, kPi},
        {31, K::LiftNet, -16.0f, -23.5f, kPi},
        {32, K::LiftNet, 28.0f, -23.5f, kPi},
        {33, K::NipaPalmCluster, -56.0f, -38.5f, 0.0f},
        {42, K::NipaPalmCluster, 56.0f, -38.5f, 0.0f},
        {43, K::NipaPalmCluster, -36.0f, -22.5f, 0.0f},
        {45, K::NipaPalmCluster, 56.0f, -22.5f, 0.0f},
        // The first leaf-hut homestead at (−20, 5) turned by π.
        {46, K::LeafHut, -20.0f, 5.0f, kPi},
        {47, K::ChickenCoop, -13.5f, 5.0f, kPi},
        {48, K::StrawRick, -27.5f, 6.0f, kPi},
        {49, K::BananaClump, -16.0f, 10.5f, kPi},
        {50, K::CoconutPalm, -25.0f, 10.0f, kPi},
        // The last leaf-hut homestead, unturned at (−38, −48).
        {62, K::ChickenCoop, -44.5f, -48.0f, 0.0f},
        {66, K::TimberHouse, -44.0f, 6.0f, kPi},
        {67, K::RicePoundingYard, -44.0f, -1.5f, kPi},
        {87, K::StiltHouse, -46.0f, -17.5f, 0.0f},
        {88, K::HeavenAltar, -40.8f, -14.0f, 0.0f},
        {110, K::BananaClump, 30.0f, -49.0f, 0.0f},
        {kTeaStall, K::TeaStall, 18.0f, 3.0f, kPi},
        {112, K::CoconutPalm, -30.0f, -14.0f, 0.0f},
        {122, K::CoconutPalm, -52.0f, -42.0f, 0.0f},
        {123, K::BananaClump, 6.0f, 20.0f, 0.0f},
        {127, K::BambooGrove, -50.0f, 55.0f, 0.0f},
        {136, K::BambooGrove, 4.0f, -54.0f, 0.0f},
        {kFirstWallPiece, K::BambooPalisade, -50.0f, -59.0f, 0.0f},
        {148, K::BambooPalisade, -50.0f, 59.0f, kPi},
        {170, K::BambooPalisade, 59.0f, -50.0f, -kPi / 2},
        {174, K::VillageGate, 59.0f, -10.0f, -kPi / 2},
        {kFirstCorner, K::BambooThicketCorner, -57.5f, -57.5f, 0.0f},
        {182, K::BambooThicketCorner, -57.5f, 57.5f, 0.0f},
        {183, K::BambooThicketCorner, 57.5f, -57.5f, 0.0f},
        {184, K::BambooThicketCorner, 57.5f, 57.5f, 0.0f},
    };
    // Positions are compared within 1e-5.
    test::expectPlacementRows(table, std::span<const Expected>(rows), {.position = 1e-5f});
}

// Every homestead piece recomputed in double precision from its origin and local offset.
TEST(MistVillagePlacementsTest, HomesteadPiecesStandAroundTheirHouses)
{
    // The house's position and yaw, which every piece of its homestead shares.
    struct Origin {
        double x, z, yaw;
    };
    // The piece's offset in the house's unrotated frame.
    struct Piece {
        K kind;
        double dx, dz;
    };
    const std::vector<Origin> leafOrigins{{-20, 5, M_PI}, {34, 5, M_PI}, {18, 30, M_PI}, {-38, -48, 0}};
    const std::vector<Piece> leaf{
        {K::LeafHut, 0, 0}, {K::ChickenCoop, -6.5, 0}, {K::StrawRick, 7.5, -1}, {K::BananaClump, -4, -5.5},
        {K::CoconutPalm, 5, -5}};
    const std::vector<Origin> timberOrigins{{-44, 6, M_PI}, {-40, 32, M_PI}, {46, 26, M_PI}};
    const std::vector<Piece> timber{{K::TimberHouse, 0, 0},     {K::RicePoundingYard, 0, 7.5},
                                    {K::GourdTrellis, -8.5, 1}, {K::HeavenAltar, 3.5, 5.2},
                                    {K::OutdoorKitchen, 9, -1}, {K::CoconutPalm, -7, -5},
                                    {K::BananaClump, 7, -5.5}};
    const std::vector<Origin> stiltOrigins{{-46, -17.5, 0}, {-2, -17.5, 0}, {40, -17.5, 0},
                                           {-22, 44, M_PI},  {40, 44, M_PI},  {24, -46.5, 0}};
    const std::vector<Piece> stilt{
        {K::StiltHouse, 0, 0}, {K::HeavenAltar, 5.2, 3.5}, {K::OutdoorKitchen, -7.5, 0}, {K::BananaClump, 6, -2.5}};

    const std::vector<MistVillagePlacement>& table = mistVillagePlacements();
    size_t index = kFirstHomesteadPiece;
    // The groups are visited in table order (leaf, then timber, then stilt), and index runs on
    // across all three.
    for (const auto& [origins, pieces] : {std::pair{leafOrigins, leaf}, std::pair{timberOrigins, timber},
                                         std::pair{stiltOrigins, stilt}}) {
        for (const Origin& o : origins) {
            for (const Piece& piece : pieces) {
                // This stops at the end of the table instead of reading past it when a group is
                // longer than expected.
                ASSERT_LT(index, table.size());
                const MistVillagePlacement& p = table[index];
                EXPECT_EQ(p.kind, piece.kind) << index;
                // The offset is rotated by the house yaw. At the first leaf hut (−20, 5, π), the
                // straw rick's (7.5, −1) lands at x = −20 − 7.5 = −27.5 and z = 5 + 1 = 6,
                // matching row 48.
                EXPECT_NEAR(p.placement.x, o.x + piece.dx * std::cos(o.yaw) + piece.dz * std::sin(o.yaw), 1e-4) << index;
                EXPECT_NEAR(p.placement.z, o.z - piece.dx * std::sin(o.yaw) + piece.dz * std::cos(o.yaw), 1e-4) << index;
                EXPECT_NEAR(p.placement.yaw, o.yaw, 1e-6) << index;
                ++index;
            }
        }
    }
    // The homesteads must end exactly where the tea stall begins.
    EXPECT_EQ(index, kTeaStall);
}

// The east and west walls, from z = −50 northward: two palisades, the stake barrier over the creek, a
// palisade, the gate on the road, six palisades. The north and south walls are palisades throughout.
TEST(MistVillagePlacementsTest, EnclosureWallsHaveGateAndBarrierOnlyEastAndWest)
{
    const std::vector<MistVillagePlacement>& table = mistVillagePlacements();
    const K P = K::BambooPalisade;
    // These are the east and west slots in order of rising z, from −50 to 50.
    const std::array<K, 11> sideRun{P, P, K::CreekStakeBarrier, P, K::VillageGate, P, P, P, P, P, P};
    struct Side {
        float x;    // NaN: the offset runs along x
        float z;    // NaN: the offset runs along z
        float yaw;
    };
    const float along = std::nanf("");
    // South, north, west and east, in the same order as kEnclosureSides. NaN marks the axis that
    // the slot offset runs along.
    const Side sides[] = {{along, -59.0f, 0.0f}, {along, 59.0f, kPi}, {-59.0f, along, kPi / 2}, {59.0f, along, -kPi / 2}};
    for (size_t s = 0; s < 4; ++s) {
        for (size_t m = 0; m < 11; ++m) {
            // Each side takes 11 consecutive entries. For example, the east side's slot 4 is 137 +
            // 33 + 4 = 174, the gate row above.
            const size_t index = kFirstWallPiece + s * 11 + m;
            const MistVillagePlacement& p = table[index];
            // Slot m sits at 10m − 50. Slot 2 falls at −30, the creek's z, and slot 4 at −10.
            const float o = static_cast<float>(m) * 10.0f - 50.0f;
            // A NaN z is tested with isnan because NaN never compares equal.
            const bool eastWest = std::isnan(sides[s].z);
            EXPECT_EQ(p.kind, eastWest ? sideRun[m] : P) << index;
            // Exact comparison holds because every coordinate here is a whole multiple of 10 or
            // ±59.
            EXPECT_EQ(p.placement.x, eastWest ? sides[s].x : o) << index;
            EXPECT_EQ(p.placement.z, eastWest ? o : sides[s].z) << index;
            EXPECT_FLOAT_EQ(p.placement.yaw, sides[s].yaw) << index;
        }
    }
}

using test::TownTableTest;

// Per-kind counts run in enum order and sum to 185. The 40 palisades are the 44 wall slots less
// two gates and two barriers.
INSTANTIATE_TEST_SUITE_P(
    Town, TownTableTest,
    ::testing::Values(test::townTableRow<K, &mistVillagePlacements, &mistVillageAssetCatalog>(
        "MistRiversideVillage", 185u, {4, 6, 3, 1, 12, 2, 4, 3, 3, 4, 3, 2, 9, 4, 9, 18, 17, 13, 10, 40, 4, 2, 2, 10})),
    test::townTableRowName);


} // namespace
} // namespace vendrel::quoravel::mistvillage

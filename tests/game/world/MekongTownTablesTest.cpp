/*
 * Checks the Mekong asset catalog and the two placement tables against fixed expectations. Each
 * catalog entry must equal the one row of its kind across three source spec tables. Sample rows
 * pin model paths, LOD switches, footprints, heights, collider modes and flags, and index-based
 * rules fix which kinds cast shadows or carry auxFlag. The placement tests check per-kind counts,
 * sample rows at their computed positions, the countryside cell rules, the empty zone inside the
 * moat, the road axes and the hill ring. They also check that each table is built once and
 * returned by reference.
 */
#include "game/world/mekong/MekongTownAssetCatalog.h"
#include "game/world/mekong/MekongTownPlacements.h"

#include "tests/game/world/TownContentTableTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::quoravel::mekongtown {
namespace {

using K = MekongTownAssetKind;
using Expected = test::ExpectedPlacementRow<K>;

// π and π/2 rounded to float; rows using them are compared within a tolerance.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// Compares every spec field. A null LOD path on either side requires both to be null, and non-null
// paths compare by content. The footprint compares bytewise, so each float must match bit for bit;
// 0 and −0 differ.
void expectSameSpec(const MekongTownAssetSpec& a, const MekongTownAssetSpec& b)
{
    EXPECT_STREQ(a.modelPath, b.modelPath);
    if (a.lodModelPath == nullptr || b.lodModelPath == nullptr) {
        EXPECT_EQ(a.lodModelPath, b.lodModelPath);
    } else {
        EXPECT_STREQ(a.lodModelPath, b.lodModelPath);
    }
    EXPECT_EQ(a.lodDistance, b.lodDistance);
    EXPECT_EQ(std::memcmp(&a.footprint, &b.footprint, sizeof(a.footprint)), 0);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.colliderMode, b.colliderMode);
    EXPECT_EQ(a.auxFlag, b.auxFlag);
    EXPECT_EQ(a.castsShadow, b.castsShadow);
}

// Counts how often each kind index appears across the three source tables; each must appear
// exactly once, so the tables split the kinds between them. A failing ASSERT_LT leaves only the
// current check call.
TEST(MekongTownAssetCatalogTest, EveryEntryEqualsTheRowOfItsKindInItsSourceTable)
{
    const MekongTownAssetCatalog& catalog = mekongTownAssetCatalog();
    std::array<int, kMekongTownAssetKindCount> seen{};
    const auto check = [&](std::span<const MekongTownAssetSpecRow> rows) {
        for (const MekongTownAssetSpecRow& row : rows) {
            const uint32_t kind = static_cast<uint32_t>(row.kind);
            ASSERT_LT(kind, catalog.size());
            SCOPED_TRACE(kind);
            ++seen[kind];
            expectSameSpec(catalog[kind], row.spec);
        }
    };
    check(kMekongTownStreetAssetSpecs);
    check(kMekongTownCitadelAndLandmarkSpecs);
    check(kMekongTownOutskirtSpecs);
    for (int count : seen) {
        EXPECT_EQ(count, 1);
    }
    // The street table ends with the paving the road plan lays.
    EXPECT_EQ(kMekongTownStreetAssetSpecs[10].kind, K::BrickRoadTile);
    EXPECT_EQ(kMekongTownStreetAssetSpecs[11].kind, K::BrickPlazaTile);
    EXPECT_EQ(kMekongTownStreetAssetSpecs[12].kind, K::BluestoneRoadCurb);
    // The catalog is one object for the whole run.
    EXPECT_EQ(&mekongTownAssetCatalog(), &catalog);
}

// Model names are relative to the town folder. A null farModel means no LOD model, and farSwitch
// is then 0.
struct CatalogCase {
    K kind;
    const char* model;
    const char* farModel;
    float farSwitch;
    LocalFootprintRectangle footprint;
    float height;
    uint32_t colliderMode;
    bool auxFlag;
    bool castsShadow;
};

TEST(MekongTownAssetCatalogTest, RowsCarryTheTownsModelsFootprintsAndRules)
{
    const CatalogCase cases[] = {
        {K::Shophouse, "mekong_shophouse.glb", nullptr, 0, {-3.1f, 3.1f, -5.15f, 5.4f}, 9.2f, 1, true, true},
        {K::TownGate, "mekong_town_gate.glb", nullptr, 0, {-6.3f, 6.3f, -0.85f, 0.85f}, 6.6f, 2, false, true},
        {K::CitadelWall, "mekong_citadel_wall.glb", nullptr, 0, {-4.25f, 4.25f, -1.7f, 1.7f}, 9.8f, 0, true, true},
        {K::CitadelGatehouse, "mekong_citadel_gatehouse.glb", nullptr, 0, {-8, 8, -8.3f, 5}, 15.5f, 3, false, true},
        {K::CommunalHall, "mekong_communal_hall.glb", nullptr, 0, {-8.3f, 8.3f, -6.3f, 11.4f}, 10, 3, true, true},
        {K::OxCart, "mekong_ox_cart.glb", nullptr, 0, {-1.35f, 4.05f, -0.95f, 0.95f}, 1.8f, 1, true, true},
        {K::RicePaddyRipening, "mekong_rice_paddy_ripening.glb", "mekong_rice_paddy_ripening_lod1.glb", 55,
         {-8, 8, -8, 8}, 0.7f, 0, false, false},
        {K::BambooGrove, "mekong_bamboo_grove.glb", nullptr, 0, {-1.8f, 1.8f, -1.8f, 1.8f}, 17, 0, false, true},
        {K::MoatCorner, "mekong_moat_corner.glb", nullptr, 0, {-5, 5.8f, -5.8f, 5}, 0.8f, 0, false, false},
        {K::DirtRoadTile, "dirt_road_tile.glb", nullptr, 0, {-3.7f, 3.7f, -8, 8}, 0.3f, 0, false, false},
        {K::DistantHill, "mekong_distant_hill.glb", nullptr, 0, {-34, 34, -20, 20}, 34, 0, false, false},
        {K::BrickRoadTile, "brick_road_tile.glb", "brick_road_tile_lod1.glb", 38, {-2, 2, -2, 2}, 0.05f, 0, false,
         false},
        {K::BluestoneRoadCurb, "bluestone_road_curb.glb", nullptr, 0, {-2, 2, 0, 0.38f}, 0.1f, 0, false, false},
    };
    // model and farModel live for the whole loop body, so the c_str pointers stored in expected
    // stay valid until expectSameSpec has run.
    const std::string folder = "assets/models/mekong_town/";
    for (const CatalogCase& c : cases) {
        SCOPED_TRACE(c.model);
        MekongTownAssetSpec expected;
        const std::string model = folder + c.model;
        // The empty string is never read; lodModelPath is set to null when there is no far model.
        const std::string farModel = c.farModel != nullptr ? folder + c.farModel : "";
        expected.modelPath = model.c_str();
        expected.lodModelPath = c.farModel != nullptr ? farModel.c_str() : nullptr;
        expected.lodDistance = c.farSwitch;
        expected.footprint = c.footprint;
        expected.height = c.height;
        expected.colliderMode = c.colliderMode;
        expected.auxFlag = c.auxFlag;
        expected.castsShadow = c.castsShadow;
        expectSameSpec(mekongTownAssetCatalog()[static_cast<uint32_t>(c.kind)], expected);
    }
}

// No-shadow kinds are 22, 23, 26, 27, 29 and 33 upward. auxFlag is set for kinds below 22 except 5
// and 12.
TEST(MekongTownAssetCatalogTest, OnlyTheFlatGroundKindsStayOutOfTheShadowPass)
{
    const MekongTownAssetCatalog& catalog = mekongTownAssetCatalog();
    for (uint32_t kind = 0; kind < catalog.size(); ++kind) {
        const bool flat = kind == 22 || kind == 23 || kind == 26 || kind == 27 || kind == 29 || kind >= 33;
        EXPECT_EQ(catalog[kind].castsShadow, !flat) << kind;
        const bool aux = kind != 5 && kind != 12 && kind < 22;
        EXPECT_EQ(catalog[kind].auxFlag, aux) << kind;
        // rfind with start position 0 can only match at 0, so comparing the result with 0 is a
        // starts-with test.
        EXPECT_EQ(std::string(catalog[kind].modelPath).rfind("assets/models/mekong_town/", 0), 0u) << kind;
    }
}

// One slot per kind, 38 in all; the counts sum to 286, and kinds 22 and up never appear in the
// main table.
TEST(MekongTownPlacementsTest, MainTableHoldsEveryKindInItsCount)
{
    const std::vector<MekongTownPlacement>& table = mekongTownPlacements();
    EXPECT_EQ(table.size(), 286u);
    const std::array<size_t, 38> expected{16, 7, 11, 15, 15, 4, 1, 32, 10, 5, 64, 4, 4, 1, 1, 1, 61, 12, 4,
                                          11, 2, 5,  0,  0,  0, 0, 0, 0,  0,  0, 0,  0, 0, 0, 0, 0, 0,  0};
    test::expectKindCountsAtUnitScale<uint32_t>(table, expected);
}

// Counts not listed stay zero, including the paving kinds 35 to 37 that the road plan lays. The
// listed counts sum to 1256.
TEST(MekongTownPlacementsTest, OutskirtTableHoldsEveryKindInItsCount)
{
    const std::vector<MekongTownPlacement>& table = mekongTownOutskirtPlacements();
    EXPECT_EQ(table.size(), 1256u);
    std::array<size_t, 38> expected{};
    const std::pair<uint32_t, size_t> counts[] = {{4, 47},   {9, 47},   {16, 184}, {17, 47}, {19, 47}, {22, 295},
                                                  {23, 138}, {24, 112}, {25, 100}, {26, 48}, {27, 4},  {28, 4},
                                                  {29, 48},  {30, 9},   {31, 20},  {32, 34}, {33, 32}, {34, 40}};
    for (const auto& [kind, count] : counts) {
        expected[kind] = count;
    }
    for (uint32_t kind = 0; kind < expected.size(); ++kind) {
        EXPECT_EQ(test::countOfKind(table, kind), expected[kind]) << "kind " << kind;
    }
}

// Each row is index, kind, x, z, yaw.
TEST(MekongTownPlacementsTest, MainTableRowsStandWhereTheirStepsPutThem)
{
    const std::vector<MekongTownPlacement>& table = mekongTownPlacements();
    const test::ExpectedPlacementRow<uint32_t> rows[] = {
        {0, 0, 17.0f, 10.9f, kPi},               // first north frontage shophouse
        {3, 3, 40.0f, 7.05f, kPi},               // market stall, 1.55 + 5.5 from the avenue
        {8, 0, 17.0f, -10.9f, 0.0f},             // first south frontage shophouse
        {14, 0, 10.9f, 20.0f, -kHalfPi},         // east side of the north-south avenue
        {20, 1, -11.25f, 27.0f, kHalfPi},        // west side
        {24, 4, 60.0f, 20.0f, -kHalfPi},         // first outskirt cottage
        {31, 4, 22.0f, 38.8f, 0.0f},             // ring road, inner north: 46 − (3.7 + 3.5)
        {35, 4, 22.0f, -38.8f, kPi},             // the same slots facing south
        {39, 4, 38.8f, 22.0f, kHalfPi},          // inner east
        {43, 4, -38.8f, 22.0f, -kHalfPi},        // inner west
        {46, 2, 12.0f, 54.45f, kPi},             // outer north: 4.95 + 3.5 + 46
        {60, 6, 0.0f, 0.0f, 0.0f},               // the well
        {61, 3, 8.2f, 8.2f, -3.0f * kPi / 4.0f}, // market stall facing the well
        {62, 7, 11.3f, 11.3f, 0.0f},
        {69, 5, 0.0f, 66.0f, 0.0f},  // first gate
        {70, 5, 66.0f, 0.0f, kHalfPi},
        {71, 8, 6.5f, 69.5f, 0.0f},
        {105, 9, 66.0f, 26.0f, 0.0f},
        {109, 12, 0.0f, 81.0f, kPi}, // north gatehouse
        {110, 10, 12.25f, 81.0f, kPi},
        {111, 10, -12.25f, 81.0f, kPi},
        {125, 10, -71.75f, 81.0f, kPi},
        {126, 12, 0.0f, -81.0f, 0.0f},
        {143, 12, 81.0f, 0.0f, -kHalfPi},
        {144, 10, 81.0f, 12.25f, -kHalfPi},
        {177, 11, -81.0f, -81.0f, 0.0f},
        {180, 11, 81.0f, 81.0f, 0.0f},
        {181, 13, 61.0f, 62.5f, kPi},
        {216, 16, -62.0f, 77.6f, kPi}, // first wall-side palm
        {256, 16, 21.0f, 4.9f, -kHalfPi}, // first avenue palm
        {257, 16, 4.9f, 21.0f, 0.0f},
        {272, 17, 64.4f, 18.0f, -kHalfPi}, // banana of the first cottage yard: local (−2, −4.4) turned by −π/2
    };
    test::expectPlacementRows(table, std::span<const test::ExpectedPlacementRow<uint32_t>>(rows),
                              {1e-5f, 1e-6f});
    // The cottage at (24, −60) has yaw 0, so the straw stack's offset (3.2, −5.6) applies
    // unturned.
    const MekongTownPlacement& lastYard = table.back(); // straw stack of the cottage at (24, −60), yaw 0
    EXPECT_EQ(lastYard.kind, 19u);
    EXPECT_NEAR(lastYard.placement.x, 27.2f, 1e-5f);
    EXPECT_NEAR(lastYard.placement.z, -65.6f, 1e-5f);
}

// Rows 0–47 are the 48 moat segments, 48–51 the four corners and 52–55 the four bridges; the
// countryside cells start at row 56.
TEST(MekongTownPlacementsTest, OutskirtRowsStandWhereTheirStepsPutThem)
{
    const std::vector<MekongTownPlacement>& table = mekongTownOutskirtPlacements();
    const test::ExpectedPlacementRow<uint32_t> rows[] = {
        {0, 26, -88.0f, -101.0f, 0.0f},      // first moat segment
        {1, 26, -101.0f, -88.0f, kHalfPi},
        {47, 26, 101.0f, 88.0f, kHalfPi},    // last moat segment
        {48, 27, 101.0f, 101.0f, -kHalfPi},  // first moat corner
        {52, 28, 0.0f, -101.0f, 0.0f},       // first bridge
        {56, 22, -224.0f, -224.0f, 0.0f},    // cell (−14, −14): a plain paddy, no watch hut
    };
    test::expectPlacementRows(table, std::span<const test::ExpectedPlacementRow<uint32_t>>(rows), {1e-5f, 1e-6f});
}

// Rows of the countryside cells the tables are checked at, found by position.
const MekongTownPlacement* findOutskirt(uint32_t kind, float x, float z)
{
    // Linear scan returning the first row of the kind within 1e-4 m in both x and z, or null.
    for (const MekongTownPlacement& p : mekongTownOutskirtPlacements()) {
        if (p.kind == kind && std::fabs(p.placement.x - x) < 1e-4f && std::fabs(p.placement.z - z) < 1e-4f) {
            return &p;
        }
    }
    return nullptr;
}

TEST(MekongTownPlacementsTest, CountrysideCellsFollowTheirRules)
{
    struct Case {
        uint32_t kind;
        float x, z, yaw;
    };
    // Countryside cells are 16 m wide, so cell index −14 has its centre at −14 × 16 = −224 m and
    // cell −6 at −96 m.
    const Case cases[] = {
        // Cell (−14, −6), a cottage yard facing east, toward the town.
        {4, -224.0f, -96.0f, kHalfPi},
        {19, -229.2f, -101.2f, kHalfPi},
        {17, -219.0f, -90.8f, kHalfPi},
        {9, -218.5f, -101.5f, kHalfPi},
        // Cell (−14, −4) on the east-west canal: the palm on the south bank, a sampan.
        {29, -224.0f, -64.0f, 0.0f},
        {25, -224.0f, -70.3f, 0.0f},
        {31, -224.0f, -64.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " at " << c.x << ", " << c.z);
        const MekongTownPlacement* p = findOutskirt(c.kind, c.x, c.z);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->placement.yaw, c.yaw);
    }
    // A watch hut would stand 4.5 m east of its cell centre; cell (−14, −14) has none, consistent
    // with row 56.
    EXPECT_EQ(findOutskirt(32, -224.0f + 4.5f, -224.0f), nullptr); // no watch hut in cell (−14, −14)
}

TEST(MekongTownPlacementsTest, NothingInsideTheMoatAndOnlyRoadAndPalmsOnTheAxes)
{
    for (const MekongTownPlacement& p : mekongTownOutskirtPlacements()) {
        // r is the larger of |x| and |z|, so the rings are squares around the origin.
        const float r = std::max(std::fabs(p.placement.x), std::fabs(p.placement.z));
        // Ring 6 ends at 104 m; only the moat (101 m) and its pieces reach further in.
        if (p.kind == 26 || p.kind == 27 || p.kind == 28) {
            continue;
        }
        EXPECT_GT(r, 104.0f) << p.kind << " at " << p.placement.x << ", " << p.placement.z;
    }
    size_t onAxes = 0;
    for (const MekongTownPlacement& p : mekongTownOutskirtPlacements()) {
        // With 16 m cells, |x| or |z| below 8 m selects the centre column or row. Between 104 and
        // 232 m that is cells 7 to 14 on each of four sides, (14 − 7 + 1) × 4 = 32 road cells.
        const bool axisCell = std::fabs(p.placement.x) < 8.0f || std::fabs(p.placement.z) < 8.0f;
        const float r = std::max(std::fabs(p.placement.x), std::fabs(p.placement.z));
        if (axisCell && r > 104.0f && r < 232.0f) {
            EXPECT_TRUE(p.kind == 33 || p.kind == 16) << p.kind;
            ++onAxes;
        }
    }
    EXPECT_EQ(onAxes, 32u * 3u); // 32 road cells, a tile and two palms each
}

TEST(MekongTownPlacementsTest, HillsRingTheTownAndBuildingTwiceGivesTheSameTables)
{
    const std::vector<MekongTownPlacement>& table = mekongTownOutskirtPlacements();
    // The last 40 outskirt rows are the hills, each centred on the square of half-width 245 m.
    for (size_t i = table.size() - 40; i < table.size(); ++i) {
        const WorldPlacement& p = table[i].placement;
        EXPECT_EQ(table[i].kind, 34u);
        EXPECT_EQ(std::max(std::fabs(p.x), std::fabs(p.z)), 245.0f);
        EXPECT_GE(p.scale, 0.85f);
        EXPECT_LE(p.scale, 1.3f);
    }
    // Both tables are built once; repeated calls return the same object.
    EXPECT_EQ(&mekongTownPlacements(), &mekongTownPlacements());
    EXPECT_EQ(&mekongTownOutskirtPlacements(), &mekongTownOutskirtPlacements());
}

} // namespace
} // namespace vendrel::quoravel::mekongtown

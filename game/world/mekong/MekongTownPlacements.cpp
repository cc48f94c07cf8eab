/*
 * Builds the two placement tables of the Mekong old town by appending entries, each an asset kind
 * index with x, z, yaw and scale, to a vector through MekongWriter. buildMainTable adds the street
 * and ring-road fronts, each set back from its road by its kind's footprint depth, then the plaza,
 * gates and lanterns, the citadel, four hand-placed landmark blocks, and the palms and cottage
 * yards. buildOutskirtTable adds the moat and bridges, a 16 m countryside grid where each cell
 * picks its contents from a hash of its indices, and a ring of distant hills. Each builder runs
 * only from its accessor at the end of the file, and the order of its append calls fixes the order
 * of the entries.
 */
#include "game/world/mekong/MekongTownPlacements.h"


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vendrel::quoravel::mekongtown {

namespace {

using Kind = MekongTownAssetKind;

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// One building on a street front: its kind and its signed position along the street, measured from
// the plaza. The setback from the road comes from the kind's footprint, not from the slot.
struct FrontageSlot {
    Kind kind;
    float distance; // along the street, metres
};

// A moat corner: the signs of its x and z at kMoatDistance, and the yaw of the corner piece.
struct MoatCornerRow {
    float signX;
    float signZ;
    float yaw;
};

// Signs used for mirroring: each slot placed with these is written once at +d and once at −d.
constexpr std::array<float, 2> kBothDirectionsFromPlaza{1.0f, -1.0f};
constexpr std::array<float, 2> kBothSidesOfCenterLine{1.0f, -1.0f};

// Avenue tables hold positive distances only, and appendAvenueFrontages mirrors every slot to both
// sides of the plaza, so these four tables give 2 × (4 + 3 + 3 + 2) = 24 buildings.
constexpr std::array<FrontageSlot, 4> kEastWestAvenueNorthFrontage{{
    {Kind::Shophouse, 17.0f}, {Kind::GeneralStore, 26.0f}, {Kind::Shophouse, 34.0f}, {Kind::MarketStall, 40.0f},
}};
constexpr std::array<FrontageSlot, 3> kEastWestAvenueSouthFrontage{{
    {Kind::Shophouse, 17.0f}, {Kind::AncestralHouse, 30.0f}, {Kind::MarketStall, 40.5f},
}};
constexpr std::array<FrontageSlot, 3> kNorthSouthAvenueEastFrontage{{
    {Kind::Shophouse, 20.0f}, {Kind::GeneralStore, 33.0f}, {Kind::MarketStall, 40.5f},
}};
constexpr std::array<FrontageSlot, 2> kNorthSouthAvenueWestFrontage{{
    {Kind::AncestralHouse, 27.0f}, {Kind::MarketStall, 40.5f},
}};
// Ring-road tables are not mirrored, so they list both halves themselves with signed distances.
// This one serves both the north and the south inner front.
constexpr std::array<FrontageSlot, 4> kNorthSouthRingInnerFrontage{{
    {Kind::ThatchedCottage, 22.0f}, {Kind::Shophouse, 32.0f}, {Kind::ThatchedCottage, -22.0f}, {Kind::Shophouse, -32.0f},
}};
constexpr std::array<FrontageSlot, 4> kEastRingInnerFrontage{{
    {Kind::ThatchedCottage, 22.0f}, {Kind::MarketStall, 33.0f}, {Kind::ThatchedCottage, -22.0f},
    {Kind::MarketStall, -33.0f},
}};
// The slot at +33 stays empty: the villagers spawn there.
constexpr std::array<FrontageSlot, 3> kWestRingInnerFrontageClearOfVillagerSpawn{{
    {Kind::ThatchedCottage, 22.0f}, {Kind::ThatchedCottage, -22.0f}, {Kind::MarketStall, -33.0f},
}};
// Outer fronts are not mirrored either, so the two halves of one side may differ in kind and
// distance, as +12 and −8 do on the south side.
constexpr std::array<FrontageSlot, 4> kNorthRingOuterFrontage{{
    {Kind::GeneralStore, 12.0f}, {Kind::AncestralHouse, -12.0f}, {Kind::Shophouse, 36.0f}, {Kind::GeneralStore, -36.0f},
}};
constexpr std::array<FrontageSlot, 4> kSouthRingOuterFrontage{{
    {Kind::AncestralHouse, 12.0f}, {Kind::GeneralStore, -8.0f}, {Kind::GeneralStore, 36.0f}, {Kind::Shophouse, -36.0f},
}};
constexpr std::array<FrontageSlot, 3> kEastRingOuterFrontage{{
    {Kind::GeneralStore, 8.0f}, {Kind::Shophouse, 36.0f}, {Kind::AncestralHouse, -36.0f},
}};
constexpr std::array<FrontageSlot, 3> kWestRingOuterFrontage{{
    {Kind::Shophouse, 8.0f}, {Kind::GeneralStore, 22.0f}, {Kind::GeneralStore, -36.0f},
}};

// Each of these distances yields eight lanterns: both directions along both main streets, one on
// each side of the street.
constexpr std::array<float, 3> kStreetLanternDistancesFromPlaza{16.0f, 30.0f, 42.0f};
constexpr std::array<float, 2> kAvenuePalmDistancesFromPlaza{21.0f, 36.0f};
constexpr std::array<std::array<float, 2>, 4> kCottageYardWaterJarSpots{{
    {66.0f, 26.0f}, {-66.0f, -14.0f}, {-30.0f, 66.0f}, {30.0f, -66.0f},
}};
// Palms stand 12 m apart along each citadel side, with none within 14 m of the axis. This leaves a
// 28 m gap around the gatehouse, which spans ±8 m.
constexpr std::array<float, 10> kWallsidePalmPositionsAlongSide{-62.0f, -50.0f, -38.0f, -26.0f, -14.0f,
                                                                14.0f,  26.0f,  38.0f,  50.0f,  62.0f};
// Going round NE, NW, SW, SE, the yaw drops by π/2 each time: −π/2, π (≡ −3π/2), π/2 (≡ −5π/2), 0.
constexpr std::array<MoatCornerRow, 4> kMoatCorners{{
    {1.0f, 1.0f, -kHalfPi}, {-1.0f, 1.0f, kPi}, {-1.0f, -1.0f, kHalfPi}, {1.0f, -1.0f, 0.0f},
}};

// Raw rows give the kind as the number 4. These cottages also anchor the banana clumps and straw
// stacks in appendPalmsAndYards, so moving a cottage here moves its yard with it.
constexpr std::array<MekongTownPlacement, 7> kOutskirtCottages{{
    {4, {60.0f, 20.0f, -kHalfPi, 1.0f}}, {4, {60.0f, -24.0f, -kHalfPi, 1.0f}}, {4, {-60.0f, -20.0f, kHalfPi, 1.0f}},
    {4, {-24.0f, 60.0f, kPi, 1.0f}},     {4, {22.0f, 60.0f, kPi, 1.0f}},       {4, {-20.0f, -60.0f, 0.0f, 1.0f}},
    {4, {24.0f, -60.0f, 0.0f, 1.0f}},
}};
// Landmark blocks hold raw kind indices. Each block fills one quadrant between the ring road at 46
// m and the wall at 81 m: this one is at (+, +), the lotus pond at (−, +), the farmyard at (−, −)
// and the banyan shrine at (+, −).
constexpr std::array<MekongTownPlacement, 7> kCommunalHallBlock{{
    {13, {61.0f, 62.5f, kPi, 1.0f}}, {8, {57.0f, 50.0f, 0.0f, 1.0f}}, {8, {65.0f, 50.0f, 0.0f, 1.0f}},
    {7, {51.0f, 50.2f, 0.0f, 1.0f}}, {7, {70.5f, 50.2f, 0.0f, 1.0f}}, {16, {51.0f, 70.0f, 0.0f, 1.0f}},
    {16, {70.0f, 69.5f, -kHalfPi, 1.0f}},
}};
constexpr std::array<MekongTownPlacement, 9> kLotusPondTeaGardenBlock{{
    {14, {-60.0f, 62.5f, 0.0f, 1.0f}},  {21, {-54.0f, 52.5f, 0.0f, 1.0f}},      {21, {-61.5f, 52.5f, 0.0f, 1.0f}},
    {21, {-68.5f, 53.0f, 0.0f, 1.0f}},  {16, {-51.5f, 60.0f, kHalfPi, 1.0f}},   {16, {-68.8f, 62.0f, -kHalfPi, 1.0f}},
    {17, {-51.5f, 69.0f, 0.0f, 1.0f}},  {17, {-69.0f, 69.5f, 0.0f, 1.0f}},      {7, {-50.5f, 50.5f, 0.0f, 1.0f}},
}};
constexpr std::array<MekongTownPlacement, 12> kFarmyardBlock{{
    {19, {-55.0f, -56.0f, 0.0f, 1.0f}}, {19, {-62.0f, -59.0f, 0.0f, 1.0f}}, {19, {-67.5f, -54.5f, 0.0f, 1.0f}},
    {20, {-62.0f, -67.0f, 0.0f, 1.0f}}, {18, {-53.5f, -51.0f, 0.0f, 1.0f}}, {18, {-57.6f, -51.0f, 0.0f, 1.0f}},
    {18, {-61.7f, -51.0f, 0.0f, 1.0f}}, {18, {-65.8f, -51.0f, 0.0f, 1.0f}}, {17, {-51.5f, -69.0f, 0.0f, 1.0f}},
    {17, {-69.5f, -69.0f, 0.0f, 1.0f}}, {9, {-52.5f, -62.0f, 0.0f, 1.0f}},  {16, {-70.0f, -62.0f, -kHalfPi, 1.0f}},
}};
constexpr std::array<MekongTownPlacement, 7> kBanyanShrineBlock{{
    {15, {60.0f, -60.0f, 0.0f, 1.0f}}, {21, {52.5f, -53.0f, 0.0f, 1.0f}}, {21, {67.5f, -53.0f, 0.0f, 1.0f}},
    {20, {52.0f, -68.0f, 0.0f, 1.0f}}, {17, {69.5f, -69.5f, 0.0f, 1.0f}}, {19, {68.0f, -62.5f, 0.0f, 1.0f}},
    {7, {50.5f, -50.5f, 0.0f, 1.0f}},
}};

// Avenue fronts stand 5.5 m from the avenue centre line; ring-road fronts 3.5 m from the ring's, 46 m out.
constexpr float kAvenueFrontSetback = 5.5f;
constexpr float kRingRoadFrontSetback = 3.5f;
constexpr float kRingRoadDistance = 46.0f;
// With the 8 m gatehouse half width and eight 8.5 m walls per half side, the walls reach 8 + 68 =
// 76 m from the axis. The corner towers stand at (±81, ±81).
constexpr float kCitadelDistance = 81.0f;
constexpr float kCitadelWallLength = 8.5f;
constexpr float kGatehouseHalfWidth = 8.0f;
// 3.4 m inside the wall line.
constexpr float kWallsidePalmDistance = 77.6f;
// The moat lies outside the wall. The countryside starts with the ring 7 cells, which are centred
// 112 m out.
constexpr float kMoatDistance = 101.0f;
// Beyond the outermost countryside cells, whose centres lie at most 224 m out.
constexpr float kHillDistance = 245.0f;

// Thin append helper over the caller's vector. It keeps a reference, so it must not outlive the
// vector it writes to.
class MekongWriter {
public:
    explicit MekongWriter(std::vector<MekongTownPlacement>& out) : out(out) {}

    void at(Kind kind, float x, float z, float yaw, float scale = 1.0f)
    {
        // The kind is stored as its uint32 index, the same form the raw row tables use.
        out.push_back({static_cast<uint32_t>(kind), {x, z, yaw, scale}});
    }

    template <std::size_t N>
    void rows(const std::array<MekongTownPlacement, N>& table)
    {
        // Copies a whole constant table, keeping its row order.
        out.insert(out.end(), table.begin(), table.end());
    }

private:
    std::vector<MekongTownPlacement>& out;
};

// How far the kind's footprint reaches along its local +Z, which is its front. Callers place the
// centre this far behind the setback line so that the front lands exactly on it. The kind must lie
// within the catalog's range.
float frontDepth(Kind kind)
{
    return mekongTownAssetCatalog()[static_cast<uint32_t>(kind)].footprint.maxZ;
}

// The angle in double, rounded once, so every table entry is the float nearest the exact angle.
float angleOf(float y, float x)
{
    // Arguments follow atan2's order. angleOf(−a, −b) turns the local +Z of an item at (a, b) back
    // toward the origin; for example, a = b = 1 gives −3π/4.
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

// The world offset of local (a, b) under yaw.
GroundPoint turned(float a, float b, float yaw)
{
    // Local +Z maps to (sin yaw, cos yaw). Yaw π/2 takes (0, 1) to about (1, 0), since cos of the
    // float π/2 is about −4.4e−8 rather than 0, and yaw π takes it to (0, −1).
    const float c = static_cast<float>(std::cos(static_cast<double>(yaw)));
    const float s = static_cast<float>(std::sin(static_cast<double>(yaw)));
    return {a * c + b * s, -a * s + b * c};
}

// The north and south fronts of the east-west avenue stand at z = ±(depth + 5.5) with yaws π and
// 0. The east and west fronts of the north-south avenue stand at x = ±(depth + 5.5) with yaws −π/2
// and π/2. For example, under yaw π a front at local +depth lands at z − depth = 5.5, on the
// setback line.
void appendAvenueFrontages(MekongWriter& write)
{
    for (float s : kBothDirectionsFromPlaza) {
        for (const FrontageSlot& slot : kEastWestAvenueNorthFrontage) {
            write.at(slot.kind, s * slot.distance, frontDepth(slot.kind) + kAvenueFrontSetback, kPi);
        }
    }
    for (float s : kBothDirectionsFromPlaza) {
        for (const FrontageSlot& slot : kEastWestAvenueSouthFrontage) {
            write.at(slot.kind, s * slot.distance, -(frontDepth(slot.kind) + kAvenueFrontSetback), 0.0f);
        }
    }
    for (float s : kBothDirectionsFromPlaza) {
        for (const FrontageSlot& slot : kNorthSouthAvenueEastFrontage) {
            write.at(slot.kind, frontDepth(slot.kind) + kAvenueFrontSetback, s * slot.distance, -kHalfPi);
        }
    }
    for (float s : kBothDirectionsFromPlaza) {
        for (const FrontageSlot& slot : kNorthSouthAvenueWestFrontage) {
            write.at(slot.kind, -(frontDepth(slot.kind) + kAvenueFrontSetback), s * slot.distance, kHalfPi);
        }
    }
}

void appendRingRoadFrontages(MekongWriter& write)
{
    // inner places a building inside the 46 m ring with its front at 42.5 m. outer places one
    // outside the ring with its front at 49.5 m. The yaws below turn every front toward the ring.
    const auto inner = [](Kind kind) { return kRingRoadDistance - (frontDepth(kind) + kRingRoadFrontSetback); };
    const auto outer = [](Kind kind) { return frontDepth(kind) + kRingRoadFrontSetback + kRingRoadDistance; };
    for (const FrontageSlot& slot : kNorthSouthRingInnerFrontage) {
        write.at(slot.kind, slot.distance, inner(slot.kind), 0.0f);
    }
    for (const FrontageSlot& slot : kNorthSouthRingInnerFrontage) {
        write.at(slot.kind, slot.distance, -inner(slot.kind), kPi);
    }
    for (const FrontageSlot& slot : kEastRingInnerFrontage) {
        write.at(slot.kind, inner(slot.kind), slot.distance, kHalfPi);
    }
    // The west inner front has its own table. Its yaw −π/2 mirrors the east side's π/2.
    for (const FrontageSlot& slot : kWestRingInnerFrontageClearOfVillagerSpawn) {
        write.at(slot.kind, -inner(slot.kind), slot.distance, -kHalfPi);
    }
    for (const FrontageSlot& slot : kNorthRingOuterFrontage) {
        write.at(slot.kind, slot.distance, outer(slot.kind), kPi);
    }
    for (const FrontageSlot& slot : kSouthRingOuterFrontage) {
        write.at(slot.kind, slot.distance, -outer(slot.kind), 0.0f);
    }
    for (const FrontageSlot& slot : kEastRingOuterFrontage) {
        write.at(slot.kind, outer(slot.kind), slot.distance, -kHalfPi);
    }
    for (const FrontageSlot& slot : kWestRingOuterFrontage) {
        write.at(slot.kind, -outer(slot.kind), slot.distance, kHalfPi);
    }
}

void appendPlazaGatesAndLanterns(MekongWriter& write)
{
    // The well marks the plaza centre. Four stalls at (±8.2, ±8.2), and four lantern posts further
    // out on the same diagonals, surround it.
    write.at(Kind::BrickWell, 0.0f, 0.0f, 0.0f);
    for (float a : kBothSidesOfCenterLine) {
        for (float b : kBothSidesOfCenterLine) {
            write.at(Kind::MarketStall, 8.2f * a, 8.2f * b, angleOf(-a, -b)); // facing the well
            write.at(Kind::LanternPost, 11.3f * a, 11.3f * b, 0.0f);
        }
    }
    for (float s : kBothSidesOfCenterLine) {
        // Town gates stand 66 m out on both axes: the pair on the z axis has yaw 0, the pair on
        // the x axis π/2. Each gate gets two planters 6.5 m to either side and 3.5 m further out.
        write.at(Kind::TownGate, 0.0f, 66.0f * s, 0.0f);
        write.at(Kind::TownGate, 66.0f * s, 0.0f, kHalfPi);
        for (float c : kBothSidesOfCenterLine) {
            write.at(Kind::MaiPlanter, 6.5f * c, 69.5f * s, 0.0f);
            write.at(Kind::MaiPlanter, 69.5f * s, 6.5f * c, 0.0f);
        }
    }
    // 3 distances × 2 directions × 2 sides × 2 streets = 24 lanterns, each 4.75 m off its main
    // street's centre line.
    for (float d : kStreetLanternDistancesFromPlaza) {
        for (float a : kBothSidesOfCenterLine) {
            for (float b : kBothSidesOfCenterLine) {
                write.at(Kind::LanternPost, a * d, 4.75f * b, 0.0f);
                write.at(Kind::LanternPost, 4.75f * b, a * d, 0.0f);
            }
        }
    }
    for (const std::array<float, 2>& spot : kCottageYardWaterJarSpots) {
        write.at(Kind::WaterJarCluster, spot[0], spot[1], 0.0f);
    }
}

void appendCitadel(MekongWriter& write)
{
    // Each side gets a gatehouse on the axis at 81 m and 16 walls. With the four corner towers
    // this makes 4 × 17 + 4 = 72 pieces.
    for (const CitadelSide& side : kCitadelSides) {
        const float wallX = kCitadelDistance * side.dirX;
        const float wallZ = kCitadelDistance * side.dirZ;
        write.at(Kind::CitadelGatehouse, wallX, wallZ, side.yaw);
        // Sixteen walls per side fill the span from the gatehouse to the corner tower.
        for (int i = 0; i < 8; ++i) {
            // Wall centres start half a wall length past the gatehouse edge. i = 0 gives 0.5 × 8.5
            // + 8 = 12.25 and i = 7 gives 71.75, so the walls cover 8 to 76 m from the axis.
            const float o = (static_cast<float>(i) + 0.5f) * kCitadelWallLength + kGatehouseHalfWidth;
            for (float offset : {o, -o}) {
                // A side with nonzero dirX runs along z, so its walls step in z; the other sides
                // step in x.
                if (side.dirX != 0.0f) {
                    write.at(Kind::CitadelWall, wallX, wallZ + offset, side.yaw);
                } else {
                    write.at(Kind::CitadelWall, wallX + offset, wallZ, side.yaw);
                }
            }
        }
    }
    for (float x : {-kCitadelDistance, kCitadelDistance}) {
        for (float z : {-kCitadelDistance, kCitadelDistance}) {
            write.at(Kind::CitadelCornerTower, x, z, 0.0f);
        }
    }
}

void appendPalmsAndYards(MekongWriter& write)
{
    // 4 sides × 10 = 40 wallside palms, each turned like its wall side.
    for (const CitadelSide& side : kCitadelSides) {
        for (float p : kWallsidePalmPositionsAlongSide) {
            if (side.dirX != 0.0f) {
                write.at(Kind::CoconutPalm, kWallsidePalmDistance * side.dirX, p, side.yaw);
            } else {
                write.at(Kind::CoconutPalm, p, kWallsidePalmDistance * side.dirZ, side.yaw);
            }
        }
    }
    // Avenue palms stand at 21 and 36 m, 4.9 m off each main street's centre line. The yaw depends
    // only on the side b, so all palms on one side share a yaw.
    for (float d : kAvenuePalmDistancesFromPlaza) {
        for (float a : {1.0f, -1.0f}) {
            for (float b : {1.0f, -1.0f}) {
                write.at(Kind::CoconutPalm, a * d, 4.9f * b, b > 0.0f ? -kHalfPi : kHalfPi);
                write.at(Kind::CoconutPalm, 4.9f * b, a * d, b > 0.0f ? 0.0f : kPi);
            }
        }
    }
    // Each outskirt cottage gets a banana clump and a straw stack at fixed local offsets behind
    // its front, turned with it. For example, the cottage at (60, 20) with yaw −π/2 gets the clump
    // at about (64.4, 18) and the stack at about (65.6, 23.2).
    for (const MekongTownPlacement& cottage : kOutskirtCottages) {
        const WorldPlacement& p = cottage.placement;
        const GroundPoint banana = turned(-2.0f, -4.4f, p.yaw);
        const GroundPoint straw = turned(3.2f, -5.6f, p.yaw);
        write.at(Kind::BananaClump, p.x + banana.x, p.z + banana.z, p.yaw);
        write.at(Kind::RiceStrawStack, p.x + straw.x, p.z + straw.z, p.yaw);
    }
}

std::vector<MekongTownPlacement> buildMainTable()
{
    std::vector<MekongTownPlacement> out;
    // 286 is the exact count: 24 avenue fronts, 7 cottages, 29 ring-road fronts, 49 plaza, gate
    // and lantern pieces, 72 citadel pieces, 35 block rows, and 70 palms and yard props.
    out.reserve(286);
    MekongWriter write(out);
    // The call order fixes each entry's index in the returned table.
    appendAvenueFrontages(write);
    write.rows(kOutskirtCottages);
    appendRingRoadFrontages(write);
    appendPlazaGatesAndLanterns(write);
    appendCitadel(write);
    write.rows(kCommunalHallBlock);
    write.rows(kLotusPondTeaGardenBlock);
    write.rows(kFarmyardBlock);
    write.rows(kBanyanShrineBlock);
    appendPalmsAndYards(write);
    return out;
}

void appendMoatAndBridges(MekongWriter& write)
{
    // Twelve segments per moat side, 16 m apart and centred from −88 to 88. None is centred on an
    // axis; the bridges at 0 stand between the segments at ±8.
    for (int n = 0; n < 12; ++n) {
        const float h = -88.0f + 16.0f * static_cast<float>(n);
        for (float s : {-1.0f, 1.0f}) {
            write.at(Kind::MoatSegment, h, kMoatDistance * s, 0.0f);
            write.at(Kind::MoatSegment, kMoatDistance * s, h, kHalfPi);
        }
    }
    for (const MoatCornerRow& corner : kMoatCorners) {
        write.at(Kind::MoatCorner, kMoatDistance * corner.signX, kMoatDistance * corner.signZ, corner.yaw);
    }
    for (float s : {-1.0f, 1.0f}) {
        write.at(Kind::StoneArchBridge, 0.0f, kMoatDistance * s, 0.0f);
        write.at(Kind::StoneArchBridge, kMoatDistance * s, 0.0f, kHalfPi);
    }
}

// 0.85 to 1.2 in steps of 0.0875, picked by k.
float jitterScale(uint32_t k)
{
    // Example: k = 7 gives 7 % 5 = 2, and 2 × 0.0875 + 0.85 = 1.025. Callers shift the hash by
    // different amounts so that props within one cell can get different scales.
    return static_cast<float>(k % 5u) * 0.35f * 0.25f + 0.85f;
}

float signOf(int v)
{
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// One 16 m countryside cell outside the moat; (w, h) is its outward axis, theta the yaw toward the town.
void appendCountrysideCell(MekongWriter& write, int i, int j)
{
    // ring is the cell's Chebyshev distance from the centre, counted in cells. appendCountryside
    // passes only rings 7 to 14.
    const int ring = std::max(std::abs(i), std::abs(j));
    const float t = 16.0f * static_cast<float>(i);
    const float u = 16.0f * static_cast<float>(j);
    // Negative indices wrap to large unsigned values and the products wrap mod 2^32; both are well
    // defined. The next line folds the high bits down so that the low-bit tests below (o & 1, o %
    // 3, and so on) also depend on them.
    const uint32_t hash = (static_cast<uint32_t>(i) * 73856093u) ^ (static_cast<uint32_t>(j) * 19349663u);
    const uint32_t o = hash ^ (hash >> 13);
    // (w, h) is the unit axis of the side the cell lies on; on a diagonal, where |i| == |j|, the x
    // side wins. Example: cell (9, −3) gives w = 1, h = 0 and theta = atan2(−1, −0) = −π/2, the
    // yaw of the east citadel side.
    const bool alongZ = std::abs(j) > std::abs(i);
    const float w = alongZ ? 0.0f : signOf(i);
    const float h = alongZ ? signOf(j) : 0.0f;
    const float theta = angleOf(-w, -h);

    // Cells on an axis continue the roads past the bridges and end here. i and j are never both 0
    // here, because ring is at least 7.
    if (i == 0) {
        write.at(Kind::DirtRoadTile, 0.0f, u, 0.0f);
        for (float s : {-1.0f, 1.0f}) {
            // Here h is ±1, so whatever its sign the two palms stand at x = −5.8 and 5.8, one on
            // each side of the road.
            write.at(Kind::CoconutPalm, -5.8f * s * h, u, s, jitterScale(o >> 2));
        }
        return;
    }
    if (j == 0) {
        write.at(Kind::DirtRoadTile, t, 0.0f, kHalfPi);
        for (float s : {-1.0f, 1.0f}) {
            write.at(Kind::CoconutPalm, t, 5.8f * s * w, kHalfPi + s, jitterScale(o >> 2));
        }
        return;
    }
    if (ring == 7) { // the bank beyond the moat
        // The grove sits 3 m outward at 1.35 times the jitter scale, which gives 1.15 to 1.62. The
        // nipa cluster sits 3 m inward and 4.5 m to one side.
        write.at(Kind::BambooGrove, t + 3.0f * w, u + 3.0f * h, theta, jitterScale(o) * 1.35f);
        write.at(Kind::NipaPalmCluster, t - 3.0f * w - 4.5f * h, u - 3.0f * h + 4.5f * w, theta);
        return;
    }
    if (ring == 8) {
        // Ring 8 gets a grove at the cell centre and two palms 3.5 m outward, 4.5 m to either
        // side, with yaws theta ± 1.
        write.at(Kind::BambooGrove, t, u, theta, jitterScale(o >> 3));
        for (float s : {-1.0f, 1.0f}) {
            write.at(Kind::CoconutPalm, t + 3.5f * w - 4.5f * s * h, u + 3.5f * h + 4.5f * s * w, theta + s,
                     jitterScale(o >> 5));
        }
        return;
    }
    // Past ring 8, a cell in column |i| = 4 or row |j| = 4 holds a canal piece; both cannot hold
    // at once, because ring is at least 9 here. The lowest hash bit picks the side for the nipa
    // cluster. A sampan comes when o % 3 == 0, otherwise a monkey bridge when o % 4 == 0,
    // otherwise neither.
    const bool canalNorthSouth = std::abs(i) == 4;
    if (canalNorthSouth || std::abs(j) == 4) {
        const float yaw = canalNorthSouth ? kHalfPi : 0.0f;
        const float side = (o & 1u) != 0 ? 6.3f : -6.3f;
        write.at(Kind::CanalSegment, t, u, yaw);
        if (canalNorthSouth) {
            write.at(Kind::NipaPalmCluster, t + side, u, yaw);
        } else {
            write.at(Kind::NipaPalmCluster, t, u + side, yaw);
        }
        if (o % 3u == 0) {
            write.at(Kind::Sampan, t, u, yaw);
        } else if (o % 4u == 0) {
            write.at(Kind::MonkeyBridge, t, u, yaw);
        }
        return;
    }
    // Any remaining cell is a cottage yard when o % 11 == 0. The straw stack, banana clump and
    // water jars sit 5.2 to 5.5 m off the cottage, both along and across the outward axis.
    if (o % 11u == 0) { // a cottage yard
        write.at(Kind::ThatchedCottage, t, u, theta);
        write.at(Kind::RiceStrawStack, t + 5.2f * w - 5.2f * h, u + 5.2f * h + 5.2f * w, theta);
        write.at(Kind::BananaClump, t - 5.0f * w + 5.2f * h, u - 5.0f * h - 5.2f * w, theta);
        write.at(Kind::WaterJarCluster, t - 5.5f * w - 5.5f * h, u - 5.5f * h + 5.5f * w, theta);
        return;
    }
    // A watch hut needs o % 9 == 0, which implies o % 3 == 0, so huts only stand on ripening
    // paddies. Paddies keep yaw 0.
    write.at(o % 3u == 0 ? Kind::RicePaddyRipening : Kind::RicePaddy, t, u, 0.0f);
    if (o % 9u == 0) {
        write.at(Kind::FieldWatchHut, t + 4.5f * w - 4.5f * h, u + 4.5f * h + 4.5f * w, theta);
    }
}

void appendCountryside(MekongWriter& write)
{
    // 29 × 29 = 841 cells, minus the 13 × 13 = 169 inside the moat, leaves 672 countryside cells.
    for (int i = -14; i <= 14; ++i) {
        for (int j = -14; j <= 14; ++j) {
            if (std::max(std::abs(i), std::abs(j)) > 6) { // rings 0 to 6 lie inside the moat
                appendCountrysideCell(write, i, j);
            }
        }
    }
}

// A hill at (x, z) facing the town with base yaw `yaw`, its jitter and scale hashed from its position.
void appendHill(MekongWriter& write, float x, float z, float yaw)
{
    // The hash works as in the countryside cells, but on the truncated coordinates and with z
    // offset by 977. The jitter maps (o >> 4) % 7 to −0.25 to 0.25 rad in steps of 1/12. The scale
    // maps o % 7 to 0.85 to 1.3 in steps of 0.075; for example, o % 7 = 3 gives 1.075.
    const uint32_t g = (static_cast<uint32_t>(static_cast<int32_t>(x)) * 73856093u) ^
                       ((static_cast<uint32_t>(static_cast<int32_t>(z)) + 977u) * 19349663u);
    const uint32_t o = g ^ (g >> 13);
    const float jitter = (static_cast<float>((o >> 4) % 7u) / 6.0f - 0.5f) * 2.0f * 0.25f;
    const float scale = static_cast<float>(o % 7u) * 0.45f / 6.0f + 0.85f;
    write.at(Kind::DistantHill, x, z, yaw + jitter, scale);
}

void appendDistantHills(MekongWriter& write)
{
    // Nine hills per side, 56 m apart from −224 to 224, plus one at each corner turned toward the
    // centre: 40 hills in all.
    for (int k = -4; k <= 4; ++k) {
        const float c = 56.0f * static_cast<float>(k);
        appendHill(write, c, kHillDistance, kPi);
        appendHill(write, c, -kHillDistance, 0.0f);
        appendHill(write, kHillDistance, c, -kHalfPi);
        appendHill(write, -kHillDistance, c, kHalfPi);
    }
    for (float m : {-1.0f, 1.0f}) {
        for (float n : {-1.0f, 1.0f}) {
            appendHill(write, kHillDistance * m, kHillDistance * n, angleOf(-m, -n));
        }
    }
}

std::vector<MekongTownPlacement> buildOutskirtTable()
{
    std::vector<MekongTownPlacement> out;
    // A capacity hint only: the number of countryside entries depends on the hashes.
    out.reserve(1256);
    MekongWriter write(out);
    appendMoatAndBridges(write);
    appendCountryside(write);
    appendDistantHills(write);
    return out;
}

} // namespace

// Defined outside the anonymous namespace because the header declares it extern. appendCitadel and
// appendPalmsAndYards iterate it.
const std::array<CitadelSide, 4> kCitadelSides{{
    {0.0f, 1.0f, kPi}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, -kHalfPi}, {-1.0f, 0.0f, kHalfPi},
}};

const std::vector<MekongTownPlacement>& mekongTownPlacements()
{
    // Concurrent first calls wait for this single build, since function-local statics are
    // initialized only once.
    static const std::vector<MekongTownPlacement> kPlacements = [] { return buildMainTable(); }();
    return kPlacements;
}

const std::vector<MekongTownPlacement>& mekongTownOutskirtPlacements()
{
    static const std::vector<MekongTownPlacement> kPlacements = [] { return buildOutskirtTable(); }();
    return kPlacements;
}

} // namespace vendrel::quoravel::mekongtown

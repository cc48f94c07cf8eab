/*
 * Builds the village's placement table once, in a fixed order. A writer over one vector appends
 * the road, the creek and the river pieces. Homestead templates are then stamped straight into the
 * same vector, and the tea stall, the free-standing trees and the enclosure pieces and corners
 * follow. Every position comes from constant coordinate tables or small index formulas, so the
 * table is the same on every run.
 */
#include "game/world/mist/MistVillagePlacements.h"

#include "game/world/HomesteadStamping.h"
#include "game/world/VillagePlacementWriter.h"

#include <array>
#include <span>

namespace vendrel::quoravel::mistvillage {

namespace {

using Kind = MistVillageAssetKind;
using mekongtown::WorldPlacement;
using PlacementWriter = village::VillagePlacementWriter<Kind>;
using Piece = village::HomesteadPiece<Kind>;

// Yaw kPi turns a row half round. The east-west road tiles use kHalfPi, while the branch tiles
// laid along z use yaw 0.
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi * 0.5f;

// The road runs east-west along z = −8 with a branch north along x = −4; the creek along z = −30.
constexpr float kRoadLineZ = -8.0f;
constexpr float kRoadBranchX = -4.0f;
constexpr float kCreekLineZ = -30.0f;

constexpr std::array<float, 2> kMonkeyBridgeCrossingX{-24.0f, 14.0f};
constexpr std::array<float, 3> kRiverLandingX{-32.0f, 22.0f, 52.0f};
constexpr std::array<float, 2> kLiftNetX{-16.0f, 28.0f};
// The south-bank clusters stand at z = −38.5, 8.5 m south of the creek line. The north-bank
// clusters stand at z = −22.5, 7.5 m north of it.
constexpr std::array<float, 10> kSouthBankNipaX{-56.0f, -46.0f, -34.0f, -14.0f, -4.0f,
                                                6.0f,   22.0f,  34.0f,  46.0f,  56.0f};
constexpr std::array<float, 3> kNorthBankNipaX{-36.0f, 10.0f, 56.0f};

// Each row is x, z, yaw and scale. Every z stays within 1 m of the creek line at −30, and the yaws
// lie near 0 or near π.
constexpr std::array<WorldPlacement, 4> kMooredBoats{{
    {-40.0f, -31.0f, 0.2f, 1.0f}, {-8.0f, -29.2f, -0.15f, 1.0f}, {30.0f, -31.2f, 0.2f, 1.0f},
    {48.0f, -29.4f, 2.9f, 1.0f},
}};
// The three origins north of the road use yaw π. The origin at z = −48, south of the creek, uses
// yaw 0.
constexpr std::array<WorldPlacement, 4> kLeafHutHomesteadOrigins{{
    {-20.0f, 5.0f, kPi, 1.0f}, {34.0f, 5.0f, kPi, 1.0f}, {18.0f, 30.0f, kPi, 1.0f}, {-38.0f, -48.0f, 0.0f, 1.0f},
}};
constexpr std::array<WorldPlacement, 3> kTimberHouseHomesteadOrigins{{
    {-44.0f, 6.0f, kPi, 1.0f}, {-40.0f, 32.0f, kPi, 1.0f}, {46.0f, 26.0f, kPi, 1.0f},
}};
// The first three stilt houses sit at z = −17.5, between the road at −8 and the creek at −30.
constexpr std::array<WorldPlacement, 6> kStiltHouseHomesteadOrigins{{
    {-46.0f, -17.5f, 0.0f, 1.0f}, {-2.0f, -17.5f, 0.0f, 1.0f}, {40.0f, -17.5f, 0.0f, 1.0f},
    {-22.0f, 44.0f, kPi, 1.0f},   {40.0f, 44.0f, kPi, 1.0f},   {24.0f, -46.5f, 0.0f, 1.0f},
}};

// Each piece is a kind, an x and z offset and a yaw, relative to the homestead origin. The house
// is the first piece, at (0, 0, 0).
constexpr std::array<Piece, 5> kLeafHutHomestead{{
    {Kind::LeafHut, 0.0f, 0.0f, 0.0f},
    {Kind::ChickenCoop, -6.5f, 0.0f, 0.0f},
    {Kind::StrawRick, 7.5f, -1.0f, 0.0f},
    {Kind::BananaClump, -4.0f, -5.5f, 0.0f},
    {Kind::CoconutPalm, 5.0f, -5.0f, 0.0f},
}};
constexpr std::array<Piece, 7> kTimberHouseHomestead{{
    {Kind::TimberHouse, 0.0f, 0.0f, 0.0f},
    {Kind::RicePoundingYard, 0.0f, 7.5f, 0.0f},
    {Kind::GourdTrellis, -8.5f, 1.0f, 0.0f},
    {Kind::HeavenAltar, 3.5f, 5.2f, 0.0f},
    {Kind::OutdoorKitchen, 9.0f, -1.0f, 0.0f},
    {Kind::CoconutPalm, -7.0f, -5.0f, 0.0f},
    {Kind::BananaClump, 7.0f, -5.5f, 0.0f},
}};
constexpr std::array<Piece, 4> kStiltHouseHomestead{{
    {Kind::StiltHouse, 0.0f, 0.0f, 0.0f},
    {Kind::HeavenAltar, 5.2f, 3.5f, 0.0f},
    {Kind::OutdoorKitchen, -7.5f, 0.0f, 0.0f},
    {Kind::BananaClump, 6.0f, -2.5f, 0.0f},
}};

constexpr std::array<std::array<float, 2>, 11> kVillageCoconutPalmSpots{{
    {-30.0f, -14.0f}, {-20.0f, -14.0f}, {16.0f, -14.0f}, {24.0f, -14.0f}, {52.0f, -14.0f}, {-9.5f, -2.0f},
    {2.0f, -2.0f}, {12.0f, 16.0f}, {-10.0f, 20.0f}, {0.0f, 52.0f}, {-52.0f, -42.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kVillageBananaClumpSpots{{
    {6.0f, 20.0f}, {-14.0f, 30.0f}, {30.0f, 50.0f}, {44.0f, -42.0f},
}};
constexpr std::array<std::array<float, 2>, 10> kVillageBambooGroveSpots{{
    {-50.0f, 55.0f}, {-32.0f, 55.0f}, {-12.0f, 55.0f}, {8.0f, 55.0f}, {28.0f, 55.0f}, {50.0f, 55.0f},
    {-12.0f, -50.0f}, {-56.0f, -52.0f}, {52.0f, -52.0f}, {4.0f, -54.0f},
}};

void appendRoad(PlacementWriter& write)
{
    // The centres are (i + 0.5) · 16 − 56. For example, i = 0 gives −48 and i = 6 gives 48, so the
    // seven tiles step 16 m apart.
    for (int i = 0; i < 7; ++i) {
        write.at(Kind::DirtRoadTile, (static_cast<float>(i) + 0.5f) * 16.0f - 56.0f, kRoadLineZ, kHalfPi);
    }
    for (int i = 0; i < 3; ++i) {
        // The branch tiles sit at z = 4, 20 and 36 on x = −4.
        write.at(Kind::DirtRoadTile, kRoadBranchX, static_cast<float>(i) * 16.0f + 4.0f, 0.0f);
    }
}

void appendCreek(PlacementWriter& write)
{
    for (int i = 0; i < 12; ++i) {
        // The twelve segment centres step 10 m, from −55 (i = 0) to 55 (i = 11).
        write.at(Kind::CreekSegment, (static_cast<float>(i) + 0.5f) * 10.0f - 60.0f, kCreekLineZ, 0.0f);
    }
    for (float x : kMonkeyBridgeCrossingX) {
        write.at(Kind::MonkeyBridge, x, kCreekLineZ, 0.0f);
    }
    write.placements(Kind::ThreePlankBoat, kMooredBoats);
    for (float x : kRiverLandingX) {
        write.at(Kind::RiverLanding, x, -24.2f, kPi);
    }
    for (float x : kLiftNetX) {
        write.at(Kind::LiftNet, x, -23.5f, kPi);
    }
    for (float x : kSouthBankNipaX) {
        write.at(Kind::NipaPalmCluster, x, -38.5f, 0.0f);
    }
    for (float x : kNorthBankNipaX) {
        write.at(Kind::NipaPalmCluster, x, -22.5f, 0.0f);
    }
}

void appendHomesteads(std::vector<MistVillagePlacement>& out)
{
    // stampHomesteads is given the vector itself rather than the writer. Because the writer was
    // built over this same vector, these rows come after the creek rows.
    village::stampHomesteads<Kind>(out, kLeafHutHomestead, kLeafHutHomesteadOrigins);
    village::stampHomesteads<Kind>(out, kTimberHouseHomestead, kTimberHouseHomesteadOrigins);
    village::stampHomesteads<Kind>(out, kStiltHouseHomestead, kStiltHouseHomesteadOrigins);
}

// Along the north and south sides every piece is a palisade; on the east and west sides the piece whose
// span holds the road line is the gate and the one over the creek line the stake barrier.
Kind sideWallPieceAt(float o)
{
    // With 10 m pieces, half is 5, so a piece centred at o covers the half-open span [o − 5, o +
    // 5). A line that lies exactly on the border between two pieces therefore belongs only to the
    // upper piece. Example: a piece at o = −10 holds the road line −8, and a piece at o = −30
    // holds the creek line −30.
    const float half = kMistVillageEnclosure.segmentLength * 0.5f;
    // The road test comes first, so a piece whose span held both lines would be a gate.
    if (o - half <= kRoadLineZ && kRoadLineZ < o + half) {
        return Kind::VillageGate;
    }
    if (o - half <= kCreekLineZ && kCreekLineZ < o + half) {
        return Kind::CreekStakeBarrier;
    }
    return Kind::BambooPalisade;
}

void appendEnclosure(PlacementWriter& write)
{
    // The north and south walls are all palisade; the east and west walls cross the road and the creek.
    write.ringPieces(kMistVillageEnclosure, kEnclosureSides, [](const village::VillageRingSide& side, float u) {
        // A nonzero dirZ marks the north and south walls. The east and west walls pass u to
        // sideWallPieceAt, which compares it against the z lines.
        return side.dirZ != 0.0f ? Kind::BambooPalisade : sideWallPieceAt(u);
    });
    // The corner thickets are appended after all four walls' pieces.
    write.ringCorners(kMistVillageEnclosure, Kind::BambooThicketCorner);
}

std::vector<MistVillagePlacement> buildPlacements()
{
    std::vector<MistVillagePlacement> out;
    // 185 is the sum of 10 road tiles, 12 creek segments, 2 bridges, 4 boats, 3 landings, 2 lift
    // nets and 13 nipa clusters, plus 65 homestead pieces (4·5 + 3·7 + 6·4), the tea stall, and 11
    // + 4 + 10 trees. It also counts 44 enclosure pieces (11 per side) and 4 corners.
    out.reserve(185);
    PlacementWriter write(out);
    appendRoad(write);
    appendCreek(write);
    // The order of these calls is the order of the rows in the table.
    appendHomesteads(out);
    write.at(Kind::TeaStall, 18.0f, 3.0f, kPi);
    write.spots(Kind::CoconutPalm, kVillageCoconutPalmSpots);
    write.spots(Kind::BananaClump, kVillageBananaClumpSpots);
    write.spots(Kind::BambooGrove, kVillageBambooGroveSpots);
    appendEnclosure(write);
    return out;
}

} // namespace

const std::vector<MistVillagePlacement>& mistVillagePlacements()
{
    // A function-local static is initialised once, on the first call; C++ makes that
    // initialisation thread-safe.
    static const std::vector<MistVillagePlacement> kPlacements = buildPlacements();
    return kPlacements;
}

} // namespace vendrel::quoravel::mistvillage

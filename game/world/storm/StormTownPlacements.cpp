/*
 * Builds the Storm town's placement table once, in a fixed order. The order is cobble lanes;
 * harbour water with piers, boats, sheds and slipways; quay and bank props; homesteads with the
 * signal tower and sea shrine; trees, scrub and yard pieces; then the seawall pieces and corner
 * bastions. Most rows go through a PlacementWriter over one vector, but the homestead templates
 * are stamped into the vector directly. Each seawall piece's kind is chosen from where its span
 * falls against the north gate, side gate and harbour mouth lines.
 */
#include "game/world/storm/StormTownPlacements.h"

#include "game/world/HomesteadStamping.h"
#include "game/world/VillagePlacementWriter.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::stormtown {

namespace {

using Kind = StormTownAssetKind;
using mekongtown::WorldPlacement;
using PlacementWriter = village::VillagePlacementWriter<Kind>;
using Piece = village::HomesteadPiece<Kind>;

// kPi turns rows half round. kHalfPi lays the east-west lane tiles along x and turns the boats
// moored beside the piers.
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi * 0.5f;

// Two east-west cobble lanes (z = −2.6 through the town, z = −54 along the quay) and one lane north
// along x = 0; the harbour water runs along z = −70.
constexpr float kMainLaneZ = -2.6f;
constexpr float kQuayLaneZ = -54.0f;
constexpr float kHarborFrontZ = -70.0f;

// Where the seawall opens: the north gate's x, the west and east gates' z (where the main lane passes)
// and the harbour front's z, closed by the harbour sea gates.
constexpr float kNorthGateX = 0.0f;
// The side gates sit where the main lane meets the east and west walls.
constexpr float kSideGateZ = kMainLaneZ;
// The harbour water crosses the east and west walls at its own z, and the sea gates close it
// there.
constexpr float kHarborMouthZ = kHarborFrontZ;

// Each pier also gets two moored boats, 3.6 m to either side of it.
constexpr std::array<float, 3> kBreakwaterPierX{-64.0f, 0.0f, 60.0f};
constexpr std::array<float, 4> kBoatShedX{-78.0f, -40.0f, 36.0f, 74.0f};
// Every z lies between −73 and −66, inside the water band z −80..−60 that the harbour segments
// cover (footprint ±10 around −70).
constexpr std::array<WorldPlacement, 6> kMooredOpenWaterBoats{{
    {-86.0f, -66.0f, 0.2f, 1.0f}, {-40.0f, -73.0f, -0.1f, 1.0f}, {-24.0f, -66.5f, 0.05f, 1.0f},
    {26.0f, -72.5f, 3.2f, 1.0f}, {38.0f, -66.0f, 0.1f, 1.0f}, {84.0f, -73.0f, 3.05f, 1.0f},
}};

// Spot tables of (x, z) pairs, each placed in its listed order.
constexpr std::array<std::array<float, 2>, 4> kQuaysideSupplyCacheSpots{{
    {-72.0f, -47.4f}, {-30.0f, -47.4f}, {28.0f, -47.4f}, {76.0f, -47.4f},
}};
constexpr std::array<std::array<float, 2>, 3> kQuaysideCrabTrapSpots{{
    {-52.0f, -47.4f}, {9.0f, -47.4f}, {50.0f, -47.4f},
}};
constexpr std::array<std::array<float, 2>, 3> kQuaysideRopeRackSpots{{
    {-88.0f, -47.4f}, {-9.0f, -47.4f}, {88.0f, -47.4f},
}};
constexpr std::array<std::array<float, 2>, 5> kSouthBankRiprapSpots{{
    {-60.0f, -82.0f}, {-20.0f, -82.0f}, {6.0f, -82.0f}, {55.0f, -82.0f}, {90.0f, -82.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kSouthBankSandbagSpots{{
    {-92.0f, -82.0f}, {-8.0f, -93.0f}, {18.0f, -82.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kSouthBankSupplyCacheSpots{{
    {-28.0f, -93.0f}, {20.0f, -93.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kSouthBankRopeRackSpots{{
    {-54.0f, -93.0f}, {50.0f, -93.0f},
}};
// The first two rows flank the main lane at z = 5 and z = −10. The last row stands at z = 92, near
// the north wall.
constexpr std::array<std::array<float, 2>, 20> kSeaAlmondSpots{{
    {-72.0f, 5.0f},   {-48.0f, 5.0f},   {-24.0f, 5.0f},   {24.0f, 5.0f},   {48.0f, 5.0f},
    {72.0f, 5.0f},    {-72.0f, -10.0f}, {-48.0f, -10.0f}, {-24.0f, -10.0f}, {24.0f, -10.0f},
    {48.0f, -10.0f},  {72.0f, -10.0f},  {-90.0f, 92.0f},  {-66.0f, 92.0f}, {-42.0f, 92.0f},
    {-14.0f, 92.0f},  {14.0f, 92.0f},   {42.0f, 92.0f},   {66.0f, 92.0f},  {90.0f, 92.0f},
}};
constexpr std::array<std::array<float, 2>, 7> kScrewPineSpots{{
    {-90.0f, -94.5f}, {-62.0f, -94.5f}, {-16.0f, -94.5f}, {8.0f, -94.5f}, {56.0f, -94.5f}, {90.0f, -94.5f},
    {-6.0f, 26.0f},
}};
constexpr std::array<std::array<float, 2>, 18> kWindsweptScrubSpots{{
    {-68.0f, 26.0f},  {-44.0f, 26.0f},  {60.0f, 26.0f},  {84.0f, 26.0f},  {-26.0f, 50.0f}, {28.0f, 50.0f},
    {-4.0f, 74.0f},   {26.0f, 74.0f},   {84.0f, 74.0f},  {-70.0f, -29.0f}, {26.0f, -29.0f}, {70.0f, -29.0f},
    {-36.0f, -85.0f}, {-2.0f, -88.0f},  {54.0f, -88.0f}, {88.0f, -90.0f}, {-92.0f, 56.0f}, {92.0f, 50.0f},
}};

// Homestead pieces, the house first at (0, 0).
constexpr std::array<Piece, 5> kBasaltFisherHomestead{{
    {Kind::BasaltCottage, 0.0f, 0.0f, 0.0f},
    {Kind::CrabTrapStack, -6.2f, 1.2f, 0.0f},
    {Kind::RopeAnchorRack, 6.4f, 0.8f, 0.0f},
    {Kind::DryStoneFence, 0.0f, -5.4f, 0.0f},
    {Kind::ScrewPine, -6.5f, -4.5f, 0.0f},
}};
constexpr std::array<Piece, 5> kHarborMasterHomestead{{
    {Kind::HarborMasterHouse, 0.0f, 0.0f, 0.0f},
    {Kind::SupplyCache, -8.6f, 0.5f, 0.0f},
    {Kind::StoneWell, 8.2f, 1.0f, 0.0f},
    {Kind::SeaAlmondTree, -7.5f, -5.5f, 0.0f},
    {Kind::SandbagBarrier, 6.5f, -5.4f, 0.0f},
}};
constexpr std::array<Piece, 5> kGarlicFarmHomestead{{
    {Kind::BasaltCottage, 0.0f, 0.0f, 0.0f},
    {Kind::GarlicBed, -9.6f, -0.5f, 0.0f},
    {Kind::SandbagBarrier, 7.0f, 0.8f, 0.0f},
    {Kind::SeaAlmondTree, 6.5f, -5.5f, 0.0f},
    {Kind::DryStoneFence, -1.0f, -5.4f, 0.0f},
}};
constexpr std::array<Piece, 5> kNetMenderHomestead{{
    {Kind::BasaltCottage, 0.0f, 0.0f, 0.0f},
    {Kind::NetDryingPoles, 7.0f, 0.6f, kHalfPi},
    {Kind::CrabTrapStack, -6.2f, 1.2f, 0.0f},
    {Kind::SupplyCache, -6.8f, -4.6f, 0.0f},
    {Kind::ScrewPine, 5.5f, -5.0f, 0.0f},
}};

// Homestead origins (x, z, yaw; scale 1): the rows north of the main lane face south (yaw π).
constexpr std::array<WorldPlacement, 20> kBasaltFisherOrigins{{
    {-60.0f, 14.0f, kPi, 1.0f}, {-16.0f, 14.0f, kPi, 1.0f},  {44.0f, 14.0f, kPi, 1.0f},
    {-86.0f, 38.0f, kPi, 1.0f}, {-15.0f, 38.0f, kPi, 1.0f},  {15.0f, 38.0f, kPi, 1.0f},
    {86.0f, 38.0f, kPi, 1.0f},  {-86.0f, 62.0f, kPi, 1.0f},  {-14.0f, 62.0f, kPi, 1.0f},
    {36.0f, 62.0f, kPi, 1.0f},  {86.0f, 62.0f, kPi, 1.0f},   {-30.0f, 84.0f, kPi, 1.0f},
    {72.0f, 84.0f, kPi, 1.0f},  {-84.0f, -18.0f, 0.0f, 1.0f}, {16.0f, -18.0f, 0.0f, 1.0f},
    {86.0f, -18.0f, 0.0f, 1.0f}, {-62.0f, -40.0f, kPi, 1.0f}, {-18.0f, -40.0f, kPi, 1.0f},
    {18.0f, -40.0f, kPi, 1.0f}, {86.0f, -40.0f, kPi, 1.0f},
}};
// 20 + 6 + 10 + 7 = 43 homestead origins, each stamped with a five-piece template, give 215 rows.
constexpr std::array<WorldPlacement, 6> kHarborMasterOrigins{{
    {40.0f, 38.0f, kPi, 1.0f}, {60.0f, 62.0f, kPi, 1.0f}, {-36.0f, -18.0f, 0.0f, 1.0f},
    {40.0f, -18.0f, 0.0f, 1.0f}, {-84.0f, -40.0f, kPi, 1.0f}, {62.0f, -40.0f, kPi, 1.0f},
}};
constexpr std::array<WorldPlacement, 10> kGarlicFarmOrigins{{
    {-83.0f, 14.0f, kPi, 1.0f}, {66.0f, 14.0f, kPi, 1.0f},  {-62.0f, 38.0f, kPi, 1.0f},
    {64.0f, 38.0f, kPi, 1.0f},  {-38.0f, 62.0f, kPi, 1.0f}, {-84.0f, 84.0f, kPi, 1.0f},
    {-56.0f, 84.0f, kPi, 1.0f}, {20.0f, 84.0f, kPi, 1.0f},  {46.0f, 84.0f, kPi, 1.0f},
    {-60.0f, -18.0f, 0.0f, 1.0f},
}};
constexpr std::array<WorldPlacement, 7> kNetMenderOrigins{{
    {-38.0f, 14.0f, kPi, 1.0f}, {-36.0f, 38.0f, kPi, 1.0f},   {-62.0f, 62.0f, kPi, 1.0f},
    {14.0f, 62.0f, kPi, 1.0f},  {-16.0f, -18.0f, 0.0f, 1.0f}, {-40.0f, -40.0f, kPi, 1.0f},
    {40.0f, -40.0f, kPi, 1.0f},
}};

void appendCobbleLanes(PlacementWriter& write)
{
    for (int i = 0; i < 12; ++i) {
        // The centres are (i + 0.5) · 16 − 96, from −88 (i = 0) to 88 (i = 11). The twelve 16 m
        // tiles span x −96..96.
        write.at(Kind::CobbleLaneTile, (static_cast<float>(i) + 0.5f) * 16.0f - 96.0f, kMainLaneZ, kHalfPi);
    }
    for (int i = 0; i < 12; ++i) {
        // The quay lane uses the same twelve x positions as the main lane.
        write.at(Kind::CobbleLaneTile, (static_cast<float>(i) + 0.5f) * 16.0f - 96.0f, kQuayLaneZ, kHalfPi);
    }
    for (int i = 0; i < 6; ++i) {
        // Centres run from z = 9.1 to 89.1. With 16 m tiles, the first tile starts at 1.1, which
        // is the main lane's north edge (−2.6 + 3.7 half width), and the last tile ends at 97.1,
        // inside the seawall at 97.3.
        write.at(Kind::CobbleLaneTile, 0.0f, 9.1f + 16.0f * static_cast<float>(i), 0.0f);
    }
}

void appendHarborFront(PlacementWriter& write)
{
    for (int i = 0; i < 19; ++i) {
        // The 19 segments step 10 m, from x = −90 to 90, the same count as the seawall's pieces
        // per side.
        write.at(Kind::HarborSegment, (static_cast<float>(i) + 0.5f) * 10.0f - 95.0f, kHarborFrontZ, 0.0f);
    }
    for (float x : kBreakwaterPierX) {
        write.at(Kind::BreakwaterPier, x, -60.6f, kPi);
        write.at(Kind::MooredFishingBoat, x - 3.6f, -68.0f, kHalfPi);
        write.at(Kind::MooredFishingBoat, x + 3.6f, -68.0f, kHalfPi);
    }
    write.placements(Kind::MooredFishingBoat, kMooredOpenWaterBoats);
    for (float x : kBoatShedX) {
        write.at(Kind::BoatShed, x, -88.5f, 0.0f);
        // Each slipway sits 8.2 m north of its shed, on the water side.
        write.at(Kind::Slipway, x, -80.3f, 0.0f);
    }
}

void appendQuayAndBankProps(PlacementWriter& write)
{
    // Quayside props stand at z = −47.4, north of the quay lane, whose tiles reach −50.3. The bank
    // props stand south of the water.
    write.spots(Kind::SupplyCache, kQuaysideSupplyCacheSpots);
    write.spots(Kind::CrabTrapStack, kQuaysideCrabTrapSpots);
    write.spots(Kind::RopeAnchorRack, kQuaysideRopeRackSpots);
    write.spots(Kind::RiprapBoulders, kSouthBankRiprapSpots);
    write.spots(Kind::SandbagBarrier, kSouthBankSandbagSpots);
    write.spots(Kind::SupplyCache, kSouthBankSupplyCacheSpots);
    write.spots(Kind::RopeAnchorRack, kSouthBankRopeRackSpots);
}

void appendGreeneryAndYards(PlacementWriter& write)
{
    write.spots(Kind::SeaAlmondTree, kSeaAlmondSpots);
    write.spots(Kind::ScrewPine, kScrewPineSpots);
    write.spots(Kind::WindsweptScrub, kWindsweptScrubSpots);
    write.at(Kind::StoneWell, 12.0f, 22.0f, 0.0f);
    write.at(Kind::NetDryingPoles, 30.0f, 28.0f, 0.0f);
    write.at(Kind::StoneWell, -80.0f, 52.0f, 0.0f);
}

// True when the seawall piece centred at offset u along its wall covers `opening`.
bool pieceCovers(float u, float opening)
{
    // half is 5, so a piece at u covers the half-open span [u − 5, u + 5), and a line on a shared
    // border counts for only one piece.
    const float half = kStormTownSeawallRing.segmentLength * 0.5f;
    return u - half <= opening && opening < u + half;
}

Kind seawallPieceKind(const village::VillageRingSide& side, float u)
{
    // On the north and south walls, only the north wall (dirZ > 0) gets a gate, at x = 0. The
    // south wall is all segments; the harbour water leaves through the side walls instead.
    if (side.dirZ != 0.0f) {
        return side.dirZ > 0.0f && pieceCovers(u, kNorthGateX) ? Kind::SeawallGate : Kind::SeawallSegment;
    }
    // The side gate is tested before the harbour mouth. Example: a piece at u = 0 covers −2.6 and
    // becomes a gate, and a piece at u = −70 covers [−75, −65) and becomes a harbour sea gate.
    if (pieceCovers(u, kSideGateZ)) {
        return Kind::SeawallGate;
    }
    if (pieceCovers(u, kHarborMouthZ)) {
        return Kind::HarborSeaGate;
    }
    return Kind::SeawallSegment;
}

void appendSeawall(PlacementWriter& write)
{
    // seawallPieceKind is passed directly as the callback that chooses each piece's kind.
    write.ringPieces(kStormTownSeawallRing, village::kVillageRingSides, seawallPieceKind);
    write.ringCorners(kStormTownSeawallRing, Kind::SeawallCornerBastion);
}

std::vector<StormTownPlacement> buildPlacements()
{
    std::vector<StormTownPlacement> out;
    // 439 is 30 lane tiles, 42 harbour rows (19 segments, 3 piers, 6 pier boats, 6 open-water
    // boats, 4 sheds, 4 slipways) and 22 quay and bank props. It adds 217 homestead rows (215 plus
    // tower and shrine), 48 trees, scrub and yard pieces, and 80 seawall rows (19 · 4 pieces plus
    // 4 bastions).
    out.reserve(439);
    PlacementWriter write(out);
    appendCobbleLanes(write);
    appendHarborFront(write);
    appendQuayAndBankProps(write);
    // This writes straight into out. The writer shares out, so later writer rows follow the
    // homesteads.
    appendStormTownHomesteads(out);
    appendGreeneryAndYards(write);
    appendSeawall(write);
    return out;
}

} // namespace

// Stamps the four templates in turn, then appends the signal tower and the sea shrine after all
// the stamped rows.
void appendStormTownHomesteads(std::vector<StormTownPlacement>& out)
{
    village::stampHomesteads<Kind>(out, kBasaltFisherHomestead, kBasaltFisherOrigins);
    village::stampHomesteads<Kind>(out, kHarborMasterHomestead, kHarborMasterOrigins);
    village::stampHomesteads<Kind>(out, kGarlicFarmHomestead, kGarlicFarmOrigins);
    village::stampHomesteads<Kind>(out, kNetMenderHomestead, kNetMenderOrigins);
    // A second writer over the same vector adds the two single landmarks.
    PlacementWriter write(out);
    write.at(Kind::SignalTower, 0.0f, -28.0f, 0.0f);
    write.at(Kind::SeaShrine, 0.0f, -44.0f, kPi);
}

const std::vector<StormTownPlacement>& stormTownPlacements()
{
    // The static is built on the first call and shared by later calls.
    static const std::vector<StormTownPlacement> kPlacements = buildPlacements();
    return kPlacements;
}

} // namespace vendrel::quoravel::stormtown

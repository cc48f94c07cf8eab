/*
 * Builds the highlands' placement table once. buildPlacements hands one vector to a
 * VillagePlacementWriter and runs the section writers in a fixed sequence. Each section appends
 * through write.at (kind, x, z, yaw), write.spots (x, z pairs, some with a shared yaw),
 * write.placements (whole rows) or write.compoundWalls. Road and grid helpers derive positions
 * from 16 m tile steps and fixed offsets, while the other sections read the constant tables
 * directly. The grass scatter then works on the finished vector, and goldenContinentPlacements
 * caches the result in a function-local static.
 */
#include "game/world/golden/GoldenContinentPlacements.h"

#include "game/world/GoldenSpiralScatter.h"
#include "game/world/VillagePlacementWriter.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>

namespace vendrel::quoravel::goldencontinent {

namespace {

using Kind = GoldenContinentAssetKind;
using mekongtown::WorldPlacement;
using PlacementWriter = village::VillagePlacementWriter<Kind>;

// Yaws are in radians: kPi is a half turn and kHalfPi a quarter turn, used as shared yaws
// throughout the tables below.
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi * 0.5f;

// Spot tables of (x, z) pairs, tables of whole placements, and the coordinate lists of the grids, each
// placed in its listed order.
constexpr std::array<std::array<float, 2>, 3> kFieldEdgeGranarySpots{{
    {-96.0f, 26.0f}, {-72.0f, 142.0f}, {-38.0f, 142.0f},
}};
// Each cart's x equals one mine portal's x (104 and 132), and its z falls between that portal's
// two rail tiles: −112 between −122.4 and −106.4, −104 between −114.4 and −98.4.
constexpr std::array<std::array<float, 2>, 2> kRailRiddenOreCartSpots{{{104.0f, -112.0f}, {132.0f, -104.0f}}};
constexpr std::array<std::array<float, 2>, 3> kTailingsHeapSpots{{
    {90.0f, -120.0f}, {144.0f, -110.0f}, {118.0f, -140.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kSluiceBoxSpots{{{92.0f, -100.0f}, {142.0f, -94.0f}}};
// These are written with the SoldierTent kind in appendMine, so they share a kind with the war
// camp's tents.
constexpr std::array<std::array<float, 2>, 3> kMinerTentSpots{{{90.0f, -88.0f}, {100.0f, -88.0f}, {140.0f, -140.0f}}};
constexpr std::array<std::array<float, 2>, 2> kMineRidgeBoulderSpots{{{90.0f, -144.0f}, {145.0f, -122.0f}}};
// Four banners at ±21 m on both axes, the corners of a square around the altar at the origin,
// outside the 12 m grass-free box.
constexpr std::array<std::array<float, 2>, 4> kAltarPlazaBannerSpots{{
    {-21.0f, -21.0f}, {-21.0f, 21.0f}, {21.0f, -21.0f}, {21.0f, 21.0f},
}};
constexpr std::array<std::array<float, 2>, 5> kHamletGranarySpots{{
    {-140.0f, 142.0f}, {-128.0f, 142.0f}, {-115.0f, 142.0f}, {-102.0f, 142.0f}, {-90.0f, 142.0f},
}};
// The x step is 8 m, but −126 to −102 skips 24 m, leaving a gap in the fence run.
constexpr std::array<std::array<float, 2>, 6> kHamletFenceSpots{{
    {-142.0f, 85.0f}, {-134.0f, 85.0f}, {-126.0f, 85.0f}, {-102.0f, 85.0f}, {-94.0f, 85.0f}, {-86.0f, 85.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kRuinsCourtyardTreeSpots{{
    {98.0f, 108.0f}, {130.0f, 108.0f}, {114.0f, 112.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kRuinsBoulderSpots{{
    {138.0f, 144.0f}, {92.0f, 144.0f}, {144.0f, 90.0f},
}};
// Offsets from the camp centre, not world spots: (−18, 2) puts the first wagon at (−132, −112).
constexpr std::array<std::array<float, 2>, 2> kCampWagonOffsets{{{-18.0f, 2.0f}, {-11.0f, 0.0f}}};
constexpr std::array<std::array<float, 2>, 21> kInnerPlainTreeSpots{{
    {30.0f, 40.0f}, {44.0f, 54.0f}, {56.0f, 36.0f}, {38.0f, 64.0f}, {62.0f, 60.0f}, {24.0f, 58.0f}, {-30.0f, 40.0f},
    {-44.0f, 26.0f}, {-24.0f, 62.0f}, {-58.0f, 34.0f}, {-40.0f, 66.0f}, {30.0f, -52.0f}, {52.0f, -60.0f},
    {62.0f, -40.0f}, {22.0f, -64.0f}, {64.0f, -20.0f}, {-30.0f, -40.0f}, {-48.0f, -54.0f}, {-60.0f, -30.0f},
    {-26.0f, -62.0f}, {-64.0f, -60.0f},
}};
constexpr std::array<std::array<float, 2>, 8> kInnerPlainBoulderSpots{{
    {50.0f, 20.0f}, {20.0f, 30.0f}, {-66.0f, 64.0f}, {-22.0f, 28.0f}, {58.0f, -10.0f}, {24.0f, -24.0f},
    {-54.0f, -14.0f}, {-20.0f, -30.0f},
}};
constexpr std::array<std::array<float, 2>, 8> kInnerPlainTermiteSpots{{
    {62.0f, 16.0f}, {14.0f, 48.0f}, {-40.0f, 48.0f}, {-14.0f, 36.0f}, {46.0f, -48.0f}, {18.0f, -40.0f},
    {-40.0f, -66.0f}, {-12.0f, -50.0f},
}};
constexpr std::array<std::array<float, 2>, 8> kInnerPlainShrubSpots{{
    {36.0f, 26.0f}, {52.0f, 46.0f}, {-34.0f, 54.0f}, {-52.0f, 44.0f}, {40.0f, -60.0f}, {56.0f, -26.0f},
    {-38.0f, -50.0f}, {-52.0f, -38.0f},
}};
constexpr std::array<std::array<float, 2>, 6> kSouthSavannaTreeSpots{{
    {-66.0f, -110.0f}, {66.0f, -128.0f}, {-20.0f, -100.0f}, {20.0f, -136.0f}, {-44.0f, -88.0f}, {46.0f, -90.0f},
}};
constexpr std::array<std::array<float, 2>, 22> kOuterWildShrubSpots{{
    {23.0f, 101.0f}, {41.0f, 119.0f}, {59.0f, 101.0f}, {23.0f, 137.0f}, {59.0f, 137.0f}, {101.0f, -50.0f},
    {119.0f, -30.0f}, {137.0f, -50.0f}, {101.0f, 30.0f}, {119.0f, 50.0f}, {137.0f, 30.0f}, {-101.0f, -30.0f},
    {-119.0f, -50.0f}, {-137.0f, -30.0f}, {-48.0f, -108.0f}, {-24.0f, -132.0f}, {24.0f, -108.0f}, {48.0f, -132.0f},
    {-12.0f, -96.0f}, {12.0f, -120.0f}, {-88.0f, 62.0f}, {-140.0f, 60.0f},
}};
constexpr std::array<std::array<float, 2>, 12> kOuterWildTermiteSpots{{
    {33.0f, 90.0f}, {61.0f, 118.0f}, {100.0f, -10.0f}, {126.0f, 10.0f}, {140.0f, -34.0f}, {-120.0f, -10.0f},
    {-84.0f, -50.0f}, {-18.0f, -112.0f}, {18.0f, -96.0f}, {-24.0f, -144.0f}, {24.0f, -144.0f}, {-140.0f, 8.0f},
}};
constexpr std::array<std::array<float, 2>, 16> kCoastAndOutcropBoulderSpots{{
    {146.0f, -8.0f}, {100.0f, 10.0f}, {136.0f, 70.0f}, {86.0f, -70.0f}, {-100.0f, -66.0f}, {-140.0f, -8.0f},
    {145.0f, 30.0f}, {-145.0f, -50.0f}, {40.0f, 146.0f}, {-20.0f, 146.0f}, {-20.0f, -146.0f}, {50.0f, -146.0f},
    {-48.0f, -146.0f}, {30.0f, -90.0f}, {-145.0f, 70.0f}, {-88.0f, 10.0f},
}};
constexpr std::array<WorldPlacement, 2> kFieldEdgePoundingYards{{
    {-96.0f, 38.0f, -kHalfPi, 1.0f}, {-55.0f, 142.0f, kPi, 1.0f},
}};
// Rows are (x, z, yaw, scale). appendMine reads x and z back from this table to lay each portal's
// rail tiles, so moving a portal here moves its track too.
constexpr std::array<WorldPlacement, 2> kMinePortalsFacingNorth{{
    {104.0f, -136.0f, 0.0f, 1.0f}, {132.0f, -128.0f, 0.0f, 1.0f},
}};
constexpr std::array<WorldPlacement, 7> kHamletLonghouses{{
    {-134.0f, 134.0f, kPi, 1.0f}, {-115.0f, 134.0f, kPi, 1.0f}, {-96.0f, 134.0f, kPi, 1.0f},
    {-138.0f, 112.0f, kHalfPi, 1.0f}, {-138.0f, 96.0f, kHalfPi, 1.0f}, {-90.0f, 112.0f, -kHalfPi, 1.0f},
    {-90.0f, 96.0f, -kHalfPi, 1.0f},
}};
// Each yard sits in front of a longhouse: 9 m lower in z than the three kPi longhouses at z = 134,
// and 8 m further in x than the kHalfPi pair at x = −138. The −kHalfPi pair at x = −90 gets no
// yard.
constexpr std::array<WorldPlacement, 5> kHamletPoundingYards{{
    {-134.0f, 125.0f, kPi, 1.0f}, {-115.0f, 125.0f, kPi, 1.0f}, {-96.0f, 125.0f, kPi, 1.0f},
    {-130.0f, 112.0f, kHalfPi, 1.0f}, {-130.0f, 96.0f, kHalfPi, 1.0f},
}};
constexpr std::array<WorldPlacement, 3> kRuinedTowerTriad{{
    {100.0f, 122.0f, kPi, 1.0f}, {114.0f, 124.0f, kPi, 1.0f}, {128.0f, 122.0f, kPi, 1.0f},
}};
// The two z = 100 pairs end at 104.5 and restart at 123.5, leaving the gap where appendRuins puts
// the ruined gate at x = 114.
constexpr std::array<WorldPlacement, 8> kRuinedWallRuns{{
    {94.5f, 100.0f, kPi, 1.0f}, {104.5f, 100.0f, kPi, 1.0f}, {123.5f, 100.0f, kPi, 1.0f}, {133.5f, 100.0f, kPi, 1.0f},
    {88.0f, 112.0f, kHalfPi, 1.0f}, {88.0f, 132.0f, kHalfPi, 1.0f}, {142.0f, 110.0f, -kHalfPi, 1.0f},
    {142.0f, 132.0f, -kHalfPi, 1.0f},
}};
constexpr std::array<WorldPlacement, 2> kFallenColonnades{{{106.0f, 138.0f, kPi, 1.0f}, {124.0f, 139.0f, kPi, 1.0f}}};
// The guardians flank the ruined gate at x = 114, 6 m to each side and 5 m lower in z.
constexpr std::array<WorldPlacement, 2> kGateGuardians{{{108.0f, 95.0f, kPi, 1.0f}, {120.0f, 95.0f, kPi, 1.0f}}};
// Grid axes: appendGrid writes one placement per (x, z) pair, so this pair yields 25 fields and
// the spawn farm's pair 9.
constexpr std::array<float, 5> kTerraceFieldColumnsX{-66.0f, -52.0f, -38.0f, -24.0f, -10.0f};
constexpr std::array<float, 5> kTerraceFieldRowsZ{92.0f, 102.0f, 112.0f, 122.0f, 132.0f};
constexpr std::array<float, 3> kSpawnFarmFieldColumnsX{-136.0f, -122.0f, -108.0f};
constexpr std::array<float, 3> kSpawnFarmFieldRowsZ{22.0f, 32.0f, 42.0f};
// Used for both axes in appendCampInterior, giving a 4 × 4 block of 16 tents, with 22 m between
// the inner offsets where the command tent stands.
constexpr std::array<float, 4> kSoldierTentLinesOffset{-18.0f, -11.0f, 11.0f, 18.0f};
constexpr std::array<float, 4> kNorthForestColumnsX{14.0f, 32.0f, 50.0f, 68.0f};
constexpr std::array<float, 4> kNorthForestRowsZ{92.0f, 110.0f, 128.0f, 144.0f};
constexpr std::array<float, 4> kEastForestColumnsX{92.0f, 110.0f, 128.0f, 144.0f};
constexpr std::array<float, 6> kEastForestRowsZ{-60.0f, -40.0f, -20.0f, 20.0f, 40.0f, 60.0f};
// Listed in decreasing x; appendGrid keeps the listed order.
constexpr std::array<float, 4> kWestForestColumnsX{-92.0f, -110.0f, -128.0f, -144.0f};
constexpr std::array<float, 3> kWestForestRowsZ{-20.0f, -40.0f, -60.0f};
constexpr std::array<float, 4> kSouthSavannaTermiteColumnsX{-60.0f, -36.0f, 36.0f, 60.0f};
constexpr std::array<float, 3> kSouthSavannaTermiteRowsZ{-96.0f, -120.0f, -140.0f};


// A unit direction on the ground plane. appendSpokes multiplies it by a distance to place tiles
// and tests its x to choose the yaw.
struct CompassHeading {
    float x;
    float z;
};

// +z, −z, +x, −x; this order sets the order of the spoke tiles in the table.
constexpr std::array<CompassHeading, 4> kCompassHeadings{{{0.0f, 1.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}}};

// The war camp is a square of 54 m side around (−114, −114); gates stand mid-wall on the sides facing the
// town centre (+z and +x).
constexpr float kCampCentreX = -114.0f;
// With the 27 m half side this puts the walls at −141 and −87 on both axes, and the watchtowers
// stand at those corners.
constexpr float kCampCentreZ = -114.0f;
constexpr float kCampHalfSide = 27.0f;

// The last field is 1 on exactly the +z and +x sides, the two that the camp comment gives gates.
constexpr std::array<village::CompoundWallSide, 4> kCampPalisadeSides{{
    {0.0f, 1.0f, kPi, 1},
    {1.0f, 0.0f, -kHalfPi, 1},
    {0.0f, -1.0f, 0.0f, 0},
    {-1.0f, 0.0f, kHalfPi, 0},
}};

// The grass spiral: radii 12 m to 205 m, kept inside the town and off the hamlet, camp, altar plaza and
// mine. The hamlet and mine areas run open to the town edge.
constexpr float kOpen = std::numeric_limits<float>::infinity();
// Each box reads as an x range then a z range. The camp box, −143 to −85, is the camp's −141 to
// −87 square widened by 2 m. The altar box spans ±12 m, matching the spiral's 12 m inner radius.
constexpr std::array<village::ClosedGroundArea, 4> kGrassFreeAreas{{
    {-kOpen, -84.0f, 86.0f, kOpen},
    {-143.0f, -85.0f, -143.0f, -85.0f},
    {-12.0f, 12.0f, -12.0f, 12.0f},
    {86.0f, kOpen, -148.0f, -84.0f},
}};

// The 205 m outer radius is just under the 206.5 m from the centre to a corner of the 146 m
// half-size square. Candidates therefore reach nearly into the corners, and those beyond 146 m on
// either axis fall outside the town.
constexpr village::GoldenSpiralScatter kGrassScatter{
    .candidateCount = 900,
    .phase = 0.37f,
    .radiusSpan = 193.0f,
    .innerRadius = 12.0f,
    .townHalfSize = 146.0f,
    .clearAreas = kGrassFreeAreas,
};

// Column-major: every z of the first x comes before the next x, so the terrace grid writes x = −66
// for z = 92 through 132 first. Every grid piece gets yaw 0.
template <std::size_t NX, std::size_t NZ>
void appendGrid(PlacementWriter& write, Kind kind, const std::array<float, NX>& columnsX,
                const std::array<float, NZ>& rowsZ)
{
    for (float x : columnsX) {
        for (float z : rowsZ) {
            write.at(kind, x, z, 0.0f);
        }
    }
}

void appendRingRoad(PlacementWriter& write)
{
    // s = −1 and 1 mirror each run across the origin, so the road forms a square at ±76 m around
    // the plaza.
    for (float s : {-1.0f, 1.0f}) {
        for (int i = 0; i < 10; ++i) {
            // Tile centres are 16 m apart: i = 0 gives x = −72 and i = 9 gives x = 72, all at z =
            // ±76. They take a quarter turn, the same yaw as the east and west spokes.
            write.at(Kind::LateriteRoadTile, (static_cast<float>(i) + 0.5f) * 16.0f - 80.0f, 76.0f * s, kHalfPi);
        }
        for (int i = 0; i < 9; ++i) {
            // These 9 tiles run along z from −64 to 64 at x = ±76 with yaw 0, for 2 × (10 + 9) =
            // 38 ring tiles in all.
            write.at(Kind::LateriteRoadTile, 76.0f * s, (static_cast<float>(i) + 0.5f) * 16.0f - 72.0f, 0.0f);
        }
    }
}

void appendSpokes(PlacementWriter& write)
{
    // Exactly 8.300003, not 8.3: the inner tiles keep the positions the town has always had.
    constexpr float kInnerSpokeStart = 8.300003f;
    constexpr float kOuterSpokeStart = 79.7f;
    for (const CompassHeading& h : kCompassHeadings) {
        // Tiles on the east and west spokes run along x and take a quarter turn, like the ring's x
        // runs; north and south spokes keep yaw 0.
        const float yaw = h.x != 0.0f ? kHalfPi : 0.0f;
        for (float start : {kInnerSpokeStart, kOuterSpokeStart}) {
            for (int i = 0; i < 4; ++i) {
                // With a 16 m step, the inner tiles sit at 16.3, 32.3, 48.3 and 64.3 m from the
                // centre and the outer ones at 87.7, 103.7, 119.7 and 135.7 m, on either side of
                // the ring at 76 m. That makes 4 headings × 2 starts × 4 tiles = 32 tiles.
                const float d = (static_cast<float>(i) + 0.5f) * 16.0f + start;
                write.at(Kind::LateriteRoadTile, d * h.x, d * h.z, yaw);
            }
        }
    }
}

void appendFields(PlacementWriter& write)
{
    appendGrid(write, Kind::RipeRiceField, kTerraceFieldColumnsX, kTerraceFieldRowsZ);
    appendGrid(write, Kind::RipeRiceField, kSpawnFarmFieldColumnsX, kSpawnFarmFieldRowsZ);
    // The three field-edge granaries share the kPi yaw passed here; the pounding yards carry their
    // own yaws.
    write.spots(Kind::StiltGranary, kFieldEdgeGranarySpots, kPi);
    write.placements(Kind::RicePoundingYard, kFieldEdgePoundingYards);
}

void appendMine(PlacementWriter& write)
{
    write.placements(Kind::MinePortal, kMinePortalsFacingNorth);
    for (const WorldPlacement& portal : kMinePortalsFacingNorth) {
        // Track tiles sit 13.6 m and 29.6 m past the portal in +z: for the portal at z = −136, at
        // −122.4 and −106.4.
        const float trackStart = portal.z + 5.6f;
        write.at(Kind::RailTrackTile, portal.x, trackStart + 8.0f, 0.0f);
        write.at(Kind::RailTrackTile, portal.x, trackStart + 24.0f, 0.0f);
    }
    write.spots(Kind::OreCart, kRailRiddenOreCartSpots);
    // x = 118 is midway between the portals at 104 and 132.
    write.at(Kind::MineHeadframe, 118.0f, -106.0f, 0.0f);
    write.spots(Kind::TailingsHeap, kTailingsHeapSpots);
    write.spots(Kind::SluiceBox, kSluiceBoxSpots);
    write.spots(Kind::SoldierTent, kMinerTentSpots);
    write.at(Kind::SupplyWagon, 112.0f, -88.0f, kHalfPi);
    write.spots(Kind::BoulderCluster, kMineRidgeBoulderSpots);
}

void appendAltarPlaza(PlacementWriter& write)
{
    write.at(Kind::SunAltar, 0.0f, 0.0f, 0.0f);
    write.spots(Kind::WarBanner, kAltarPlazaBannerSpots);
}

void appendHamlet(PlacementWriter& write)
{
    // x = −114 centres the tower house between the longhouse columns at x = −138 and −90.
    write.at(Kind::CommunalTowerHouse, -114.0f, 112.0f, kPi);
    write.placements(Kind::StiltLonghouse, kHamletLonghouses);
    write.spots(Kind::StiltGranary, kHamletGranarySpots, kPi);
    write.placements(Kind::RicePoundingYard, kHamletPoundingYards);
    write.spots(Kind::WovenBambooFence, kHamletFenceSpots);
}

void appendRuins(PlacementWriter& write)
{
    write.placements(Kind::RuinedBrickTower, kRuinedTowerTriad);
    write.at(Kind::RuinedGate, 114.0f, 100.0f, kPi);
    write.placements(Kind::RuinedWall, kRuinedWallRuns);
    write.placements(Kind::FallenColonnade, kFallenColonnades);
    write.placements(Kind::GuardianStatue, kGateGuardians);
    write.spots(Kind::DipterocarpTree, kRuinsCourtyardTreeSpots);
    write.spots(Kind::BoulderCluster, kRuinsBoulderSpots);
}

void appendCampPalisade(PlacementWriter& write)
{
    write.compoundWalls(kCampPalisadeSides, kCampCentreX, kCampCentreZ, kCampHalfSide, Kind::PalisadeSegment,
                        Kind::PalisadeGate);
}

void appendCampInterior(PlacementWriter& write)
{
    // a and b take −27 and 27, putting the four watchtowers at the palisade corners, from (−141,
    // −141) to (−87, −87).
    for (float a : {-kCampHalfSide, kCampHalfSide}) {
        for (float b : {-kCampHalfSide, kCampHalfSide}) {
            write.at(Kind::Watchtower, kCampCentreX + a, kCampCentreZ + b, 0.0f);
        }
    }
    write.at(Kind::CommandTent, kCampCentreX, kCampCentreZ, 0.0f);
    for (float a : kSoldierTentLinesOffset) {
        for (float b : kSoldierTentLinesOffset) {
            write.at(Kind::SoldierTent, kCampCentreX + a, kCampCentreZ + b, 0.0f);
        }
    }
    for (float s : {-1.0f, 1.0f}) {
        // Racks at x = −120 and −108, z = −106, 8 m in +z from the command tent.
        write.at(Kind::WeaponRack, kCampCentreX + 6.0f * s, -106.0f, 0.0f);
    }
    for (const std::array<float, 2>& offset : kCampWagonOffsets) {
        write.at(Kind::SupplyWagon, kCampCentreX + offset[0], kCampCentreZ + offset[1], 0.0f);
    }
    // For each side of the camp's x and z lines this writes three banners: one near the weapon
    // racks at z = −108, one at z = −83 just outside the +z wall at −87, and one at x = −83 just
    // outside the +x wall. Those two walls are the gated sides.
    for (float s : {-1.0f, 1.0f}) {
        write.at(Kind::WarBanner, kCampCentreX + 5.0f * s, -108.0f, 0.0f);
        write.at(Kind::WarBanner, kCampCentreX + 6.0f * s, -83.0f, 0.0f);
        write.at(Kind::WarBanner, -83.0f, kCampCentreZ + 6.0f * s, 0.0f);
    }
}

void appendInnerPlain(PlacementWriter& write)
{
    write.spots(Kind::DipterocarpTree, kInnerPlainTreeSpots);
    write.spots(Kind::BoulderCluster, kInnerPlainBoulderSpots);
    write.spots(Kind::TermiteMound, kInnerPlainTermiteSpots);
    write.spots(Kind::SavannaShrub, kInnerPlainShrubSpots);
}

void appendForests(PlacementWriter& write)
{
    // 16 trees in the north grid, 24 in the east and 12 in the west.
    appendGrid(write, Kind::DipterocarpTree, kNorthForestColumnsX, kNorthForestRowsZ);
    appendGrid(write, Kind::DipterocarpTree, kEastForestColumnsX, kEastForestRowsZ);
    appendGrid(write, Kind::DipterocarpTree, kWestForestColumnsX, kWestForestRowsZ);
}

void appendSouthSavanna(PlacementWriter& write)
{
    // 12 mounds on a 4 × 3 grid. No column lies between −36 and 36, which leaves x = 0, where the
    // south spoke runs, open.
    appendGrid(write, Kind::TermiteMound, kSouthSavannaTermiteColumnsX, kSouthSavannaTermiteRowsZ);
    write.spots(Kind::DipterocarpTree, kSouthSavannaTreeSpots);
}

void appendOuterWild(PlacementWriter& write)
{
    write.spots(Kind::SavannaShrub, kOuterWildShrubSpots);
    write.spots(Kind::TermiteMound, kOuterWildTermiteSpots);
    write.spots(Kind::BoulderCluster, kCoastAndOutcropBoulderSpots);
}

std::vector<GoldenContinentPlacement> buildPlacements()
{
    std::vector<GoldenContinentPlacement> table;
    // The writer appends into table, so the call order below fixes table order. That is also the
    // order in which the spawner adds footprint capsules.
    PlacementWriter write(table);
    appendRingRoad(write);
    appendSpokes(write);
    appendFields(write);
    appendMine(write);
    appendAltarPlaza(write);
    appendHamlet(write);
    appendRuins(write);
    appendCampPalisade(write);
    appendCampInterior(write);
    appendInnerPlain(write);
    appendForests(write);
    appendSouthSavanna(write);
    appendOuterWild(write);
    // Last: the grass keeps clear of every flat piece placed above.
    appendGoldenGrassScatter(table);
    return table;
}

} // namespace

const std::vector<GoldenContinentPlacement>& goldenContinentPlacements()
{
    // A function-local static is initialised once on the first call, with concurrent first calls
    // waiting for it, and is never changed after.
    static const std::vector<GoldenContinentPlacement> kPlacements = buildPlacements();
    return kPlacements;
}

size_t appendGoldenGrassScatter(std::vector<GoldenContinentPlacement>& out)
{
    // Only pieces already in out are avoided, and the predicate decides which of them count as
    // flat ground pieces. Run on a table without its roads and fields, this would let tufts land
    // where those later go.
    return village::appendGoldenSpiralScatter(out, Kind::GoldenGrassTuft, std::span(goldenContinentAssetCatalog()),
                                              isGoldenContinentGroundOverlay, kGrassScatter);
}

} // namespace vendrel::quoravel::goldencontinent

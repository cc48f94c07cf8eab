/*
 * Builds the Golden Sand village's whole placement table once and hands out that one cached
 * vector. Private helpers write lanes, shore props, the salt field, greenery and the enclosure
 * through a VillagePlacementWriter wrapped around the output vector. The two public functions take
 * the vector itself, then make their own writers or stamp homesteads into it. buildPlacements runs
 * every section in one fixed order, and that order is the order of the finished table. The kind of
 * each enclosure piece is chosen per piece from the gate and lagoon-mouth positions.
 */
#include "game/world/goldensand/GoldenSandVillagePlacements.h"

#include "game/world/HomesteadStamping.h"
#include "game/world/VillagePlacementWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vendrel::quoravel::goldensandvillage {

namespace {

using Kind = GoldenSandVillageAssetKind;
using mekongtown::WorldPlacement;
using PlacementWriter = village::VillagePlacementWriter<Kind>;

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi * 0.5f;

// The lagoon runs along z = −72 across the whole village, its landward shore at about z = −63.
constexpr float kLagoonCenterZ = -72.0f;
// Jetties sit 2 m on the land side of the shore line at about z = −63, each turned by kPi.
constexpr float kJettyZ = -61.0f;
// kLaneZ and kLaneX equal kSideGateZ and kNorthGateX, so the two sand lanes line up with the side
// gates and the north gate.
constexpr float kLaneZ = -40.0f;
constexpr float kLaneX = 10.0f;

// Where the enclosure opens: the north gate's x, the west and east gates' z, and the lagoon's z where the
// weirs close the lagoon mouth on the west and east walls.
constexpr float kNorthGateX = 10.0f;
constexpr float kSideGateZ = -40.0f;
constexpr float kLagoonMouthZ = -72.0f;

constexpr std::array<float, 2> kLagoonFootbridgeX{-30.0f, 62.0f};
constexpr std::array<float, 4> kLagoonJettyX{-75.0f, -15.0f, 40.0f, 85.0f};
constexpr std::array<float, 2> kSaltFieldRowCentersZ{-89.0f, -99.0f};
// Each entry is x, z, yaw and scale; every boat lies within 4 m of the lagoon's centre line at z =
// −72, with its own yaw.
constexpr std::array<WorldPlacement, 8> kFloatingBasketBoats{{
    {-95.0f, -70.0f, 0.3f, 1.0f}, {-58.0f, -74.0f, 1.2f, 1.0f}, {-22.0f, -69.0f, 2.0f, 1.0f},
    {5.0f, -75.0f, 0.7f, 1.0f}, {28.0f, -71.0f, 2.6f, 1.0f}, {52.0f, -68.0f, 1.5f, 1.0f},
    {70.0f, -69.0f, 0.2f, 1.0f}, {100.0f, -70.0f, 1.9f, 1.0f},
}};
constexpr std::array<WorldPlacement, 3> kCommunalSandWells{{
    {30.0f, -7.0f, 0.0f, 1.0f}, {-40.0f, 62.0f, 0.0f, 1.0f}, {40.0f, 66.0f, 0.0f, 1.0f},
}};

// Spot tables of (x, z) pairs, each placed in its listed order.
constexpr std::array<std::array<float, 2>, 3> kLagoonFishWeirSpots{{
    {-50.0f, -74.0f}, {12.0f, -73.0f}, {76.0f, -74.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kBeachedJunkSpots{{
    {-84.0f, -53.5f}, {-40.0f, -53.5f}, {20.0f, -53.5f}, {70.0f, -53.5f},
}};
constexpr std::array<std::array<float, 2>, 5> kShoreBasketStackSpots{{
    {-65.0f, -52.0f}, {-28.0f, -52.0f}, {1.0f, -52.0f}, {45.0f, -52.0f}, {90.0f, -52.0f},
}};
constexpr std::array<std::array<float, 2>, 6> kShoreNetPoleSpots{{
    {-95.0f, -48.0f}, {-70.0f, -48.0f}, {-20.0f, -48.0f}, {30.0f, -48.0f}, {60.0f, -48.0f}, {95.0f, -48.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kShoreDryingRackSpots{{
    {-60.0f, -58.5f}, {-10.0f, -58.5f}, {50.0f, -58.5f}, {95.0f, -58.5f},
}};
constexpr std::array<std::array<float, 2>, 8> kLaneSideCoconutSpots{{
    {-100.0f, -45.5f}, {-78.0f, -45.5f}, {-52.0f, -45.5f}, {-8.0f, -45.5f}, {35.0f, -45.5f}, {55.0f, -45.5f},
    {80.0f, -45.5f}, {100.0f, -45.5f},
}};
constexpr std::array<std::array<float, 2>, 4> kSaltHeapSpots{{
    {-90.0f, -83.0f}, {-70.0f, -83.0f}, {-50.0f, -83.0f}, {-10.0f, -83.0f},
}};
// The first 18 spots line the z = 102 edge, 7 m inside the 109 m ring. They skip x = 0, 10 and 20,
// which keeps the ground in front of the north gate at x = 10 open. The rest are scattered inland
// and beside the salt field.
constexpr std::array<std::array<float, 2>, 29> kDuneCasuarinaSpots{{
    {-100.0f, 102.0f}, {-90.0f, 102.0f}, {-80.0f, 102.0f}, {-70.0f, 102.0f}, {-60.0f, 102.0f}, {-50.0f, 102.0f},
    {-40.0f, 102.0f}, {-30.0f, 102.0f}, {-20.0f, 102.0f}, {-10.0f, 102.0f}, {30.0f, 102.0f}, {40.0f, 102.0f},
    {50.0f, 102.0f}, {60.0f, 102.0f}, {70.0f, 102.0f}, {80.0f, 102.0f}, {90.0f, 102.0f}, {100.0f, 102.0f},
    {-80.0f, 14.0f}, {-45.0f, 14.0f}, {-15.0f, 14.0f}, {70.0f, 14.0f}, {100.0f, 14.0f}, {-15.0f, 40.0f},
    {45.0f, 40.0f}, {-45.0f, 66.0f}, {100.0f, 66.0f}, {20.0f, -103.0f}, {95.0f, -103.0f},
}};
constexpr std::array<std::array<float, 2>, 8> kDragonFruitFieldSpots{{
    {-95.0f, 94.0f}, {-85.0f, 94.0f}, {-20.0f, 94.0f}, {-10.0f, 94.0f}, {25.0f, 94.0f}, {35.0f, 94.0f},
    {88.0f, 94.0f}, {98.0f, 94.0f},
}};
constexpr std::array<std::array<float, 2>, 22> kDuneScrubSpots{{
    {-60.0f, 40.0f}, {-90.0f, 40.0f}, {25.0f, 40.0f}, {75.0f, 40.0f}, {-20.0f, 66.0f}, {60.0f, 66.0f},
    {-80.0f, 66.0f}, {-55.0f, 94.0f}, {60.0f, 94.0f}, {-100.0f, -8.0f}, {-45.0f, -8.0f}, {65.0f, -8.0f},
    {100.0f, -8.0f}, {-100.0f, -58.0f}, {-35.0f, -60.0f}, {25.0f, -60.0f}, {105.0f, -58.0f}, {55.0f, -86.0f},
    {95.0f, -86.0f}, {-5.0f, -100.0f}, {60.0f, -104.0f}, {100.0f, -95.0f},
}};

// Homestead origins (all scale 1) and their pieces, the house first at (0, 0).
constexpr std::array<mekongtown::WorldPlacement, 17> kFisherCottageOrigins{{
    {-58.0f, -24.0f, kPi, 1.0f}, {-22.0f, -24.0f, kPi, 1.0f}, {-3.0f, -24.0f, kPi, 1.0f},
    {92.0f, -24.0f, kPi, 1.0f}, {-32.0f, 0.0f, kPi, 1.0f}, {82.0f, 0.0f, kPi, 1.0f}, {-94.0f, 26.0f, kPi, 1.0f},
    {-4.0f, 26.0f, kPi, 1.0f}, {24.0f, 26.0f, kPi, 1.0f}, {-62.0f, 52.0f, kPi, 1.0f}, {62.0f, 52.0f, kPi, 1.0f},
    {92.0f, 52.0f, kPi, 1.0f}, {-70.0f, 80.0f, kPi, 1.0f}, {76.0f, 80.0f, kPi, 1.0f}, {-96.0f, 80.0f, kPi, 1.0f},
    {-8.0f, 80.0f, kPi, 1.0f}, {98.0f, 80.0f, kPi, 1.0f},
}};
constexpr std::array<mekongtown::WorldPlacement, 6> kFishSauceMerchantOrigins{{
    {-88.0f, -24.0f, kPi, 1.0f}, {31.0f, -24.0f, kPi, 1.0f}, {64.0f, -24.0f, kPi, 1.0f}, {-62.0f, 0.0f, kPi, 1.0f},
    {-36.0f, 26.0f, kPi, 1.0f}, {58.0f, 26.0f, kPi, 1.0f},
}};
constexpr std::array<mekongtown::WorldPlacement, 9> kGardenCottageOrigins{{
    {-92.0f, 0.0f, kPi, 1.0f}, {-6.0f, 0.0f, kPi, 1.0f}, {52.0f, 0.0f, kPi, 1.0f}, {-68.0f, 26.0f, kPi, 1.0f},
    {93.0f, 26.0f, kPi, 1.0f}, {-90.0f, 52.0f, kPi, 1.0f}, {-6.0f, 52.0f, kPi, 1.0f}, {30.0f, 52.0f, kPi, 1.0f},
    {-36.0f, 80.0f, kPi, 1.0f},
}};
// Unlike the other homesteads, these face yaw 0. They stand at z = −92, between the salt-pan rows
// at −89 and −99 and east of the last pan centre at x = −15.
constexpr std::array<mekongtown::WorldPlacement, 3> kSaltWorkerOrigins{{
    {8.0f, -92.0f, 0.0f, 1.0f}, {38.0f, -92.0f, 0.0f, 1.0f}, {78.0f, -92.0f, 0.0f, 1.0f},
}};
constexpr std::array<village::HomesteadPiece<Kind>, 5> kFisherCottageHomestead{{
    {Kind::WeightedThatchCottage, 0.0f, 0.0f, 0.0f}, {Kind::BasketBoatStack, -6.2f, 1.0f, 0.0f},
    {Kind::NetDryingPoles, 6.0f, 0.5f, kHalfPi}, {Kind::CoconutPalm, -5.5f, -4.5f, 0.0f},
    {Kind::CactusHedge, 0.0f, -5.5f, 0.0f},
}};
constexpr std::array<village::HomesteadPiece<Kind>, 6> kFishSauceMerchantHomestead{{
    {Kind::FishSauceMerchantHouse, 0.0f, 0.0f, 0.0f}, {Kind::FishSauceBarrelShed, -11.2f, -0.5f, 0.0f},
    {Kind::FishSauceJarYard, 9.0f, 3.0f, 0.0f}, {Kind::SandWell, 8.2f, -2.2f, 0.0f},
    {Kind::CasuarinaTree, -6.0f, -6.5f, 0.0f}, {Kind::CoconutPalm, 5.0f, -6.5f, 0.0f},
}};
constexpr std::array<village::HomesteadPiece<Kind>, 5> kGardenCottageHomestead{{
    {Kind::WeightedThatchCottage, 0.0f, 0.0f, 0.0f}, {Kind::DragonFruitPlot, -8.2f, -0.5f, 0.0f},
    {Kind::FishDryingRack, 6.8f, 1.2f, 0.0f}, {Kind::CactusHedge, 0.0f, -5.5f, 0.0f},
    {Kind::CasuarinaTree, 7.0f, -4.5f, 0.0f},
}};
constexpr std::array<village::HomesteadPiece<Kind>, 5> kSaltWorkerHomestead{{
    {Kind::WeightedThatchCottage, 0.0f, 0.0f, 0.0f}, {Kind::SaltHeap, -6.2f, 0.6f, 0.0f},
    {Kind::FishDryingRack, 6.8f, 1.2f, 0.0f}, {Kind::DragonFruitPlot, 0.0f, -6.0f, 0.0f},
    {Kind::CoconutPalm, 6.0f, -5.0f, 0.0f},
}};

void appendSandLanes(PlacementWriter& write)
{
    for (int i = 0; i < 13; ++i) {
        // Centres run from 0.5 × 16 − 104 = −96 to 12.5 × 16 − 104 = 104, so the row spans x −104
        // to 104; the quarter turn sets these tiles apart from the yaw-0 tiles of the other lane.
        write.at(Kind::SandLaneTile, (static_cast<float>(i) + 0.5f) * 16.0f - 104.0f, kLaneZ, kHalfPi);
    }
    for (int i = 0; i < 9; ++i) {
        write.at(Kind::SandLaneTile, kLaneX, static_cast<float>(i) * 16.0f - 28.0f, 0.0f);
    }
}

// Appends 27 shore props: 4 junks, 5 basket stacks, 6 net poles, 4 drying racks and 8 lane-side
// palms.
void appendShore(PlacementWriter& write)
{
    write.spots(Kind::BeachedFishingJunk, kBeachedJunkSpots);
    write.spots(Kind::BasketBoatStack, kShoreBasketStackSpots);
    write.spots(Kind::NetDryingPoles, kShoreNetPoleSpots);
    write.spots(Kind::FishDryingRack, kShoreDryingRackSpots);
    write.spots(Kind::CoconutPalm, kLaneSideCoconutSpots);
}

// Lays two rows of nine pans at x = −95 to −15 in 10 m steps, 18 pans in all, then the four salt
// heaps at z = −83, between the pans and the lagoon.
void appendSaltField(PlacementWriter& write)
{
    for (float z : kSaltFieldRowCentersZ) {
        for (int j = 0; j < 9; ++j) {
            write.at(Kind::SaltPan, static_cast<float>(j) * 10.0f - 95.0f, z, 0.0f);
        }
    }
    write.spots(Kind::SaltHeap, kSaltHeapSpots);
}

void appendGreenery(PlacementWriter& write)
{
    write.spots(Kind::CasuarinaTree, kDuneCasuarinaSpots);
    write.spots(Kind::DragonFruitPlot, kDragonFruitFieldSpots);
    write.spots(Kind::DuneScrub, kDuneScrubSpots);
}

// True when the ring piece centred at offset u along its wall covers `opening`.
bool pieceCovers(float u, float opening)
{
    const float half = kGoldenSandVillageRing.segmentLength * 0.5f;
    // The half-open span [u − 5, u + 5) gives an opening on a shared edge to one piece only. With
    // the opening at 10, the piece at u = 10 covers [5, 15) and the pieces at 0 and 20 do not.
    return u - half <= opening && opening < u + half;
}

// Picks the kind of one ring piece from its side and its offset u along that side. u is compared
// with an x value on the side with positive dirZ and with z values on the sides where dirZ is 0.
Kind ringPieceKind(const village::VillageRingSide& side, float u)
{
    if (side.dirZ > 0.0f) {
        return pieceCovers(u, kNorthGateX) ? Kind::VillageGate : Kind::CasuarinaWindbreak;
    }
    // The gate test runs first. −40 and −72 are 32 m apart, so no 10 m piece covers both.
    if (side.dirZ == 0.0f) {
        if (pieceCovers(u, kSideGateZ)) {
            return Kind::VillageGate;
        }
        if (pieceCovers(u, kLagoonMouthZ)) {
            return Kind::LagoonMouthWeir;
        }
    }
    // The side with negative dirZ has no opening, so every piece there is a windbreak, as are all
    // uncovered pieces elsewhere.
    return Kind::CasuarinaWindbreak;
}

void appendEnclosureRing(PlacementWriter& write)
{
    write.ringPieces(kGoldenSandVillageRing, village::kVillageRingSides, ringPieceKind);
    write.ringCorners(kGoldenSandVillageRing, Kind::DuneCorner);
}

std::vector<GoldenSandVillagePlacement> buildPlacements()
{
    std::vector<GoldenSandVillagePlacement> out;
    // 443 is the sum of what follows: 22 lane tiles, 39 lagoon pieces, 27 shore props, 22
    // salt-field pieces, 186 homestead pieces, 59 greenery pieces and 88 ring pieces (21 per side
    // on four sides, plus four corners).
    out.reserve(443);
    PlacementWriter write(out);
    appendSandLanes(write);
    appendDuneLagoonWater(out);
    appendShore(write);
    appendSaltField(write);
    appendGoldenSandHomesteads(out);
    appendGreenery(write);
    appendEnclosureRing(write);
    return out;
}

} // namespace

// 22 segments of 10 m, centred from −105 to 105, span x −110 to 110, past the 109 m walls where
// the lagoon-mouth weirs stand. Then come 2 footbridges, 4 jetties, 3 stake weirs and 8 boats, 39
// pieces in all.
void appendDuneLagoonWater(std::vector<GoldenSandVillagePlacement>& out)
{
    PlacementWriter write(out);
    for (int i = 0; i < 22; ++i) {
        write.at(Kind::LagoonSegment, (static_cast<float>(i) + 0.5f) * 10.0f - 110.0f, kLagoonCenterZ, 0.0f);
    }
    for (float x : kLagoonFootbridgeX) {
        write.at(Kind::PlankFootbridge, x, kLagoonCenterZ, 0.0f);
    }
    for (float x : kLagoonJettyX) {
        write.at(Kind::LagoonJetty, x, kJettyZ, kPi);
    }
    write.spots(Kind::StakeFishWeir, kLagoonFishWeirSpots);
    // Spot tables carry only x and z, so the boats go through placements to keep their own yaws.
    write.placements(Kind::BasketBoat, kFloatingBasketBoats);
}

// Appends 186 pieces: 85 fisher, 36 merchant, 45 garden and 15 salt-worker pieces, then 5 single
// buildings and wells.
void appendGoldenSandHomesteads(std::vector<GoldenSandVillagePlacement>& out)
{
    village::stampHomesteads<Kind>(out, kFisherCottageHomestead, kFisherCottageOrigins);
    village::stampHomesteads<Kind>(out, kFishSauceMerchantHomestead, kFishSauceMerchantOrigins);
    village::stampHomesteads<Kind>(out, kGardenCottageHomestead, kGardenCottageOrigins);
    village::stampHomesteads<Kind>(out, kSaltWorkerHomestead, kSaltWorkerOrigins);
    PlacementWriter write(out);
    write.at(Kind::WhaleTemple, -40.0f, -24.0f, kPi);
    write.at(Kind::NetMendingShelter, 21.0f, 1.0f, kPi);
    write.placements(Kind::SandWell, kCommunalSandWells);
}

const std::vector<GoldenSandVillagePlacement>& goldenSandVillagePlacements()
{
    // As a function-local static, it is built once even when first calls race, and never changed
    // afterwards.
    static const std::vector<GoldenSandVillagePlacement> kPlacements = buildPlacements();
    return kPlacements;
}

} // namespace vendrel::quoravel::goldensandvillage

/*
 * Builds the Blue Dragon placement table once. buildPlacements wraps a vector in a
 * VillagePlacementWriter and calls one append function per area, each turning constant spot tables
 * or small loops into placements. The rainforest bands and the fern scatter push into the same
 * vector directly instead of through the writer. The order of the calls fixes the order of the
 * table, which the spawner keeps when it adds colliders. blueDragonPlacements caches the table in
 * a function-local static.
 */
#include "game/world/bluedragon/BlueDragonPlacements.h"

#include "game/world/GoldenSpiralScatter.h"
#include "game/world/VillagePlacementWriter.h"

#include <array>
#include <cstdint>
#include <span>

namespace vendrel::quoravel::bluedragon {

namespace {

using Kind = BlueDragonAssetKind;
using mekongtown::WorldPlacement;

// Yaws are in radians: π turns a piece half round and ±π/2 gives a quarter turn.
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi * 0.5f;

// Spots (x, z) placed with yaw 0, and whole placements, in the order they are appended.
constexpr std::array<std::array<float, 2>, 4> kSanctumPlazaLanternSpots{{
    {-21.0f, -21.0f}, {-21.0f, 21.0f}, {21.0f, -21.0f}, {21.0f, 21.0f},
}};
// Two banners per plaza side, 9 m either side of that side's centre line and at the corner
// lanterns' 21 m distance.
constexpr std::array<std::array<float, 2>, 8> kSanctumPlazaBannerSpots{{
    {-9.0f, 21.0f}, {9.0f, 21.0f}, {-9.0f, -21.0f}, {9.0f, -21.0f}, {21.0f, -9.0f}, {21.0f, 9.0f}, {-21.0f, -9.0f},
    {-21.0f, 9.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kKarstPinnacleSpots{{
    {86.0f, 108.0f}, {124.0f, 124.0f}, {106.0f, 90.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kKarstOutcropSpots{{
    {95.0f, 95.0f}, {134.0f, 84.0f}, {84.0f, 132.0f}, {113.0f, 110.0f},
}};
// 3.5 m either side of the cave mouth's x = 100, and 8 m from it toward −z (cave at z = 128,
// lanterns at z = 120).
constexpr std::array<std::array<float, 2>, 2> kCaveApproachLanternSpots{{
    {96.5f, 120.0f}, {103.5f, 120.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kKarstForestBoulderSpots{{
    {92.0f, 84.0f}, {136.0f, 112.0f}, {118.0f, 136.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kKarstForestBambooSpots{{
    {80.0f, 86.0f}, {110.0f, 100.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kKarstForestArecaSpots{{
    {128.0f, 76.0f}, {80.0f, 120.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kVillageGreenLotusPondSpots{{
    {-108.0f, 110.0f}, {-94.0f, 100.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kNetDryingRackSpots{{
    {-122.0f, 86.0f}, {-104.0f, 88.0f}, {-84.0f, 110.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kBeachedBasketBoatSpots{{
    {-134.0f, 135.0f}, {-109.0f, 135.0f}, {-136.0f, 80.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kFishTrapStackSpots{{
    {-123.0f, 120.0f}, {-94.0f, 118.0f}, {-120.0f, 92.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kVillageArecaSpots{{
    {-138.0f, 120.0f}, {-86.0f, 86.0f}, {-112.0f, 96.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kVillageBananaSpots{{
    {-96.0f, 136.0f}, {-124.0f, 136.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kTrainingYardDummySpots{{
    {93.0f, -96.0f}, {93.0f, -104.0f}, {123.0f, -96.0f}, {123.0f, -104.0f},
}};
constexpr std::array<std::array<float, 2>, 6> kFortressBannerSpots{{
    {100.0f, -88.0f}, {116.0f, -88.0f}, {103.0f, -76.0f}, {113.0f, -76.0f}, {76.0f, -103.0f}, {76.0f, -113.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kPilgrimLanternSpots{{
    {-131.0f, -100.0f}, {-131.0f, -120.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kGraveBoulderSpots{{
    {-120.0f, -126.0f}, {-100.0f, -124.0f}, {-132.0f, -132.0f}, {-110.0f, -96.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kGraveOutcropSpots{{
    {-128.0f, -86.0f}, {-84.0f, -132.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kGraveBanyanSpots{{
    {-100.0f, -134.0f}, {-136.0f, -96.0f}, {-118.0f, -136.0f},
}};
constexpr std::array<std::array<float, 2>, 9> kInnerBanyanSpots{{
    {40.0f, 48.0f}, {44.0f, -24.0f}, {-40.0f, -44.0f}, {-56.0f, -28.0f}, {-56.0f, 14.0f}, {12.0f, 50.0f},
    {12.0f, -46.0f}, {-24.0f, -30.0f}, {28.0f, 34.0f},
}};
constexpr std::array<std::array<float, 2>, 7> kInnerArecaSpots{{
    {28.0f, 56.0f}, {54.0f, 58.0f}, {60.0f, -12.0f}, {-24.0f, -58.0f}, {-12.0f, 60.0f}, {40.0f, -8.0f},
    {-12.0f, -30.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kInnerBambooSpots{{
    {58.0f, 18.0f}, {30.0f, -56.0f}, {58.0f, -30.0f}, {-60.0f, -8.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kInnerBananaSpots{{
    {22.0f, 40.0f}, {-26.0f, -40.0f}, {-58.0f, -56.0f}, {48.0f, 8.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kInnerBoulderSpots{{
    {48.0f, 38.0f}, {24.0f, -36.0f}, {-32.0f, -28.0f}, {-36.0f, 10.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kInnerOutcropSpots{{
    {40.0f, -40.0f}, {56.0f, -54.0f}, {-50.0f, -58.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kTeaGardenLanternSpots{{
    {-12.0f, 40.0f}, {-62.0f, 45.0f},
}};
// Full placements (x, z, yaw, scale). The four houses in a row at z = 128 take yaw π, and the two
// at x = −128 take a quarter turn.
constexpr std::array<WorldPlacement, 6> kStiltFisherHouses{{
    {-130.0f, 128.0f, kPi, 1.0f}, {-116.0f, 128.0f, kPi, 1.0f}, {-102.0f, 128.0f, kPi, 1.0f},
    {-88.0f, 128.0f, kPi, 1.0f}, {-128.0f, 108.0f, kHalfPi, 1.0f}, {-128.0f, 94.0f, kHalfPi, 1.0f},
}};
constexpr std::array<WorldPlacement, 3> kVillageBoardwalks{{
    {-116.0f, 118.0f, 0.0f, 1.0f}, {-102.0f, 118.0f, 0.0f, 1.0f}, {-118.0f, 100.0f, kHalfPi, 1.0f},
}};
constexpr std::array<WorldPlacement, 2> kFortressBarracksHalls{{
    {108.0f, -114.0f, 0.0f, 1.0f}, {108.0f, -127.0f, 0.0f, 1.0f},
}};
constexpr std::array<WorldPlacement, 4> kFortressSpearRacks{{
    {88.0f, -116.0f, kHalfPi, 1.0f}, {88.0f, -124.0f, kHalfPi, 1.0f}, {128.0f, -116.0f, -kHalfPi, 1.0f},
    {128.0f, -124.0f, -kHalfPi, 1.0f},
}};
constexpr std::array<WorldPlacement, 2> kDragonRibcageArches{{
    {-116.0f, -110.0f, 0.0f, 1.0f}, {-107.5f, -110.0f, 0.0f, 1.0f},
}};
// The second vertebra alone carries a yaw (−0.4 rad) and sits 4 m off the line z = −110.
constexpr std::array<WorldPlacement, 2> kDragonTailVertebrae{{
    {-97.0f, -110.0f, 0.0f, 1.0f}, {-88.0f, -114.0f, -0.4f, 1.0f},
}};
constexpr std::array<std::array<float, 2>, 12> kBandBanyanSpots{{
    {-54.0f, 88.0f}, {-30.0f, 96.0f}, {28.0f, 90.0f}, {54.0f, 100.0f}, {-44.0f, 124.0f}, {-16.0f, 132.0f},
    {18.0f, 126.0f}, {46.0f, 130.0f}, {-62.0f, 122.0f}, {36.0f, 82.0f}, {-40.0f, 110.0f}, {26.0f, 118.0f},
}};
constexpr std::array<std::array<float, 2>, 5> kBandArecaSpots{{
    {-62.0f, 110.0f}, {-20.0f, 112.0f}, {14.0f, 108.0f}, {38.0f, 116.0f}, {62.0f, 82.0f},
}};
constexpr std::array<std::array<float, 2>, 5> kBandBambooSpots{{
    {-12.0f, 84.0f}, {22.0f, 80.0f}, {40.0f, 96.0f}, {-60.0f, 132.0f}, {60.0f, 124.0f},
}};
constexpr std::array<std::array<float, 2>, 6> kBandBananaSpots{{
    {-26.0f, 82.0f}, {-50.0f, 104.0f}, {32.0f, 134.0f}, {-18.0f, 122.0f}, {48.0f, 86.0f}, {-64.0f, 84.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kBandBoulderSpots{{
    {-64.0f, 96.0f}, {12.0f, 118.0f}, {50.0f, 114.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kBandSpokeLanternSpots{{
    {-6.0f, 84.0f}, {6.0f, 84.0f}, {-6.0f, 116.0f}, {6.0f, 116.0f},
}};


struct CompassHeading {
    float x;
    float z;
};

// The four axis directions in the order +z, −z, +x, −x. appendSpokes lays one road and one triple
// gate along each.
constexpr std::array<CompassHeading, 4> kCompassHeadings{{{0.0f, 1.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}}};

// The fortress is a square of 54 m side around (108, −108); gatehouses stand mid-wall on +z and −x.
constexpr float kFortressCentreX = 108.0f;
constexpr float kFortressCentreZ = -108.0f;
// Half of the 54 m side, so the fortress spans x 81..135 and z −135..−81. The second fern-free
// area (80..136 by −136..−80) just covers that.
constexpr float kFortressHalfSide = 27.0f;

// One entry per wall side: a unit axis naming the side, the yaw given to that side's pieces, and a
// last field. That last field is 1 only on the +z and −x sides, where the comment above puts the
// gatehouses. compoundWalls decides how each field is used.
constexpr std::array<village::CompoundWallSide, 4> kFortressRampartSides{{
    {0.0f, 1.0f, kPi, 1},
    {1.0f, 0.0f, -kHalfPi, 0},
    {0.0f, -1.0f, 0.0f, 0},
    {-1.0f, 0.0f, kHalfPi, 1},
}};

// Three columns 14 m apart and four rows 10 m apart. A terrace's footprint is 12 × 8 m, so
// neighbours leave 2 m gaps both ways, with 12 terraces in all.
constexpr std::array<float, 3> kTeaTerraceColumnsX{-54.0f, -40.0f, -26.0f};
constexpr std::array<float, 4> kTeaTerraceRowsZ{30.0f, 40.0f, 50.0f, 60.0f};

// Band-local (a, b) becomes world a·u + b·v; one band per side of the town.
struct BandOrientation {
    CompassHeading u;
    CompassHeading v;
};

// Orientations for the +z, −z, +x and −x bands, in that order. For the +x band u = (0, −1) and v =
// (1, 0), so a band spot (a, b) lands at (b, −a); the banyan spot (−54, 88) becomes (88, 54).
constexpr std::array<BandOrientation, 4> kRainforestBandOrientations{{
    {{1.0f, 0.0f}, {0.0f, 1.0f}},
    {{-1.0f, 0.0f}, {0.0f, -1.0f}},
    {{0.0f, -1.0f}, {1.0f, 0.0f}},
    {{0.0f, 1.0f}, {-1.0f, 0.0f}},
}};

// The single outcrop spot per band, wrapped in a one-element array at its call so appendBandSpots
// can take it.
constexpr std::array<float, 2> kBandOutcropSpot{30.0f, 104.0f};

// The fern spiral: radii 12 m to 195 m, kept inside the town and off the sanctum plaza, fortress, fisher
// village and dragon grave.
constexpr std::array<village::ClosedGroundArea, 4> kFernFreeAreas{{
    {-24.0f, 24.0f, -24.0f, 24.0f},
    {80.0f, 136.0f, -136.0f, -80.0f},
    {-135.0f, -80.0f, 82.0f, 134.0f},
    {-132.0f, -84.0f, -116.0f, -104.0f},
}};

// The clear areas are (minX, maxX, minZ, maxZ), as the village (−135..−80 by 82..134) and grave
// (−132..−84 by −116..−104) entries show against the placements. townHalfSize 137 limits the
// spiral's outer turns, which reach 195 m, to the town square.
constexpr village::GoldenSpiralScatter kFernScatter{
    .candidateCount = 1100,
    .phase = 0.83f,
    .radiusSpan = 183.0f,
    .innerRadius = 12.0f,
    .townHalfSize = 137.0f,
    .clearAreas = kFernFreeAreas,
};

using PlacementWriter = village::VillagePlacementWriter<Kind>;

// Lays a square ring road 69 m from the centre. For each side s it places 12 tiles along x at z =
// 69·s (centres −66..66) and 11 tiles along z at x = 69·s (centres −60..60), 46 tiles in all.
// Tiles are 12 m long and 12 m apart, so they abut. The x runs reach x = ±72 and cover the
// corners, so the z runs stop at ±66, where the x runs' 6 m width begins.
void appendRingRoad(PlacementWriter& write)
{
    for (float s : {-1.0f, 1.0f}) {
        for (int i = 0; i < 12; ++i) {
            // A quarter turn puts the tile's 12 m length (footprint z −6..6) along x.
            write.at(Kind::FlagstoneRoadTile, (static_cast<float>(i) + 0.5f) * 12.0f - 72.0f, 69.0f * s, kHalfPi);
        }
        for (int i = 0; i < 11; ++i) {
            write.at(Kind::FlagstoneRoadTile, 69.0f * s, (static_cast<float>(i) + 0.5f) * 12.0f - 66.0f, 0.0f);
        }
    }
}

// Each spoke has an inner run of 4 tiles at 24..60 m, covering 18..66, from the plaza to the ring
// road. An outer run of 5 tiles at 78..126 m covers 72..132, beyond the road's 66..72 band. A
// triple gate stands at 100 m. That makes 40 placements over the four headings.
void appendSpokes(PlacementWriter& write)
{
    for (const CompassHeading& h : kCompassHeadings) {
        // The ±x spokes take a quarter turn so the tile length follows the spoke, and the triple
        // gate shares that yaw.
        const float yaw = h.x != 0.0f ? kHalfPi : 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float d = (static_cast<float>(i) + 0.5f) * 12.0f + 18.0f;
            write.at(Kind::FlagstoneRoadTile, d * h.x, d * h.z, yaw);
        }
        for (int i = 0; i < 5; ++i) {
            const float d = (static_cast<float>(i) + 0.5f) * 12.0f + 72.0f;
            write.at(Kind::FlagstoneRoadTile, d * h.x, d * h.z, yaw);
        }
        write.at(Kind::TripleGate, 100.0f * h.x, 100.0f * h.z, yaw);
    }
}

// The sanctum's ±9.15 m footprint and the lanterns at the ±21 m corners all fall inside the ±24 m
// fern-free square.
void appendSanctumPlaza(PlacementWriter& write)
{
    write.at(Kind::JadeSanctum, 0.0f, 0.0f, 0.0f);
    write.spots(Kind::StoneLantern, kSanctumPlazaLanternSpots);
    write.spots(Kind::SerpentBanner, kSanctumPlazaBannerSpots);
}

void appendKarstArea(PlacementWriter& write)
{
    // Cave mouth and waterfall pool come first, then the spot tables; every spot-table piece gets
    // yaw 0.
    write.at(Kind::CaveMouth, 100.0f, 128.0f, kPi);
    write.at(Kind::WaterfallPool, 126.0f, 100.0f, -kHalfPi);
    write.spots(Kind::KarstPinnacle, kKarstPinnacleSpots);
    write.spots(Kind::KarstOutcrop, kKarstOutcropSpots);
    write.spots(Kind::StoneLantern, kCaveApproachLanternSpots);
    write.spots(Kind::MossyBoulder, kKarstForestBoulderSpots);
    write.spots(Kind::BambooClump, kKarstForestBambooSpots);
    write.spots(Kind::ArecaPalm, kKarstForestArecaSpots);
    write.at(Kind::BanyanTree, 135.0f, 136.0f, 0.0f);
}

void appendFisherVillage(PlacementWriter& write)
{
    // Houses, ponds and boardwalks stay within the village's fern-free area, x −135..−80 and z
    // 82..134.
    write.placements(Kind::StiltFisherHouse, kStiltFisherHouses);
    write.spots(Kind::LotusPond, kVillageGreenLotusPondSpots);
    write.placements(Kind::PlankBoardwalk, kVillageBoardwalks);
    write.spots(Kind::NetDryingRack, kNetDryingRackSpots);
    write.spots(Kind::BasketBoat, kBeachedBasketBoatSpots);
    write.spots(Kind::FishTrapStack, kFishTrapStackSpots);
    write.spots(Kind::ArecaPalm, kVillageArecaSpots);
    write.spots(Kind::WildBanana, kVillageBananaSpots);
    write.at(Kind::StoneLantern, -108.0f, 119.0f, 0.0f);
}

void appendFortressWalls(PlacementWriter& write)
{
    // The writer builds the four walls from the side table around (108, −108) at the 27 m half
    // side, using rampart pieces and gatehouses.
    write.compoundWalls(kFortressRampartSides, kFortressCentreX, kFortressCentreZ, kFortressHalfSide,
                        Kind::FortressRampart, Kind::FortressGatehouse);
}

// A watchtower stands at each fortress corner (centre ± 27 m on both axes), then come the halls,
// the drum 8 m toward +z from the centre, dummies and banners. The spear racks on x = 88 and x =
// 128 take opposite quarter turns.
void appendFortressInterior(PlacementWriter& write)
{
    for (float a : {-kFortressHalfSide, kFortressHalfSide}) {
        for (float b : {-kFortressHalfSide, kFortressHalfSide}) {
            write.at(Kind::PagodaWatchtower, kFortressCentreX + a, kFortressCentreZ + b, 0.0f);
        }
    }
    write.placements(Kind::BarracksHall, kFortressBarracksHalls);
    write.at(Kind::BronzeWarDrum, 108.0f, -100.0f, 0.0f);
    write.spots(Kind::TrainingDummy, kTrainingYardDummySpots);
    write.placements(Kind::SpearRack, kFortressSpearRacks);
    write.spots(Kind::SerpentBanner, kFortressBannerSpots);
}

// The skull at x = −126.5 takes a quarter turn, two rib arches follow 8.5 m apart along x, then
// the vertebrae toward +x; lanterns, boulders, outcrops and banyans surround them.
void appendDragonGrave(PlacementWriter& write)
{
    write.at(Kind::SkullFossil, -126.5f, -110.0f, -kHalfPi);
    write.placements(Kind::RibArch, kDragonRibcageArches);
    write.placements(Kind::VertebraTrail, kDragonTailVertebrae);
    write.spots(Kind::StoneLantern, kPilgrimLanternSpots);
    write.spots(Kind::MossyBoulder, kGraveBoulderSpots);
    write.spots(Kind::KarstOutcrop, kGraveOutcropSpots);
    write.spots(Kind::BanyanTree, kGraveBanyanSpots);
}

// Twelve ground overlays; the fern scatter keeps clear of each terrace's 12 × 8 m footprint.
void appendTeaGarden(PlacementWriter& write)
{
    for (float x : kTeaTerraceColumnsX) {
        for (float z : kTeaTerraceRowsZ) {
            write.at(Kind::TeaTerrace, x, z, 0.0f);
        }
    }
}

void appendInnerRing(PlacementWriter& write)
{
    write.spots(Kind::BanyanTree, kInnerBanyanSpots);
    write.spots(Kind::ArecaPalm, kInnerArecaSpots);
    write.spots(Kind::BambooClump, kInnerBambooSpots);
    write.spots(Kind::WildBanana, kInnerBananaSpots);
    write.spots(Kind::MossyBoulder, kInnerBoulderSpots);
    write.spots(Kind::KarstOutcrop, kInnerOutcropSpots);
    write.spots(Kind::StoneLantern, kTeaGardenLanternSpots);
}

// Maps each band-local spot to world space as a·u + b·v and pushes it with yaw 0 and scale 1.
template <std::size_t N>
void appendBandSpots(std::vector<BlueDragonPlacement>& out, const BandOrientation& band, Kind kind,
                     const std::array<std::array<float, 2>, N>& table)
{
    for (const std::array<float, 2>& spot : table) {
        const float a = spot[0];
        const float b = spot[1];
        out.push_back({kind, {a * band.u.x + b * band.v.x, a * band.u.z + b * band.v.z, 0.0f, 1.0f}});
    }
}

// The writer and the direct appends share the table, so the band placements fall between the grave
// and the tea garden in table order.
std::vector<BlueDragonPlacement> buildPlacements()
{
    std::vector<BlueDragonPlacement> table;
    PlacementWriter write(table);
    appendRingRoad(write);
    appendSpokes(write);
    appendSanctumPlaza(write);
    appendKarstArea(write);
    appendFisherVillage(write);
    appendFortressWalls(write);
    appendFortressInterior(write);
    appendDragonGrave(write);
    appendRainforestBands(table);
    appendTeaGarden(write);
    appendInnerRing(write);
    // Last: the ferns keep clear of every flat piece placed above.
    appendGiantFernScatter(table);
    return table;
}

} // namespace

// Built once, thread-safely, on the first call. The vector is never changed afterwards, so
// references and pointers into it stay valid.
const std::vector<BlueDragonPlacement>& blueDragonPlacements()
{
    static const std::vector<BlueDragonPlacement> kPlacements = buildPlacements();
    return kPlacements;
}

// Runs the same seven spot tables through each of the four orientations: 12 banyans, 5 arecas, 5
// bamboo clumps, 6 bananas, 3 boulders, 1 outcrop and 4 lanterns per band.
void appendRainforestBands(std::vector<BlueDragonPlacement>& out)
{
    for (const BandOrientation& band : kRainforestBandOrientations) {
        appendBandSpots(out, band, Kind::BanyanTree, kBandBanyanSpots);
        appendBandSpots(out, band, Kind::ArecaPalm, kBandArecaSpots);
        appendBandSpots(out, band, Kind::BambooClump, kBandBambooSpots);
        appendBandSpots(out, band, Kind::WildBanana, kBandBananaSpots);
        appendBandSpots(out, band, Kind::MossyBoulder, kBandBoulderSpots);
        appendBandSpots(out, band, Kind::KarstOutcrop, std::array<std::array<float, 2>, 1>{kBandOutcropSpot});
        appendBandSpots(out, band, Kind::StoneLantern, kBandSpokeLanternSpots);
    }
}

// The catalog span and isBlueDragonGroundOverlay give the scatter each kind's spec and the set of
// flat kinds. Returns the count appendGoldenSpiralScatter reports.
size_t appendGiantFernScatter(std::vector<BlueDragonPlacement>& out)
{
    return village::appendGoldenSpiralScatter(out, Kind::GiantFern, std::span(blueDragonAssetCatalog()),
                                              isBlueDragonGroundOverlay, kFernScatter);
}

} // namespace vendrel::quoravel::bluedragon

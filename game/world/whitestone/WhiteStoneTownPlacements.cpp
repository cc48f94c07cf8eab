/*
 * Builds the White Stone town's placement list once and keeps it in a function-local static.
 * Avenue tiles, the temple precinct, the stamped homesteads, the quarry props, the verge planting,
 * the rampart pieces and the corner towers are appended in that order. Everything except the
 * homesteads goes through one placement writer; the homesteads are stamped straight into the same
 * vector, between the precinct and the quarry. Spot tables hold (x, z) pairs placed in listed
 * order. Homestead tables pair piece offsets with the origins they are stamped at.
 */
#include "game/world/whitestone/WhiteStoneTownPlacements.h"

#include "game/world/HomesteadStamping.h"
#include "game/world/TownColliderPlanning.h"
#include "game/world/VillagePlacementWriter.h"

#include <array>

namespace vendrel::quoravel::whitestonetown {

namespace {

using Kind = WhiteStoneTownAssetKind;
using mekongtown::WorldPlacement;
using HomesteadPiece = village::HomesteadPiece<Kind>;
using PlacementWriter = village::VillagePlacementWriter<Kind>;

// Yaws are in radians: kPi turns a piece half round, and kHalfPi turns it a quarter.
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi * 0.5f;

// Spot tables of (x, z) pairs, homestead origins and homestead pieces, each placed in its listed order.
constexpr std::array<std::array<float, 2>, 2> kFlankingStupaSpots{{
    {-15.0f, 42.0f}, {15.0f, 42.0f},
}};
// Both sit on the pond's line z = 24, 9 m either side of its centre.
constexpr std::array<std::array<float, 2>, 2> kPondJuniperSpots{{
    {-9.0f, 24.0f}, {9.0f, 24.0f},
}};
// Mirrored pairs at x = ±5 or ±6 along the north-south avenue, which runs along x = 0: four north
// of the crossing, two by the pond, four to the south.
constexpr std::array<std::array<float, 2>, 10> kLanternSpots{{
    {-5.0f, 8.0f}, {5.0f, 8.0f}, {-5.0f, 16.0f}, {5.0f, 16.0f}, {-6.0f, 31.0f}, {6.0f, 31.0f}, {-5.0f, -10.0f},
    {5.0f, -10.0f}, {-5.0f, -24.0f}, {5.0f, -24.0f},
}};
constexpr std::array<std::array<float, 2>, 4> kQuarryCliffSpots{{
    {-44.0f, -55.0f}, {-24.0f, -55.0f}, {24.0f, -55.0f}, {44.0f, -55.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kLimeKilnSpots{{
    {-46.0f, -32.0f}, {48.0f, -33.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kTimberCraneSpots{{
    {-14.0f, -33.0f}, {11.0f, -31.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kHaulageSledSpots{{
    {-12.0f, -44.0f}, {9.0f, -44.0f},
}};
constexpr std::array<std::array<float, 2>, 2> kBlockDepotSpots{{
    {-34.0f, -43.0f}, {34.0f, -43.0f},
}};
constexpr std::array<std::array<float, 2>, 3> kQuarryRubbleSpots{{
    {-54.0f, -40.0f}, {54.0f, -42.0f}, {-7.0f, -48.0f},
}};
constexpr std::array<std::array<float, 2>, 13> kFrangipaniVergeSpots{{
    {-58.0f, 6.5f}, {-40.0f, 6.5f}, {-18.0f, 6.5f}, {20.0f, 6.5f}, {40.0f, 6.5f}, {57.0f, 6.5f}, {-56.0f, -6.5f},
    {-44.0f, -6.5f}, {-34.0f, -6.5f}, {22.0f, -6.5f}, {34.0f, -6.5f}, {46.0f, -6.5f}, {57.0f, -6.5f},
}};
constexpr std::array<std::array<float, 2>, 6> kWhiteRockOutcropSpots{{
    {-57.0f, 24.0f}, {57.0f, 26.0f}, {-57.0f, -52.0f}, {57.0f, -52.0f}, {-12.0f, 56.0f}, {12.0f, 56.0f},
}};
constexpr std::array<std::array<float, 2>, 16> kGrassTuftSpots{{
    {-44.0f, 22.0f}, {-18.0f, 24.0f}, {-40.0f, 46.0f}, {-6.0f, 58.0f}, {6.0f, 58.0f}, {18.0f, 26.0f}, {40.0f, 26.0f},
    {40.0f, 48.0f}, {-8.0f, 30.0f}, {8.0f, 30.0f}, {-40.0f, -22.0f}, {-20.0f, -24.0f}, {18.0f, -22.0f},
    {40.0f, -24.0f}, {-58.0f, -30.0f}, {58.0f, -26.0f},
}};
// Eight mason homesteads in the north half face kPi. The ninth, at (26, -32) in the quarry area,
// faces 0, like the carving workshops.
constexpr std::array<WorldPlacement, 9> kMasonOrigins{{
    {-50.0f, 12.0f, kPi, 1.0f}, {-26.0f, 12.0f, kPi, 1.0f}, {-50.0f, 36.0f, kPi, 1.0f}, {-26.0f, 36.0f, kPi, 1.0f},
    {-50.0f, 54.0f, kPi, 1.0f}, {-28.0f, 54.0f, kPi, 1.0f}, {28.0f, 54.0f, kPi, 1.0f}, {50.0f, 54.0f, kPi, 1.0f},
    {26.0f, -32.0f, 0.0f, 1.0f},
}};
constexpr std::array<WorldPlacement, 4> kMarbleMerchantOrigins{{
    {28.0f, 16.0f, kPi, 1.0f}, {50.0f, 16.0f, kPi, 1.0f}, {30.0f, 38.0f, kPi, 1.0f}, {51.0f, 38.0f, kPi, 1.0f},
}};
constexpr std::array<WorldPlacement, 4> kCarvingWorkshopOrigins{{
    {-52.0f, -14.0f, 0.0f, 1.0f}, {-30.0f, -14.0f, 0.0f, 1.0f}, {26.0f, -14.0f, 0.0f, 1.0f},
    {49.0f, -14.0f, 0.0f, 1.0f},
}};
// The first piece, at offset zero, is the house; the others are offsets from each origin. Stamped
// counts are 9 × 5 masons + 4 × 6 merchants + 4 × 4 workshops = 85 pieces.
constexpr std::array<HomesteadPiece, 5> kMasonHomestead{{
    {Kind::MasonHouse, 0.0f, 0.0f, 0.0f},
    {Kind::StatueYard, 8.0f, 0.5f, 0.0f},
    {Kind::MarbleBlockStack, -8.2f, 0.8f, 0.0f},
    {Kind::FrangipaniTree, 6.5f, -5.5f, 0.0f},
    {Kind::JuniperPlanter, 3.8f, 5.4f, 0.0f},
}};
constexpr std::array<HomesteadPiece, 6> kMarbleMerchantHomestead{{
    {Kind::MarbleMerchantHouse, 0.0f, 0.0f, 0.0f},
    {Kind::StoneWell, 9.0f, 1.0f, 0.0f},
    {Kind::JuniperPlanter, -4.5f, 7.6f, 0.0f},
    {Kind::JuniperPlanter, 4.5f, 7.6f, 0.0f},
    {Kind::FrangipaniTree, -9.2f, -2.0f, 0.0f},
    {Kind::BalustradeFence, 0.0f, -5.2f, 0.0f},
}};
constexpr std::array<HomesteadPiece, 4> kCarvingWorkshopHomestead{{
    {Kind::CarvingWorkshop, 0.0f, 0.0f, 0.0f},
    {Kind::MarbleBlockStack, 8.2f, 0.6f, 0.0f},
    {Kind::StoneSled, -8.0f, 1.0f, 0.0f},
    {Kind::RubbleHeap, 0.0f, -5.8f, 0.0f},
}};

void appendAvenues(PlacementWriter& write)
{
    // The east-west avenue: 15 tiles turned across it, 8 m apart.
    for (int j = 0; j < 15; ++j) {
        // For j = 0, 7 and 14 this gives x = -56, 0 and 56, so the 15 tiles span -60 to 60 with
        // one centred on the crossing.
        write.at(Kind::FlagstoneAvenueTile, (static_cast<float>(j) + 0.5f) * 8.0f - 60.0f, 0.0f, kHalfPi);
    }
    // The north-south avenue: two tiles towards the temple, then seven down to the quarry.
    write.at(Kind::FlagstoneAvenueTile, 0.0f, 7.5f, 0.0f);
    write.at(Kind::FlagstoneAvenueTile, 0.0f, 15.5f, 0.0f);
    for (int k = 0; k < 7; ++k) {
        // For k = 0 to 6 this gives z = -7.5 down to -55.5, ending at the quarry cliffs' line z =
        // -55.
        write.at(Kind::FlagstoneAvenueTile, 0.0f, -(static_cast<float>(k) * 8.0f + 7.5f), 0.0f);
    }
}

void appendTemplePrecinct(PlacementWriter& write)
{
    // The precinct runs north along the avenue: pond at z = 24, temple at 44 turned half round.
    // The fountain and well sit apart, south-west and west.
    write.at(Kind::WhiteStoneTemple, 0.0f, 44.0f, kPi);
    write.at(Kind::HalfMoonPond, 0.0f, 24.0f, 0.0f);
    write.at(Kind::LotusFountain, -14.0f, -12.0f, 0.0f);
    write.at(Kind::StoneWell, -40.0f, 27.0f, 0.0f);
    write.spots(Kind::SevenTierStupa, kFlankingStupaSpots, kPi);
    write.spots(Kind::JuniperPlanter, kPondJuniperSpots);
    write.spots(Kind::StoneLantern, kLanternSpots);
}

void appendHomesteads(std::vector<WhiteStoneTownPlacement>& out)
{
    // Stamps each piece table at each of its origins in turn, appending directly to the vector
    // rather than through the writer.
    village::stampHomesteads<Kind>(out, kMasonHomestead, kMasonOrigins);
    village::stampHomesteads<Kind>(out, kMarbleMerchantHomestead, kMarbleMerchantOrigins);
    village::stampHomesteads<Kind>(out, kCarvingWorkshopHomestead, kCarvingWorkshopOrigins);
}

void appendQuarry(PlacementWriter& write)
{
    write.spots(Kind::QuarryCliff, kQuarryCliffSpots);
    write.spots(Kind::LimeKiln, kLimeKilnSpots);
    write.at(Kind::StatueYard, -30.0f, -31.0f, 0.0f);
    write.spots(Kind::TimberCrane, kTimberCraneSpots);
    write.spots(Kind::StoneSled, kHaulageSledSpots);
    write.spots(Kind::MarbleBlockStack, kBlockDepotSpots);
    write.spots(Kind::RubbleHeap, kQuarryRubbleSpots);
}

void appendVerges(PlacementWriter& write)
{
    write.spots(Kind::FrangipaniTree, kFrangipaniVergeSpots);
    write.spots(Kind::WhiteRockOutcrop, kWhiteRockOutcropSpots);
    write.spots(Kind::GrassTuft, kGrassTuftSpots);
}

// The piece over each wall's midpoint is the gate, except on the north wall behind the temple.
void appendRampartRing(PlacementWriter& write)
{
    // With 15 pieces per side, an odd count, one piece is centred on each side's midpoint. The
    // test matches only where u comes out exactly 0.0, and the side with dirZ == 1 is excluded, so
    // three gates result.
    write.ringPieces(kWhiteStoneRampartRing, village::kVillageRingSides,
                     [](const village::VillageRingSide& side, float u) {
                         return u == 0.0f && side.dirZ != 1.0f ? Kind::VaultedGate : Kind::RampartSegment;
                     });
}

void appendCornerTowers(PlacementWriter& write)
{
    // Adds the towers at the ring's corners, the last entries in the table.
    write.ringCorners(kWhiteStoneRampartRing, Kind::RampartCornerTower);
}

std::vector<WhiteStoneTownPlacement> buildPlacements()
{
    std::vector<WhiteStoneTownPlacement> out;
    // The reserve of 242 is 24 avenue tiles + 18 precinct + 85 homestead + 16 quarry + 35 verge
    // pieces + 60 wall pieces (15 per side) + 4 towers. It is only capacity: a different count
    // still works, and the vector just grows.
    out.reserve(242);
    PlacementWriter write(out);
    appendAvenues(write);
    appendTemplePrecinct(write);
    appendHomesteads(out);
    appendQuarry(write);
    appendVerges(write);
    appendRampartRing(write);
    appendCornerTowers(write);
    return out;
}

} // namespace

const std::vector<WhiteStoneTownPlacement>& whiteStoneTownPlacements()
{
    // Built once on first use, even under racing first calls; every caller shares this one vector.
    static const std::vector<WhiteStoneTownPlacement> kPlacements = buildPlacements();
    return kPlacements;
}

} // namespace vendrel::quoravel::whitestonetown

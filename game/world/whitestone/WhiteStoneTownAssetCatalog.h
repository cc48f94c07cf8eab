#pragma once

// The asset catalog of the White Stone marble town: 25 kinds of a walled marble-quarrying town (mason,
// marble-merchant and carving-workshop homesteads, the temple precinct, the quarry, verges and the
// rampart), each with its model, footprint and collider rule, and the rampart ring the wall pieces and
// wall colliders are laid out by.

#include "game/world/TownAssetSpec.h"
#include "game/world/TownColliderPlanning.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::whitestonetown {

// The value is the kind's index into the catalog.
enum class WhiteStoneTownAssetKind : uint32_t {
    MasonHouse = 0,
    MarbleMerchantHouse = 1,
    CarvingWorkshop = 2,
    WhiteStoneTemple = 3,
    SevenTierStupa = 4,
    StoneWell = 5,
    LimeKiln = 6,
    TimberCrane = 7,
    StoneSled = 8,
    MarbleBlockStack = 9,
    StatueYard = 10,
    StoneLantern = 11,
    JuniperPlanter = 12,
    BalustradeFence = 13,
    RubbleHeap = 14,
    FrangipaniTree = 15,
    WhiteRockOutcrop = 16,
    GrassTuft = 17,
    HalfMoonPond = 18,
    LotusFountain = 19,
    QuarryCliff = 20,
    RampartSegment = 21,
    RampartCornerTower = 22,
    VaultedGate = 23,
    FlagstoneAvenueTile = 24,
};

inline constexpr uint32_t kWhiteStoneTownAssetKindCount = 25;

using WhiteStoneTownAssetCatalog = std::array<mekongtown::MekongTownAssetSpec, kWhiteStoneTownAssetKindCount>;

// Built on the first call from the town's constant catalog rows; later calls return the same object.
const WhiteStoneTownAssetCatalog& whiteStoneTownAssetCatalog();

// The flat pieces laid on the ground (half-moon pond, avenue tile): drawn 0.01 m up.
inline constexpr std::array<uint32_t, 2> kWhiteStoneTownGroundOverlayKinds{
    static_cast<uint32_t>(WhiteStoneTownAssetKind::HalfMoonPond),
    static_cast<uint32_t>(WhiteStoneTownAssetKind::FlagstoneAvenueTile),
};
constexpr bool isWhiteStoneTownGroundOverlay(WhiteStoneTownAssetKind kind)
{
    return mekongtown::assetKindListed(kWhiteStoneTownGroundOverlayKinds, kind);
}

// The wall pieces: the ring's four wall capsules stand in for their own footprints.
inline constexpr std::array<uint32_t, 3> kWhiteStoneTownRampartKinds{
    static_cast<uint32_t>(WhiteStoneTownAssetKind::RampartSegment),
    static_cast<uint32_t>(WhiteStoneTownAssetKind::RampartCornerTower),
    static_cast<uint32_t>(WhiteStoneTownAssetKind::VaultedGate),
};
constexpr bool isWhiteStoneTownRampartKind(WhiteStoneTownAssetKind kind)
{
    return mekongtown::assetKindListed(kWhiteStoneTownRampartKinds, kind);
}

// The square rampart: walls 62.3 m out from the origin, 15 pieces of 8 m per side, towers at ±62.5.
inline constexpr village::VillagePerimeterRing kWhiteStoneRampartRing{62.3f, 8.0f, 15, 62.5f, 0.9f};

} // namespace vendrel::quoravel::whitestonetown

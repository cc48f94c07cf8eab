#pragma once

// The asset catalog of the Storm harbour town: 26 kinds of a basalt fishing harbour behind a square
// seawall (cottages and harbour buildings, yard and quayside pieces, harbour water, boats, piers and
// slipways, trees and scrub, the seawall with its gates and bastions, and the cobble lanes), each with
// its model, footprint and collider rule, and the town's seawall ring. The net-drying poles are the
// Golden Sand village's model, so the town needs both model folders.

#include "game/world/TownAssetSpec.h"
#include "game/world/TownColliderPlanning.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::stormtown {

// The value is the kind's index into the catalog.
enum class StormTownAssetKind : uint32_t {
    BasaltCottage = 0,
    HarborMasterHouse = 1,
    BoatShed = 2,
    SignalTower = 3,
    SeaShrine = 4,
    StoneWell = 5,
    GarlicBed = 6,
    SandbagBarrier = 7,
    SupplyCache = 8,
    RopeAnchorRack = 9,
    CrabTrapStack = 10,
    DryStoneFence = 11,
    NetDryingPoles = 12,
    RiprapBoulders = 13,
    HarborSegment = 14,
    MooredFishingBoat = 15,
    BreakwaterPier = 16,
    Slipway = 17,
    SeaAlmondTree = 18,
    ScrewPine = 19,
    WindsweptScrub = 20,
    SeawallSegment = 21,
    SeawallCornerBastion = 22,
    SeawallGate = 23,
    HarborSeaGate = 24,
    CobbleLaneTile = 25,
};

inline constexpr uint32_t kStormTownAssetKindCount = 26;

using StormTownAssetCatalog = std::array<mekongtown::MekongTownAssetSpec, kStormTownAssetKindCount>;

// Built on the first call from the town's constant catalog rows; later calls return the same object.
const StormTownAssetCatalog& stormTownAssetCatalog();

// The harbour water and the cobble lane tiles lie flat on the ground and are drawn 0.01 m up.
inline constexpr std::array<uint32_t, 2> kStormTownGroundOverlayKinds{
    static_cast<uint32_t>(StormTownAssetKind::HarborSegment),
    static_cast<uint32_t>(StormTownAssetKind::CobbleLaneTile),
};
constexpr bool isStormTownGroundOverlay(StormTownAssetKind kind)
{
    return mekongtown::assetKindListed(kStormTownGroundOverlayKinds, kind);
}

// The seawall pieces (segments, corner bastions, the land gates and the harbour sea gates) have collider
// mode 1, but the ring's four walls stand in for their capsules.
inline constexpr std::array<uint32_t, 4> kStormTownSeawallPieceKinds{
    static_cast<uint32_t>(StormTownAssetKind::SeawallSegment),
    static_cast<uint32_t>(StormTownAssetKind::SeawallCornerBastion),
    static_cast<uint32_t>(StormTownAssetKind::SeawallGate),
    static_cast<uint32_t>(StormTownAssetKind::HarborSeaGate),
};
constexpr bool isStormTownSeawallPiece(StormTownAssetKind kind)
{
    return mekongtown::assetKindListed(kStormTownSeawallPieceKinds, kind);
}

// The seawall: 19 pieces of 10 m per side, 97.3 m out, corner bastions at 97.5 m; its walls are capsules
// of radius 0.9 m along the sides.
inline constexpr village::VillagePerimeterRing kStormTownSeawallRing{97.3f, 10.0f, 19, 97.5f, 0.9f};

} // namespace vendrel::quoravel::stormtown

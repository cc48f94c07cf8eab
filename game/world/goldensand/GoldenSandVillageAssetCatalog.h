#pragma once

// The asset catalog of the Golden Sand dune village: 28 kinds of a fishing and salt-making village on a
// lagoon shore (cottages and fish-sauce houses, yard pieces, boats, jetties and weirs, salt pans, trees,
// and the windbreak enclosure), each with its model, footprint and collider rule, and the village's
// perimeter ring.

#include "game/world/TownAssetSpec.h"
#include "game/world/TownColliderPlanning.h"
#include "game/world/TownPlacement.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::goldensandvillage {

// The value is the kind's index into the catalog.
enum class GoldenSandVillageAssetKind : uint32_t {
    WeightedThatchCottage = 0,
    FishSauceMerchantHouse = 1,
    FishSauceBarrelShed = 2,
    NetMendingShelter = 3,
    WhaleTemple = 4,
    FishDryingRack = 5,
    BasketBoatStack = 6,
    NetDryingPoles = 7,
    SandWell = 8,
    DragonFruitPlot = 9,
    CactusHedge = 10,
    SaltHeap = 11,
    FishSauceJarYard = 12,
    BeachedFishingJunk = 13,
    LagoonSegment = 14,
    BasketBoat = 15,
    LagoonJetty = 16,
    StakeFishWeir = 17,
    PlankFootbridge = 18,
    SaltPan = 19,
    CasuarinaTree = 20,
    CoconutPalm = 21,
    DuneScrub = 22,
    CasuarinaWindbreak = 23,
    DuneCorner = 24,
    VillageGate = 25,
    LagoonMouthWeir = 26,
    SandLaneTile = 27,
};

inline constexpr uint32_t kGoldenSandVillageAssetKindCount = 28;

using GoldenSandVillageAssetCatalog = std::array<mekongtown::MekongTownAssetSpec, kGoldenSandVillageAssetKindCount>;

// Built on the first call from the village's constant catalog rows; later calls return the same object.
const GoldenSandVillageAssetCatalog& goldenSandVillageAssetCatalog();

// The flat pieces laid on the ground (lagoon, salt pans, lane tiles): drawn 0.01 m up, without shadows
// or colliders.
inline constexpr std::array<uint32_t, 3> kGoldenSandVillageGroundOverlayKinds{
    static_cast<uint32_t>(GoldenSandVillageAssetKind::LagoonSegment),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::SaltPan),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::SandLaneTile),
};
constexpr bool isGoldenSandVillageGroundOverlay(GoldenSandVillageAssetKind kind)
{
    return mekongtown::assetKindListed(kGoldenSandVillageGroundOverlayKinds, kind);
}

// The enclosure pieces (windbreaks, dune corners, gate, lagoon-mouth weir): the ring's four walls collide
// for them, their own footprints do not.
inline constexpr std::array<uint32_t, 4> kGoldenSandVillageEnclosureKinds{
    static_cast<uint32_t>(GoldenSandVillageAssetKind::CasuarinaWindbreak),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::DuneCorner),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::VillageGate),
    static_cast<uint32_t>(GoldenSandVillageAssetKind::LagoonMouthWeir),
};
constexpr bool isGoldenSandVillageEnclosure(GoldenSandVillageAssetKind kind)
{
    return mekongtown::assetKindListed(kGoldenSandVillageEnclosureKinds, kind);
}

// The square windbreak ring: 21 pieces of 10 m per side, 109 m out, dune corners at 107.5 m.
inline constexpr village::VillagePerimeterRing kGoldenSandVillageRing{109.0f, 10.0f, 21, 107.5f, 0.9f};

} // namespace vendrel::quoravel::goldensandvillage

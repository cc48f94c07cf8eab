#pragma once

// The asset catalog of the Mist riverside village: 24 kinds of a small walled village on a creek
// (houses and their yards, creek pieces, river craft, trees, the bamboo enclosure and the dirt road),
// each with its model, footprint and collider rule. The trees and the road tile are the Mekong town's
// models, so the village needs both model folders.

#include "game/world/TownAssetSpec.h"
#include "game/world/TownColliderPlanning.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::mistvillage {

// The value is the kind's index into the catalog.
enum class MistVillageAssetKind : uint32_t {
    LeafHut = 0,
    StiltHouse = 1,
    TimberHouse = 2,
    TeaStall = 3,
    CreekSegment = 4,
    MonkeyBridge = 5,
    ThreePlankBoat = 6,
    RiverLanding = 7,
    RicePoundingYard = 8,
    ChickenCoop = 9,
    GourdTrellis = 10,
    LiftNet = 11,
    HeavenAltar = 12,
    StrawRick = 13,
    OutdoorKitchen = 14,
    CoconutPalm = 15,
    BananaClump = 16,
    NipaPalmCluster = 17,
    BambooGrove = 18,
    BambooPalisade = 19,
    BambooThicketCorner = 20,
    VillageGate = 21,
    CreekStakeBarrier = 22,
    DirtRoadTile = 23,
};

inline constexpr uint32_t kMistVillageAssetKindCount = 24;

using MistVillageAssetCatalog = std::array<mekongtown::MekongTownAssetSpec, kMistVillageAssetKindCount>;

// Built on the first call from the village's constant catalog rows; later calls return the same object.
const MistVillageAssetCatalog& mistVillageAssetCatalog();

// The creek segments and dirt road tiles lie flat on the ground and are drawn 0.01 m up.
inline constexpr std::array<uint32_t, 2> kMistVillageGroundOverlayKinds{
    static_cast<uint32_t>(MistVillageAssetKind::CreekSegment),
    static_cast<uint32_t>(MistVillageAssetKind::DirtRoadTile),
};
constexpr bool isMistVillageGroundOverlay(MistVillageAssetKind kind)
{
    return mekongtown::assetKindListed(kMistVillageGroundOverlayKinds, kind);
}

// The enclosure pieces (palisades, thicket corners, gate, stake barriers) have collider mode 1, but the
// four enclosure walls stand in for their capsules.
inline constexpr std::array<uint32_t, 4> kMistVillageEnclosurePieceKinds{
    static_cast<uint32_t>(MistVillageAssetKind::BambooPalisade),
    static_cast<uint32_t>(MistVillageAssetKind::BambooThicketCorner),
    static_cast<uint32_t>(MistVillageAssetKind::VillageGate),
    static_cast<uint32_t>(MistVillageAssetKind::CreekStakeBarrier),
};
constexpr bool isMistVillageEnclosurePiece(MistVillageAssetKind kind)
{
    return mekongtown::assetKindListed(kMistVillageEnclosurePieceKinds, kind);
}

// The enclosure: a square of 59 m half size around the village centre lined with 11 pieces of 10 m per
// side and a thicket at each corner; its walls are capsules of radius 0.9 m along the sides.
inline constexpr village::VillagePerimeterRing kMistVillageEnclosure{59.0f, 10.0f, 11, 57.5f, 0.9f};

// One row per side (outward direction and the yaw of its pieces): south, north, west, east.
inline constexpr const std::array<village::VillageRingSide, 4>& kEnclosureSides = village::kVillageRingSides;

} // namespace vendrel::quoravel::mistvillage

#pragma once

// The asset catalog of the Golden Continent highlands: 32 kinds of a dry highland plain (hamlet, ruins,
// gold mine, war camp, savanna), each with its model, footprint and collider rule, and the post
// rectangles of the two gate kinds whose passages must stay walkable.

#include "game/world/TownAssetSpec.h"
#include "game/world/TownPlacement.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::goldencontinent {

// The value is the kind's index into the catalog.
enum class GoldenContinentAssetKind : uint32_t {
    SunAltar = 0,
    StiltLonghouse = 1,
    StiltGranary = 2,
    CommunalTowerHouse = 3,
    RicePoundingYard = 4,
    WovenBambooFence = 5,
    RipeRiceField = 6,
    RuinedBrickTower = 7,
    RuinedGate = 8,
    FallenColonnade = 9,
    RuinedWall = 10,
    GuardianStatue = 11,
    MinePortal = 12,
    MineHeadframe = 13,
    OreCart = 14,
    TailingsHeap = 15,
    SluiceBox = 16,
    RailTrackTile = 17,
    CommandTent = 18,
    SoldierTent = 19,
    PalisadeSegment = 20,
    PalisadeGate = 21,
    Watchtower = 22,
    WeaponRack = 23,
    WarBanner = 24,
    SupplyWagon = 25,
    DipterocarpTree = 26,
    SavannaShrub = 27,
    GoldenGrassTuft = 28,
    BoulderCluster = 29,
    TermiteMound = 30,
    LateriteRoadTile = 31,
};

inline constexpr uint32_t kGoldenContinentAssetKindCount = 32;

using GoldenContinentAssetCatalog = std::array<mekongtown::MekongTownAssetSpec, kGoldenContinentAssetKindCount>;

// Built on the first call from the town's constant catalog rows; later calls return the same object.
const GoldenContinentAssetCatalog& goldenContinentAssetCatalog();

// The flat pieces laid on the ground (rice field, rail track, road tile): drawn 0.01 m up, kept clear by
// the grass scatter, and without colliders.
inline constexpr std::array<uint32_t, 3> kGoldenContinentGroundOverlayKinds{
    static_cast<uint32_t>(GoldenContinentAssetKind::RipeRiceField),
    static_cast<uint32_t>(GoldenContinentAssetKind::RailTrackTile),
    static_cast<uint32_t>(GoldenContinentAssetKind::LateriteRoadTile),
};
constexpr bool isGoldenContinentGroundOverlay(GoldenContinentAssetKind kind)
{
    return mekongtown::assetKindListed(kGoldenContinentGroundOverlayKinds, kind);
}

// The palisade gate and ruined gate have collider mode 0: only these rectangles (local metres) get
// capsules, so their passages stay open.
inline constexpr std::array<mekongtown::LocalFootprintRectangle, 2> kPalisadeGateTowerPosts{{
    {-4.95f, -2.55f, -1.2f, 1.2f},
    {2.55f, 4.95f, -1.2f, 1.2f},
}};
inline constexpr std::array<mekongtown::LocalFootprintRectangle, 2> kRuinedGatePillarPosts{{
    {-3.35f, -2.05f, -0.65f, 0.65f},
    {2.05f, 3.35f, -0.65f, 0.65f},
}};

} // namespace vendrel::quoravel::goldencontinent

#pragma once

// The asset catalog of the Blue Dragon continent (the default town): 32 kinds of jungle-karst assets,
// each with its model, footprint and collider rule, and the post rectangles of the three gate-like
// kinds whose open middle must stay walkable.

#include "game/world/TownAssetSpec.h"
#include "game/world/TownPlacement.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::bluedragon {

// The value is the kind's index into the catalog.
enum class BlueDragonAssetKind : uint32_t {
    JadeSanctum = 0,
    StoneLantern = 1,
    SerpentBanner = 2,
    KarstPinnacle = 3,
    KarstOutcrop = 4,
    CaveMouth = 5,
    WaterfallPool = 6,
    SkullFossil = 7,
    RibArch = 8,
    VertebraTrail = 9,
    StiltFisherHouse = 10,
    NetDryingRack = 11,
    BasketBoat = 12,
    FishTrapStack = 13,
    PlankBoardwalk = 14,
    LotusPond = 15,
    FortressRampart = 16,
    FortressGatehouse = 17,
    PagodaWatchtower = 18,
    BarracksHall = 19,
    TrainingDummy = 20,
    SpearRack = 21,
    BronzeWarDrum = 22,
    TripleGate = 23,
    BanyanTree = 24,
    ArecaPalm = 25,
    BambooClump = 26,
    WildBanana = 27,
    GiantFern = 28,
    MossyBoulder = 29,
    TeaTerrace = 30,
    FlagstoneRoadTile = 31,
};

inline constexpr uint32_t kBlueDragonAssetKindCount = 32;

using BlueDragonAssetCatalog = std::array<mekongtown::MekongTownAssetSpec, kBlueDragonAssetKindCount>;

// Built on the first call from the town's constant catalog rows; later calls return the same object.
const BlueDragonAssetCatalog& blueDragonAssetCatalog();

// The flat pieces laid on the ground (boardwalk, lotus pond, tea terrace, road tile): drawn 0.01 m up,
// kept clear by the fern scatter, and without colliders.
inline constexpr std::array<uint32_t, 4> kBlueDragonGroundOverlayKinds{
    static_cast<uint32_t>(BlueDragonAssetKind::PlankBoardwalk),
    static_cast<uint32_t>(BlueDragonAssetKind::LotusPond),
    static_cast<uint32_t>(BlueDragonAssetKind::TeaTerrace),
    static_cast<uint32_t>(BlueDragonAssetKind::FlagstoneRoadTile),
};
constexpr bool isBlueDragonGroundOverlay(BlueDragonAssetKind kind)
{
    return mekongtown::assetKindListed(kBlueDragonGroundOverlayKinds, kind);
}

// The gatehouse, triple gate and rib arch have collider mode 0: only these rectangles (local metres)
// get capsules, so their passages stay open.
inline constexpr std::array<mekongtown::LocalFootprintRectangle, 2> kGatehouseTowerPosts{{
    {-4.95f, -2.05f, -1.5f, 1.5f},
    {2.05f, 4.95f, -1.5f, 1.5f},
}};
inline constexpr std::array<mekongtown::LocalFootprintRectangle, 4> kTripleGatePillarPosts{{
    {-7.0f, -6.0f, -0.5f, 0.5f},
    {-4.2f, -3.0f, -0.6f, 0.6f},
    {3.0f, 4.2f, -0.6f, 0.6f},
    {6.0f, 7.0f, -0.5f, 0.5f},
}};
inline constexpr std::array<mekongtown::LocalFootprintRectangle, 2> kRibArchFootRows{{
    {-3.4f, 3.4f, -4.1f, -3.1f},
    {-3.4f, 3.4f, 3.1f, 4.1f},
}};

} // namespace vendrel::quoravel::bluedragon

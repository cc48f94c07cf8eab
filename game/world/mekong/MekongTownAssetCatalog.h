#pragma once

// The asset catalog of the Mekong old town: 38 kinds of a walled river town (street buildings and props,
// the citadel with its landmarks, the paddy and canal countryside with the distant hills, and the brick
// paving the road plan lays), each with its model, footprint and collider rule.

#include "game/world/TownAssetSpec.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::mekongtown {

// The value is the kind's index into the catalog.
enum class MekongTownAssetKind : uint32_t {
    Shophouse = 0,
    AncestralHouse = 1,
    GeneralStore = 2,
    MarketStall = 3,
    ThatchedCottage = 4,
    TownGate = 5,
    BrickWell = 6,
    LanternPost = 7,
    MaiPlanter = 8,
    WaterJarCluster = 9,
    CitadelWall = 10,
    CitadelCornerTower = 11,
    CitadelGatehouse = 12,
    CommunalHall = 13,
    LotusPond = 14,
    BanyanShrine = 15,
    CoconutPalm = 16,
    BananaClump = 17,
    BambooFence = 18,
    RiceStrawStack = 19,
    OxCart = 20,
    TeaTableSet = 21,
    RicePaddy = 22,
    RicePaddyRipening = 23,
    BambooGrove = 24,
    NipaPalmCluster = 25,
    MoatSegment = 26,
    MoatCorner = 27,
    StoneArchBridge = 28,
    CanalSegment = 29,
    MonkeyBridge = 30,
    Sampan = 31,
    FieldWatchHut = 32,
    DirtRoadTile = 33,
    DistantHill = 34,
    BrickRoadTile = 35,
    BrickPlazaTile = 36,
    BluestoneRoadCurb = 37,
};

inline constexpr uint32_t kMekongTownAssetKindCount = 38;

using MekongTownAssetCatalog = std::array<MekongTownAssetSpec, kMekongTownAssetKindCount>;

// A catalog source row: a kind followed by its spec.
struct MekongTownAssetSpecRow {
    MekongTownAssetKind kind;
    MekongTownAssetSpec spec;
};

// The source tables, each row copied to the catalog entry of its kind: the street kinds (0 to 9, then the
// paving 35 to 37), the citadel and landmarks (10 to 21) and the outskirts (22 to 34).
extern const std::array<MekongTownAssetSpecRow, 13> kMekongTownStreetAssetSpecs;
extern const std::array<MekongTownAssetSpecRow, 12> kMekongTownCitadelAndLandmarkSpecs;
extern const std::array<MekongTownAssetSpecRow, 13> kMekongTownOutskirtSpecs;

// Built on the first call from the three source tables; later calls return the same object.
const MekongTownAssetCatalog& mekongTownAssetCatalog();

} // namespace vendrel::quoravel::mekongtown

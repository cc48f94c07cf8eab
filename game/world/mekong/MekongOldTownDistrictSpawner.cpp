/*
 * Puts the Mekong old town into the game state. Placements from the main and outskirt tables, plus
 * the tiles and curbs of a brick road plan, are sorted into one bucket per kind. Each bucket
 * becomes batches shaped by layoutOf. Capsules come from the main table alone plus eight for the
 * citadel walls, and all are added to state.colliders in one insert after every batch exists.
 */
#include "game/world/mekong/MekongOldTownDistrictSpawner.h"

#include "engine/core/Logger.h"
#include "game/state/GameplayState.h"
#include "game/world/GroundSurfaceHeight.h"
#include "game/world/TownKitBatches.h"
#include "game/world/mekong/MekongTownAssetCatalog.h"
#include "game/world/mekong/MekongTownPlacements.h"
#include "game/world/mekong/MekongTownPlanning.h"

#include <string>
#include <vector>

namespace vendrel::quoravel {

namespace {

using mekongtown::MekongTownAssetKind;
using mekongtown::WorldPlacement;

constexpr float kPavingCellSize = 4.0f;
// Kinds this small are drawn as one batch for the whole town; larger ones per 64 m cell.
constexpr size_t kSingleBatchMaxPlacements = 24;
constexpr float kCoarseChunkCellSize = 64.0f;

// Each side gets two capsules centred 42 m either side of its midpoint and 81 m out. With a 34 m
// half-length, each spans 8 m to 76 m from the midpoint, leaving 8 + 8 = 16 m open at the gate.
// The 1.7 m radius equals the wall model's footprint half-depth.
constexpr float kCitadelWallDistance = 81.0f;
constexpr float kCitadelHalfSideCentre = 42.0f; // the middle of each half of an 84 m side
constexpr float kCitadelWallHalfLength = 34.0f;
constexpr float kCitadelWallRadius = 1.7f;

uint32_t kindValue(MekongTownAssetKind kind)
{
    return static_cast<uint32_t>(kind);
}

bool isPaving(uint32_t kind)
{
    return kind == kindValue(MekongTownAssetKind::BrickRoadTile) ||
           kind == kindValue(MekongTownAssetKind::BrickPlazaTile) ||
           kind == kindValue(MekongTownAssetKind::BluestoneRoadCurb);
}

// Paving uses the town's chunk cell size and is lifted as a ground overlay. Other kinds get cell
// size 0, one batch, while they have at most 24 placements: 24 placements give one batch, 25 give
// 64 m cells.
detail::KindBatchLayout layoutOf(uint32_t kind, size_t placements)
{
    detail::KindBatchLayout layout;
    if (isPaving(kind)) {
        layout.cellSize = mekongtown::kTownChunkCellSize;
        layout.heightOffset = detail::kGroundOverlayLift;
    } else {
        layout.cellSize = placements <= kSingleBatchMaxPlacements ? 0.0f : kCoarseChunkCellSize;
    }
    return layout;
}

void appendCitadelWallCapsules(std::vector<Collider>& colliders)
{
    for (const mekongtown::CitadelSide& side : mekongtown::kCitadelSides) {
        for (float s : {-1.0f, 1.0f}) {
            Collider wall;
            wall.radius = kCitadelWallRadius;
            wall.owner = 0;
            // A side with dirX of 0 has its wall running along x at z = 81 × dirZ; any other side
            // runs along z at x = 81 × dirX.
            if (side.dirX == 0.0f) {
                wall.center = {kCitadelHalfSideCentre * s, config::kGroundSurfaceY, kCitadelWallDistance * side.dirZ};
                wall.halfSegment = {kCitadelWallHalfLength, 0.0f, 0.0f};
            } else {
                wall.center = {kCitadelWallDistance * side.dirX, config::kGroundSurfaceY, kCitadelHalfSideCentre * s};
                wall.halfSegment = {0.0f, 0.0f, kCitadelWallHalfLength};
            }
            colliders.push_back(wall);
        }
    }
}

} // namespace

void spawnMekongOldTownDistrict(GameContext& context, GameplayState& state)
{
    // The 4 m cell matches the 4 m square footprints of the road and plaza tile models.
    const mekongtown::BrickRoadNetworkPlan plan =
        mekongtown::planBrickRoadNetwork(mekongtown::mekongTownPavingRectangles(), kPavingCellSize);
    const std::vector<mekongtown::MekongTownPlacement>& main = mekongtown::mekongTownPlacements();
    const std::vector<mekongtown::MekongTownPlacement>& outskirts = mekongtown::mekongTownOutskirtPlacements();

    std::vector<std::vector<WorldPlacement>> buckets(mekongtown::kMekongTownAssetKindCount);
    for (const auto* table : {&main, &outskirts}) {
        for (const mekongtown::MekongTownPlacement& entry : *table) {
            // entry.kind holds the enum value, so it indexes buckets directly.
            buckets[entry.kind].push_back(entry.placement);
        }
    }
    for (const mekongtown::PavingTilePlacement& tile : plan.pavingTiles) {
        const MekongTownAssetKind kind = tile.surface == mekongtown::PavingSurface::Plaza
                                             ? MekongTownAssetKind::BrickPlazaTile
                                             : MekongTownAssetKind::BrickRoadTile;
        buckets[kindValue(kind)].push_back({tile.x, tile.z, tile.yaw, 1.0f});
    }
    for (const mekongtown::CurbPlacement& curb : plan.curbs) {
        buckets[kindValue(MekongTownAssetKind::BluestoneRoadCurb)].push_back({curb.x, curb.z, curb.yaw, 1.0f});
    }

    const mekongtown::MekongTownAssetCatalog& catalog = mekongtown::mekongTownAssetCatalog();
    // Every kind is handed to spawnKindBatches, even one whose bucket is empty.
    for (uint32_t kind = 0; kind < buckets.size(); ++kind) {
        detail::spawnKindBatches(context, state, catalog[kind], buckets[kind], layoutOf(kind, buckets[kind].size()));
    }

    // Capsules are gathered locally first, so the log reports only this call's count.
    std::vector<Collider> colliders;
    for (const mekongtown::MekongTownPlacement& entry : main) {
        mekongtown::appendCollidersForPlacement(entry, config::kGroundSurfaceY, colliders);
    }
    appendCitadelWallCapsules(colliders);
    state.colliders.insert(state.colliders.end(), colliders.begin(), colliders.end());

    core::Logger::log(core::LogLevel::Info,
                      "spawnMekongOldTownDistrict: placements=" + std::to_string(main.size()) +
                          " outskirts=" + std::to_string(outskirts.size()) +
                          " pavingTiles=" + std::to_string(plan.pavingTiles.size()) +
                          " curbs=" + std::to_string(plan.curbs.size()) +
                          " colliders=" + std::to_string(colliders.size()));
}

} // namespace vendrel::quoravel

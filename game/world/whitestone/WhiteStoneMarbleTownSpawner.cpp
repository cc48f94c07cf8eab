/*
 * Fills a kit-town description with the White Stone catalog, its ground-overlay kinds, its rampart
 * ring and its rampart kinds, then passes it to the shared kit-town spawner along with a span over
 * the town's placement table.
 */
#include "game/world/whitestone/WhiteStoneMarbleTownSpawner.h"

#include "game/world/TownKitSpawner.h"
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"
#include "game/world/whitestone/WhiteStoneTownPlacements.h"

#include <span>

namespace vendrel::quoravel {

void spawnWhiteStoneMarbleTown(GameContext& context, GameplayState& state)
{
    detail::KitTownDescription town;
    town.spawnerName = "spawnWhiteStoneMarbleTown";
    town.catalog = whitestonetown::whiteStoneTownAssetCatalog();
    town.overlayKinds = whitestonetown::kWhiteStoneTownGroundOverlayKinds;
    // The ring is stored by address. It points at a constexpr object with static storage, so it
    // outlives the spawn call.
    town.ring = &whitestonetown::kWhiteStoneRampartRing;
    town.ringKinds = whitestonetown::kWhiteStoneTownRampartKinds;
    detail::spawnKitTown(context, state, town,
                         std::span<const whitestonetown::WhiteStoneTownPlacement>(
                             whitestonetown::whiteStoneTownPlacements()));
}

} // namespace vendrel::quoravel

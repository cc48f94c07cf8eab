/*
 * Describes the Storm harbour town to the shared town kit and hands it the town's placement table.
 * Batching, colliders and logging are left to detail::spawnKitTown.
 */
#include "game/world/storm/StormHarborTownSpawner.h"

#include "game/world/storm/StormTownAssetCatalog.h"
#include "game/world/storm/StormTownPlacements.h"

#include <cstdint>
#include <span>

namespace vendrel::quoravel {

detail::KitTownDescription detail::stormHarborTownKitTown()
{
    KitTownDescription town;
    town.spawnerName = "spawnStormHarborTown";
    town.catalog = stormtown::stormTownAssetCatalog();
    town.overlayKinds = stormtown::kStormTownGroundOverlayKinds;
    // The ring is a namespace-scope constexpr object, so this pointer stays valid for the life of
    // the program.
    town.ring = &stormtown::kStormTownSeawallRing;
    town.ringKinds = stormtown::kStormTownSeawallPieceKinds;
    return town;
}

void spawnStormHarborTown(GameContext& context, GameplayState& state)
{
    detail::spawnKitTown(context, state, detail::stormHarborTownKitTown(),
                         std::span<const stormtown::StormTownPlacement>(stormtown::stormTownPlacements()));
}

} // namespace vendrel::quoravel

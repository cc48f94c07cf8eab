/*
 * Spawns the Mist riverside village through the shared town kit. It describes the village's
 * catalog, flat overlay kinds and enclosure to the kit, then passes that description and the
 * village's placement table to spawnKitTown.
 */
#include "game/world/mist/MistRiversideVillageSpawner.h"

#include "game/world/mist/MistVillageAssetCatalog.h"
#include "game/world/mist/MistVillagePlacements.h"

#include <span>

namespace vendrel::quoravel {

detail::KitTownDescription detail::mistRiversideVillageKitTown()
{
    KitTownDescription town;
    town.spawnerName = "spawnMistRiversideVillage";
    town.catalog = mistvillage::mistVillageAssetCatalog();
    town.overlayKinds = mistvillage::kMistVillageGroundOverlayKinds;
    town.ring = &mistvillage::kMistVillageEnclosure;
    town.ringKinds = mistvillage::kMistVillageEnclosurePieceKinds;
    return town;
}

void spawnMistRiversideVillage(GameContext& context, GameplayState& state)
{
    // The span views the placement table without copying it. The description is rebuilt on every
    // call.
    detail::spawnKitTown(context, state, detail::mistRiversideVillageKitTown(),
                         std::span<const mistvillage::MistVillagePlacement>(mistvillage::mistVillagePlacements()));
}

} // namespace vendrel::quoravel

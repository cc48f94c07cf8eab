/*
 * Spawns the dune village through the same kit spawner, described by its catalog, ground-overlay
 * kinds and windbreak ring with that ring's enclosure kinds. Unlike the highlands it sets no
 * post-rectangle lookup, and the ring's walls stand in for the enclosure pieces' own capsules.
 */
#include "game/world/goldensand/GoldenSandDuneVillageSpawner.h"

#include "game/world/TownKitSpawner.h"
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"
#include "game/world/goldensand/GoldenSandVillagePlacements.h"

#include <cstdint>
#include <span>

namespace vendrel::quoravel {

void spawnGoldenSandDuneVillage(GameContext& context, GameplayState& state)
{
    detail::KitTownDescription town;
    town.spawnerName = "spawnGoldenSandDuneVillage";
    town.catalog = goldensandvillage::goldenSandVillageAssetCatalog();
    town.overlayKinds = goldensandvillage::kGoldenSandVillageGroundOverlayKinds;
    town.ring = &goldensandvillage::kGoldenSandVillageRing;
    town.ringKinds = goldensandvillage::kGoldenSandVillageEnclosureKinds;
    detail::spawnKitTown(context, state, town,
                         std::span<const goldensandvillage::GoldenSandVillagePlacement>(
                             goldensandvillage::goldenSandVillagePlacements()));
}

} // namespace vendrel::quoravel

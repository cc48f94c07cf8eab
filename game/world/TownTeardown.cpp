/*
 * Destroys a town's entities through the lists and handles in GameplayState, plus the caller's
 * camera and sky handles, then empties the per-town records. Both helpers skip zero or dead
 * handles, and they leave lists empty and handles at 0. As a result, repeating destroyTown makes
 * no registry destroy calls.
 */
#include "game/world/TownTeardown.h"

#include "engine/ecs/Registry.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

void TownTeardown::destroyEntityList(ecs::Registry& registry, std::vector<uint32_t>& list)
{
    for (const uint32_t entity : list) {
        // Skips 0 and handles whose entity is already gone, such as a killed animal.
        if (entity != 0 && registry.isAlive(entity)) {
            registry.destroyEntity(entity);
        }
    }
    // Emptied whatever happened to each entry, so no handle survives for the next town.
    list.clear();
}

void TownTeardown::destroyEntityIfSet(ecs::Registry& registry, uint32_t& handle)
{
    if (handle != 0 && registry.isAlive(handle)) {
        registry.destroyEntity(handle);
    }
    // Reset even when nothing was destroyed, so a later teardown leaves it alone.
    handle = 0;
}

void TownTeardown::destroyTown(ecs::Registry& registry, GameplayState& state, uint32_t& cameraEntity,
                               uint32_t& skyEntity)
{
    destroyEntityList(registry, state.townEntities);
    // Each species list is emptied, but the outer vector keeps its size.
    for (std::vector<uint32_t>& animals : state.animalsBySpecies) {
        destroyEntityList(registry, animals);
    }
    destroyEntityList(registry, state.treeEntities);
    destroyEntityList(registry, state.shellEntities);
    destroyEntityList(registry, state.stoneEntities);
    destroyEntityList(registry, state.coconutEntities);
    destroyEntityList(registry, state.lootDropEntities);
    destroyEntityList(registry, state.worldChestEntities);

    destroyEntityIfSet(registry, state.playerEntity);
    destroyEntityIfSet(registry, state.bowEntity);
    destroyEntityIfSet(registry, state.arrowEntity);
    destroyEntityIfSet(registry, state.campfireEntity);
    destroyEntityIfSet(registry, state.storageChestEntity);
    destroyEntityIfSet(registry, state.campfireLightEntity);
    destroyEntityIfSet(registry, state.rockMountainEntity);
    destroyEntityIfSet(registry, state.bossEntity);
    destroyEntityIfSet(registry, cameraEntity);
    destroyEntityIfSet(registry, skyEntity);
    destroyEntityIfSet(registry, state.cameraFillLightEntity);
    // The ground plane went with townEntities; these only drop the dead handles.
    destroyEntityIfSet(registry, state.groundEntity);
    destroyEntityIfSet(registry, state.waterEntity);
    destroyEntityIfSet(registry, state.riverbankBandEntity);

    // These records are cleared only after their entities are destroyed above, and no entity is
    // destroyed here.
    state.colliders.clear();
    state.pendingLootDrops.clear();
    state.droppedItems.clear();
    state.worldChests.clear();
    state.glowBurstRequests.clear();
    state.pendingPickups.clear();
    state.animalIdsByEntity.clear();
    state.animalEntitiesById.clear();
    state.animalLootIdentities.clear();
    state.floatingTexts.clear();
    state.pendingPlayerHits.clear();
    // Zeroed so neither points at an entity destroyed above.
    state.worldContextMenuTarget = 0;
    state.targetEntity = 0;
}

} // namespace vendrel::quoravel

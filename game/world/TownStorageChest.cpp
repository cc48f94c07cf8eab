/*
 * Places and spawns the town's storage chest. Its position comes from a ring slot of the theme,
 * and its yaw turns it toward the player spawn. spawnStorageChest reads the global active theme,
 * so it must run after that theme is set. The handle is stored in storageChestEntity.
 */
#include "game/world/TownStorageChest.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/world/TownGatherables.h"
#include "game/world/TownThemes.h"

#include <cmath>
#include <utility>

namespace vendrel::quoravel {

StorageChestPlacement storageChestPlacement(const TownTheme& theme)
{
    StorageChestPlacement placement;
    placement.position = townRingSlotPosition(theme, kStorageChestRingSlot);
    // playerSpawn is (x, z), so its y component holds z.
    const float dx = theme.playerSpawn.x - placement.position.x;
    const float dz = theme.playerSpawn.y - placement.position.z;
    // A local front of (0, 1) turns into (sin yaw, cos yaw), so atan2(dx, dz) faces it at the
    // spawn. A spawn straight along +Z gives 0; one along +X gives pi/2.
    placement.yaw = std::atan2(dx, dz);
    return placement;
}

void spawnStorageChest(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        core::Logger::log(core::LogLevel::Error, "spawnStorageChest: no registry; storage chest not spawned");
        return;
    }
    ecs::Registry& registry = *context.registry;
    const ecs::Entity chest = registry.createEntity();
    if (chest == 0) {
        core::Logger::log(core::LogLevel::Error, "spawnStorageChest: no free entity; storage chest not spawned");
        return;
    }
    // Reads the global theme rather than a parameter, so it depends on spawnTown having already
    // set it.
    const StorageChestPlacement placement = storageChestPlacement(config::g_activeTownTheme);
    ecs::Transform transform;
    transform.position = placement.position;
    transform.rotation.y = placement.yaw;
    registry.addComponent(chest, transform);
    ecs::MeshRenderer renderer = detail::buildMeshRenderer(
        context, kStorageChestModelPath,
        {context.whiteTexture, context.flatNormalTexture, context.defaultRoughnessTexture, nullptr});
    renderer.boundingRadius = kStorageChestBoundingRadius;
    renderer.castsShadow = true;
    renderer.showOnMap = true;
    registry.addComponent(chest, std::move(renderer));
    // Written only on success; the early returns leave the handle untouched.
    state.storageChestEntity = chest;
}

} // namespace vendrel::quoravel

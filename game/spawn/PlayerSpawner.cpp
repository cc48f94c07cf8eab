/*
 * Builds the local player for a town spawn: it creates the entity, loads the skin and clips, turns
 * the entity into a skinned mesh playing "idle", places it at the active theme's spawn point
 * facing the landmark, and then creates and links the held gear. The entity id goes into state
 * before anything loads, so an early failure leaves a bare entity recorded there. Gear is made
 * only after the skinned spawn succeeds.
 */
#include "game/spawn/PlayerSpawner.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/SkinnedMeshSpawner.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/spawn/CharacterClips.h"
#include "game/state/GameplayComponents.h"
#include "game/world/TownThemes.h"

#include <cmath>
#include <memory>

namespace vendrel::quoravel {

void spawnPlayer(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        core::Logger::log(core::LogLevel::Error, "Failed to spawn skinned player");
        return;
    }
    ecs::Registry& registry = *context.registry;
    const ecs::Entity player = registry.createEntity();
    state.playerEntity = player;
    // A zero id means creation failed, and state.playerEntity already holds that 0.
    if (player == 0) {
        return; // the registry logged it
    }

    asset::SkinData skin;
    std::shared_ptr<asset::AnimationLibrary> library;
    // The library is moved into the spawner below, so it must not be used after that call.
    if (!detail::loadPlayerSkinAndClips(skin, library)) {
        return;
    }
    if (!systems::SkinnedMeshSpawner::spawn(registry, player, context.device, context.assets,
                                            characterRigDefaults(context), skin, std::move(library), "idle")) {
        core::Logger::log(core::LogLevel::Error, "Failed to spawn skinned player");
        return;
    }

    const TownTheme& theme = config::g_activeTownTheme;
    // The yaw is atan2(dx, dz), so it is 0 when the landmark lies straight along +z; a landmark 5
    // units along +x gives π/2.
    ecs::Transform transform;
    // The theme's playerSpawn is a 2D ground point: its x and y become world x and z, and the
    // height is fixed at 1.4.
    transform.position = {theme.playerSpawn.x, 1.4f, theme.playerSpawn.y};
    // Face the landmark.
    transform.rotation.y = std::atan2(theme.landmarkPosition.x - theme.playerSpawn.x,
                                      theme.landmarkPosition.z - theme.playerSpawn.y);
    registry.addComponent(player, transform);

    const ecs::Entity bow = spawnHeldGearEntity(context, kPlayerBowModel);
    const ecs::Entity arrow = spawnHeldGearEntity(context, kPlayerArrowModel);
    const ecs::Entity rightWing = spawnHeldGearEntity(context, kPlayerRightWingModel);
    const ecs::Entity leftWing = spawnHeldGearEntity(context, kPlayerLeftWingModel);
    // Bow and arrow ids are recorded even when they are 0. Only non-zero wings join townEntities,
    // while BowAttachment keeps all four ids, zeros included, and starts with aiming at 0.
    state.bowEntity = bow;
    state.arrowEntity = arrow;
    for (const ecs::Entity wing : {rightWing, leftWing}) {
        if (wing != 0) {
            state.townEntities.push_back(wing);
        }
    }
    registry.addComponent(player, BowAttachment{bow, arrow, rightWing, leftWing, 0});
}

} // namespace vendrel::quoravel

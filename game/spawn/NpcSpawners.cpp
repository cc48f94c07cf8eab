/*
 * Spawns the town's three skinned NPCs at spots derived from the active town theme's landmark.
 * spawnNpc loads a rig's skin and its idle clip from one file, creates an entity and spawns the
 * skinned mesh on it, then gives the entity a Transform. The spawn functions then add identity and
 * link components and record the entity in the gameplay state.
 */
#include "game/spawn/NpcSpawners.h"

#include "engine/asset/SkinLoader.h"
#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/SkinnedMeshSpawner.h"
#include "game/spawn/CharacterClips.h"
#include "game/state/GameplayComponents.h"
#include "game/world/GroundSurfaceHeight.h"
#include "game/world/TownThemes.h"

#include <memory>
#include <string>

namespace vendrel::quoravel {

namespace {

using core::Logger;
using core::LogLevel;

// One NPC's rig: the file, the name its idle clip is played by, whether root motion is dropped,
// and one log message for each kind of failure.
struct NpcRig {
    const char* file; // skin and idle clip
    const char* clipName;
    bool dropRootMotion;
    const char* skinFailure;
    const char* clipFailure;
    const char* spawnFailure;
};

constexpr NpcRig kWarriorRig{kWarriorRigPath, "warrior_idle", false,
                             "Failed to load warrior skin: ", "Failed to load warrior idle animation",
                             "Failed to spawn skinned warrior"};
// Of the three rigs, only the peasant girl's idle drops its root motion.
constexpr NpcRig kPeasantGirlRig{kPeasantGirlRigPath, "peasant_girl_idle", true,
                                 "Failed to load peasant girl skin: ", "Failed to load peasant girl idle animation",
                                 "Failed to spawn skinned peasant girl"};
constexpr NpcRig kBossRig{kBossRigPath, "boss_idle", false, "Failed to load boss skin: ",
                          "Failed to load boss idle animation", "Failed to spawn skinned boss"};

// The skinned NPC standing at `position`, or 0 when any step failed (logged; nothing left behind).
ecs::Entity spawnNpc(GameContext& context, const NpcRig& rig, core::Vec3 position)
{
    // Without a registry, nothing is loaded.
    if (context.registry == nullptr) {
        Logger::log(LogLevel::Error, rig.spawnFailure);
        return 0;
    }
    asset::SkinData skin;
    if (!asset::SkinLoader::loadSKIN(rig.file, skin)) {
        Logger::log(LogLevel::Error, std::string(rig.skinFailure) + rig.file);
        return 0;
    }
    auto library = std::make_shared<asset::AnimationLibrary>();
    // The clip comes from the same file as the skin, loops, and is the only clip of a new library.
    if (!detail::appendRenamedClip(rig.file, rig.clipName, *library, rig.dropRootMotion, {}, true)) {
        Logger::log(LogLevel::Error, rig.clipFailure);
        return 0;
    }
    ecs::Registry& registry = *context.registry;
    const ecs::Entity entity = registry.createEntity();
    // Entity 0 is treated as a failed creation.
    if (entity == 0) {
        Logger::log(LogLevel::Error, rig.spawnFailure);
        return 0;
    }
    if (!systems::SkinnedMeshSpawner::spawn(registry, entity, context.device, context.assets,
                                            characterRigDefaults(context), skin, std::move(library),
                                            rig.clipName)) {
        Logger::log(LogLevel::Error, rig.spawnFailure);
        // The entity created above is destroyed, so a failed mesh spawn leaves no entity behind.
        registry.destroyEntity(entity);
        return 0;
    }
    ecs::Transform transform;
    transform.position = position;
    // The Transform is added only after the mesh spawn has succeeded.
    registry.addComponent(entity, transform);
    return entity;
}

} // namespace

core::Vec3 warriorSpawnPosition()
{
    const TownTheme& theme = config::g_activeTownTheme;
    // Example: with the landmark at x 10, z 0 and a radius of 4, the warrior stands at x 22, z 0.
    // All three NPCs stand at the ground surface height.
    return {(8.0f + theme.landmarkRadius) + theme.landmarkPosition.x, config::kGroundSurfaceY,
            theme.landmarkPosition.z};
}

core::Vec3 peasantGirlSpawnPosition()
{
    const TownTheme& theme = config::g_activeTownTheme;
    // With the same landmark, the peasant girl stands at x -14, z 19, which is 5 further out on x
    // than on z.
    return {(theme.landmarkPosition.x - (15.0f + theme.landmarkRadius)) - 5.0f, config::kGroundSurfaceY,
            theme.landmarkPosition.z + (15.0f + theme.landmarkRadius)};
}

core::Vec3 bossSpawnPosition()
{
    const TownTheme& theme = config::g_activeTownTheme;
    // With the same landmark, the boss stands at x -2, z 0, mirroring the warrior across the
    // landmark.
    return {theme.landmarkPosition.x - (8.0f + theme.landmarkRadius), config::kGroundSurfaceY,
            theme.landmarkPosition.z};
}

void spawnWarrior(GameContext& context, GameplayState& state)
{
    const ecs::Entity entity = spawnNpc(context, kWarriorRig, warriorSpawnPosition());
    if (entity == 0) {
        return;
    }
    context.registry->addComponent(entity, npc::NpcIdentity{3, 2, 296}); // name tag "Elder"
    context.registry->addComponent(entity, npc::NpcSectElderLink{0});
    // The entity is recorded among the town's entities only when the spawn succeeded.
    state.townEntities.push_back(entity);
}

void spawnPeasantGirl(GameContext& context, GameplayState& state)
{
    const ecs::Entity entity = spawnNpc(context, kPeasantGirlRig, peasantGirlSpawnPosition());
    if (entity == 0) {
        return;
    }
    context.registry->addComponent(entity, npc::NpcIdentity{1, 0, 295}); // name tag "Merchant"
    context.registry->addComponent(entity, npc::NpcMerchantLink{1, 50});
    state.townEntities.push_back(entity);
}

void spawnBoss(GameContext& context, GameplayState& state)
{
    const ecs::Entity entity = spawnNpc(context, kBossRig, bossSpawnPosition());
    if (entity != 0) {
        // The boss is kept in bossEntity, not in townEntities, and a failed spawn leaves
        // bossEntity as it was.
        state.bossEntity = entity;
    }
}

} // namespace vendrel::quoravel

/*
 * Places a town's gatherable nodes on a ring around its campfire and spawns them as entities.
 * campfireToSpawnBearing fixes where slot 0 points, and townRingSlotPosition turns a slot into a
 * ground point. townGatherableSpots pairs the fixed kind and slot tables. spawnTownGatherables
 * then gives each spot a transform, a renderer and a list entry, and each world chest also gets a
 * wood record.
 */
#include "game/world/TownGatherables.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/world/TownStorageChest.h"
#include "game/world/TownThemes.h"

#include <cmath>
#include <utility>

namespace vendrel::quoravel {

namespace {

constexpr const char* kCoconutModelPath = "assets/models/loot_drops/res_coconut.glb";
constexpr const char* kShellModelPath = "assets/models/loot_drops/res_shell.glb";
constexpr float kNodeScale = 5.0f;        // the drop models are hand-sized; lying in the world they are shown larger
constexpr float kWorldChestScale = 0.6f;  // a smaller chest than the storage chest
// Ring slots; 0 (towards the spawn) stays empty and 7 is the storage chest's.
constexpr int kSlots[kTownGatherableCount] = {1, 2, 3, 5, 6, 4};
// Entry i pairs with kSlots[i]: coconuts go in slots 1, 3 and 5, shells in 2 and 6, and the world
// chest in 4, straight across the fire from the spawn.
constexpr TownGatherableKind kKinds[kTownGatherableCount] = {
    TownGatherableKind::Coconut, TownGatherableKind::Shell, TownGatherableKind::Coconut,
    TownGatherableKind::Coconut, TownGatherableKind::Shell, TownGatherableKind::WorldChest,
};

} // namespace

float campfireToSpawnBearing(const TownTheme& theme)
{
    const float dx = theme.playerSpawn.x - theme.campfirePosition.x;
    // playerSpawn is a ground point whose y holds the world z.
    const float dz = theme.playerSpawn.y - theme.campfirePosition.z;
    // A spawn within 1 mm of the fire has no direction, so atan2(1, 0) = π/2 points slot 0 along
    // +X.
    if (dx * dx + dz * dz < 1e-6f) {
        return std::atan2(1.0f, 0.0f);
    }
    return std::atan2(dx, dz);
}

core::Vec3 townRingSlotPosition(const TownTheme& theme, int slot)
{
    const core::Vec3& fire = theme.campfirePosition;
    // A spawn due +Z of the fire gives bearing 0. Slot 2 is then at angle π/2, giving (fire.x +
    // 11, fire.y, fire.z), and slot 4 lands at fire.z − 11, opposite the spawn.
    const float angle = campfireToSpawnBearing(theme) + static_cast<float>(slot) * 0.78539816f;
    return {fire.x + std::sin(angle) * kGatherableRingRadius, fire.y,
            fire.z + std::cos(angle) * kGatherableRingRadius};
}

std::array<TownGatherableSpot, kTownGatherableCount> townGatherableSpots(const TownTheme& theme)
{
    std::array<TownGatherableSpot, kTownGatherableCount> spots{};
    for (size_t i = 0; i < kTownGatherableCount; ++i) {
        spots[i] = {kKinds[i], townRingSlotPosition(theme, kSlots[i])};
    }
    return spots;
}

void spawnTownGatherables(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        core::Logger::log(core::LogLevel::Error, "spawnTownGatherables: no registry; nothing to gather spawned");
        return;
    }
    ecs::Registry& registry = *context.registry;
    const detail::SubMeshFallbackTextures fallbacks{context.whiteTexture, context.flatNormalTexture,
                                                    context.defaultRoughnessTexture, nullptr};
    for (const TownGatherableSpot& spot : townGatherableSpots(config::g_activeTownTheme)) {
        const ecs::Entity entity = registry.createEntity();
        // Spots already spawned stay in place and in their lists; the remaining spots are skipped.
        if (entity == 0) {
            core::Logger::log(core::LogLevel::Error, "spawnTownGatherables: no free entity");
            return;
        }
        const bool chest = spot.kind == TownGatherableKind::WorldChest;
        const char* model = chest ? kStorageChestModelPath
                                  : spot.kind == TownGatherableKind::Coconut ? kCoconutModelPath : kShellModelPath;
        ecs::Transform transform;
        transform.position = spot.position;
        const float scale = chest ? kWorldChestScale : kNodeScale;
        transform.scale = {scale, scale, scale};
        registry.addComponent(entity, transform);
        ecs::MeshRenderer renderer = detail::buildMeshRenderer(context, model, fallbacks);
        // Scaled with the transform so the radius covers the model as drawn, at 5× or 0.6×.
        renderer.boundingRadius *= scale;
        renderer.castsShadow = chest;
        registry.addComponent(entity, std::move(renderer));
        switch (spot.kind) {
        case TownGatherableKind::Coconut: state.coconutEntities.push_back(entity); break;
        case TownGatherableKind::Shell: state.shellEntities.push_back(entity); break;
        case TownGatherableKind::WorldChest:
            state.worldChestEntities.push_back(entity);
            // The record is keyed by the same handle pushed to worldChestEntities and holds
            // kWorldChestWoodAmount wood.
            state.worldChests[entity] = WorldChestRecord{false, shared::ResourceKind::Wood, kWorldChestWoodAmount};
            break;
        }
    }
}

} // namespace vendrel::quoravel

#include "game/world/TownCampfire.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/world/TownThemes.h"

#include <utility>

namespace vendrel::quoravel {

namespace {

// The campfire's renderer: the model when it loads and has a vertex, else empty.
ecs::MeshRenderer campfireRenderer(GameContext& context)
{
    ecs::MeshRenderer renderer;
    if (context.assets == nullptr) {
        return renderer;
    }
    const std::shared_ptr<core::MeshData> mesh = context.assets->getMesh(kCampfireModelPath);
    if (!mesh) {
        return renderer; // the loader logged the file
    }
    if (mesh->vertices.size == 0) {
        return renderer;
    }
    // A mesh with an index past its vertices comes back without buffers.
    renderer = detail::uploadMeshRenderer(context.device, *mesh);
    if (renderer.vertexBuffer) {
        detail::applySubMeshMaterials(
            renderer, context.assets, *mesh,
            {context.whiteTexture, context.flatNormalTexture, context.defaultRoughnessTexture, nullptr});
    }
    return renderer;
}

} // namespace

void spawnCampfire(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        return;
    }
    ecs::Registry& registry = *context.registry;
    const core::Vec3 position = config::g_activeTownTheme.campfirePosition;

    const ecs::Entity campfire = registry.createEntity();
    if (campfire == 0) {
        return;
    }
    state.campfireEntity = campfire;
    ecs::Transform transform;
    transform.position = position;
    registry.addComponent(campfire, transform);
    ecs::MeshRenderer renderer = campfireRenderer(context);
    renderer.boundingRadius = kCampfireBoundingRadius;
    renderer.castsShadow = true;
    renderer.showOnMap = true;
    registry.addComponent(campfire, std::move(renderer));

    // Only a position: the campfire casts no light of its own.
    const ecs::Entity anchor = registry.createEntity();
    if (anchor == 0) {
        return;
    }
    ecs::Transform anchorTransform;
    anchorTransform.position = {position.x, position.y + kCampfireLightHeight, position.z};
    registry.addComponent(anchor, anchorTransform);
    state.campfireLightEntity = anchor;
}

} // namespace vendrel::quoravel

/*
 * Spawns the theme's rock mountain as a scaled, retextured model entity at the landmark and
 * records a circular collider around it. A rock image path that is null or empty yields no texture
 * for that slot.
 */
#include "game/world/RockMountain.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/world/TownThemes.h"

#include <utility>

namespace vendrel::quoravel {

namespace {

std::shared_ptr<rhi::Texture> themeTexture(core::AssetManager* assets, const char* path)
{
    // A theme without rock images keeps the model's own.
    if (assets == nullptr || path == nullptr || *path == '\0') {
        return nullptr;
    }
    return assets->getTexture(path);
}

} // namespace

void spawnRockMountain(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        return;
    }
    ecs::Registry& registry = *context.registry;
    const TownTheme& theme = config::g_activeTownTheme;

    const ecs::Entity rock = registry.createEntity();
    if (rock == 0) {
        return;
    }
    ecs::Transform transform;
    transform.position = theme.landmarkPosition;
    // One theme value scales all three axes uniformly.
    transform.scale = {theme.rockMountainScale, theme.rockMountainScale, theme.rockMountainScale};
    registry.addComponent(rock, transform);

    ecs::MeshRenderer renderer = detail::buildMeshRenderer(
        context, kRockMountainModelPath,
        {context.whiteTexture, context.flatNormalTexture, context.defaultRoughnessTexture, nullptr});
    overrideMeshRendererTextures(renderer, themeTexture(context.assets, theme.rockDiffusePath),
                                 themeTexture(context.assets, theme.rockNormalPath),
                                 themeTexture(context.assets, theme.rockArmPath));
    registry.addComponent(rock, std::move(renderer));

    Collider collider;
    // The collider is centred on the landmark, the same point as the transform. Its radius comes
    // from the theme's landmark radius, not from the model scale.
    collider.center = theme.landmarkPosition;
    collider.radius = theme.landmarkRadius;
    collider.owner = rock;
    state.colliders.push_back(collider);
    // The handle is stored as well as used as the collider owner, so the rock can be found again
    // without searching the registry.
    state.rockMountainEntity = rock;
}

} // namespace vendrel::quoravel

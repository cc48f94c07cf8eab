/*
 * Creates the client-side entity for another player's arrow. It checks the inputs, then creates an
 * entity and gives it a Transform facing along the velocity, the arrow's MeshRenderer and a
 * VisualProjectile that VisualProjectileSystem later moves and removes.
 */
#include "game/combat/VisualArrowSpawn.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/GameContext.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/state/GameplayComponents.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel {

namespace {

bool finite(const core::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

core::Vec3 visualArrowRotation(const core::Vec3& direction)
{
    const float length = std::sqrt(core::dot(direction, direction));
    // Written as a negation so that a NaN length also returns zero rotation.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return {};
    }
    const core::Vec3 n = direction * (1.0f / length);
    // Pitch comes from the normalised z, clamped because rounding can push it just past 1 and asin
    // would then give NaN; yaw comes from atan2. For example, (1,0,0) gives (0,0,-π/2) and (0,0,1)
    // gives (π/2,0,0).
    return {std::asin(std::clamp(n.z, -1.0f, 1.0f)), 0.0f, std::atan2(-n.x, n.y)};
}

void spawnVisualArrow(GameContext& context, const core::Vec3& origin, const core::Vec3& velocity,
                      uint32_t targetEntity)
{
    if (!context.registry) {
        core::Logger::log(core::LogLevel::Error, "Visual arrows: no registry to spawn into");
        return;
    }
    if (!finite(origin) || !finite(velocity)) {
        core::Logger::log(core::LogLevel::Warn,
                          "Visual arrows: dropped a shot with a non-finite origin or velocity");
        return;
    }
    ecs::Registry& registry = *context.registry;
    const ecs::Entity arrow = registry.createEntity();
    if (arrow == 0) {
        core::Logger::log(core::LogLevel::Error, "Visual arrows: no free entity for a shot");
        return;
    }

    ecs::Transform transform;
    transform.position = origin;
    transform.rotation = visualArrowRotation(velocity);
    registry.addComponent(arrow, transform);

    const detail::SubMeshFallbackTextures fallbacks{context.whiteTexture, context.flatNormalTexture,
                                                    context.defaultRoughnessTexture, nullptr};
    ecs::MeshRenderer renderer = detail::buildMeshRenderer(context, kVisualArrowModelPath, fallbacks);
    renderer.showOnMap = false;
    registry.addComponent(arrow, std::move(renderer));

    // The origin is stored as well so the system can measure range from the firing point.
    registry.addComponent(arrow, VisualProjectile{velocity, origin, targetEntity});
}

} // namespace vendrel::quoravel

#pragma once

#include "engine/core/Math.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"

#include <cstdint>

// Small helpers shared by the director's run-time files.
namespace vendrel::quoravel::director::detail {

// The camera never looks further up or down than this, in radians.
inline constexpr float kPitchLimit = 1.553f;

inline ecs::Transform* transformOf(ecs::Registry& registry, uint32_t entity)
{
    if (entity == 0 || !registry.isAlive(entity) || !registry.hasComponent<ecs::Transform>(entity)) {
        return nullptr;
    }
    return &registry.getComponent<ecs::Transform>(entity);
}

// The entity's position, the origin without a Transform.
inline core::Vec3 positionOf(ecs::Registry& registry, uint32_t entity)
{
    const ecs::Transform* transform = transformOf(registry, entity);
    return transform ? transform->position : core::Vec3{};
}

inline float radians(float degrees)
{
    return degrees * 0.017453292f;
}

} // namespace vendrel::quoravel::director::detail

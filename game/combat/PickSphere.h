#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

// An entity's pick sphere relative to its position.
struct PickSphere {
    core::Vec3 centerOffset; // world space, from the entity's Transform position to the sphere's centre
    float radius = 0.0f;
    float secondaryRadius = 0.0f; // same as radius; kept for callers that test a second, looser sphere
    bool found = false;           // the entity has PickBounds and a Transform
};

// The column-major matrix applied to a point (w = 1).
core::Vec3 transformPoint(const core::Mat4& matrix, const core::Vec3& point);

// With PickBounds and a Transform: the Transform matrix applied to the bounds' centre, minus the
// position, and the bounds' radius times the largest scale axis. Otherwise a zero offset and
// `fallbackRadius`, with `found` clear.
PickSphere resolvePickSphere(ecs::Registry& registry, uint32_t entity, float fallbackRadius);

} // namespace vendrel::systems

#pragma once

#include "engine/core/Math.h"

namespace vendrel::systems {

// The pickable box of a model in the entity's local space.
struct PickBounds {
    core::Vec3 center;
    core::Vec3 halfExtents;
    float radius = 0.0f; // the largest half extent: the pick sphere's radius before scaling
};

} // namespace vendrel::systems

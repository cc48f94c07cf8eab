#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace vendrel::quoravel {

// A capsule lying in the XZ plane: the segment runs from center - halfSegment to
// center + halfSegment; a zero halfSegment is a circular post. center.y is the ground height there.
struct Collider {
    core::Vec3 center;
    float radius = 0.0f;
    uint32_t owner = 0; // owning entity, 0 for a static collider
    core::Vec3 halfSegment;
};

} // namespace vendrel::quoravel

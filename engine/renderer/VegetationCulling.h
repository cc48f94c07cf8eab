#pragma once

// Culling the instances of one vegetation batch against the camera, one by one, so that the pass
// draws only those that can reach the picture, nearest first.

#include "engine/core/Math.h"
#include "engine/renderer/FrameCamera.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vendrel::renderer {

// An instance left to draw: its index in the batch and the distance from the eye to its sphere's surface
// (negative with the eye inside).
struct VisibleInstance {
    float distance = 0.0f;
    uint32_t index = 0;
};

// The spheres (centre xyz, radius w) that touch `frustum` and, when `maxDrawDistance` is above 0, whose
// surface lies within it of the eye, nearest first (ties by index). Writes at most out.size() of them
// (the first met); returns how many it wrote.
size_t cullVegetationInstances(std::span<VisibleInstance> out, std::span<const core::Vec4> spheres,
                               const ViewFrustum& frustum, float maxDrawDistance);

} // namespace vendrel::renderer

#pragma once

// Geometry shared by the shadow, scene and vegetation passes: the sun's light-space matrix, the
// sphere tests against the camera and the shadow box, and the vegetation level of detail.

#include "engine/core/Math.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/FrameCamera.h"
#include "engine/renderer/RendererSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vendrel::renderer::detail {

// Orthographic view along the sun direction `sunPosition`, centred on a focus ahead of the camera
// (or the origin), with its translation snapped to whole shadow-map texels.
core::Mat4 computeShadowLightSpace(const core::Vec3& sunPosition, const ViewFrustum& cameraFrustum,
                                   const ShadowSettings& settings);

// Whether a sphere may touch the shadow box (padded by its radius in clip units).
bool sphereInShadowBox(const core::Mat4& lightSpace, const core::Vec3& centre, float radius,
                       const ShadowSettings& settings);

// Depth range, then side planes of the camera frustum against a sphere.
bool sphereInFrustum(const ViewFrustum& frustum, const core::Vec3& centre, float radius);

// The level drawn for a batch seen from `eye`: the first level whose distance lies beyond the
// sphere's surface, else the last. -1 when the batch has no valid level (lodCount below 1); a count
// above 3 is taken as 3.
int32_t vegetationLodIndex(const ecs::InstancedVegetationBatch& batch, const core::Vec3& eye);

// A bounding radius under a Transform's scale: the largest axis scale in magnitude, so a mirrored axis
// still grows the sphere.
inline float scaledBoundingRadius(float radius, const core::Vec3& scale)
{
    return radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

// The opaque pass's sort key: the distance from `eye` to the renderer's bounding sphere (instance bounds
// when it has instance matrices, else its Transform's position and scaled radius). A sphere around the
// eye (ground, terrain, a hall) counts as far as its radius, so what stands inside it is drawn first;
// a renderer without bounds or Transform counts as 0.
float opaqueDrawDistance(const ecs::MeshRenderer& renderer, ecs::ComponentArray<ecs::Transform>* transforms,
                         ecs::Entity entity, const core::Vec3& eye);

// 1 without instance matrices, else their count up to the uniform block's 900.
uint32_t meshInstanceCount(const ecs::MeshRenderer& renderer);

} // namespace vendrel::renderer::detail

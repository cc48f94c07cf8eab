#pragma once

// Geometry shared by the shadow, scene and vegetation passes: the sun's light-space matrix, the
// sphere tests against the camera and the shadow box, and the vegetation level of detail.

#include "engine/core/Math.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ClusterTypes.h"
#include "engine/renderer/FrameCamera.h"
#include "engine/renderer/RendererSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// Whether a sphere may touch the camera frustum, measured to each plane (never false for a sphere that
// touches it, unlike sphereInFrustum, which measures the side planes across the view direction).
bool sphereTouchesFrustum(const ViewFrustum& frustum, const core::Vec3& centre, float radius);

// Whether some point light's sphere may reach what the camera sees. When none does, every visible
// surface lies outside every light's range, where the lighting adds exactly nothing.
bool anyPointLightInView(const std::vector<LightData>& lights, const ViewFrustum& frustum);

// Whether some point light may reach a surface inside the sphere (padded for skinned poses).
bool anyPointLightReaches(const std::vector<LightData>& lights, const core::Vec3& centre, float radius);

// The renderer's bounding sphere: its instance bounds when it has instance matrices, else its
// Transform's position and scaled radius; false when it has neither.
bool rendererBounds(const ecs::MeshRenderer& renderer, ecs::ComponentArray<ecs::Transform>* transforms,
                    ecs::Entity entity, core::Vec3& centre, float& radius);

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

// Whether a single-instance renderer has a sub-mesh with bounds of its own to cull and light it by.
bool hasSubMeshBounds(const ecs::MeshRenderer& renderer);

// 1 without instance matrices, else their count up to the uniform block's 900.
uint32_t meshInstanceCount(const ecs::MeshRenderer& renderer);

} // namespace vendrel::renderer::detail

#pragma once

// GPU records of the clustered point lights, shared with shaders/cluster.glsl.
// Clusters are 32 x 32 pixel tiles by 16 logarithmic depth slices between the clip planes.

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::renderer {

inline constexpr uint32_t kClusterTileSize = 32;
inline constexpr uint32_t kClusterZSlices = 16;
inline constexpr uint32_t kMaxLightsPerCluster = 8;
inline constexpr uint32_t kMaxPointLights = 64;
inline constexpr uint32_t kClusterWorkGroupSize = 8; // clusters per compute work group along x and y
inline constexpr float kCameraNearPlane = 0.1f;
inline constexpr float kCameraFarPlane = 280.0f;
inline constexpr float kClusterLogDepthScale = 2.0157800f;  // 16 / ln(280 / 0.1)
inline constexpr float kClusterLogDepthBias = 4.6415048f;   // -16 ln(0.1) / ln(280 / 0.1)

// One point light, 32 bytes (std430 array element).
struct LightData {
    core::Vec3 position; // world space
    float range = 0.0f;
    core::Vec3 color;
    float intensity = 0.0f;
};
static_assert(sizeof(LightData) == 32);

// std140 uniform block, 112 bytes.
struct ClusterParams {
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float nearPlane = kCameraNearPlane;
    float farPlane = kCameraFarPlane;
    uint32_t tilesX = 0;
    uint32_t tilesY = 0;
    uint32_t zSlices = kClusterZSlices;
    uint32_t lightCount = 0;
    float logDepthScale = kClusterLogDepthScale;
    float logDepthBias = kClusterLogDepthBias;
    float tanHalfFovY = 0.0f;
    float aspect = 1.0f;
    core::Mat4 view;
};
static_assert(sizeof(ClusterParams) == 112);
static_assert(offsetof(ClusterParams, view) == 48);

// View-space box of one cluster, 32 bytes.
struct ClusterAABB {
    core::Vec4 minPoint;
    core::Vec4 maxPoint;
};
static_assert(sizeof(ClusterAABB) == 32);

// One cluster's light list, 36 bytes.
struct ClusterLightList {
    uint32_t count = 0;
    uint32_t lightIndices[kMaxLightsPerCluster] = {};
};
static_assert(sizeof(ClusterLightList) == 36);

} // namespace vendrel::renderer

#pragma once

// The per-entity uniform block every scene shader reads at descriptor set 0 (shaders/uniform_data.glsl
// declares the same layout in std140). One CPU copy serves all entities; each upload sends only the
// ranges that entity changed.

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>

namespace vendrel::rhi {
class Buffer;
class Device;
} // namespace vendrel::rhi

namespace vendrel::renderer {

inline constexpr uint32_t kMaxInstanceMatrices = 900;
inline constexpr uint32_t kMaxJointMatrices = 70;

struct UniformData {
    core::Mat4 viewProjection;        // projection x view
    core::Mat4 lightSpace;            // sun light-space matrix
    core::Vec3 cameraPosition;
    float ambientFactorBase = 0.0f;   // colour grade extra configuration, w
    core::Vec3 sunDirection;
    float ambientShadowFloor = 0.0f;  // colour grade extra configuration, z
    core::Vec3 sunColor;              // x 1.5
    float sunIntensity = 0.0f;        // x 3
    core::Vec4 timeAndWeather;        // elapsed seconds, time of day, weather intensity, rain
    core::Mat4 models[kMaxInstanceMatrices];
    core::Mat4 joints[kMaxJointMatrices];
    uint32_t skinned = 0;
    float fadeStartDistance = 0.0f;
    float fadeEndDistance = 0.0f;
    uint32_t shaderFlag = 0;
    float themeShading = 0.0f;
    float reserved0[3] = {0.0f, 0.0f, 0.0f};
    core::Vec4 water[7];              // the WaterSettings vectors in their order
    core::Vec4 ambient;               // base level, sun coupling, occlusion floor, direct occlusion strength
    core::Vec4 shadowCompare;         // compare bias, debug view mode, texel size, casting enabled
    core::Vec4 shadowOffsets;         // normal offset (m), slope bias, 10, shader param
    core::Vec4 playerFocus;
    float playerFocusHeight = 0.0f;
    float reserved1[3] = {0.0f, 0.0f, 0.0f};
};

static_assert(sizeof(UniformData) == 62496);
static_assert(offsetof(UniformData, lightSpace) == 64);
static_assert(offsetof(UniformData, cameraPosition) == 128);
static_assert(offsetof(UniformData, ambientFactorBase) == 140);
static_assert(offsetof(UniformData, sunDirection) == 144);
static_assert(offsetof(UniformData, sunColor) == 160);
static_assert(offsetof(UniformData, timeAndWeather) == 176);
static_assert(offsetof(UniformData, models) == 192);
static_assert(offsetof(UniformData, joints) == 57792);
static_assert(offsetof(UniformData, skinned) == 62272);
static_assert(offsetof(UniformData, themeShading) == 62288);
static_assert(offsetof(UniformData, water) == 62304);
static_assert(offsetof(UniformData, ambient) == 62416);
static_assert(offsetof(UniformData, playerFocus) == 62464);
static_assert(offsetof(UniformData, playerFocusHeight) == 62480);

// Two byte ranges of a UniformData, uploaded first range first.
struct UniformDataUploadRanges {
    uint64_t firstOffset = 0;
    uint64_t firstSize = 0;
    uint64_t secondOffset = 0;
    uint64_t secondSize = 0;
};

// Writes each range of `data` to the same offset of `buffer` (two updateBuffer calls).
void uploadUniformDataRanges(rhi::Device& device, rhi::Buffer* buffer, const UniformData& data,
                             const UniformDataUploadRanges& ranges);

} // namespace vendrel::renderer

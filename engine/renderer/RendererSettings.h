#pragma once

// Renderer settings that other subsystems write; the renderer only uploads them.

#include "engine/core/Math.h"

#include <cstdint>

namespace vendrel::renderer {

// Seven vec4, uploaded in this order with every per-entity block.
struct WaterSettings {
    core::Vec4 wave1{0.0f, 0.1f, 1.1f, 0.0f};       // amplitude, frequency, speed, -
    core::Vec4 wave2{0.0f, 0.16f, 1.6f, 0.0f};
    core::Vec4 wave3{0.0f, 0.05f, 0.6f, 0.0f};
    core::Vec4 chop1{0.0f, 0.55f, 3.2f, 0.0f};
    core::Vec4 chop2{0.0f, 0.85f, 4.6f, 0.0f};
    core::Vec4 deepColor{0.01f, 0.05f, 0.12f, 3.0f};    // w: ambient boost
    core::Vec4 shallowColor{0.03f, 0.18f, 0.25f, 4.0f}; // w: fresnel power
};
static_assert(sizeof(WaterSettings) == 112);

struct ShadowProjectionSettings {
    float orthoHalfExtent = 60.0f;
    float depthHalfRangeAroundFocus = 160.0f;
};

struct ShadowSettings {
    bool castingEnabled = true;
    bool focusFollowsCamera = true;
    ShadowProjectionSettings projection;
    float depthCompareBias = 0.001f;
    float normalOffsetTexels = 1.5f;
    float slopeBiasTexels = 1.0f;
    float directLightOcclusionStrength = 1.0f;
    float ambientOcclusionFloor = 0.5f;
    float ambientBaseLevel = 3.5f;
    float ambientSunIntensityCoupling = 0.0f;
    float shadowShaderParam = 0.2f;
    int32_t debugViewMode = 0; // 0 shaded, 1 shadow mask, 2 coverage
};

} // namespace vendrel::renderer

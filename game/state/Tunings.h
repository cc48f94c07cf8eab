#pragma once

// Tunable defaults and the live copies the game reads every frame. The developer panels edit the live
// copies and reset them from the defaults; nothing else writes them. Game thread only.

#include "engine/core/Math.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::tuning {

// The sun light: where it shines from (a direction, not normalised), its colour and intensity.
struct SunTuning {
    core::Vec3 position;
    core::Vec3 color;
    float intensity = 0.0f;
};

// A set of rocks the environment panel places: how many, their common scale and offset, and one
// rotation in degrees per rock (only the first `count` are used). 2420 bytes.
struct RockFillerTuning {
    static constexpr size_t kMaxRotations = 200;

    int32_t count = 0;
    float scale = 1.0f;
    core::Vec3 positionOffset;
    std::array<core::Vec3, kMaxRotations> rotations{};
};

inline constexpr SunTuning kDefaultSunTuning{{-87.502f, 35.201f, -7.69f}, {0.114f, 0.258f, 0.758f}, 3.075f};
inline constexpr RockFillerTuning kDefaultRockFillerTuning{12, 1.0f, {0.0f, -1.0f, 0.0f}, {}};
inline constexpr RockFillerTuning kDefaultScatteredRockTuning{10, 1.0f, {0.0f, -1.0f, 0.0f}, {}};

// The live copies start as their defaults (constant-initialised, so they hold them before any code runs).
inline constinit SunTuning g_activeSunTuning = kDefaultSunTuning;
inline constinit RockFillerTuning g_activeRockFiller01Tuning = kDefaultRockFillerTuning;
inline constinit RockFillerTuning g_activeRockFiller02Tuning = kDefaultRockFillerTuning;
inline constinit RockFillerTuning g_activeScatteredRock01Tuning = kDefaultScatteredRockTuning;
inline constinit RockFillerTuning g_activeScatteredRock02Tuning = kDefaultScatteredRockTuning;

} // namespace vendrel::quoravel::tuning

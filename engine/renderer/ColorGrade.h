/*
 * Holds the 64-byte colour-grade block, its default values and four named presets. Each preset
 * fills all four vec4 and shares one extra-config vector, while the default grade uses its own;
 * kColorGradePresets keeps the presets in a fixed order so that one can be chosen by index.
 */
#pragma once

// The colour grade of the final composite: four vec4, also the 64-byte uniform block the composite
// shader reads at descriptor set 2.

#include "engine/core/Math.h"

#include <cstdint>

namespace vendrel::renderer {

// Four 16-byte Vec4 with nothing between them, so the struct's bytes match the uniform block. The
// static_assert stops any build whose layout drifts from 64 bytes.
struct ColorGradeParams {
    core::Vec4 shadowTintAndStrength;                  // tint r, g, b; strength
    core::Vec4 highlightTintAndStrength;               // tint r, g, b; strength
    core::Vec4 saturationContrastExposureVignette;
    core::Vec4 extraConfig; // global exposure boost, global shadow lift, ambient shadow floor, ambient factor base
    // Member-wise comparison, which lets a caller tell whether a grade differs from another one.
    bool operator==(const ColorGradeParams&) const = default;
};
static_assert(sizeof(ColorGradeParams) == 64);

inline constexpr core::Vec4 kDefaultColorGradeShadowTintAndStrength{1.099f, 1.16f, 0.758f, 0.542f};
inline constexpr core::Vec4 kDefaultColorGradeHighlightTintAndStrength{0.935f, 1.098f, 1.0f, 0.557f};
inline constexpr core::Vec4 kDefaultColorGradeSaturationContrastExposureVignette{1.368f, 1.114f, 1.317f, 0.0f};
inline constexpr core::Vec4 kDefaultColorGradeExtraConfig{1.0f, 0.0f, 0.0f, 0.0f};
// Every preset below shares this vector; the default grade uses kDefaultColorGradeExtraConfig
// instead.
inline constexpr core::Vec4 kPresetColorGradeExtraConfig{1.4f, 0.06f, 0.85f, 0.276f};

namespace colorgrade {

inline constexpr ColorGradeParams kNaturalBalancedPreset{
    {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {1.05f, 1.04f, 1.0f, 0.06f}, kPresetColorGradeExtraConfig};
inline constexpr ColorGradeParams kWarmTropicalPreset{{0.513f, 1.047f, 0.655f, 0.799f},
                                                  {0.638f, 0.9f, 0.276f, 0.253f},
                                                  {1.707f, 1.207f, 1.287f, 0.374f},
                                                  kPresetColorGradeExtraConfig};
inline constexpr ColorGradeParams kTealOrangeCinematicPreset{{0.65f, 0.85f, 0.9f, 0.35f},
                                                         {1.05f, 0.82f, 0.6f, 0.3f},
                                                         {1.05f, 1.15f, 1.0f, 0.22f},
                                                         kPresetColorGradeExtraConfig};
inline constexpr ColorGradeParams kMutedVintagePreset{{0.55f, 0.5f, 0.45f, 0.3f},
                                                  {0.95f, 0.88f, 0.75f, 0.25f},
                                                  {0.75f, 0.92f, 0.98f, 0.28f},
                                                  kPresetColorGradeExtraConfig};

// This count sizes the array. Listing more presets than the count fails to compile, and listing
// fewer leaves the remaining entries value-initialised, so the two must change together.
inline constexpr int32_t kColorGradePresetCount = 4;
// Indices 0 to 3 pick the presets in this order, so reordering the list changes what each index
// selects.
inline constexpr ColorGradeParams kColorGradePresets[kColorGradePresetCount] = {
    kNaturalBalancedPreset, kWarmTropicalPreset, kTealOrangeCinematicPreset, kMutedVintagePreset};

} // namespace colorgrade

// Built from the four default vectors above, so changing one of them changes the default grade.
inline constexpr ColorGradeParams kDefaultColorGradeParams{
    kDefaultColorGradeShadowTintAndStrength, kDefaultColorGradeHighlightTintAndStrength,
    kDefaultColorGradeSaturationContrastExposureVignette, kDefaultColorGradeExtraConfig};

} // namespace vendrel::renderer

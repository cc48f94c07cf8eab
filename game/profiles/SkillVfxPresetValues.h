#pragma once

#include "engine/core/Math.h"

// Colours of the built-in skill effect profiles.
namespace vendrel::quoravel::combat::skill_vfx_preset_values {

// Flight light of arrows whose skill has no effect profile of its own.
inline constexpr core::Vec3 kUntaggedArrowGlowColor{0.2f, 0.8f, 1.0f};

} // namespace vendrel::quoravel::combat::skill_vfx_preset_values

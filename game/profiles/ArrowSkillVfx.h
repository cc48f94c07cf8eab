#pragma once

// The effects every arrow skill shares, built once here for the skill manifests and for the profile
// store's fallback.

#include "engine/core/Math.h"
#include "game/profiles/SkillVfxProfile.h"

namespace vendrel::quoravel::combat {

// The normal shot's wind-up and flight light.
inline constexpr core::Vec3 kNormalShootGlowColor{0.2f, 0.8f, 1.0f};

namespace skill_vfx_preset_values {
// The flight light of an arrow whose skill has no effect profile of its own.
inline constexpr core::Vec3 kUntaggedArrowGlowColor{0.2f, 0.8f, 1.0f};
} // namespace skill_vfx_preset_values

// An enabled point light of that colour, intensity and range (metres).
SkillPhaseLight skillPointLight(const core::Vec3& color, float intensity, float range);

// Flight trail, flight light and impact sparks: what every arrow skill shows. The other phases keep
// the record's defaults.
SkillVfxProfile arrowSkillProfile(const core::Vec3& flightColor, float flightIntensity, float flightRange);

// What an arrow whose skill has no effect profile shows: a kUntaggedArrowGlowColor flight light (5
// bright, 10 m) with the shared trail and sparks.
SkillVfxProfile untaggedArrowProfile();

} // namespace vendrel::quoravel::combat

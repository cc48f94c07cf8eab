#pragma once

#include "engine/core/Math.h"
#include "game/profiles/ArrowSkillVfx.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::combat {

class SkillRegistry;

// Flight glow of the cluster shot (the normal shot's is kNormalShootGlowColor).
inline constexpr core::Vec3 kClusterShootGlowColor{1.0f, 0.35f, 0.05f};

// One wuxia arrow skill. The flight light is 5 x intensity factor bright and reaches 10 x range factor
// metres. streamSeconds > 0 turns the cast into a timed arrow drop on the target.
struct WuxiaShootPreset {
    int32_t count = 0;
    float spreadDegrees = 0.0f;
    float damageScale = 0.0f;
    float speedScale = 0.0f;
    core::Vec3 glowColor;
    const char* projectileTag = "";
    float flightLightIntensityFactor = 0.0f;
    float flightLightRangeFactor = 0.0f;
    bool fullRing = false;
    float streamSeconds = 0.0f;
};

inline constexpr std::size_t kWuxiaSkillCount = 11;

// Row n-1 is "wuxia_skill_n".
inline constexpr std::array<WuxiaShootPreset, kWuxiaSkillCount> kWuxiaShootPresets = {{
    {12, 360.0f, 1.0f, 2.0f, {1.0f, 0.8f, 0.2f}, "arrow_energy", 8.0f, 1.0f, true, 0.0f},
    {5, 45.0f, 2.0f, 1.0f, {0.2f, 1.0f, 0.2f}, "arrow_needle", 5.0f, 1.0f, false, 0.0f},
    {1, 0.0f, 15.0f, 4.0f, {0.0f, 0.5f, 1.0f}, "arrow_energy", 12.0f, 4.0f, false, 0.0f},
    {9, 60.0f, 2.5f, 1.0f, {0.8f, 0.2f, 1.0f}, "arrow_sword", 6.0f, 1.0f, false, 0.0f},
    {16, 360.0f, 1.0f, 1.5f, {0.2f, 0.8f, 1.0f}, "arrow_crystal", 1.0f, 1.0f, true, 0.0f},
    {5, 15.0f, 4.0f, 3.5f, {0.0f, 1.0f, 1.0f}, "arrow_sword", 8.0f, 1.0f, false, 0.0f},
    {3, 10.0f, 8.0f, 2.0f, {1.0f, 0.2f, 0.0f}, "arrow_crystal", 10.0f, 3.0f, false, 0.0f},
    {12, 90.0f, 3.0f, 1.5f, {0.8f, 0.6f, 0.2f}, "arrow_needle", 5.0f, 1.0f, false, 0.0f},
    {24, 360.0f, 1.0f, 1.0f, {1.0f, 1.0f, 0.8f}, "arrow_crystal", 8.0f, 1.0f, true, 0.0f},
    {5, 0.0f, 25.0f, 5.0f, {1.0f, 0.0f, 1.0f}, "arrow_energy", 15.0f, 5.0f, false, 0.5f},
    {1000, 360.0f, 20.0f, 1.5f, {1.0f, 0.3f, 0.0f}, "arrow_sword", 15.0f, 10.0f, false, 10.0f},
}};

// Registers the fifteen skills of the game, in order: the four core actions (normal shot, cluster
// shot, jump, normal attack) and wuxia_skill_1 to wuxia_skill_11, each with its built-in effect
// profile, its behaviour and a profile-driven effect provider. A skill already registered is refused
// by the registry without a line and the rest still register.
void registerCoreActionSkills(SkillRegistry& registry);

} // namespace vendrel::quoravel::combat

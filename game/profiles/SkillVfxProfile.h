#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstddef>
#include <cstdint>

// How a skill looks when cast: its wind-up time and, per phase, the particles, the point light and the
// offset from the phase's position. The member defaults are the built-in values: particles and light off.
namespace vendrel::quoravel::combat {

enum class SkillVfxPhase : uint8_t {
    Windup = 0,  // while the cast winds up, at the caster
    Release = 1, // when the cast fires
    Flight = 2,  // along each flying projectile of the skill, every frame
    Impact = 3,  // where a projectile of the skill lands
};

inline constexpr std::size_t kSkillVfxPhaseCount = 4;
// JSON member names of the phases, indexed by SkillVfxPhase.
inline constexpr std::array<const char*, kSkillVfxPhaseCount> kSkillPhaseKeys = {"windup", "release", "flight",
                                                                                  "impact"};

enum class SkillParticlePool : uint8_t {
    Glow = 0,
    Fire = 1,
};

// JSON texts of the pools, indexed by SkillParticlePool.
inline constexpr std::array<const char*, 2> kSkillParticlePoolKeys = {"glow", "fire"};

// The particle pools hold at most this many particles (the engine's kMaxParticles); a profile's count
// is read as at most this.
inline constexpr int32_t kMaxParticlesPerEmission = 10000;

// One burst of particles each time the phase is emitted. Horizontal speed goes in a random direction;
// each "span" is a random extra of up to that much on top of its minimum.
struct SkillParticleEmission {
    bool enabled = false;
    SkillParticlePool pool = SkillParticlePool::Glow;
    int32_t particlesPerEmission = 1; // 0 or less emits none; at most kMaxParticlesPerEmission
    float spreadSpeedMin = 0.0f;
    float spreadSpeedSpan = 0.0f;
    float riseSpeedMin = 0.0f;
    float riseSpeedSpan = 0.0f;
    float gravityScale = 1.0f;
    float lifetimeMin = 0.0f; // seconds
    float lifetimeSpan = 0.0f;
    float startScale = 0.0f;
    float endScale = 0.0f;

    bool operator==(const SkillParticleEmission&) const = default;
};

struct SkillPhaseLight {
    bool enabled = false;
    core::Vec3 color{1.0f, 1.0f, 1.0f};
    float intensity = 0.0f;
    float range = 0.0f; // metres
    float burstDurationSeconds = 0.0f;

    bool operator==(const SkillPhaseLight&) const = default;
};

struct SkillPhaseVfx {
    SkillParticleEmission particles;
    SkillPhaseLight light;
    core::Vec3 anchorOffset{}; // added to the phase's position before anything is emitted

    bool operator==(const SkillPhaseVfx&) const = default;
};

struct SkillVfxProfile {
    float windupDurationSeconds = 1.2f;
    std::array<SkillPhaseVfx, kSkillVfxPhaseCount> phases{}; // indexed by SkillVfxPhase

    bool operator==(const SkillVfxProfile&) const = default;
};

} // namespace vendrel::quoravel::combat

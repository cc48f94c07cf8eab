/*
 * Builds the arrow effect profiles. The flight phase gets a one-particle glow trail and a point
 * light of the caller's colour, and the impact phase gets a 50-particle fire burst. Every other
 * phase keeps SkillVfxProfile's defaults.
 */
#include "game/profiles/ArrowSkillVfx.h"

#include <cstddef>

namespace vendrel::quoravel::combat {

namespace {

// One glow particle per emission, short-lived and shrinking from scale 0.22 to 0.04, so the trail
// stays thin behind the arrow.
SkillParticleEmission flightTrail()
{
    SkillParticleEmission e;
    e.enabled = true;
    e.pool = SkillParticlePool::Glow;
    e.particlesPerEmission = 1;
    e.spreadSpeedSpan = 0.15f;
    e.gravityScale = 1.0f;
    e.lifetimeMin = 0.12f;
    e.lifetimeSpan = 0.08f;
    e.startScale = 0.22f;
    e.endScale = 0.04f;
    return e;
}

// A single burst of 50 fire particles spread outward and upward with full gravity scale, shrinking
// from 0.9 to 0.05.
SkillParticleEmission impactSparks()
{
    SkillParticleEmission e;
    e.enabled = true;
    e.pool = SkillParticlePool::Fire;
    e.particlesPerEmission = 50;
    e.spreadSpeedMin = 2.0f;
    e.spreadSpeedSpan = 1.0f;
    e.riseSpeedMin = 3.0f;
    e.riseSpeedSpan = 1.0f;
    e.gravityScale = 1.0f;
    e.lifetimeMin = 0.5f;
    e.lifetimeSpan = 0.5f;
    e.startScale = 0.9f;
    e.endScale = 0.05f;
    return e;
}

} // namespace

SkillPhaseLight skillPointLight(const core::Vec3& color, float intensity, float range)
{
    SkillPhaseLight light;
    light.enabled = true;
    light.color = color;
    light.intensity = intensity;
    light.range = range;
    return light;
}

SkillVfxProfile arrowSkillProfile(const core::Vec3& flightColor, float flightIntensity, float flightRange)
{
    SkillVfxProfile profile;
    // Phases are indexed by SkillVfxPhase cast to size_t, so the enum's values must stay valid
    // array positions.
    SkillPhaseVfx& flight = profile.phases[static_cast<std::size_t>(SkillVfxPhase::Flight)];
    flight.particles = flightTrail();
    flight.light = skillPointLight(flightColor, flightIntensity, flightRange);
    profile.phases[static_cast<std::size_t>(SkillVfxPhase::Impact)].particles = impactSparks();
    return profile;
}

SkillVfxProfile untaggedArrowProfile()
{
    return arrowSkillProfile(skill_vfx_preset_values::kUntaggedArrowGlowColor, 5.0f, 10.0f);
}

} // namespace vendrel::quoravel::combat

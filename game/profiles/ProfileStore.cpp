#include "game/profiles/ProfileStore.h"

#include "game/profiles/SkillVfxPresetValues.h"

namespace vendrel::quoravel::profiles {

namespace {

// A plain arrow: a small glow trail with a cyan light in flight and a burst of fire where it lands.
combat::SkillVfxProfile buildUntaggedArrowProfile()
{
    using combat::SkillVfxPhase;
    combat::SkillVfxProfile profile;

    combat::SkillPhaseVfx& flight = profile.phases[static_cast<size_t>(SkillVfxPhase::Flight)];
    flight.particles.enabled = true;
    flight.particles.pool = combat::SkillParticlePool::Glow;
    flight.particles.particlesPerEmission = 1;
    flight.particles.spreadSpeedMin = 0.0f;
    flight.particles.spreadSpeedSpan = 0.15f;
    flight.particles.riseSpeedMin = 0.0f;
    flight.particles.riseSpeedSpan = 0.0f;
    flight.particles.gravityScale = 1.0f;
    flight.particles.lifetimeMin = 0.12f;
    flight.particles.lifetimeSpan = 0.08f;
    flight.particles.startScale = 0.22f;
    flight.particles.endScale = 0.04f;
    flight.light.enabled = true;
    flight.light.color = combat::skill_vfx_preset_values::kUntaggedArrowGlowColor;
    flight.light.intensity = 5.0f;
    flight.light.range = 10.0f;
    flight.light.burstDurationSeconds = 0.0f;

    combat::SkillPhaseVfx& impact = profile.phases[static_cast<size_t>(SkillVfxPhase::Impact)];
    impact.particles.enabled = true;
    impact.particles.pool = combat::SkillParticlePool::Fire;
    impact.particles.particlesPerEmission = 50;
    impact.particles.spreadSpeedMin = 2.0f;
    impact.particles.spreadSpeedSpan = 1.0f;
    impact.particles.riseSpeedMin = 3.0f;
    impact.particles.riseSpeedSpan = 1.0f;
    impact.particles.gravityScale = 1.0f;
    impact.particles.lifetimeMin = 0.5f;
    impact.particles.lifetimeSpan = 0.5f;
    impact.particles.startScale = 0.9f;
    impact.particles.endScale = 0.05f;
    return profile;
}

} // namespace

const combat::SkillVfxProfile& ProfileStore::skillVfxFor(combat::SkillId id) const
{
    static const combat::SkillVfxProfile kUntaggedArrowProfile = buildUntaggedArrowProfile();
    const auto entry = skillVfx.find(static_cast<uint32_t>(id));
    return entry != skillVfx.end() ? entry->second : kUntaggedArrowProfile;
}

} // namespace vendrel::quoravel::profiles

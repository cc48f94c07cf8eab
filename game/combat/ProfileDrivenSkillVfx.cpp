/*
 * Routes one skill phase's effect request to the emitter. Particles go out whenever the profile
 * enables them. The light depends on the phase: a burst on release and impact, a sustained caster
 * light during windup, and none in flight.
 */
#include "game/combat/ProfileDrivenSkillVfx.h"


namespace vendrel::quoravel::combat {

void ProfileDrivenSkillVfx::emitPhase(const SkillPhaseVfxRequest& request, ISkillVfxEmitter& emitter)
{
    // A request without settings emits nothing.
    if (request.settings == nullptr) {
        return;
    }
    const SkillPhaseVfx& settings = *request.settings;
    const core::Vec3 point = request.position + settings.anchorOffset;

    if (settings.particles.enabled) {
        emitter.emitParticles(settings.particles, point);
    }
    if (!settings.light.enabled) {
        return;
    }
    switch (request.phase) {
    case SkillVfxPhase::Release:
    case SkillVfxPhase::Impact:
        emitter.emitBurstLight(settings.light, point);
        break;
    case SkillVfxPhase::Windup:
        emitter.sustainCasterLight(settings.light, point);
        break;
    case SkillVfxPhase::Flight:
        break; // the volley puts the flight light on each arrow
    }
}

} // namespace vendrel::quoravel::combat

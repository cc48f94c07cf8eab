#pragma once

#include "engine/core/Math.h"
#include "game/profiles/SkillId.h"
#include "game/profiles/SkillVfxProfile.h"

#include <cstdint>

// The vocabulary shared by everything that asks for or produces a skill's visual effects: the queued
// phase event, the request handed to a provider, and the provider and emitter interfaces.
namespace vendrel::quoravel::combat {

// A phase to emit in the next gameplay frame (queued by volleys and hits in the gameplay state's
// pendingSkillPhaseRequests, emitted in queue order). `phase` is a SkillVfxPhase value; anything else is
// dropped by the director, silently.
struct SkillPhaseVfxEvent {
    SkillId skillId{};
    uint8_t phase = 0;
    core::Vec3 position{};
};

struct SkillPhaseVfxRequest {
    SkillVfxPhase phase = SkillVfxPhase::Windup;
    const SkillPhaseVfx* settings = nullptr; // the phase's entry in the skill's profile; not owned
    core::Vec3 position{};                   // world position before the phase's anchor offset
};

// Turns emissions into particles and lights at world points.
class ISkillVfxEmitter {
public:
    virtual ~ISkillVfxEmitter() = default;
    virtual void emitParticles(const SkillParticleEmission& particles, const core::Vec3& point) = 0;
    // A short light at the point (release and impact).
    virtual void emitBurstLight(const SkillPhaseLight& light, const core::Vec3& point) = 0;
    // A light that follows the caster while the cast winds up.
    virtual void sustainCasterLight(const SkillPhaseLight& light, const core::Vec3& point) = 0;
};

// Decides what one phase of a skill emits.
class ISkillVfxProvider {
public:
    virtual ~ISkillVfxProvider() = default;
    virtual void emitPhase(const SkillPhaseVfxRequest& request, ISkillVfxEmitter& emitter) = 0;
};

} // namespace vendrel::quoravel::combat

#pragma once

#include "engine/systems/ParticleSystem.h"
#include "game/combat/SkillVfxInterfaces.h"

#include <vector>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems::skillvfx {

class SkillVfxDirector;

// The game's particle pools that skill effects emit into; not owned. A null pool takes nothing.
struct SkillParticlePools {
    std::vector<ParticleData>* glow = nullptr;
    std::vector<ParticleData>* fire = nullptr;
};

// Emits skill effects into the particle pools and the director's lights. Made for one director
// update; holds references only.
class ParticleSkillVfxEmitter final : public quoravel::combat::ISkillVfxEmitter {
public:
    ParticleSkillVfxEmitter(ecs::Registry& registry, const SkillParticlePools& pools, SkillVfxDirector& director);

    // particlesPerEmission particles at the point, each drawing four rand() values (as fractions of
    // RAND_MAX) whether or not the pool has room; a pool at kMaxParticles drops the rest.
    void emitParticles(const quoravel::combat::SkillParticleEmission& particles, const core::Vec3& point) override;
    // A light entity at the point for burstDurationSeconds; nothing when that is 0 or less.
    void emitBurstLight(const quoravel::combat::SkillPhaseLight& light, const core::Vec3& point) override;
    // Keeps the director's caster light at the point for this frame.
    void sustainCasterLight(const quoravel::combat::SkillPhaseLight& light, const core::Vec3& point) override;

private:
    ecs::Registry& registry;
    SkillParticlePools pools;
    SkillVfxDirector& director;
};

} // namespace vendrel::systems::skillvfx

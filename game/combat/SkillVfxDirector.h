#pragma once

#include "engine/core/Math.h"
#include "game/combat/ParticleSkillVfxEmitter.h"
#include "game/combat/ProfileDrivenSkillVfx.h"
#include "game/combat/SkillVfxInterfaces.h"
#include "game/combat/SustainedPointLight.h"
#include "game/state/GameplayRecords.h"

#include <cstdint>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::quoravel::combat {
class SkillRegistry;
}

namespace vendrel::systems::skillvfx {

// A release or impact light counting down to its removal.
struct BurstLight {
    uint32_t entity = 0;
    float remainingSeconds = 0.0f;
};

// Plays every skill's effects from its profile once per gameplay update: the wind-up at the caster,
// the flight trail of every flying arrow and the queued release and impact phases; it owns the light
// entities those create. Lights it made are left to the registry when the director goes away.
class SkillVfxDirector {
public:
    static constexpr core::Vec3 kWorldOrigin{0.0f, 0.0f, 0.0f};

    // Call once per gameplay update after the arrows have moved. Empties the state's queued phase
    // requests (an out-of-range phase is dropped silently). A negative or NaN dt counts as 0.
    void update(ecs::Registry& registry, quoravel::GameplayState& state, quoravel::combat::SkillRegistry& skills,
                const SkillParticlePools& pools, float dt);

    std::vector<BurstLight> burstLights;
    SustainedPointLight casterLight;
    // Emits for every skill that has no provider of its own.
    quoravel::combat::ProfileDrivenSkillVfx fallbackVfx;

private:
    struct FlightPoint {
        quoravel::combat::SkillId skillId{};
        core::Vec3 position;
    };

    void emit(const quoravel::GameplayState& state, quoravel::combat::SkillRegistry& skills,
              quoravel::combat::ISkillVfxEmitter& emitter, quoravel::combat::SkillId skillId,
              quoravel::combat::SkillVfxPhase phase, const core::Vec3& position);

    // Reused every update so a warm frame allocates nothing.
    std::vector<FlightPoint> flightScratch;
    std::vector<quoravel::combat::SkillPhaseVfxEvent> eventScratch;
};

} // namespace vendrel::systems::skillvfx

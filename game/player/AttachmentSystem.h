#pragma once

// Hangs the held gear on each character's hand joints once the skinning has posed it: the bow in the
// grip hand, the drawn arrow with its glow sparks and lights while aiming, and the local player's wings.

#include "game/combat/ParticleSkillVfxEmitter.h"
#include "game/combat/SustainedPointLight.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::systems {

struct ParticleSystem;

// Joints the gear hangs on: the grip hand and the drawing hand.
inline constexpr uint32_t kBowGripJoint = 13;
inline constexpr uint32_t kArrowHandJoint = 36;
// The item visual that shows the local player's wings.
inline constexpr const char* kWingsVisualName = "angel_wings";

struct AttachmentSystem {
    float seconds = 0.0f; // drives the wing flap; never reset
    skillvfx::SustainedPointLight bowGripLight;
    skillvfx::SustainedPointLight arrowTipLight;
    skillvfx::SustainedPointLight arrowNockLight;

    // `pools`: the skill glow and fire pools; the wings' motes go to the glow pool.
    void update(ecs::Registry& registry, quoravel::GameplayState& state, const skillvfx::SkillParticlePools& pools,
                float dt);
};

} // namespace vendrel::systems

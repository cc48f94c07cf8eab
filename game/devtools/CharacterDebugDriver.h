#pragma once

// While the character debug studio is open, takes over the local player's animation and skill casts:
// plays the forced state's clip with its profile rate and blend, repeats the chosen skill or holds one
// of its effect phases, turns the player toward the studio's target, and slows arrows while the flight
// phase is held. Hands control back when the studio closes. Game thread only, inside the gameplay
// update.

#include "engine/ecs/Registry.h"
#include "game/profiles/SkillId.h"

#include <cstdint>

namespace vendrel::rhi {
class Device;
}
namespace vendrel::quoravel {
struct GameplayState;
}
namespace vendrel::quoravel::combat {
class SkillRegistry;
}

namespace vendrel::quoravel::debugtools {

class CharacterDebugDriver {
public:
    float windupTimer = 0.0f;   // seconds of the running wind-up
    float intervalTimer = 0.0f; // seconds since the last repetition
    bool fired = false;         // auto repeat: this cycle has cast and the pause runs
    uint8_t lastMode = 0;
    uint8_t lastHoldPhase = 0;
    bool active = false;
    combat::SkillId savedPendingCastSkillId{};

    void update(ecs::Registry& registry, GameplayState& state, combat::SkillRegistry& skills, rhi::Device* device,
                float dt);

private:
    void release(GameplayState& state);
};

} // namespace vendrel::quoravel::debugtools

#pragma once

// While the character debug studio is open, takes over the local player's animation and skill casts:
// plays the forced state's clip with its profile rate and blend, repeats the chosen skill or holds one
// of its effect phases, turns the player toward the studio's target, and slows arrows while the flight
// phase is held. Hands control back when the studio closes. Game thread only, inside the gameplay
// update.

#include "engine/ecs/Registry.h"
#include "game/profiles/SkillId.h"

#include <cstddef>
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
    // What this frame's timers call for.
    struct Step {
        bool cast = false;       // cast the skill now
        bool impact = false;     // replay the impact phase now
        bool windupPose = false; // hold the casting pose
    };

    void engage(GameplayState& state);
    void release(GameplayState& state);
    // Starts over on a new mode or held phase, then advances the wind-up and repeat timers.
    Step advance(uint8_t mode, uint8_t phase, float windup, float interval, size_t arrowsInFlight, float dt);
};

} // namespace vendrel::quoravel::debugtools

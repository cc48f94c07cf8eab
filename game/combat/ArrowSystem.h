#pragma once

#include "engine/core/Math.h"
#include "game/combat/PickSphere.h"

#include <cstdint>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::systems::combat {

// Flies every arrow in a straight line and ends it: on the ground, out of range or bounds, or within
// 2 m of its target's pick centre. Free arrows (no target) burst over an area where they end.
class ArrowSystem {
public:
    // Metres from an arrow's origin beyond which it ends.
    static constexpr float kMaxRange = 20.0f;
    // Radius of a free arrow's burst.
    static constexpr float kAreaHitRadius = 4.0f;
    // Aim centre of a target without PickBounds, from its position.
    static constexpr core::Vec3 kNoBodyCenterOffset{0.0f, 0.0f, 0.0f};

    // `toRemove` is the owner's list of the arrows ended in the current frame (the game's is
    // GameSystems::arrowsToDestroy); not owned, it must outlive the system.
    explicit ArrowSystem(std::vector<uint32_t>& toRemove) : toRemove(toRemove) {}

    // Empties `toRemove`, moves every arrow, lists the ended ones there and destroys them after the walk.
    // A dt that is negative or not finite moves nothing this frame (the arrows are still tested).
    void update(ecs::Registry& registry, float dt, quoravel::GameplayState& state);

private:
    std::vector<uint32_t>& toRemove;
    PickCentreCache targets; // hits only change health, so aim points hold for the whole walk
};

} // namespace vendrel::systems::combat

#pragma once

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::rhi {
class Device;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::systems::combat {

// Releases the timed arrow drops queued in GameplayState::pendingSkyDrops. Holds no state.
class RangedCombatSystem {
public:
    // Advances every stream by dt and fires each drop that fell due: a single-arrow volley from 15 m
    // above a point within 5 m of the stream's centre, aimed straight down. Several drops can fall in
    // one update. A stream ends when its time or its arrows run out. A dt that is negative or not
    // finite counts as 0, so a bad frame time cannot freeze a stream forever.
    static void processSkyDrops(ecs::Registry& registry, float dt, quoravel::GameplayState& state,
                                rhi::Device* device);
};

} // namespace vendrel::systems::combat

#pragma once

// The local player's one driver: keyboard movement relative to the camera, the walk to a clicked point
// or entity, gathering by standing still, meditation, collider sliding and the town rectangle, jumping
// and landing, turning, the animation clip and the animation byte the network sends.

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::platform {
struct InputState;
}

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::systems {

// The animation byte of each state the controller chooses (meditation is sent as idle).
enum PlayerAnimationByte : uint8_t {
    kAnimIdle = 0,
    kAnimRun = 1,
    kAnimCollect = 2,
    kAnimSkillCast = 3,
    kAnimJump = 4,
    kAnimHit = 6,
};

inline constexpr float kPlayerGroundY = 1.4f;  // the root's height standing on the ground
inline constexpr float kPlayerRunSpeed = 15.0f; // metres per second
inline constexpr float kArrivalRadius = 0.6f;
inline constexpr float kGatherSeconds = 2.0f;
inline constexpr float kStuckGiveUpSeconds = 1.0f;
inline constexpr float kFootstepMetres = 5.0f;

class PlayerControllerSystem {
public:
    void update(ecs::Registry& registry, float dt, const platform::InputState& input, uint32_t player,
                uint32_t camera, quoravel::GameplayState& state);

    float stepAccumulator = 0.0f; // ground metres walked since the last footstep
};

} // namespace vendrel::systems

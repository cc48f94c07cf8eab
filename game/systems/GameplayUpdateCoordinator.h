#pragma once

// The single per-frame step of the running game, called by the playing frame after the network update
// while the game is neither paused nor travelling. Keeps no state of its own: it reads and writes the
// gameplay state and drives the systems in one fixed order. Game thread only.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"

#include <cstdint>

namespace vendrel::platform {
class Window;
}

namespace vendrel::quoravel {

struct GameContext;
struct GameplayState;
struct GameSystems;

namespace quests {
struct QuestManager;
}

// Attacks reach this far (metres, in the ground plane).
inline constexpr float kAttackTargetRange = 15.0f;
// A cast without a target aims this far ahead of the player.
inline constexpr float kUntargetedCastDistance = 10.0f;
// A ground click moves the player at most this far.
inline constexpr float kGroundClickMaxDistance = 10.0f;

// The nearest animal (species lists in species order, each in list order) or other player within
// kAttackTargetRange of `from` in the XZ plane; a later candidate at an equal distance wins. Entities
// without a Transform are skipped. 0 when none is in range.
uint32_t chooseAttackTarget(ecs::Registry& registry, const GameplayState& state, const core::Vec3& from);

struct GameplayUpdateCoordinator {
    // `dt` is already limited to 1/15 s; `context` is made for this frame; `camera` is the camera entity;
    // the viewport is the window's logical size, in the units of the input's pointer position. The
    // window is not used and may be null.
    static void update(ecs::Registry& registry, float dt, const platform::InputState& input, GameContext& context,
                       GameplayState& state, GameSystems& systems, quests::QuestManager& quests, unsigned int camera,
                       int viewportWidth, int viewportHeight, platform::Window* window);
};

} // namespace vendrel::quoravel

#pragma once

// One frame of the game once the first town has been entered: town travel, the game connection, the
// pause key, the gameplay update, the world's effects, music, the sun and sky, the render size, the HUD,
// the frame's rendering and the frame's sounds, always in this order.

#include "engine/platform/InputState.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::rhi {
class Device;
}
namespace vendrel::renderer {
class ForwardRenderer;
}
namespace vendrel::core {
class AssetManager;
}
namespace vendrel::platform {
class Window;
}

namespace vendrel::quoravel::director {
class DirectorMode;
}

namespace vendrel::quoravel {

struct GameplayState;
struct GameSystems;
class GameRenderResources;
struct GameShellState;
namespace quests {
struct QuestManager;
struct QuestPresentationSystem;
} // namespace quests

// Everything one playing frame touches, as the game object holds it. The renderer, the asset manager
// and the window may be null (tests); the steps that need them are then skipped.
struct PlayingFrameTargets {
    ecs::Registry& registry;
    rhi::Device& device;
    renderer::ForwardRenderer* renderer;
    core::AssetManager* assets;
    platform::Window* window;
    GameplayState& gameplayState;
    GameSystems& systems;
    GameRenderResources& renderResources;
    GameShellState& shell;
    quests::QuestManager& questManager;
    quests::QuestPresentationSystem& questPresentation;
    uint32_t& cameraEntity;
    uint32_t& skyEntity;
    uint8_t& paused;
    uint8_t& escHeld;
    float& elapsedSeconds;
    director::DirectorMode& director;
};

// The renderer's player focus: a sphere just above the player's position.
inline constexpr float kPlayerFocusLift = 0.25f;
inline constexpr float kPlayerFocusRadius = 1.3f;
inline constexpr float kPlayerFocusHeightBelow = 0.85f;

// `dt` is the clamped frame time; `input` the frame's snapshot.
void runPlayingFrame(PlayingFrameTargets& targets, float dt, const platform::InputState& input);

// Escape going down toggles pause; holding it does not toggle again. Tells the window.
void togglePauseOnEscape(PlayingFrameTargets& targets, const platform::InputState& input);

} // namespace vendrel::quoravel

#pragma once

// The third-person gameplay camera: an orbit around a look-at point above the player that the player
// turns by dragging, zooms with the wheel and shifts with a right-drag; its pitch is fixed and its
// height never drops below a floor. The same gameplay-update step animates the click marker and shows
// or hides the collider outlines. Game thread only.

#include "engine/ecs/Registry.h"
#include "engine/platform/InputState.h"
#include "engine/systems/ClickMarkerSystem.h"
#include "game/camera/OrbitCameraTuning.h"
#include "game/devtools/ColliderDebugRenderSystem.h"
#include "game/state/GameplayState.h"

#include <cstdint>

namespace vendrel::quoravel {

// The requested pitch is held here whatever the drag, degrees.
inline constexpr float kGameplayCameraPitchDegrees = 0.7f;
// The radius limits of the tuning are narrowed to this range, metres.
inline constexpr float kGameplayCameraMinRadius = 8.0f;
inline constexpr float kGameplayCameraMaxRadius = 24.0f;

// The pointer input the camera acts on in one frame, after the UI masks and the player's settings.
struct GameplayCameraInput {
    float rotateDeltaX = 0.0f;
    float rotateDeltaY = 0.0f;
    float zoomDelta = 0.0f;
    float panX = 0.0f;
    float panY = 0.0f;
    float mouseDeltaX = 0.0f;
    float mouseDeltaY = 0.0f;
    bool mouseRightDown = false;
};

// Everything zero while a modal or panel is open (unless it is the character debug studio); otherwise
// the frame's input with rotation, zoom and pan zeroed while the pointer is over a UI button or the UI
// took the press, then scaled by the camera settings (vertical inverted on request). The right button
// and the pointer motion pass unmasked, so a right-drag over a button still pans.
GameplayCameraInput gameplayCameraInput(const platform::InputState& input, const GameplayState& state);

// Turns, zooms and pans the camera's CameraControllerComponent and places its Transform (and the
// camera fill light) on the orbit around the player, or around the origin without a player Transform.
// Leaves a camera without the controller or Transform, or with `freeCam` set, alone. A radius range
// that the tuning makes empty settles on its upper limit.
void updateOrbitCamera(ecs::Registry& registry, uint32_t camera, const GameplayCameraInput& input,
                       const GameplayState& state, const tuning::OrbitCameraTuning& tuning);

// The gameplay update's camera step: the camera input and orbit with the live tuning, the click
// marker's animation, and the collider outlines shown while `colliderOutlinesVisible` is set.
void updateGameplayCamera(ecs::Registry& registry, float dt, const platform::InputState& input,
                          const GameplayState& state, uint32_t camera, systems::ClickMarkerSystem& clickMarker,
                          systems::ColliderDebugRenderSystem& colliderOutlines);

} // namespace vendrel::quoravel

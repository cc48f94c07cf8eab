/*
 * Turns the frame's input into orbit-camera motion around the player. gameplayCameraInput filters
 * and scales raw input according to open panels, UI hover and settings. updateOrbitCamera applies
 * that input to the camera controller and writes the camera transform. updateGameplayCamera runs
 * both, then updates the click marker and collider outlines. Yaw, pitch, radius and target offset
 * persist in the controller; the floor cap on pitch affects only the transform.
 */
#include "game/camera/GameplayCamera.h"

#include "engine/ecs/Components.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vendrel::quoravel {

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;
// The player's feet are this far below its root.
constexpr float kFeetBelowRoot = 1.0f;

bool pointerOverButton(const platform::InputState& input, const GameplayState& state)
{
    for (const UIButton& button : state.uiButtons) {
        if (input.mouseX >= button.x && input.mouseX <= button.x + button.w && input.mouseY >= button.y &&
            input.mouseY <= button.y + button.h) {
            return true;
        }
    }
    return false;
}

} // namespace

GameplayCameraInput gameplayCameraInput(const platform::InputState& input, const GameplayState& state)
{
    GameplayCameraInput out;
    // With a modal or panel open, except the character debug studio, the returned input keeps all
    // its default values.
    if (isAnyModalOrPanelOpen(state) && !state.characterDebugStudioOpen) {
        return out;
    }
    out.mouseDeltaX = input.mouseDeltaX;
    out.mouseDeltaY = input.mouseDeltaY;
    out.mouseRightDown = input.mouseRightDown;
    // Over UI, only raw mouse motion and the right button pass on; rotation, pan and zoom keep
    // their defaults.
    if (state.pointerOverUi || pointerOverButton(input, state)) {
        return out;
    }
    const float rotate = state.settings.cameraRotateSensitivity;
    // Inversion flips the vertical axis of both the look gesture and the pan.
    const float vertical = state.settings.invertCameraVertical ? -rotate : rotate;
    // Touch look motion is the rotation gesture; the desktop leaves it at zero.
    out.rotateDeltaX = input.lookDeltaX * rotate;
    out.rotateDeltaY = input.lookDeltaY * vertical;
    out.panX = input.panX * rotate;
    out.panY = input.panY * vertical;
    out.zoomDelta = input.zoomDelta * state.settings.cameraZoomSensitivity;
    return out;
}

void updateOrbitCamera(ecs::Registry& registry, uint32_t camera, const GameplayCameraInput& input,
                       const GameplayState& state, const tuning::OrbitCameraTuning& tuning)
{
    if (!registry.hasComponent<ecs::CameraControllerComponent>(camera) ||
        !registry.hasComponent<ecs::Transform>(camera)) {
        return;
    }
    ecs::CameraControllerComponent& controller = registry.getComponent<ecs::CameraControllerComponent>(camera);
    if (controller.freeCam) {
        return;
    }

    const float yawInput = input.rotateDeltaX + input.panX;
    const float pitchInput = input.rotateDeltaY + input.panY;
    const float ratio = tuning.trackpadMinorAxisRatioThreshold;
    // This is a dominant-axis filter. With ratio 2, yaw 3 and pitch 1, yaw passes (3 ≥ 2) and
    // pitch is dropped (1 < 6); zero input passes as zero.
    const float yawStep = std::fabs(yawInput) >= ratio * std::fabs(pitchInput) ? yawInput : 0.0f;
    const float pitchStep = std::fabs(pitchInput) >= ratio * std::fabs(yawInput) ? pitchInput : 0.0f;
    controller.yawDegrees += yawStep * tuning.yawDragSensitivity;
    controller.pitchDegrees = std::clamp(controller.pitchDegrees + pitchStep * tuning.pitchDragSensitivity,
                                         kGameplayCameraPitchDegrees, kGameplayCameraPitchDegrees);

    const float lowest = std::max(kGameplayCameraMinRadius, tuning.minOrbitRadius);
    const float highest = std::min(kGameplayCameraMaxRadius, tuning.maxOrbitRadius);
    const float zoomed = controller.radius - input.zoomDelta * tuning.zoomSensitivity;
    // std::clamp needs lowest ≤ highest, so when the engine and tuning ranges do not overlap the
    // radius is set to highest.
    controller.radius = lowest > highest ? highest : std::clamp(zoomed, lowest, highest);

    // targetOffset holds the look-at shift along the view's forward axis, up, and along its right axis.
    core::Vec3& offset = controller.targetOffset;
    if (input.mouseRightDown) {
        // Pan speed grows with distance: at the reference radius k equals
        // panSensitivityAtReferenceRadius, and at twice that radius it doubles.
        const float k = controller.radius / tuning.panSensitivityReferenceRadius * tuning.panSensitivityAtReferenceRadius;
        offset.x += input.mouseDeltaY * k;
        offset.z -= input.mouseDeltaX * k;
    }

    core::Vec3 player;
    // Without a player transform, the default-constructed Vec3 is the orbit centre.
    if (registry.hasComponent<ecs::Transform>(state.playerEntity)) {
        player = registry.getComponent<ecs::Transform>(state.playerEntity).position;
    }

    // Eye height is lookAt.y − sin(pitch) × radius, so this is the largest sine that keeps the eye
    // minimumCameraHeightAboveFeet above the feet, offset.y aside. Example: target 1.5, minimum
    // 0.5 and radius 4 give 0.5, a 30° cap. The clamp keeps asin defined at small radii.
    const float floorSine = std::clamp(
        (tuning.targetHeightAboveRoot + kFeetBelowRoot - tuning.minimumCameraHeightAboveFeet) / controller.radius,
        -1.0f, 1.0f);
    // The cap changes only this frame's pitch; controller.pitchDegrees keeps its value.
    const float pitchDegrees = std::min(std::asin(floorSine) * kDegreesPerRadian, controller.pitchDegrees);

    const float yaw = controller.yawDegrees * kRadiansPerDegree;
    const float pitch = pitchDegrees * kRadiansPerDegree;
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    const float cp = std::cos(pitch);
    const float sp = std::sin(pitch);
    // The forward and right offsets are rotated by yaw into world x and z.
    const core::Vec3 lookAt = player + core::Vec3{offset.x * cy - offset.z * sy,
                                                  tuning.targetHeightAboveRoot + offset.y,
                                                  offset.x * sy + offset.z * cy};
    const core::Vec3 eye = lookAt - core::Vec3{cp * cy, sp, cp * sy} * controller.radius;

    ecs::Transform& transform = registry.getComponent<ecs::Transform>(camera);
    transform.position = eye;
    transform.rotation = {pitch, yaw, 0.0f};

    // Entity 0 means there is no fill light; otherwise the light moves with the eye.
    if (state.cameraFillLightEntity != 0 && registry.hasComponent<ecs::Transform>(state.cameraFillLightEntity)) {
        registry.getComponent<ecs::Transform>(state.cameraFillLightEntity).position = eye;
    }
}

void updateGameplayCamera(ecs::Registry& registry, float dt, const platform::InputState& input,
                          const GameplayState& state, uint32_t camera, systems::ClickMarkerSystem& clickMarker,
                          systems::ColliderDebugRenderSystem& colliderOutlines)
{
    // Uses the globally active orbit tuning, and the camera moves before the marker and outlines
    // update.
    updateOrbitCamera(registry, camera, gameplayCameraInput(input, state), state, tuning::g_activeOrbitCameraTuning);
    clickMarker.update(registry, dt);
    colliderOutlines.applyVisibility(registry, state.colliderOutlinesVisible != 0);
}

} // namespace vendrel::quoravel

/*
 * Checks the orbit camera that follows the player. gameplayCameraInput turns raw platform input
 * into camera input using the player's settings and the UI state, and updateOrbitCamera applies
 * that input to the camera entity's controller and transform under an OrbitCameraTuning. Each test
 * sets up the controller or the GameplayState, runs one or more frames, and compares radius, yaw,
 * pitch and the resulting transform with values worked out by hand. The cases cover zoom limits,
 * drag axis filtering, UI and modal masking, a missing player, free-cam mode, and the wider
 * updateGameplayCamera step that also drives the click marker and the collider outlines.
 */
#include "game/camera/GameplayCamera.h"

#include "engine/ecs/Components.h"
#include "engine/rhi/recording/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vendrel::quoravel {
namespace {

using core::Vec3;

// Converts degrees to radians, so expected angles can be compared with the radians the camera
// transform stores.
constexpr float kRadians = 3.14159265f / 180.0f;

// Checks each axis on its own, so a failure names the axis that is off. The default tolerance
// absorbs float rounding from the trigonometry.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A camera as the camera spawn leaves it, a player and a fill light.
struct GameplayCameraTest : ::testing::Test {
    // Component types are registered before any entity gets them. The controller starts at radius
    // 7.317, below the 8 m floor these tests see, so the first frame clamps it. The player root
    // sits at y 1.4, with its feet taken as 1 m lower. The fill light gets a Transform so the
    // camera update has a position to move.
    GameplayCameraTest()
    {
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::CameraControllerComponent>();
        state = std::make_unique<GameplayState>();
        camera = registry.createEntity();
        registry.addComponent(camera, ecs::Transform{});
        ecs::CameraControllerComponent controller;
        controller.yawDegrees = 0.0f;
        controller.pitchDegrees = 0.7f;
        controller.radius = 7.317f;
        controller.targetOffset = {-2.411f, 0.0f, -0.522f};
        registry.addComponent(camera, controller);
        state->playerEntity = registry.createEntity();
        ecs::Transform player;
        player.position = {5.0f, 1.4f, -3.0f};
        registry.addComponent(state->playerEntity, player);
        state->cameraFillLightEntity = registry.createEntity();
        registry.addComponent(state->cameraFillLightEntity, ecs::Transform{});
    }

    ecs::CameraControllerComponent& controller() { return registry.getComponent<ecs::CameraControllerComponent>(camera); }
    ecs::Transform& cameraTransform() { return registry.getComponent<ecs::Transform>(camera); }

    // Runs one frame the way the game does: raw input goes through gameplayCameraInput with the
    // current settings, then the orbit update uses the fixture's own tuning, which a test may
    // change between frames.
    void frame(const platform::InputState& input)
    {
        updateOrbitCamera(registry, camera, gameplayCameraInput(input, *state), *state, tuning);
    }

    ecs::Registry registry;
    std::unique_ptr<GameplayState> state;
    tuning::OrbitCameraTuning tuning;
    ecs::Entity camera = 0;
};

// Pins all twelve fields of the active tuning to exact values. The expected array follows the same
// order as the actual one, and the streamed index names the field that differs.
TEST(OrbitCameraTuningTest, StartValues)
{
    const tuning::OrbitCameraTuning t = tuning::g_activeOrbitCameraTuning;
    const float expected[] = {0.249f, 1.66f, 1.5f, 60.0f, -80.0f, 3.7f, 0.3f, 0.3f, 20.0f, 0.05f, 10.0f, 0.85f};
    const float actual[] = {t.targetHeightAboveRoot,
                            t.minimumCameraHeightAboveFeet,
                            t.minOrbitRadius,
                            t.maxOrbitRadius,
                            t.minPitchDegrees,
                            t.maxPitchDegrees,
                            t.yawDragSensitivity,
                            t.pitchDragSensitivity,
                            t.zoomSensitivity,
                            t.panSensitivityAtReferenceRadius,
                            t.panSensitivityReferenceRadius,
                            t.trackpadMinorAxisRatioThreshold};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(actual[i], expected[i]) << i;
    }
}

TEST_F(GameplayCameraTest, OrbitsAboveThePlayerWithItsHeightFloor)
{
    controller().yawDegrees = 30.0f;
    frame({});
    // The spawn radius is below the range: the first frame lifts it to 8.
    EXPECT_EQ(controller().radius, 8.0f);
    EXPECT_EQ(controller().pitchDegrees, 0.7f);

    // Worked through: the look-at height is 1.4 + 0.249 = 1.649 and the feet are at 0.4, so the
    // floor is 2.06. The stored 0.7 degrees would put the eye at about 1.649 - 8 x sin(0.7
    // degrees) = 1.551, under the floor. So the eye is lifted to exactly 2.06, which needs
    // sin(pitch) = (1.649 - 2.06) / 8, about -2.944 degrees. Only the transform uses that lifted
    // angle; the controller keeps 0.7.
    const float pitch = std::asin((0.249f + 1.0f - 1.66f) / 8.0f);
    EXPECT_NEAR(pitch / kRadians, -2.944f, 1e-3f);
    const float yaw = 30.0f * kRadians;
    const Vec3 player{5.0f, 1.4f, -3.0f};
    // The target offset is turned by the yaw before it is added (x' = x cos - z sin, z' = x sin +
    // z cos), and then the look-at height is added on top.
    const Vec3 lookAt = player + Vec3{-2.411f * std::cos(yaw) + 0.522f * std::sin(yaw), 0.249f,
                                      -2.411f * std::sin(yaw) - 0.522f * std::cos(yaw)};
    // The eye sits one radius behind the look-at, along the direction given by pitch and yaw. The
    // rotation is stored as (pitch, yaw, 0) in radians.
    const Vec3 eye = lookAt - Vec3{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)} * 8.0f;
    expectNear(cameraTransform().position, eye);
    expectNear(cameraTransform().rotation, {pitch, yaw, 0.0f});
    // Exactly the floor above the feet (1 m below the root).
    EXPECT_NEAR(cameraTransform().position.y - (player.y - 1.0f), 1.66f, 1e-4f);
    // The fill light is moved onto the eye each frame.
    expectNear(registry.getComponent<ecs::Transform>(state->cameraFillLightEntity).position, eye);
}

TEST_F(GameplayCameraTest, WheelNotchZoomsTwoPointFourMetresWithinEightToTwentyFour)
{
    controller().radius = 16.0f;
    platform::InputState wheel;
    wheel.zoomDelta = 0.12f;
    frame(wheel);
    // A notch of 0.12 moves the camera 2.4 m inward: 16 - 2.4 = 13.6. Positive zoomDelta shrinks
    // the radius.
    EXPECT_NEAR(controller().radius, 13.6f, 1e-5f);

    struct Case {
        float zoom;
        float radius;
    };
    // Deltas far past the range are clamped to its ends: zooming in stops at 8 and zooming out at
    // 24.
    for (const Case c : {Case{10.0f, 8.0f}, Case{-10.0f, 24.0f}}) {
        wheel.zoomDelta = c.zoom;
        frame(wheel);
        EXPECT_EQ(controller().radius, c.radius);
    }

    state->settings.cameraZoomSensitivity = 0.5f;
    controller().radius = 16.0f;
    wheel.zoomDelta = 0.12f;
    frame(wheel);
    // Halving the player's zoom setting halves the step: 16 - 1.2 = 14.8.
    EXPECT_NEAR(controller().radius, 14.8f, 1e-5f);
}

TEST_F(GameplayCameraTest, RadiusLimitsFromTheTuningNarrowTheRangeAndAnEmptyRangeTakesItsTop)
{
    struct Case {
        float minRadius, maxRadius, start, zoom, expected;
    };
    // The cases fit a floor of the larger of 8 and minOrbitRadius and a ceiling of the smaller of
    // 24 and maxOrbitRadius. When the floor ends up above the ceiling, the ceiling wins. So 20..12
    // gives 12 even with no zoom, and 30..5 gives 5.
    const Case cases[] = {
        {10.0f, 60.0f, 16.0f, 1.0f, 10.0f},  // raised floor
        {1.5f, 12.0f, 16.0f, -1.0f, 12.0f},  // lowered ceiling
        {20.0f, 12.0f, 16.0f, 0.0f, 12.0f},  // minimum above maximum: the maximum
        {30.0f, 5.0f, 16.0f, -1.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minRadius << ".." << c.maxRadius);
        tuning.minOrbitRadius = c.minRadius;
        tuning.maxOrbitRadius = c.maxRadius;
        controller().radius = c.start;
        platform::InputState input;
        input.zoomDelta = c.zoom;
        frame(input);
        EXPECT_EQ(controller().radius, c.expected);
        // The height floor still has to produce a finite eye position when the range is narrowed
        // or empty.
        EXPECT_TRUE(std::isfinite(cameraTransform().position.y));
    }
}

TEST_F(GameplayCameraTest, DragsTurnOnlyAlongTheirMainAxisAndPitchStaysFixed)
{
    struct Case {
        const char* name;
        float panX, panY;
        float yawChange;
    };
    // Yaw moves 0.3 degrees per unit of panX. When panY is the larger axis, panX counts only if
    // panX/panY reaches 0.85. So 9/10 gives 2.7 and 8.6/10 gives 2.58, while 8.4/10 and 2/10 give
    // nothing. panY never changes the stored pitch.
    const Case cases[] = {
        {"horizontal", 10.0f, 0.0f, 3.0f},
        {"mostly vertical", 2.0f, 10.0f, 0.0f},
        {"diagonal within the ratio", 9.0f, 10.0f, 2.7f},
        {"diagonal near the ratio", 8.6f, 10.0f, 2.58f},
        {"diagonal past the ratio", 8.4f, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller().yawDegrees = 0.0f;
        platform::InputState drag;
        drag.panX = c.panX;
        drag.panY = c.panY;
        frame(drag);
        EXPECT_NEAR(controller().yawDegrees, c.yawChange, 1e-5f);
        EXPECT_EQ(controller().pitchDegrees, 0.7f);
    }

    // The rotation gesture turns the same way, scaled by the player's setting.
    controller().yawDegrees = 0.0f;
    state->settings.cameraRotateSensitivity = 2.0f;
    platform::InputState look;
    look.lookDeltaX = 5.0f;
    frame(look);
    // 5 x 2 x 0.3 = 3 degrees: the setting scales the look gesture, which then goes through the
    // same yaw sensitivity as a drag.
    EXPECT_NEAR(controller().yawDegrees, 3.0f, 1e-5f);
}

TEST_F(GameplayCameraTest, OverAButtonRotationAndZoomAreMaskedButRightDragPans)
{
    // The button spans x 100..150 and y 100..120, so the cursor at (150, 120) is on its corner.
    // The result shows that edges count as over the button.
    state->uiButtons.push_back(UIButton{100.0f, 100.0f, 50.0f, 20.0f, 0});
    controller().radius = 16.0f;
    const Vec3 startOffset = controller().targetOffset;
    platform::InputState input;
    input.mouseX = 150.0f; // on the button's right edge
    input.mouseY = 120.0f;
    input.panX = 10.0f;
    input.zoomDelta = 0.12f;
    input.mouseRightDown = true;
    input.mouseDeltaX = 4.0f;
    input.mouseDeltaY = -2.0f;
    frame(input);
    EXPECT_EQ(controller().yawDegrees, 0.0f);
    EXPECT_EQ(controller().radius, 16.0f);
    // The right-drag pan scales with radius over the reference radius: 16 / 10 x 0.05 = 0.08 per
    // unit. At yaw 0, x follows mouseDeltaY and z follows minus mouseDeltaX, so (4, -2) moves the
    // offset by (-0.16, 0, -0.32).
    const float k = 16.0f / 10.0f * 0.05f;
    expectNear(controller().targetOffset, startOffset + Vec3{-2.0f * k, 0.0f, -4.0f * k});

    // Off the button the same input turns and zooms.
    input.mouseX = 151.0f;
    // One pixel past the edge, the same input turns the camera 3 degrees and zooms from 16 to
    // 13.6.
    frame(input);
    EXPECT_NEAR(controller().yawDegrees, 3.0f, 1e-5f);
    EXPECT_NEAR(controller().radius, 13.6f, 1e-5f);

    // A press the UI took masks it too.
    state->pointerOverUi = 1;
    // With the pointer taken by the UI, rotation is masked even off the button, so yaw keeps the 3
    // degrees from the previous frame.
    frame(input);
    EXPECT_NEAR(controller().yawDegrees, 3.0f, 1e-5f);
}

TEST_F(GameplayCameraTest, OpenModalIgnoresInputButKeepsFollowingThePlayer)
{
    state->bagOpen = 1;
    controller().radius = 16.0f;
    const Vec3 startOffset = controller().targetOffset;
    platform::InputState input;
    input.panX = 10.0f;
    input.zoomDelta = 0.12f;
    input.mouseRightDown = true;
    input.mouseDeltaX = 4.0f;
    // With the bag open, pan, zoom and right-drag all do nothing.
    frame(input);
    EXPECT_EQ(controller().yawDegrees, 0.0f);
    EXPECT_EQ(controller().radius, 16.0f);
    EXPECT_EQ(controller().targetOffset, startOffset);
    const Vec3 before = cameraTransform().position;
    registry.getComponent<ecs::Transform>(state->playerEntity).position += Vec3{3.0f, 0.0f, 1.0f};
    frame(input);
    // The follow step still runs under the modal, so the camera moves by exactly the player's
    // displacement.
    expectNear(cameraTransform().position, before + Vec3{3.0f, 0.0f, 1.0f});

    // The character debug studio is the exception: the camera still listens.
    state->characterDebugStudioOpen = 1;
    state->characterDebugStudioShown = 1;
    // With both studio flags set, rotation applies again even though the bag stays open.
    frame(input);
    EXPECT_NEAR(controller().yawDegrees, 3.0f, 1e-5f);
}

TEST_F(GameplayCameraTest, InvertedVerticalAndSensitivityScaleTheInput)
{
    state->settings.cameraRotateSensitivity = 0.5f;
    state->settings.invertCameraVertical = true;
    platform::InputState input;
    input.panX = 4.0f;
    input.panY = 6.0f;
    input.zoomDelta = 1.0f;
    // Only the pans are scaled by the rotate sensitivity, and the vertical one is negated: 4 x 0.5
    // = 2, and 6 x 0.5 = 3, which becomes -3. With the zoom setting left as constructed, zoomDelta
    // passes through unchanged.
    const GameplayCameraInput scaled = gameplayCameraInput(input, *state);
    EXPECT_EQ(scaled.panX, 2.0f);
    EXPECT_EQ(scaled.panY, -3.0f);
    EXPECT_EQ(scaled.zoomDelta, 1.0f);
}

TEST_F(GameplayCameraTest, WithoutPlayerTheCameraOrbitsTheOrigin)
{
    registry.destroyEntity(state->playerEntity);
    controller().targetOffset = {};
    controller().yawDegrees = 0.0f;
    // With the player gone, the root is the origin: the look-at is (0, 0.249, 0) and the feet are
    // at -1. The pitch is lifted the same way as in the orbit test, and yaw 0 puts the eye on the
    // -x side.
    frame({});
    const float pitch = std::asin((0.249f + 1.0f - 1.66f) / 8.0f);
    expectNear(cameraTransform().position, Vec3{-8.0f * std::cos(pitch), 0.249f - 8.0f * std::sin(pitch), 0.0f});
}

TEST_F(GameplayCameraTest, FreeCamOrMissingPartsLeaveTheCameraAlone)
{
    cameraTransform().position = {1.0f, 2.0f, 3.0f};
    controller().freeCam = true;
    platform::InputState input;
    input.zoomDelta = 1.0f;
    frame(input);
    EXPECT_EQ(cameraTransform().position, (Vec3{1.0f, 2.0f, 3.0f}));
    // In free-cam mode not even the clamp runs, so 7.317 stays below the 8 m floor.
    EXPECT_EQ(controller().radius, 7.317f);

    const ecs::Entity bare = registry.createEntity();
    registry.addComponent(bare, ecs::Transform{});
    // An entity with a Transform but no controller is left where it is.
    updateOrbitCamera(registry, bare, {}, *state, tuning);
    EXPECT_EQ(registry.getComponent<ecs::Transform>(bare).position, (Vec3{}));
}

TEST_F(GameplayCameraTest, StepAnimatesTheMarkerAndShowsOrHidesOutlines)
{
    rhi::RecordingDevice device;
    systems::ClickMarkerSystem marker;
    // The marker is initialised against a recording device. The outline entity starts hidden at
    // zero scale.
    marker.init(registry, &device, nullptr);
    systems::ColliderDebugRenderSystem outlines;
    const ecs::Entity outline = registry.createEntity();
    ecs::Transform hidden;
    hidden.scale = {0.0f, 0.0f, 0.0f};
    registry.addComponent(outline, hidden);
    outlines.entities.push_back(outline);

    marker.start({0.0f, 0.4f, 0.0f}, {1.0f, 0.25f, 0.15f}, 1.0f);
    // One step runs the marker animation, the orbit update and outline visibility together. The
    // radius of 8 shows the orbit update ran within the same call.
    updateGameplayCamera(registry, 0.15f, {}, *state, camera, marker, outlines);
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(marker.entity).scale.x, 1.0f, 1e-4f);
    // With the state as constructed, the outline is given unit scale.
    EXPECT_EQ(registry.getComponent<ecs::Transform>(outline).scale, (Vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(controller().radius, 8.0f);

    state->colliderOutlinesVisible = 0;
    // Clearing colliderOutlinesVisible puts the outline back to zero scale on the next step.
    updateGameplayCamera(registry, 0.15f, {}, *state, camera, marker, outlines);
    EXPECT_EQ(registry.getComponent<ecs::Transform>(outline).scale, (Vec3{0.0f, 0.0f, 0.0f}));
}

} // namespace
} // namespace vendrel::quoravel

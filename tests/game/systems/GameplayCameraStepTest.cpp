/*
 * Runs GameplayUpdateCoordinator::update on a fixture with a player, a camera with an orbit
 * controller, an initialised click marker and one collider outline entity. The tests check what a
 * frame does to the camera radius and position, the outline scale and the marker's animation. step
 * passes the camera entity and a 1280 by 720 viewport. The sfx cue queue is global, so SetUp and
 * TearDown both clear it.
 */
#include "game/systems/GameplayUpdateCoordinator.h"

#include "engine/ecs/Components.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/combat/QuestInterfaces.h"
#include "game/render/GameContext.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/systems/GameSystems.h"

#include <gtest/gtest.h>

#include <memory>

namespace vendrel::test {
namespace {

using namespace quoravel;

// The gameplay update moves the camera, the click marker and the collider outlines every frame.
class GameplayCameraStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerGameplayComponents(registry);
        sfx::cueRequests().pending.clear();
        context.registry = &registry;
        context.device = &device;
        // The player stands at (4, 1.4, 2); the follow test measures the eye from this position.
        state.playerEntity = spawnAt({4.0f, 1.4f, 2.0f});
        camera = spawnAt({});
        ecs::CameraControllerComponent controller;
        controller.yawDegrees = 0.0f;
        // A pitch of 0.7 and a radius of 16 are the starting values the zoom and modal tests
        // measure against.
        controller.pitchDegrees = 0.7f;
        controller.radius = 16.0f;
        registry.addComponent(camera, controller);
        // init creates the marker entity that start later animates and hides.
        systems.clickMarker.init(registry, &device, std::make_shared<rhi::Material>());
        outline = spawnAt({});
        systems.colliderOutlines.entities.push_back(outline);
    }
    void TearDown() override { sfx::cueRequests().pending.clear(); }

    uint32_t spawnAt(const core::Vec3& position)
    {
        const uint32_t entity = registry.createEntity();
        ecs::Transform transform;
        transform.position = position;
        registry.addComponent(entity, transform);
        return entity;
    }

    void step(float dt = 0.05f)
    {
        GameplayUpdateCoordinator::update(registry, dt, input, context, state, systems, questManager, camera, 1280,
                                          720, nullptr);
    }

    ecs::CameraControllerComponent& controller() { return registry.getComponent<ecs::CameraControllerComponent>(camera); }
    core::Vec3 scaleOf(uint32_t entity) { return registry.getComponent<ecs::Transform>(entity).scale; }

    ecs::Registry registry;
    rhi::RecordingDevice device;
    GameContext context;
    GameplayState state;
    GameSystems systems;
    quests::QuestManager questManager;
    platform::InputState input;
    uint32_t camera = 0;
    uint32_t outline = 0;
};

TEST_F(GameplayCameraStep, WheelZoomsAndTheCameraFollowsThePlayer)
{
    input.zoomDelta = 0.12f;
    step();
    EXPECT_NEAR(controller().radius, 13.6f, 1e-5f);
    const core::Vec3 eye = registry.getComponent<ecs::Transform>(camera).position;
    // The eye is expected 1.66 above a point 1.0 below the player's height, straight back along -X
    // at a horizontal distance of 13.6 × cos(asin((0.249 + 1 - 1.66) / 13.6)), with z left at the
    // player's 2.
    EXPECT_NEAR(eye.x, 4.0f - 13.6f * std::cos(std::asin((0.249f + 1.0f - 1.66f) / 13.6f)), 1e-3f);
    EXPECT_NEAR(eye.y - (1.4f - 1.0f), 1.66f, 1e-4f);
    EXPECT_NEAR(eye.z, 2.0f, 1e-4f);
}

TEST_F(GameplayCameraStep, ModalOpenKeepsTheRadiusAndOutlinesFollowTheirFlag)
{
    // An open modal keeps the wheel from zooming, so the radius stays at 16.
    state.settingsModalOpen = 1;
    input.zoomDelta = 0.12f;
    step();
    EXPECT_EQ(controller().radius, 16.0f);
    // The outlines start visible, which is unit scale; clearing the flag collapses them to zero
    // scale on the next step.
    EXPECT_EQ(scaleOf(outline), (core::Vec3{1.0f, 1.0f, 1.0f}));

    state.colliderOutlinesVisible = 0;
    step();
    EXPECT_EQ(scaleOf(outline), (core::Vec3{0.0f, 0.0f, 0.0f}));
}

TEST_F(GameplayCameraStep, StartedMarkerAnimatesAndVanishes)
{
    // The marker starts with size 0.5/0.75; after 0.15 s its x scale equals that size, and after
    // another 0.5 s it is inactive and scaled to zero.
    systems.clickMarker.start({1.0f, 0.4f, 1.0f}, {0.35f, 1.0f, 0.4f}, 0.5f / 0.75f);
    step(0.15f);
    EXPECT_NEAR(scaleOf(systems.clickMarker.entity).x, 0.5f / 0.75f, 1e-4f);
    step(0.5f);
    EXPECT_EQ(systems.clickMarker.active, 0);
    EXPECT_EQ(scaleOf(systems.clickMarker.entity), (core::Vec3{0.0f, 0.0f, 0.0f}));
}

} // namespace
} // namespace vendrel::test

/*
 * Tests spawnSunAndCamera, which creates a sun light listed in state.townEntities. It also creates
 * a camera with an orbit controller and a fill light, both returned through the two out
 * parameters. The values are fixed. A second spawn after travel-style destruction must rebuild the
 * orbit from its starting values rather than reuse the moved one.
 */
#include "game/spawn/SunAndCamera.h"

#include "engine/ecs/Components.h"
#include "tests/game/spawn/SpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace vendrel::quoravel {
namespace {

// Compares each component exactly, with no float tolerance.
void expectVec3(core::Vec3 actual, core::Vec3 expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// The orbit a freshly spawned camera must have, shared by both spawn tests.
void expectStartingOrbit(const ecs::CameraControllerComponent& controller)
{
    EXPECT_EQ(controller.yawDegrees, 0.0f);
    EXPECT_EQ(controller.pitchDegrees, 0.7f);
    EXPECT_EQ(controller.radius, 7.317f);
    expectVec3(controller.pivot, {0.0f, 2.0f, 0.0f});
    expectVec3(controller.targetOffset, {-2.411f, 0.0f, -0.522f}); // forward, up, right
    EXPECT_EQ(controller.smoothing, 0.5f);
    EXPECT_FALSE(controller.freeCam);
}

class SunAndCameraTest : public test::SpawnFixture {
protected:
    // Out parameters start at 0 so the null-registry test can see they are left untouched.
    ecs::Entity camera = 0;
    ecs::Entity fillLight = 0;
};

TEST_F(SunAndCameraTest, SunCameraAndFillLightStartFromFixedValues)
{
    spawnSunAndCamera(context, state, camera, fillLight);

    ASSERT_EQ(state.townEntities.size(), 1u);
    const ecs::Entity sun = state.townEntities[0];
    ASSERT_TRUE(registry.hasComponent<ecs::Light>(sun));
    const ecs::Light& sunLight = registry.getComponent<ecs::Light>(sun);
    expectVec3(sunLight.color, {1.0f, 0.98f, 0.92f});
    EXPECT_EQ(sunLight.intensity, 6.0f);
    EXPECT_EQ(sunLight.type, 0u);
    EXPECT_EQ(sunLight.range, 10.0f);
    ASSERT_TRUE(registry.hasComponent<ecs::Transform>(sun));
    expectVec3(registry.getComponent<ecs::Transform>(sun).position, {12.0f, 18.0f, 10.0f});
    expectVec3(registry.getComponent<ecs::Transform>(sun).rotation, {});

    ASSERT_TRUE(registry.isAlive(camera));
    ASSERT_TRUE(registry.hasComponent<ecs::Transform>(camera));
    expectVec3(registry.getComponent<ecs::Transform>(camera).position, {});
    expectVec3(registry.getComponent<ecs::Transform>(camera).scale, {1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(registry.hasComponent<ecs::Camera>(camera));
    const ecs::Camera& lens = registry.getComponent<ecs::Camera>(camera);
    // π/3 as a float, i.e. a 60-degree field of view.
    EXPECT_EQ(lens.fovRadians, 1.0471976f);
    EXPECT_EQ(lens.nearPlane, 0.1f);
    EXPECT_EQ(lens.farPlane, 500.0f);
    EXPECT_FALSE(lens.primary);
    ASSERT_TRUE(registry.hasComponent<ecs::CameraControllerComponent>(camera));
    expectStartingOrbit(registry.getComponent<ecs::CameraControllerComponent>(camera));
    // Only the sun and the fill light carry Light components.
    EXPECT_FALSE(registry.hasComponent<ecs::Light>(camera));

    ASSERT_TRUE(registry.isAlive(fillLight));
    ASSERT_TRUE(registry.hasComponent<ecs::Light>(fillLight));
    const ecs::Light& fill = registry.getComponent<ecs::Light>(fillLight);
    expectVec3(fill.color, {0.85f, 0.9f, 1.0f});
    EXPECT_EQ(fill.intensity, 1.5f);
    EXPECT_EQ(fill.type, 1u);
    EXPECT_EQ(fill.range, 25.0f);
    // Only the sun joins townEntities; camera and fill light are reached through the caller's
    // handles.
    expectVec3(registry.getComponent<ecs::Transform>(fillLight).position, {});

    EXPECT_NE(sun, camera);
    EXPECT_NE(camera, fillLight);
    // Three alive entities: the spawn creates nothing beyond sun, camera and fill light.
    EXPECT_EQ(registry.aliveCount, 3u);
}

TEST_F(SunAndCameraTest, EveryTownSpawnStartsTheOrbitAfresh)
{
    spawnSunAndCamera(context, state, camera, fillLight);
    ecs::CameraControllerComponent& moved = registry.getComponent<ecs::CameraControllerComponent>(camera);
    // Moving the orbit away from its start lets the later check prove the respawn does not carry
    // these values over.
    moved.yawDegrees = 135.0f;
    moved.pitchDegrees = 30.0f;
    moved.radius = 3.0f;
    moved.freeCam = true;

    // What travel does between two town spawns.
    for (ecs::Entity entity : state.townEntities) {
        // Camera and fill light are not in the town list, so they are destroyed separately.
        registry.destroyEntity(entity);
    }
    state.townEntities.clear();
    registry.destroyEntity(camera);
    registry.destroyEntity(fillLight);

    spawnSunAndCamera(context, state, camera, fillLight);
    expectStartingOrbit(registry.getComponent<ecs::CameraControllerComponent>(camera));
    EXPECT_EQ(state.townEntities.size(), 1u);
    // Back to three alive, so the destroyed entities no longer count and nothing is duplicated.
    EXPECT_EQ(registry.aliveCount, 3u);
}

TEST_F(SunAndCameraTest, WithoutRegistryNothingHappens)
{
    context.registry = nullptr;
    vendrel::test::LogCapture log;
    spawnSunAndCamera(context, state, camera, fillLight);
    // Unlike the player and warrior spawns, a null registry here logs nothing at all.
    EXPECT_EQ(log.all(), "");
    EXPECT_EQ(camera, 0u);
    EXPECT_EQ(fillLight, 0u);
    EXPECT_TRUE(state.townEntities.empty());
}

} // namespace
} // namespace vendrel::quoravel

/*
 * Drives the wind-sway and sun systems on a bare registry and checks their output against
 * hand-computed values. The wind test runs one entity at zero strength and then at storm strength
 * from windStrengthForWeather, so both the rest pose and the swing formula are pinned. The sun
 * test saves the global sun tuning before its calls and restores it after.
 */
#include "game/effects/WindStrength.h"
#include "game/effects/WindSway.h"
#include "game/spawn/SunAndCamera.h"
#include "game/state/GameplayComponents.h"
#include "game/state/Tunings.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vendrel::quoravel {
namespace {

TEST(WindSwayTest, OnlyTheXRotationSwingsAndCalmLeavesTheRestRotation)
{
    ecs::Registry registry;
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<WindSway>();
    const uint32_t palm = registry.createEntity();
    registry.addComponent(palm, ecs::Transform{});
    // Going by the expected value below, the vector is the rest rotation, 0.5 is a phase added
    // inside the sine, 0.4 scales the swing, and 2.0 multiplies the time together with a factor of
    // 1.4.
    registry.addComponent(palm, WindSway{{0.1f, 0.2f, 0.3f}, 0.5f, 0.4f, 2.0f});

    systems::WindSystem::update(registry, 0.0f, 7.0f);
    const core::Vec3 calm = registry.getComponent<ecs::Transform>(palm).rotation;
    EXPECT_FLOAT_EQ(calm.x, 0.1f);
    EXPECT_FLOAT_EQ(calm.y, 0.2f);
    EXPECT_FLOAT_EQ(calm.z, 0.3f);

    const float storm = windStrengthForWeather(1.0f);
    systems::WindSystem::update(registry, storm, 7.0f);
    const core::Vec3 swung = registry.getComponent<ecs::Transform>(palm).rotation;
    // With storm strength s at time 7, x = 0.1 + s · 0.4 · sin(2 · 1.4 · 7 + 0.5), while y keeps
    // its rest value.
    EXPECT_NEAR(swung.x, 0.1f + storm * 0.4f * std::sin(2.0f * 1.4f * 7.0f + 0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(swung.y, 0.2f);
}

TEST(SunTest, DirectionalLightsFollowTheTuningAndAZeroPositionFallsBack)
{
    ecs::Registry registry;
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<ecs::Light>();
    const uint32_t sun = registry.createEntity();
    registry.addComponent(sun, ecs::Transform{});
    // The sun is the light whose third field is 0; the checks on the lamp show that a light with 1
    // there is left untouched.
    registry.addComponent(sun, ecs::Light{{1, 1, 1}, 6.0f, 0, 10.0f});
    const uint32_t lamp = registry.createEntity();
    registry.addComponent(lamp, ecs::Transform{});
    registry.addComponent(lamp, ecs::Light{{1, 0, 0}, 2.0f, 1, 5.0f});

    // The tuning is a global, so it is copied here and restored at the end, leaving later tests
    // with the same values.
    const tuning::SunTuning saved = tuning::g_activeSunTuning;
    systems::updateSunTransform(registry);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Transform>(sun).position.x, -87.502f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Light>(sun).intensity, 3.075f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Light>(sun).color.z, 0.758f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Light>(lamp).intensity, 2.0f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Transform>(lamp).position.x, 0.0f);

    // An all-zero tuned position makes updateSunTransform use config::kSunPosition instead.
    tuning::g_activeSunTuning.position = {};
    systems::updateSunTransform(registry);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Transform>(sun).position.y, config::kSunPosition.y);
    tuning::g_activeSunTuning = saved;
}

} // namespace
} // namespace vendrel::quoravel

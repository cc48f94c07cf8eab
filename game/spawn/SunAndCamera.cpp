/*
 * Creates the town's sun, the gameplay camera and the camera's fill light as entities with
 * transforms, and keeps the sun matched to the live sun tuning. Only the sun is added to
 * townEntities; the camera and the fill light go back through out-parameters for the caller to
 * keep. updateSunTransform finds the sun by light type 0, so every type-0 light follows the
 * tuning, not only the one made here.
 */
#include "game/spawn/SunAndCamera.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"
#include "game/state/Tunings.h"

namespace vendrel::quoravel {

namespace {

ecs::Entity createAt(ecs::Registry& registry, core::Vec3 position)
{
    // A zero entity gets no transform and is returned unchanged, so every caller checks for 0
    // before adding components.
    const ecs::Entity entity = registry.createEntity();
    if (entity != 0) {
        ecs::Transform transform;
        transform.position = position;
        registry.addComponent(entity, transform);
    }
    return entity;
}

} // namespace

void spawnSunAndCamera(GameContext& context, GameplayState& state, ecs::Entity& camera, ecs::Entity& fillLight)
{
    if (context.registry == nullptr) {
        return;
    }
    ecs::Registry& registry = *context.registry;

    const ecs::Entity sun = createAt(registry, config::kSunPosition);
    if (sun != 0) {
        // Type 0 marks this light as the sun for updateSunTransform, which replaces this colour
        // and the 6.0 intensity whenever it runs.
        registry.addComponent(sun, ecs::Light{config::kSunColor, 6.0f, 0, 10.0f});
        state.townEntities.push_back(sun);
    }

    camera = createAt(registry, {});
    if (camera != 0) {
        // The first value, 1.0471976, equals π/3, which is 60 degrees.
        registry.addComponent(camera, ecs::Camera{1.0471976f, 0.1f, 500.0f, false});
        ecs::CameraControllerComponent controller;
        controller.yawDegrees = 0.0f;
        controller.pitchDegrees = 0.7f;
        controller.radius = 7.317f;
        controller.pivot = {0.0f, 2.0f, 0.0f};
        // Along the view's forward axis, up, and along its right axis.
        controller.targetOffset = {-2.411f, 0.0f, -0.522f};
        controller.smoothing = 0.5f;
        controller.freeCam = false; // the director sets it to take the camera over
        registry.addComponent(camera, controller);
    }

    fillLight = createAt(registry, {});
    if (fillLight != 0) {
        // Type 1 is skipped by updateSunTransform, so this colour and intensity stay as set here.
        registry.addComponent(fillLight, ecs::Light{config::kCameraFillLightColor, 1.5f, 1, 25.0f});
    }
}

} // namespace vendrel::quoravel

namespace vendrel::systems {

void updateSunTransform(ecs::Registry& registry)
{
    const quoravel::tuning::SunTuning& sun = quoravel::tuning::g_activeSunTuning;
    // A tuning position whose squared length is below 1e-6 (length under 0.001) counts as unset.
    // For example, (0, 0, 0.0005) squares to 2.5e-7 and falls back to kSunPosition.
    const core::Vec3 position =
        core::dot(sun.position, sun.position) >= 0.000001f ? sun.position : quoravel::config::kSunPosition;
    ecs::View<ecs::Light, ecs::Transform>(registry).each(
        [&](uint32_t, ecs::Light& light, ecs::Transform& transform) {
            if (light.type != 0) {
                return;
            }
            transform.position = position;
            light.color = sun.color;
            light.intensity = sun.intensity;
        });
}

} // namespace vendrel::systems

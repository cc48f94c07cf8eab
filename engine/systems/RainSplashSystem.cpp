/*
 * Draws rain splash rings as instances of one flat 1 m quad: init() creates the instanced entity
 * and reserves room for splashes, and update() ages the splashes, drops finished ones by
 * swap-removal and rebuilds one scale-and-translate matrix per live splash.
 */
#include "engine/systems/RainSplashSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectMeshUpload.h"

#include <algorithm>

namespace vendrel::systems {

core::MeshData buildRainSplashRingMesh(const core::Vec3& color)
{
    const core::Vec3 up{0.0f, 1.0f, 0.0f};
    core::MeshData mesh;
    mesh.vertices.push_back(makeEffectVertex({-0.5f, 0.0f, -0.5f}, {0.0f, 0.0f}, up, color));
    mesh.vertices.push_back(makeEffectVertex({0.5f, 0.0f, -0.5f}, {1.0f, 0.0f}, up, color));
    mesh.vertices.push_back(makeEffectVertex({-0.5f, 0.0f, 0.5f}, {0.0f, -1.0f}, up, color));
    mesh.vertices.push_back(makeEffectVertex({0.5f, 0.0f, 0.5f}, {1.0f, -1.0f}, up, color));
    for (uint32_t index : {0u, 3u, 1u, 0u, 2u, 3u}) {
        mesh.indices.push_back(index);
    }
    return mesh;
}

void RainSplashSystem::init(ecs::Registry& registry, rhi::Device* device,
                            const std::shared_ptr<rhi::Material>& material, const core::Vec3& color)
{
    entity = registry.createEntity();
    if (entity == 0) {
        core::Logger::log(core::LogLevel::Error, "RainSplashSystem: no entity for the splash rings");
    } else {
        ecs::MeshRenderer renderer = uploadEffectMesh(device, buildRainSplashRingMesh(color), "RainSplashSystem");
        renderer.material = material;
        renderer.blendMode = 1;
        renderer.isRain = true;
        renderer.unlit = true;
        registry.addComponent(entity, std::move(renderer));
    }
    // Capacity for 200 splashes; more still fit, at the cost of reallocation.
    splashes.reserve(200);
}

void RainSplashSystem::update(ecs::Registry& registry, float dt)
{
    if (!registry.hasComponent<ecs::MeshRenderer>(entity)) {
        return;
    }
    std::vector<core::Mat4>& instances = registry.getComponent<ecs::MeshRenderer>(entity).instanceTransforms;
    instances.clear();
    // A negative or NaN dt adds nothing, and the negated compare below removes a splash with a NaN
    // lifetime.
    const float step = dt > 0.0f ? dt : 0.0f;
    std::size_t i = 0;
    while (i < splashes.size()) {
        RainSplash& splash = splashes[i];
        splash.age += step;
        if (!(splash.age < splash.lifetime)) {
            splash = splashes.back();
            splashes.pop_back();
            continue;
        }
        const float t = std::clamp(splash.age / splash.lifetime, 0.0f, 1.0f);
        // Scale grows linearly from 0.1 to 0.9 of the quad: halfway through its life a splash is
        // 0.5 m across.
        const float s = 0.1f + 0.8f * t;
        core::Mat4 m = core::Mat4::scale({s, 1.0f, s});
        m.m[12] = splash.position.x;
        // Translation is written straight into elements 12 to 14 after the scale, so the ring
        // grows about the splash point, lifted 0.015 m above it.
        m.m[13] = splash.position.y + 0.015f;
        m.m[14] = splash.position.z;
        instances.push_back(m);
        ++i;
    }
}

} // namespace vendrel::systems

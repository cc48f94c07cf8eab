/*
 * Creates the rain streak entity from a single instanced quad and gives the streaks their first
 * scatter. The environment step later moves and re-places them.
 */
#include "game/effects/RainSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectMeshUpload.h"
#include "engine/systems/EffectRandom.h"
#include "game/state/GameConfigColors.h"

#include <cmath>
#include <numbers>

namespace vendrel::systems {

// The quad is 0.09 by 1.3 m, with v = 1 on the bottom edge and v = 0 on the top; indices 0,1,2 and
// 0,2,3 form its two triangles.
core::MeshData buildRainStreakMesh()
{
    constexpr float halfWidth = 0.045f;
    constexpr float halfHeight = 0.65f;
    const core::Vec3 normal{0.0f, 0.0f, 1.0f};
    const core::Vec3& tint = quoravel::config::kRainTintColor;
    core::MeshData mesh;
    mesh.vertices.push_back(makeEffectVertex({-halfWidth, -halfHeight, 0.0f}, {0.0f, 1.0f}, normal, tint));
    mesh.vertices.push_back(makeEffectVertex({halfWidth, -halfHeight, 0.0f}, {1.0f, 1.0f}, normal, tint));
    mesh.vertices.push_back(makeEffectVertex({halfWidth, halfHeight, 0.0f}, {1.0f, 0.0f}, normal, tint));
    mesh.vertices.push_back(makeEffectVertex({-halfWidth, halfHeight, 0.0f}, {0.0f, 0.0f}, normal, tint));
    for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) {
        mesh.indices.push_back(index);
    }
    return mesh;
}

void RainSystem::init(ecs::Registry& registry, rhi::Device* device, const std::shared_ptr<rhi::Material>& material)
{
    entity = registry.createEntity();
    // Entity 0 means creation failed. The streaks are still scattered, so the weather step keeps
    // moving them with nothing to draw them on.
    if (entity == 0) {
        core::Logger::log(core::LogLevel::Error, "RainSystem: no entity for the rain streaks");
    } else {
        ecs::MeshRenderer renderer = uploadEffectMesh(device, buildRainStreakMesh(), "RainSystem");
        renderer.material = material;
        renderer.blendMode = 1;
        renderer.isRain = true;
        renderer.unlit = true;
        registry.addComponent(entity, std::move(renderer));
    }

    streakOffsets.resize(kRainStreakCount);
    for (core::Vec3& offset : streakOffsets) {
        const float u1 = randomFraction();
        const float u2 = randomFraction();
        const float u3 = randomFraction();
        // Distances of 3 to 45 m match the default radius of 45 and its inner limit of radius /
        // 15, so with the centre at the origin no streak is re-placed on the first frame for
        // leaving the ring.
        const float ring = 3.0f + 42.0f * u1;
        const float angle = 2.0f * std::numbers::pi_v<float> * u2;
        offset = {std::cos(angle) * ring, 5.0f + 30.0f * u3, std::sin(angle) * ring};
    }
}

} // namespace vendrel::systems

/*
 * Builds the aura's two draw entities: a flat additive ring quad whose renderer comes from
 * uploadEffectMesh, and a spark pool from createParticleBatchMeshOwner, both tinted with the same
 * colour.
 */
#include "engine/systems/PlayerAuraSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectMeshUpload.h"

namespace vendrel::systems {

core::MeshData buildAuraRingMesh(const core::Vec3& color)
{
    // Half width of the ring quad, so it spans 5.4 m.
    constexpr float h = 2.7f;
    const core::Vec3 up{0.0f, 1.0f, 0.0f};
    core::MeshData mesh;
    mesh.vertices.push_back(makeEffectVertex({-h, 0.0f, -h}, {0.0f, 0.0f}, up, color));
    mesh.vertices.push_back(makeEffectVertex({h, 0.0f, -h}, {1.0f, 0.0f}, up, color));
    mesh.vertices.push_back(makeEffectVertex({-h, 0.0f, h}, {0.0f, -1.0f}, up, color));
    mesh.vertices.push_back(makeEffectVertex({h, 0.0f, h}, {1.0f, -1.0f}, up, color));
    // Wound so the geometric normal of both triangles points +Y, matching the vertex normals.
    for (uint32_t index : {0u, 3u, 1u, 0u, 2u, 3u}) {
        mesh.indices.push_back(index);
    }
    return mesh;
}

void PlayerAuraSystem::init(ecs::Registry& registry, rhi::Device* device,
                            const std::shared_ptr<rhi::Material>& ringMaterial,
                            const std::shared_ptr<rhi::Material>& sparkMaterial, const core::Vec3& color)
{
    ringEntity = registry.createEntity();
    if (ringEntity == 0) {
        // A failed ring entity is logged and skipped; the spark pool is still created.
        core::Logger::log(core::LogLevel::Error, "PlayerAuraSystem: no entity for the aura ring");
    } else {
        ecs::MeshRenderer renderer = uploadEffectMesh(device, buildAuraRingMesh(color), "PlayerAuraSystem");
        renderer.material = ringMaterial;
        renderer.blendMode = 2;
        renderer.unlit = true;
        registry.addComponent(ringEntity, std::move(renderer));
        registry.addComponent(ringEntity, ecs::Transform{});
    }

    sparks.entity = createParticleBatchMeshOwner(registry, device, sparkMaterial, color, true);
    // Reserving the pool's full cap up front means spawning up to kMaxParticles never reallocates.
    sparks.particles.reserve(kMaxParticles);
}

} // namespace vendrel::systems

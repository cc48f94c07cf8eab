#include "engine/systems/ClickMarkerSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectMeshUpload.h"

#include <cmath>
#include <numbers>

namespace vendrel::systems {

core::MeshData buildClickMarkerMesh()
{
    constexpr float outer = 0.75f;
    constexpr float inner = 0.5f;
    const core::Vec3 up{0.0f, 1.0f, 0.0f};
    const core::Vec3 white{1.0f, 1.0f, 1.0f};
    core::MeshData mesh;
    for (uint32_t j = 0; j <= kClickMarkerSegments; ++j) {
        const float u = static_cast<float>(j) / static_cast<float>(kClickMarkerSegments);
        const float theta = 2.0f * std::numbers::pi_v<float> * u;
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        mesh.vertices.push_back(makeEffectVertex({outer * c, 0.0f, outer * s}, {u, 0.0f}, up, white));
        mesh.vertices.push_back(makeEffectVertex({inner * c, 0.0f, inner * s}, {u, 1.0f}, up, white));
    }
    for (uint32_t j = 0; j < kClickMarkerSegments; ++j) {
        const uint32_t c = 2 * j;
        for (uint32_t index : {c, c + 1, c + 2, c + 2, c + 1, c + 3}) {
            mesh.indices.push_back(index);
        }
    }
    return mesh;
}

void ClickMarkerSystem::init(ecs::Registry& registry, rhi::Device* deviceIn,
                             const std::shared_ptr<rhi::Material>& material)
{
    device = deviceIn;
    const core::MeshData mesh = buildClickMarkerMesh();
    baseVertices.assign(mesh.vertices.data, mesh.vertices.data + mesh.vertices.size);

    entity = registry.createEntity();
    if (entity == 0) {
        core::Logger::log(core::LogLevel::Error, "ClickMarkerSystem: no entity for the click marker");
        return;
    }
    ecs::MeshRenderer renderer = uploadEffectMesh(device, mesh, "ClickMarkerSystem");
    renderer.material = material;
    renderer.blendMode = 2;
    registry.addComponent(entity, std::move(renderer));
    ecs::Transform hidden;
    hidden.position = {0.0f, -1000.0f, 0.0f};
    hidden.scale = {0.0f, 0.0f, 0.0f};
    registry.addComponent(entity, hidden);
}

} // namespace vendrel::systems

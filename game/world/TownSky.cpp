/*
 * Builds a latitude-longitude sphere mesh on the CPU and spawns it as a sky-flagged mesh entity.
 * buildSkyDomeMesh only fills vertex and index data; spawnSky uploads that data through
 * uploadMeshRenderer and attaches it to a new entity with an identity transform.
 */
#include "game/world/TownSky.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/MeshRendererBuilding.h"

#include <cmath>

namespace vendrel::quoravel {

void buildSkyDomeMesh(core::MeshData& mesh)
{
    constexpr float kPi = 3.14159265359f;
    // Each ring repeats its first column (j runs up to kSkyDomeSegments inclusive), so u reaches 1
    // at the seam without wrapping: 25 vertices per ring.
    constexpr uint32_t kRing = kSkyDomeSegments + 1;
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.vertices.reserve(uint64_t{kSkyDomeRings} * kRing);
    for (int i = 0; i < kSkyDomeRings; ++i) {
        // phi runs from 0 at the top pole to pi at the bottom; with 17 rings, i = 16 gives pi.
        const float phi = static_cast<float>(i) * kPi / static_cast<float>(kSkyDomeRings - 1);
        const float sinPhi = std::sin(phi);
        const float cosPhi = std::cos(phi);
        for (int j = 0; j <= kSkyDomeSegments; ++j) {
            const float theta = static_cast<float>(j) * 2.0f * kPi / static_cast<float>(kSkyDomeSegments);
            // y = cos phi, so ring 0 collapses to the top pole at (0, 260, 0).
            const core::Vec3 direction{sinPhi * std::cos(theta), cosPhi, sinPhi * std::sin(theta)};
            core::Vertex vertex;
            vertex.position = {direction.x * kSkyDomeRadius, direction.y * kSkyDomeRadius,
                               direction.z * kSkyDomeRadius};
            vertex.normal = direction;
            vertex.uv = {static_cast<float>(j) / static_cast<float>(kSkyDomeSegments),
                         -static_cast<float>(i) / static_cast<float>(kSkyDomeRings - 1)};
            vertex.color = {1.0f, 1.0f, 1.0f};
            vertex.tangent = {1.0f, 0.0f, 0.0f};
            mesh.vertices.push_back(vertex);
        }
    }
    // 16 bands times 24 quads times 6 indices gives 2 304.
    mesh.indices.reserve(uint64_t{kSkyDomeRings - 1} * kSkyDomeSegments * 6);
    for (uint32_t i = 0; i + 1 < kSkyDomeRings; ++i) {
        for (uint32_t j = 0; j < kSkyDomeSegments; ++j) {
            // a is column j of ring i, and the quad's other corners are a + 1 and the same two
            // columns of ring i + 1. For i = 0, j = 0 this emits 0, 1, 26, 0, 26, 25.
            const uint32_t a = i * kRing + j;
            for (uint32_t index : {a, a + 1, a + kRing + 1, a, a + kRing + 1, a + kRing}) {
                mesh.indices.push_back(index);
            }
        }
    }
}

uint32_t spawnSky(GameContext& context)
{
    if (context.registry == nullptr) {
        core::Logger::log(core::LogLevel::Error, "spawnSky: no registry; sky not spawned");
        return 0;
    }
    core::MeshData mesh;
    buildSkyDomeMesh(mesh);
    ecs::Registry& registry = *context.registry;
    const ecs::Entity entity = registry.createEntity();
    // Entity 0 means the registry could not allocate one.
    if (entity == 0) {
        core::Logger::log(core::LogLevel::Error, "spawnSky: no free entity; sky not spawned");
        return 0;
    }
    // The identity transform keeps the dome centred on the world origin.
    registry.addComponent(entity, ecs::Transform{});
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(context.device, mesh);
    renderer.isSky = true;
    registry.addComponent(entity, std::move(renderer));
    return entity;
}

} // namespace vendrel::quoravel

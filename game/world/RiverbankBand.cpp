/*
 * Builds the riverbank ring mesh around the town rectangle and manages the one entity that carries
 * it. spawnRiverbankBand only reserves the entity with a Transform and an empty renderer.
 * rebuildRiverbankBandMesh later regenerates the mesh from the active theme and the current band
 * width, uploads it and replaces that entity's renderer. A rebuild therefore only has an effect
 * after the spawn.
 */
#include "game/world/RiverbankBand.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/world/GroundSurfaceHeight.h"
#include "game/world/TownThemes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vendrel::quoravel {

void buildRiverbankBandMesh(core::MeshData& mesh, float halfExtentX, float halfExtentZ, float bandWidth)
{
    constexpr float kTwoPi = 6.28318530718f;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Each ring repeats its first position at k = steps (θ = 2π), so the seam closes without
    // wrapping indices back to 0.
    constexpr uint32_t kRing = kRiverbankBandSteps + 1;
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.vertices.reserve(uint64_t{kRiverbankBandRings} * kRing);
    for (int j = 0; j < kRiverbankBandRings; ++j) {
        for (int k = 0; k <= kRiverbankBandSteps; ++k) {
            const float theta = static_cast<float>(k) / static_cast<float>(kRiverbankBandSteps) * kTwoPi;
            const float c = std::cos(theta);
            const float s = std::sin(theta);
            // The distance along the ray at θ to the rectangle's edge is the nearer of its hits on
            // the x sides and the z sides. A near-zero cosine or sine means that side is never
            // hit. For example, half extents 100 by 50 at 45° give 141.4 against 70.7, so 70.7 is
            // used.
            const float toSideX = std::fabs(c) > 1e-6f ? halfExtentX / std::fabs(c) : kInfinity;
            const float toSideZ = std::fabs(s) > 1e-6f ? halfExtentZ / std::fabs(s) : kInfinity;
            // The rings spread evenly outwards: ring j adds j/16 of bandWidth. Ring 0 lies on the
            // rectangle and ring 16 lies a full bandWidth beyond it along the same ray.
            const float d = std::min(toSideX, toSideZ) +
                            static_cast<float>(j) * bandWidth / static_cast<float>(kRiverbankBandRings - 1);
            core::Vertex vertex;
            vertex.position = {d * c, config::kGroundSurfaceY, d * s};
            vertex.normal = {0.0f, 1.0f, 0.0f};
            // UVs come from world x and z at one repeat per 8 m, with z flipped.
            vertex.uv = {vertex.position.x * 0.125f, -vertex.position.z * 0.125f};
            vertex.color = {1.0f, 1.0f, 1.0f};
            vertex.tangent = {1.0f, 0.0f, 0.0f};
            mesh.vertices.push_back(vertex);
        }
    }
    mesh.indices.reserve(uint64_t{kRiverbankBandRings - 1} * kRiverbankBandSteps * 6);
    for (uint32_t j = 0; j + 1 < kRiverbankBandRings; ++j) {
        for (uint32_t k = 0; k < kRiverbankBandSteps; ++k) {
            const uint32_t a = j * kRing + k;
            // Each quad between rings j and j+1 is split into two triangles: a, a+1, a+kRing+1 and
            // a, a+kRing+1, a+kRing.
            for (uint32_t index : {a, a + 1, a + kRing + 1, a, a + kRing + 1, a + kRing}) {
                mesh.indices.push_back(index);
            }
        }
    }
}

float riverbankBandWidth()
{
    const TownTheme& theme = config::g_activeTownTheme;
    // The chasm transition adds width only when the chasm has depth.
    const float chasm = theme.chasmDropDepth > 0.0f ? theme.chasmTransitionWidth : 0.0f;
    return chasm + config::kTownEdgeToRiverTransitionWidth;
}

void spawnRiverbankBand(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        return;
    }
    const ecs::Entity entity = context.registry->createEntity();
    if (entity == 0) {
        return;
    }
    // Empty until the tuning panel asks for the band: the town's ground plane already covers its ring.
    context.registry->addComponent(entity, ecs::Transform{});
    context.registry->addComponent(entity, ecs::MeshRenderer{});
    state.riverbankBandEntity = entity;
}

void rebuildRiverbankBandMesh(GameContext& context, GameplayState& state)
{
    const ecs::Entity entity = state.riverbankBandEntity;
    // A rebuild needs a prior spawn. Handle 0, a dead entity, or an entity without a renderer
    // leaves nothing to fill.
    if (context.registry == nullptr || entity == 0 || !context.registry->isAlive(entity) ||
        !context.registry->hasComponent<ecs::MeshRenderer>(entity)) {
        return;
    }
    const TownTheme& theme = config::g_activeTownTheme;
    core::MeshData mesh;
    buildRiverbankBandMesh(mesh, theme.halfExtentX, theme.halfExtentZ, riverbankBandWidth());
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(context.device, mesh);
    renderer.material = context.groundMaterial;
    renderer.shaderFlag = 1;
    // The corner distance is widened by both transition widths. chasmTransitionWidth is included
    // even when the chasm has no depth, which covers the widest band this theme can produce.
    renderer.boundingRadius = std::sqrt(theme.halfExtentX * theme.halfExtentX + theme.halfExtentZ * theme.halfExtentZ) +
                              config::kTownEdgeToRiverTransitionWidth + theme.chasmTransitionWidth;
    // The entity's renderer is replaced in place, and its Transform from the spawn is kept.
    context.registry->getComponent<ecs::MeshRenderer>(entity) = std::move(renderer);
}

} // namespace vendrel::quoravel

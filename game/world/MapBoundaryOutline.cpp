/*
 * Builds the flat loop of corner pairs that rims the map rectangle and spawns it as one additive
 * entity at the origin, raised to the outline height. Its bounding sphere reaches the rectangle's
 * corners.
 */
#include "game/world/MapBoundaryOutline.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/world/TownThemes.h"

#include <cmath>
#include <utility>

namespace vendrel::quoravel {

void buildMapBoundaryOutlineMesh(core::MeshData& mesh, float hx, float hz)
{
    // The first corner again at the end closes the loop with its own u = 1.
    constexpr float kCornerSigns[5][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.vertices.reserve(10);
    for (int i = 0; i < 5; ++i) {
        const float sx = kCornerSigns[i][0];
        const float sz = kCornerSigns[i][1];
        // u steps by a quarter per corner: 0, 0.25, 0.5 and 0.75, then 1 at the repeated first
        // corner.
        const float t = static_cast<float>(i) * 0.25f;
        core::Vertex outer;
        outer.position = {sx * hx, 0.0f, sz * hz};
        outer.normal = {0.0f, 1.0f, 0.0f};
        outer.uv = {t, 0.0f};
        outer.color = kMapBoundaryOutlineColor;
        outer.tangent = {1.0f, 0.0f, 0.0f};
        core::Vertex inner = outer;
        // The inner vertex moves in by the width on both axes, so neighbouring side strips meet
        // along a diagonal at each corner.
        inner.position = {sx * (hx - kMapBoundaryOutlineWidth), 0.0f, sz * (hz - kMapBoundaryOutlineWidth)};
        inner.uv = {t, 1.0f};
        mesh.vertices.push_back(outer);
        mesh.vertices.push_back(inner);
    }
    mesh.indices.reserve(24);
    for (uint32_t k = 0; k < 4; ++k) {
        // Quad k joins pair k to pair k+1. With a = 2k these are outer a, inner a+1, next outer
        // a+2 and next inner a+3, so k = 3 ends on vertices 6 to 9, the repeated corner.
        const uint32_t a = 2 * k;
        for (uint32_t index : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) {
            mesh.indices.push_back(index);
        }
    }
}

void spawnMapBoundaryOutline(GameContext& context, GameplayState& state)
{
    if (context.registry == nullptr) {
        return;
    }
    const float hx = config::g_activeTownTheme.halfExtentX;
    const float hz = config::g_activeTownTheme.halfExtentZ;
    core::MeshData mesh;
    buildMapBoundaryOutlineMesh(mesh, hx, hz);

    ecs::Registry& registry = *context.registry;
    const ecs::Entity entity = registry.createEntity();
    // Entity 0 means the registry had no free entity.
    if (entity == 0) {
        return;
    }
    ecs::MeshRenderer renderer = detail::uploadMeshRenderer(context.device, mesh);
    renderer.material = context.defaultMaterial;
    renderer.blendMode = 2; // additive: the band glows over whatever lies below
    // This is the distance from the origin to a corner, and the band's outer edge lies on the
    // rectangle. For example, hx = 3 and hz = 4 give a radius of 5.
    renderer.boundingRadius = std::sqrt(hx * hx + hz * hz);
    registry.addComponent(entity, std::move(renderer));
    ecs::Transform transform;
    transform.position = {0.0f, kMapBoundaryOutlineHeight, 0.0f};
    registry.addComponent(entity, transform);
    state.townEntities.push_back(entity);
}

} // namespace vendrel::quoravel

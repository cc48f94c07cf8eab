/*
 * Builds one mesh of three nested light cylinders and draws it once per dropped item through the
 * instance list of a single entity. createPillarEntity must run first: it uploads the mesh and
 * records pillarEntity, and update does nothing until that entity has a MeshRenderer. Each update
 * then reads the loot drop list from the gameplay state and rewrites every instance matrix, so
 * pillars follow items appearing and disappearing without creating or destroying entities.
 */
#include "game/combat/DroppedItemLightPillars.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/ParticleSystem.h"
#include "game/render/GameContext.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/state/GameplayState.h"

#include <cmath>

namespace vendrel::systems {

namespace {

constexpr int kSides = 16;
constexpr float kPillarHeight = 40.0f;
constexpr float kPillarFootHeight = 0.35f;
constexpr float kSpinSpeed = 1.6f;
constexpr float kPulseAmount = 0.12f;
constexpr float kPulseSpeed = 3.0f;
constexpr float kFootGlow = 0.2f;

} // namespace

core::MeshData DroppedItemLightPillarSystem::buildPillarMesh()
{
    core::MeshData mesh;
    // Each shell adds 16 quads of four unshared vertices, so 3 shells give 192 vertices and 288
    // indices.
    for (const Shell& shell : kPillarShells) {
        // Foot colour scales with shell brightness: the inner shell gets 0.2 x 1.0, i.e. (0.2,
        // 0.18, 0.12), and the outer shell 0.2 x 0.2, i.e. (0.04, 0.036, 0.024).
        const core::Vec3 foot = kPillarColor * (kFootGlow * shell.brightness);
        for (int n = 0; n < kSides; ++n) {
            const uint32_t first = static_cast<uint32_t>(mesh.vertices.size);
            // Bottom at n, bottom at n + 1, top at n + 1, top at n.
            const int corners[4][2] = {{n, 0}, {n + 1, 0}, {n + 1, 1}, {n, 1}};
            for (const auto& corner : corners) {
                // On the last quad, corner n + 1 = 16 gives angle 2 pi and u = 1, closing the ring
                // without wrapping the texture.
                const float angle = static_cast<float>(corner[0]) * 2.0f * 3.14159265f / static_cast<float>(kSides);
                const bool top = corner[1] == 1;
                core::Vertex vertex;
                vertex.position = {std::cos(angle) * shell.radius, top ? kPillarHeight : 0.0f,
                                   std::sin(angle) * shell.radius};
                vertex.normal = {std::cos(angle), 0.0f, std::sin(angle)};
                vertex.uv = {static_cast<float>(corner[0]) / static_cast<float>(kSides), top ? 1.0f : 0.0f};
                vertex.color = top ? core::Vec3{0.0f, 0.0f, 0.0f} : foot;
                vertex.tangent = {0.0f, 1.0f, 0.0f};
                mesh.vertices.push_back(vertex);
            }
            for (const uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) {
                mesh.indices.push_back(first + index);
            }
        }
    }
    return mesh;
}

uint32_t DroppedItemLightPillarSystem::createPillarEntity(ecs::Registry& registry, quoravel::GameContext& context)
{
    const uint32_t entity = registry.createEntity();
    // On failure pillarEntity keeps its previous value.
    if (entity == 0) {
        return 0;
    }
    ecs::MeshRenderer renderer = quoravel::detail::uploadMeshRenderer(context.device, buildPillarMesh());
    renderer.material = context.defaultMaterial;
    renderer.blendMode = 2;
    renderer.unlit = true;
    renderer.instanceTransforms.push_back(kHiddenInstanceMatrix);
    registry.addComponent(entity, std::move(renderer));
    pillarEntity = entity;
    return entity;
}

void DroppedItemLightPillarSystem::update(ecs::Registry& registry, const quoravel::GameplayState& state, float dt)
{
    if (!registry.hasComponent<ecs::MeshRenderer>(pillarEntity)) {
        return;
    }
    // Time advances only while the renderer exists.
    time += dt;
    // The pulse swings between 0.88 and 1.12 and scales x and z only, so the column breathes in
    // width while keeping its full height.
    const float pulse = 1.0f + kPulseAmount * std::sin(kPulseSpeed * time);

    std::vector<core::Mat4>& instances = registry.getComponent<ecs::MeshRenderer>(pillarEntity).instanceTransforms;
    instances.clear();
    for (const uint32_t item : state.lootDropEntities) {
        if (!registry.hasComponent<ecs::Transform>(item)) {
            continue;
        }
        const core::Vec3 foot = registry.getComponent<ecs::Transform>(item).position;
        // Translation x spin about +Y x scale: the Transform convention with only a yaw.
        ecs::Transform pillar;
        // The pillar stands at a fixed height, not at the item's own y.
        pillar.position = {foot.x, kPillarFootHeight, foot.z};
        pillar.rotation = {0.0f, kSpinSpeed * time, 0.0f};
        pillar.scale = {pulse, 1.0f, pulse};
        instances.push_back(pillar.getMatrix());
    }
    if (instances.empty()) {
        // An empty list would draw the mesh once at the entity.
        instances.push_back(kHiddenInstanceMatrix);
    }
}

} // namespace vendrel::systems

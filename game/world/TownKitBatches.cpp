/*
 * Turns one asset kind's placements into instanced batch entities. spawnKindBatches loads the
 * kind's shared resources once through loadMekongTownKindRenderResources: the near level, an
 * optional far level, a uniform buffer and a model-space sphere. It then splits the placements
 * into chunks. For each chunk, makeMekongTownInstanceBatch builds a batch holding one matrix and
 * one culling sphere per placement, and the batch is given to a new entity listed in
 * state.townEntities. Batches copy the level handles and share the uniform buffer, so the
 * resources may go out of scope after the loop.
 */
#include "game/world/TownKitBatches.h"

#include "engine/core/AssetManager.h"
#include "engine/core/MeshTopology.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/UniformData.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/state/GameplayState.h"
#include "game/world/GroundSurfaceHeight.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::quoravel::detail {

namespace {

// The bound of larger magnitude (the lower one on a tie).
float fartherBound(float low, float high)
{
    return std::fabs(high) > std::fabs(low) ? high : low;
}

// Starts inverted so the first vertex sets both corners; until then low.x <= high.x fails and the
// box counts as empty.
struct ModelBox {
    core::Vec3 low{INFINITY, INFINITY, INFINITY};
    core::Vec3 high{-INFINITY, -INFINITY, -INFINITY};

    void grow(const core::MeshData& mesh)
    {
        for (uint64_t i = 0; i < mesh.vertices.size; ++i) {
            const core::Vec3& p = mesh.vertices.data[i].position;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    }
    bool empty() const { return !(low.x <= high.x); }
};

// The sphere about the box's centre through the farthest vertex of the meshes.
core::Vec4 sphereHolding(const ModelBox& box, std::initializer_list<const core::MeshData*> meshes)
{
    // Centred on the box rather than the smallest enclosing sphere, but its radius reaches every
    // vertex of every level given.
    const core::Vec3 centre = (box.low + box.high) * 0.5f;
    float radius = 0.0f;
    for (const core::MeshData* mesh : meshes) {
        // A null level is skipped by the loop condition.
        for (uint64_t i = 0; mesh != nullptr && i < mesh->vertices.size; ++i) {
            radius = std::max(radius, (mesh->vertices.data[i].position - centre).length());
        }
    }
    return {centre.x, centre.y, centre.z, radius};
}

} // namespace

MekongTownKindRenderResources loadMekongTownKindRenderResources(GameContext& context,
                                                                const mekongtown::MekongTownAssetSpec& spec)
{
    MekongTownKindRenderResources resources;
    // Example: footprint X −3..5, Z −2..2 and height 6 give a = 5 and b = −2 (a tie takes the low
    // bound), so the radius is √(25 + 4 + 36) ≈ 8.06.
    const float a = fartherBound(spec.footprint.minX, spec.footprint.maxX);
    const float b = fartherBound(spec.footprint.minZ, spec.footprint.maxZ);
    resources.boundingRadius = std::sqrt(a * a + b * b + spec.height * spec.height);

    const SubMeshFallbackTextures fallbacks{context.whiteTexture, context.flatNormalTexture,
                                            context.defaultRoughnessTexture, nullptr};
    std::shared_ptr<core::MeshData> mesh;
    if (context.assets != nullptr && spec.modelPath != nullptr && spec.modelPath[0] != '\0') {
        mesh = context.assets->getMesh(spec.modelPath); // the loader logs a file it cannot read
    }
    // An empty or missing mesh, or an upload without a vertex buffer, leaves level 0 empty.
    if (mesh && mesh->vertices.size > 0) {
        ecs::MeshRenderer renderer = uploadMeshRenderer(context.device, *mesh);
        if (renderer.vertexBuffer) {
            applySubMeshMaterials(renderer, context.assets, *mesh, fallbacks);
            // The level takes over the upload's buffers, sub-meshes and material; the temporary
            // renderer is dropped after this block.
            ecs::VegetationLodMesh& near = resources.lods[0];
            near.vertexBuffer = std::move(renderer.vertexBuffer);
            near.indexBuffer = std::move(renderer.indexBuffer);
            near.indexCount = renderer.indexCount;
            near.subMeshes = std::move(renderer.subMeshes);
            near.material = std::move(renderer.material);
            // Back faces are culled only for a closed surface facing outward;
            // makeMekongTownInstanceBatch can still turn this off.
            near.cullBackFaces = core::isClosedOutwardSurface(*mesh);
            // The upload made the per-entity uniform block; every batch of the kind shares it.
            resources.uniformBuffer = std::move(renderer.uniformBuffer);
        }
    }

    // A named far model always makes the second level: when it cannot be had, that level stays empty and
    // the kind is not drawn beyond the switch distance.
    std::shared_ptr<core::MeshData> farMesh;
    // Any non-null path, even an empty string, makes two levels with the switch at
    // spec.lodDistance.
    if (spec.lodModelPath != nullptr) {
        resources.lods[1] = loadLodMesh(context, spec.lodModelPath, resources.boundingRadius);
        resources.lodDistances = {spec.lodDistance, 0.0f, 0.0f};
        resources.lodCount = 2;
        // The far mesh enters the model box only when its level reached the device.
        if (resources.lods[1].vertexBuffer) {
            farMesh = context.assets->getMesh(spec.lodModelPath); // the copy the level was made from
        }
    }

    // Every kind owns its block, also one with no drawable level; the near upload's serves when it made one.
    if (!resources.uniformBuffer && context.device != nullptr) {
        resources.uniformBuffer.reset(
            context.device->createBuffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform));
    }

    // A near mesh that failed to upload is left out, so it does not widen the sphere.
    const std::initializer_list<const core::MeshData*> levels{resources.hasNearModel() ? mesh.get() : nullptr,
                                                             farMesh.get()};
    ModelBox box;
    for (const core::MeshData* level : levels) {
        if (level != nullptr) {
            box.grow(*level);
        }
    }
    // With no vertices at any level, the footprint radius about the model origin is used instead.
    resources.modelSphere =
        box.empty() ? core::Vec4{0.0f, 0.0f, 0.0f, resources.boundingRadius} : sphereHolding(box, levels);
    return resources;
}

ecs::InstancedVegetationBatch makeMekongTownInstanceBatch(GameContext& context,
                                                          const MekongTownKindRenderResources& resources,
                                                          const mekongtown::PlacementChunk& chunk, float heightOffset,
                                                          bool castsShadow)
{
    ecs::InstancedVegetationBatch batch;
    // Copies all three level slots, empty ones included.
    for (size_t i = 0; i < resources.lods.size(); ++i) {
        batch.lods[i] = resources.lods[i];
        batch.lodDistances[i] = resources.lodDistances[i];
    }
    batch.lodCount = static_cast<int32_t>(resources.lodCount);
    batch.uniformBuffer = resources.uniformBuffer;
    // The chunk centre is 2D; its y becomes world Z.
    batch.boundsCenter = {chunk.center.x, config::kGroundSurfaceY, chunk.center.y};
    batch.boundsRadius = resources.boundingRadius * chunk.maxScale + chunk.radius;
    // spawnKindBatches sets the layout's limit after this returns.
    batch.maxDrawDistance = 0.0f;
    batch.castsShadow = castsShadow;

    if (context.device == nullptr) {
        return batch; // nothing to upload to: the renderer skips a batch without instances
    }
    std::vector<core::Mat4> matrices;
    std::vector<core::Vec4> spheres;
    matrices.reserve(chunk.placements.size());
    spheres.reserve(chunk.placements.size());
    const float y = config::kGroundSurfaceY + heightOffset;
    const core::Vec4& model = resources.modelSphere;
    for (const mekongtown::WorldPlacement& p : chunk.placements) {
        // Catches zero, negative and NaN scales; one such placement turns culling off for every
        // level of this chunk's batch only.
        if (!(p.scale > 0.0f)) {
            // A mirrored instance turns its model's outside in: keep every face of the batch.
            for (ecs::VegetationLodMesh& lod : batch.lods) {
                lod.cullBackFaces = false;
            }
        }
        ecs::Transform transform;
        transform.position = {p.x, y, p.z};
        transform.rotation = {0.0f, p.yaw, 0.0f};
        transform.scale = {p.scale, p.scale, p.scale};
        matrices.push_back(transform.getMatrix());
        // Example: model sphere (0, 2, 0, 3), scale 2, no yaw, at (10, y, 5) gives centre (10, y +
        // 4, 5) and radius 6.
        const core::Vec3 centre = matrices.back().transformPoint({model.x, model.y, model.z});
        const float radius = model.w * std::fabs(p.scale);
        spheres.push_back({centre.x, centre.y, centre.z, radius});
        // Widens the chunk sphere wherever an instance's sphere pokes out of it.
        batch.boundsRadius = std::max(batch.boundsRadius, (centre - batch.boundsCenter).length() + radius);
    }
    const uint64_t bytes = matrices.size() * sizeof(core::Mat4);
    std::shared_ptr<rhi::Buffer> instances(context.device->createBuffer(bytes, rhi::BufferUsage::Vertex));
    if (!instances) {
        return batch; // the renderer skips a batch without instances
    }
    context.device->updateBuffer(instances.get(), matrices.data(), bytes, 0);
    batch.instanceBuffer = std::move(instances);
    // The matrices stay on the CPU beside the spheres for culling one instance at a time.
    batch.instanceCount = static_cast<uint32_t>(matrices.size());
    batch.instanceMatrices = std::move(matrices);
    batch.instanceSpheres = std::move(spheres);
    return batch;
}

size_t spawnKindBatches(GameContext& context, GameplayState& state, const mekongtown::MekongTownAssetSpec& spec,
                        const std::vector<mekongtown::WorldPlacement>& placements, const KindBatchLayout& layout)
{
    // Checked first, so a kind with no placements loads no model.
    if (placements.empty()) {
        return 0;
    }
    if (context.registry == nullptr) {
        return 0;
    }
    // A kind whose model is missing still gets its batches: they draw nothing at the missing levels.
    const MekongTownKindRenderResources resources = loadMekongTownKindRenderResources(context, spec);
    std::vector<mekongtown::PlacementChunk> chunks;
    // Exact zero only; any other size, however small, goes to spatial chunking.
    if (layout.cellSize == 0.0f) {
        chunks.push_back(mekongtown::placementChunkOf(placements));
    } else {
        chunks = mekongtown::groupPlacementsIntoSpatialChunks(placements, layout.cellSize);
    }
    size_t created = 0;
    for (const mekongtown::PlacementChunk& chunk : chunks) {
        const ecs::Entity entity = context.registry->createEntity();
        if (entity == 0) {
            // Entities made before the failure stay in townEntities, and the returned count covers
            // them.
            return created; // the registry logged it
        }
        ecs::InstancedVegetationBatch batch =
            makeMekongTownInstanceBatch(context, resources, chunk, layout.heightOffset, spec.castsShadow);
        batch.maxDrawDistance = layout.maxDrawDistance;
        context.registry->addComponent(entity, std::move(batch));
        state.townEntities.push_back(entity);
        ++created;
    }
    return created;
}

size_t spawnVillageKindBatches(GameContext& context, GameplayState& state, const mekongtown::MekongTownAssetSpec& spec,
                               const std::vector<mekongtown::WorldPlacement>& placements, bool groundOverlay)
{
    KindBatchLayout layout;
    // Only the height differs from the default layout, which keeps its cell size and no draw
    // distance limit.
    layout.heightOffset = groundOverlay ? kGroundOverlayLift : 0.0f;
    return spawnKindBatches(context, state, spec, placements, layout);
}

} // namespace vendrel::quoravel::detail

/*
 * Turns a loaded MeshData into an ecs::MeshRenderer. usableMesh fetches the mesh and rejects one
 * without vertices. uploadMeshRenderer checks the indices and creates the device buffers.
 * applySubMeshMaterials makes a fresh material for each sub-mesh range, cut to the index list,
 * with textures from the range's paths or from the fallbacks. buildMeshRenderer chains these steps
 * and adds a bounding radius. loadLodMesh runs the same chain and copies the result into a
 * VegetationLodMesh; spawnHeldGearEntity attaches a built renderer to a new entity, and
 * overrideMeshRendererTextures retextures one in place.
 */
#include "game/render/MeshRendererBuilding.h"

#include "engine/core/AssetManager.h"
#include "engine/core/MeshTopology.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/UniformData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vendrel::quoravel {

namespace detail {

namespace {


// detailNormal is left empty, so level-of-detail materials built with these fallbacks get no
// "detailNormal" slot.
SubMeshFallbackTextures contextFallbacks(const GameContext& context)
{
    return {context.whiteTexture, context.flatNormalTexture, context.defaultRoughnessTexture, nullptr};
}

// An empty path, a missing asset manager or a failed load all give the fallback.
std::shared_ptr<rhi::Texture> textureOr(core::AssetManager* assets, const std::string& path,
                                        const std::shared_ptr<rhi::Texture>& fallback)
{
    if (path.empty() || assets == nullptr) {
        return fallback;
    }
    std::shared_ptr<rhi::Texture> texture = assets->getTexture(path);
    return texture ? texture : fallback;
}

// Same rule as textureOr, but loaded through the glTF metallic-roughness loader.
std::shared_ptr<rhi::Texture> roughnessOr(core::AssetManager* assets, const std::string& path,
                                          const std::shared_ptr<rhi::Texture>& fallback)
{
    if (path.empty() || assets == nullptr) {
        return fallback;
    }
    std::shared_ptr<rhi::Texture> texture = assets->getGltfMetallicRoughnessTexture(path);
    return texture ? texture : fallback;
}

std::shared_ptr<rhi::Material> makeMaterial(std::shared_ptr<rhi::Texture> diffuse,
                                            std::shared_ptr<rhi::Texture> normal,
                                            std::shared_ptr<rhi::Texture> roughness,
                                            const SubMeshFallbackTextures& fallbacks)
{
    auto material = std::make_shared<rhi::Material>();
    material->setTexture("diffuse", std::move(diffuse));
    material->setTexture("normal", std::move(normal));
    material->setTexture("roughness", std::move(roughness));
    if (fallbacks.detailNormal) {
        material->setTexture("detailNormal", fallbacks.detailNormal);
    }
    return material;
}

// Compares squared lengths and takes one square root at the end; a mesh without vertices gives 0.
// For example, vertices (3, 4, 0) and (1, 0, 0) give max(25, 1) = 25, so the radius is 5.
float farthestVertexDistance(const core::MeshData& mesh)
{
    float largest = 0.0f;
    for (uint64_t i = 0; i < mesh.vertices.size; ++i) {
        const core::Vec3& p = mesh.vertices.data[i].position;
        largest = std::max(largest, p.x * p.x + p.y * p.y + p.z * p.z);
    }
    return std::sqrt(largest);
}

// The mesh of a path, or null when there is none or it has no vertex. Nothing is logged here: the
// loaders log a file they cannot read.
std::shared_ptr<core::MeshData> usableMesh(core::AssetManager* assets, const std::string& path)
{
    if (assets == nullptr || path.empty()) {
        return nullptr;
    }
    std::shared_ptr<core::MeshData> mesh = assets->getMesh(path);
    // A mesh that loads with zero vertices counts as absent, so no caller uploads an empty vertex
    // buffer.
    if (mesh && mesh->vertices.size == 0) {
        return nullptr;
    }
    return mesh;
}

} // namespace

ecs::MeshRenderer uploadMeshRenderer(rhi::Device* device, const core::MeshData& mesh)
{
    ecs::MeshRenderer renderer;
    const uint64_t vertexCount = mesh.vertices.size;
    // Returns the default renderer, which has no buffers; callers test vertexBuffer to see this.
    if (device == nullptr || vertexCount == 0) {
        return renderer;
    }
    const uint64_t indexCount = mesh.indices.size;
    // An index past the vertices would read outside the vertex buffer on the GPU: such a mesh is not
    // uploaded. A branch-free pass (it vectorises).
    const uint32_t limit = vertexCount > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(vertexCount);
    // Example: with 3 vertices the limit is 3, so any index of 3 or more sets the flag and the
    // whole mesh is refused.
    uint32_t outOfRange = 0;
    for (uint64_t i = 0; i < indexCount; ++i) {
        outOfRange |= static_cast<uint32_t>(mesh.indices.data[i] >= limit);
    }
    if (outOfRange != 0) {
        return renderer;
    }

    // Indices pass the check before any buffer is created, so a refused mesh allocates nothing on
    // the device.
    const uint64_t vertexBytes = vertexCount * sizeof(core::Vertex);
    renderer.vertexBuffer.reset(device->createBuffer(vertexBytes, rhi::BufferUsage::Vertex));
    device->updateBuffer(renderer.vertexBuffer.get(), mesh.vertices.data, vertexBytes, 0);

    const uint64_t indexBytes = indexCount * sizeof(uint32_t);
    renderer.indexBuffer.reset(device->createBuffer(indexBytes, rhi::BufferUsage::Index));
    // The index buffer is created even for an empty index list, but only filled when there are
    // indices.
    if (indexCount > 0) {
        device->updateBuffer(renderer.indexBuffer.get(), mesh.indices.data, indexBytes, 0);
    }
    renderer.indexCount = static_cast<uint32_t>(indexCount);

    // Zeros until the renderer writes it for a draw.
    renderer.uniformBuffer.reset(
        device->createBuffer(sizeof(vendrel::renderer::UniformData), rhi::BufferUsage::Uniform));
    return renderer;
}

void applySubMeshMaterials(ecs::MeshRenderer& renderer, core::AssetManager* assets, const core::MeshData& mesh,
                           const SubMeshFallbackTextures& fallbacks)
{
    // Cleared first so that a repeated call replaces the draws instead of appending to them.
    renderer.subMeshes.clear();
    if (mesh.subMeshRanges.size == 0) {
        renderer.material = makeMaterial(fallbacks.diffuse, fallbacks.normal, fallbacks.roughness, fallbacks);
        return;
    }
    const uint64_t indexCount = mesh.indices.size;
    renderer.subMeshes.reserve(mesh.subMeshRanges.size);
    for (uint64_t i = 0; i < mesh.subMeshRanges.size; ++i) {
        const core::SubMeshRange& range = mesh.subMeshRanges.data[i];
        uint64_t count = range.indexCount;
        // A draw past the index list reads outside the index buffer on the GPU.
        if (uint64_t{range.firstIndex} + count > indexCount) {
            count = range.firstIndex < indexCount ? indexCount - range.firstIndex : 0;
            if (count == 0) {
                continue;
            }
        }
        ecs::SubMeshDraw draw;
        draw.firstIndex = range.firstIndex;
        draw.indexCount = static_cast<uint32_t>(count);
        draw.material = makeMaterial(textureOr(assets, range.diffuseTexturePath, fallbacks.diffuse),
                                     textureOr(assets, range.normalTexturePath, fallbacks.normal),
                                     roughnessOr(assets, range.roughnessTexturePath, fallbacks.roughness),
                                     fallbacks);
        renderer.subMeshes.push_back(std::move(draw));
    }
    // When every range was dropped, the renderer has neither sub-meshes nor a material.
    renderer.material = renderer.subMeshes.empty() ? nullptr : renderer.subMeshes.front().material;
}

ecs::MeshRenderer buildMeshRenderer(GameContext& context, const std::string& meshPath,
                                    const SubMeshFallbackTextures& fallbacks)
{
    const std::shared_ptr<core::MeshData> mesh = usableMesh(context.assets, meshPath);
    if (!mesh) {
        return {};
    }
    ecs::MeshRenderer renderer = uploadMeshRenderer(context.device, *mesh);
    // A mesh that loads but fails the upload check also gives the default renderer, with no
    // materials made.
    if (!renderer.vertexBuffer) {
        return {};
    }
    applySubMeshMaterials(renderer, context.assets, *mesh, fallbacks);
    renderer.boundingRadius = farthestVertexDistance(*mesh);
    return renderer;
}

ecs::VegetationLodMesh loadLodMesh(GameContext& context, const char* meshPath, float boundingRadius)
{
    ecs::VegetationLodMesh lod;
    // A null path becomes an empty one, which usableMesh treats as no mesh.
    const std::shared_ptr<core::MeshData> mesh =
        usableMesh(context.assets, meshPath != nullptr ? meshPath : "");
    if (!mesh) {
        return lod;
    }
    ecs::MeshRenderer renderer = uploadMeshRenderer(context.device, *mesh);
    if (!renderer.vertexBuffer) {
        return lod;
    }
    // Uses the context's fallbacks rather than caller-chosen ones, so the level's materials get no
    // detail normal map.
    applySubMeshMaterials(renderer, context.assets, *mesh, contextFallbacks(context));
    // Set on the intermediate renderer only; the level of detail copies no radius.
    renderer.boundingRadius = boundingRadius;
    lod.vertexBuffer = renderer.vertexBuffer;
    lod.indexBuffer = renderer.indexBuffer;
    lod.indexCount = renderer.indexCount;
    lod.subMeshes = renderer.subMeshes;
    lod.material = renderer.material;
    // Back faces are culled only when the mesh is a closed, outward-facing surface.
    lod.cullBackFaces = core::isClosedOutwardSurface(*mesh);
    return lod;
}

} // namespace detail

void overrideMeshRendererTextures(ecs::MeshRenderer& renderer, const std::shared_ptr<rhi::Texture>& diffuse,
                                  const std::shared_ptr<rhi::Texture>& normal,
                                  const std::shared_ptr<rhi::Texture>& roughness)
{
    // Applied to the main material and to each sub-mesh material; when both are the same object,
    // it is written twice with the same values.
    const auto apply = [&](rhi::Material& material) {
        if (diffuse) {
            material.setTexture("diffuse", diffuse);
        }
        if (normal) {
            material.setTexture("normal", normal);
        }
        if (roughness) {
            material.setTexture("roughness", roughness);
        }
    };
    if (renderer.material) {
        apply(*renderer.material);
    }
    for (ecs::SubMeshDraw& subMesh : renderer.subMeshes) {
        if (subMesh.material) {
            apply(*subMesh.material);
        }
    }
}

ecs::Entity spawnHeldGearEntity(GameContext& context, const char* meshPath)
{
    if (context.registry == nullptr) {
        return 0;
    }
    const ecs::Entity entity = context.registry->createEntity();
    // An entity id of 0 means the registry had no free entity.
    if (entity == 0) {
        return 0; // the registry logged it
    }
    context.registry->addComponent(entity, ecs::Transform{});
    const std::string path = meshPath != nullptr ? meshPath : "";
    // The renderer is attached even when the build failed and it has no buffers.
    context.registry->addComponent(
        entity, detail::buildMeshRenderer(context, path,
                                          {context.whiteTexture, context.flatNormalTexture,
                                           context.defaultRoughnessTexture, nullptr}));
    return entity;
}

} // namespace vendrel::quoravel

/*
 * Turns a skin into GPU buffers and two components on an entity that already exists. spawn first
 * turns away a missing device, an unusable skin or a dead entity. It then uploads the vertex,
 * index and uniform buffers through uploadBuffer. Next it builds one material for each kept
 * sub-mesh, or one for the whole mesh, through makeMaterialFor and textureOr. Last it adds a
 * MeshRenderer and then a SkinnedMesh whose three poses are sized to the skeleton's joints.
 */
#include "engine/systems/SkinnedMeshSpawner.h"

#include "engine/core/AssetManager.h"
#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"

#include <algorithm>
#include <utility>

namespace vendrel::systems {

namespace {

using core::Logger;
using core::LogLevel;

// Every refusal in spawn goes through here, so each failed spawn logs one ERROR line with the same
// prefix.
void fail(const std::string& reason)
{
    Logger::log(LogLevel::Error, "SkinnedMeshSpawner: " + reason);
}

// The reason the skin cannot be put on the device, or empty when it can.
std::string unusableSkinReason(const asset::SkinData& skin)
{
    const core::MeshData& mesh = skin.mesh;
    // The checks run in a fixed order and stop at the first hit, so a skin with neither vertices
    // nor joints reports only the missing vertices.
    if (mesh.vertices.size == 0) {
        return "skin '" + skin.name + "' has no vertices";
    }
    if (skin.joints.size == 0) {
        return "skin '" + skin.name + "' has no joints";
    }
    if (mesh.indices.size == 0) {
        return "skin '" + skin.name + "' has no triangles";
    }
    // The index count is narrowed to uint32_t in spawn, so a longer list is refused here.
    if (mesh.indices.size > UINT32_MAX) {
        return "skin '" + skin.name + "' has too many indices";
    }
    const uint64_t vertexCount = mesh.vertices.size;
    // Every index is compared with the vertex count: with 3 vertices, an index of 3 at position 5
    // fails with that index, position and count in the message.
    for (uint64_t i = 0; i < mesh.indices.size; ++i) {
        if (mesh.indices.data[i] >= vertexCount) {
            return "skin '" + skin.name + "' index " + std::to_string(mesh.indices.data[i]) + " at position " +
                   std::to_string(i) + " is past its " + std::to_string(vertexCount) + " vertices";
        }
    }
    return {};
}

std::shared_ptr<rhi::Texture> textureOr(core::AssetManager* assets, const std::string& path, bool metallicRoughness,
                                        const std::shared_ptr<rhi::Texture>& fallback)
{
    // An empty path or no asset manager skips loading and returns the fallback, which may itself
    // be a null pointer.
    if (path.empty() || assets == nullptr) {
        return fallback;
    }
    // The flag picks the glTF metallic-roughness loader over the plain one; a null result from
    // either still falls back.
    std::shared_ptr<rhi::Texture> texture =
        metallicRoughness ? assets->getGltfMetallicRoughnessTexture(path) : assets->getTexture(path);
    return texture ? texture : fallback;
}

std::shared_ptr<rhi::Buffer> uploadBuffer(rhi::Device& device, const void* data, uint64_t bytes,
                                          rhi::BufferUsage usage)
{
    // With null data, as for the uniform buffer, the buffer is created but not written; a null
    // buffer from the device is returned as it is.
    std::shared_ptr<rhi::Buffer> buffer(device.createBuffer(bytes, usage));
    if (buffer && data != nullptr) {
        device.updateBuffer(buffer.get(), data, bytes, 0);
    }
    return buffer;
}

} // namespace

std::shared_ptr<rhi::Material> SkinnedMeshSpawner::makeMaterialFor(core::AssetManager* assets,
                                                                   const RigSpawnDefaults& defaults,
                                                                   const std::string& diffusePath,
                                                                   const std::string& normalPath,
                                                                   const std::string& roughnessPath,
                                                                   bool roughnessIsGltfMetallicRoughness)
{
    // Each call makes a new material, so sub-meshes with identical paths still get separate
    // materials.
    auto material = std::make_shared<rhi::Material>();
    material->setTexture("diffuse", textureOr(assets, diffusePath, false, defaults.diffuse));
    material->setTexture("normal", textureOr(assets, normalPath, false, defaults.normal));
    material->setTexture("roughness",
                         textureOr(assets, roughnessPath, roughnessIsGltfMetallicRoughness, defaults.roughness));
    return material;
}

bool SkinnedMeshSpawner::spawn(ecs::Registry& registry, ecs::Entity entity, rhi::Device* device,
                               core::AssetManager* assets, const RigSpawnDefaults& defaults,
                               const asset::SkinData& skin, std::shared_ptr<asset::AnimationLibrary> library,
                               const std::string& startClip)
{
    // All three refusals come before any buffer is created or component added, so a false return
    // leaves the entity unchanged.
    if (device == nullptr) {
        fail("no device");
        return false;
    }
    if (const std::string reason = unusableSkinReason(skin); !reason.empty()) {
        fail(reason);
        return false;
    }
    if (!registry.isAlive(entity)) {
        fail("entity " + std::to_string(entity) + " is not alive");
        return false;
    }

    const core::MeshData& mesh = skin.mesh;
    // The narrowing keeps the full count because lists longer than UINT32_MAX were refused above.
    const uint32_t indexCount = static_cast<uint32_t>(mesh.indices.size);

    ecs::MeshRenderer renderer;
    renderer.vertexBuffer = uploadBuffer(*device, mesh.vertices.data, mesh.vertices.size * sizeof(core::Vertex),
                                         rhi::BufferUsage::Vertex);
    renderer.indexBuffer =
        uploadBuffer(*device, mesh.indices.data, uint64_t{indexCount} * sizeof(uint32_t), rhi::BufferUsage::Index);
    renderer.indexCount = indexCount;
    // Sized by defaults.uniformBufferSize and passed no data, so it is left unwritten here.
    renderer.uniformBuffer = uploadBuffer(*device, nullptr, defaults.uniformBufferSize, rhi::BufferUsage::Uniform);

    // The bounding radius is the largest distance of any vertex position from the mesh origin plus
    // 0.5: a farthest vertex at 1.8 gives 2.3.
    float farthest = 0.0f;
    for (const core::Vertex& vertex : mesh.vertices) {
        farthest = std::max(farthest, vertex.position.length());
    }
    renderer.boundingRadius = farthest + 0.5f;

    // With sub-mesh ranges, each kept range gets its own SubMeshDraw and material and
    // renderer.material stays unset; without ranges, one material covers the whole mesh.
    if (mesh.subMeshRanges.size > 0) {
        renderer.subMeshes.reserve(mesh.subMeshRanges.size);
        for (const core::SubMeshRange& range : mesh.subMeshRanges) {
            // A draw past the index list would read outside the index buffer on the GPU.
            if (range.firstIndex >= indexCount) {
                Logger::log(LogLevel::Warn, "SkinnedMeshSpawner: skin '" + skin.name + "' sub-mesh at index " +
                                                std::to_string(range.firstIndex) + " starts past its " +
                                                std::to_string(indexCount) + " indices; dropped");
                continue;
            }
            // Trimming example: with 300 indices, a range starting at 240 and asking for 90 is cut
            // to 60. The subtraction cannot wrap because firstIndex is below indexCount here.
            uint32_t count = range.indexCount;
            if (count > indexCount - range.firstIndex) {
                count = indexCount - range.firstIndex;
                Logger::log(LogLevel::Warn, "SkinnedMeshSpawner: skin '" + skin.name + "' sub-mesh at index " +
                                                std::to_string(range.firstIndex) + " cut to " +
                                                std::to_string(count) + " indices");
            }
            ecs::SubMeshDraw draw;
            draw.firstIndex = range.firstIndex;
            draw.indexCount = count;
            draw.material = makeMaterialFor(assets, defaults, range.diffuseTexturePath, range.normalTexturePath,
                                            range.roughnessTexturePath, skin.usesGltfMetallicRoughness);
            renderer.subMeshes.push_back(std::move(draw));
        }
    } else {
        renderer.material = makeMaterialFor(assets, defaults, mesh.diffuseTexturePath, mesh.normalTexturePath,
                                            mesh.roughnessTexturePath, skin.usesGltfMetallicRoughness);
    }
    registry.addComponent(entity, std::move(renderer));

    ecs::SkinnedMesh skinned;
    skinned.skeleton.buildFrom(skin);
    skinned.library = std::move(library);
    skinned.skinVertices = mesh.vertices;
    skinned.vertexWeights = skin.vertexWeights;
    // The joint count comes from the skeleton just built, and all three poses start with that many
    // zero angles and rootY 0.
    const size_t jointCount = skinned.skeleton.parents.size();
    for (animation::Pose* pose : {&skinned.pose, &skinned.previousPose, &skinned.blendedPose}) {
        pose->eulers.assign(jointCount, core::Vec3{});
        pose->rootY = 0.0f;
    }
    // Starts the named clip at time 0; spawn returns true whatever happens to the name.
    skinned.play(startClip, 0.0f);
    registry.addComponent(entity, std::move(skinned));
    return true;
}

} // namespace vendrel::systems

/*
 * Serves textures and meshes from separate path-keyed caches, calling the texture or mesh loaders
 * only on a miss and storing only successful results.
 */
#include "engine/core/AssetManager.h"

#include "engine/core/MeshLoader.h"
#include "engine/core/TextureLoader.h"
#include "engine/rhi/Device.h"

namespace vendrel::core {

namespace {

using TextureLoad = rhi::Texture* (*)(rhi::Device*, std::string_view);

std::shared_ptr<rhi::Texture> getOrLoadTexture(std::unordered_map<std::string, std::shared_ptr<rhi::Texture>>& cache,
                                               rhi::Device* device, const std::string& path, TextureLoad load)
{
    const auto it = cache.find(path);
    if (it != cache.end()) {
        return it->second;
    }
    rhi::Texture* loaded = load(device, path);
    if (loaded == nullptr) {
        return {};
    }
    // Takes ownership of the loader's raw pointer; the cache keeps one reference, so the texture
    // lives at least as long as this manager's map.
    std::shared_ptr<rhi::Texture> texture(loaded);
    cache.emplace(path, texture);
    return texture;
}

bool endsWith(const std::string& text, std::string_view suffix)
{
    // Compares the tail bytes: "scene.glb" ends with ".glb", while a path shorter than the suffix
    // never matches.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

AssetManager::AssetManager(rhi::Device* device) : device(device) {}

std::shared_ptr<rhi::Texture> AssetManager::getTexture(const std::string& path)
{
    // Each texture kind uses its own cache and loader through the same helper.
    return getOrLoadTexture(textureCache, device, path, &TextureLoader::loadTexture);
}

std::shared_ptr<rhi::Texture> AssetManager::getGltfMetallicRoughnessTexture(const std::string& path)
{
    return getOrLoadTexture(metallicRoughnessTextureCache, device, path,
                            &TextureLoader::loadGltfMetallicRoughnessTexture);
}

std::shared_ptr<MeshData> AssetManager::getMesh(const std::string& path)
{
    const auto it = meshCache.find(path);
    if (it != meshCache.end()) {
        return it->second;
    }
    // Allocated before the loader runs because both loaders fill a MeshData passed by reference;
    // on failure it is simply released.
    auto mesh = std::make_shared<MeshData>();
    // Byte-exact and case-sensitive: "model.GLB" goes to the OBJ reader.
    const bool gltf = endsWith(path, ".glb") || endsWith(path, ".gltf");
    const bool loaded = gltf ? MeshLoader::loadGLTF(path, *mesh) : MeshLoader::loadOBJ(path, *mesh);
    if (!loaded) {
        return {};
    }
    meshCache.emplace(path, mesh);
    return mesh;
}

} // namespace vendrel::core

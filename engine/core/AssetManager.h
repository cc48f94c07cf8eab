#pragma once

// Path-keyed cache that lets every spawner and material builder share one device texture or one parsed
// mesh per file. Keys are the paths exactly as given (no normalisation); entries are never evicted and
// always hold an object. Failed loads store nothing, so the next request tries again (the loaders log).
// Game thread only: the maps are not locked.

#include "engine/core/MeshData.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace vendrel::rhi {
class Device;
class Texture;
} // namespace vendrel::rhi

namespace vendrel::core {

class AssetManager {
public:
    // `device` is not owned and must outlive the textures' loads.
    explicit AssetManager(rhi::Device* device);

    // The shared texture of an image file; empty when it cannot be loaded.
    std::shared_ptr<rhi::Texture> getTexture(const std::string& path);
    // The shared texture of a glTF metallic-roughness image, remapped to the engine's channels. Kept
    // apart from getTexture, so one file can be held both ways.
    std::shared_ptr<rhi::Texture> getGltfMetallicRoughnessTexture(const std::string& path);
    // The shared mesh of a model file: paths ending exactly in ".glb" or ".gltf" (case-sensitive) are read
    // as glTF, every other path as OBJ. Empty when loading fails.
    std::shared_ptr<MeshData> getMesh(const std::string& path);

private:
    rhi::Device* device;
    std::unordered_map<std::string, std::shared_ptr<rhi::Texture>> textureCache;
    std::unordered_map<std::string, std::shared_ptr<rhi::Texture>> metallicRoughnessTextureCache;
    std::unordered_map<std::string, std::shared_ptr<MeshData>> meshCache;
};

} // namespace vendrel::core

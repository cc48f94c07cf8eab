#pragma once

// The one way an animated character becomes drawable: the skin's mesh goes onto the device as a
// MeshRenderer with materials from the skin's texture paths, and the entity gets a SkinnedMesh that
// owns the skeleton, shares the clip library and starts a named clip. Spawn-time only; game thread only.

#include "engine/asset/AnimationClip.h"
#include "engine/asset/SkinData.h"
#include "engine/ecs/Entity.h"
#include "engine/rhi/Device.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vendrel::core {
class AssetManager;
}
namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

// What a skinned spawn needs besides the skin. Holds shared references only.
struct RigSpawnDefaults {
    std::shared_ptr<rhi::Texture> diffuse;   // for an empty or unloadable diffuse path
    std::shared_ptr<rhi::Texture> normal;    // the same for normal paths
    std::shared_ptr<rhi::Texture> roughness; // the same for roughness paths
    uint64_t uniformBufferSize = 0;          // bytes of the per-entity uniform buffer
};

class SkinnedMeshSpawner {
public:
    // Gives the existing `entity` a MeshRenderer and a SkinnedMesh playing `startClip` (an unknown
    // name leaves it without a current clip: the bind pose is drawn). The library is shared, not
    // copied. False, with one ERROR line and nothing added, when there is no device, the skin has no
    // vertex, no joint or no triangle, or an index points past its vertices (the GPU would read out
    // of bounds). Sub-mesh ranges running past the index list are cut to it.
    static bool spawn(ecs::Registry& registry, ecs::Entity entity, rhi::Device* device, core::AssetManager* assets,
                      const RigSpawnDefaults& defaults, const asset::SkinData& skin,
                      std::shared_ptr<asset::AnimationLibrary> library, const std::string& startClip);

    // A new material with "diffuse", "normal" and "roughness" set; an empty path, a null asset
    // manager or a texture that fails to load takes the defaults' texture. Roughness paths are read
    // as glTF metallic-roughness images when the flag is set. No "detailNormal" slot.
    static std::shared_ptr<rhi::Material> makeMaterialFor(core::AssetManager* assets, const RigSpawnDefaults& defaults,
                                                          const std::string& diffusePath,
                                                          const std::string& normalPath,
                                                          const std::string& roughnessPath,
                                                          bool roughnessIsGltfMetallicRoughness);
};

} // namespace vendrel::systems

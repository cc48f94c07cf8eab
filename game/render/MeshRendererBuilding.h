#pragma once

// The one way spawners turn a mesh into something the forward renderer draws: device buffers for the
// vertices, indices and per-entity uniform block, one fresh material per sub-mesh (never shared between
// renderers, so retexturing one entity leaves the others alone), and a bounding radius that fits the
// model. Spawn-time only; game thread only.
//
// Failures never stop a spawn: a mesh that cannot be loaded or has no vertex yields a renderer without
// buffers (the renderer skips it), and a texture that cannot be loaded yields the fallback. Nothing is
// logged here; the loaders log their own failures.

#include "engine/core/MeshData.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Entity.h"
#include "game/render/GameContext.h"

#include <memory>
#include <string>

namespace vendrel::quoravel {

namespace detail {

// What a material gets for a slot whose path is empty or fails to load. `detailNormal` is optional:
// when set, every material made here also gets it in "detailNormal"; when empty that slot stays unset.
struct SubMeshFallbackTextures {
    std::shared_ptr<rhi::Texture> diffuse;
    std::shared_ptr<rhi::Texture> normal;
    std::shared_ptr<rhi::Texture> roughness;
    std::shared_ptr<rhi::Texture> detailNormal;
};

// A renderer holding the mesh on the device (vertex, index and a 62496-byte uniform buffer), without
// material. A null device, a mesh without vertices, or an index past the last vertex (which the GPU
// would read out of bounds) gives a renderer without buffers.
ecs::MeshRenderer uploadMeshRenderer(rhi::Device* device, const core::MeshData& mesh);

// One new material per sub-mesh range, in range order, each with its range as a SubMeshDraw; the
// renderer's own material is the first one's. Without ranges: one material of the fallbacks for the
// whole index list. Roughness images are read as glTF metallic-roughness images. A range that runs
// past the index list is cut to it (or dropped when it starts past it).
void applySubMeshMaterials(ecs::MeshRenderer& renderer, core::AssetManager* assets, const core::MeshData& mesh,
                           const SubMeshFallbackTextures& fallbacks);

// The complete renderer of a model file, its bounding radius the distance of the farthest vertex from
// the model's origin. The default renderer (no buffers, radius 1.5) when the mesh cannot be had.
ecs::MeshRenderer buildMeshRenderer(GameContext& context, const std::string& meshPath,
                                    const SubMeshFallbackTextures& fallbacks);

// One level of detail of an instanced batch, built like a renderer over the context's fallbacks; all
// fields empty when the mesh cannot be had. `boundingRadius` belongs to the intermediate renderer only:
// a level of detail has no radius, so the caller keeps its own.
ecs::VegetationLodMesh loadLodMesh(GameContext& context, const char* meshPath, float boundingRadius);

} // namespace detail

// Sets each non-null handle into its slot ("diffuse", "normal", "roughness") of the renderer's material
// and of every sub-mesh material; a null handle leaves its slot alone.
void overrideMeshRendererTextures(ecs::MeshRenderer& renderer, const std::shared_ptr<rhi::Texture>& diffuse,
                                  const std::shared_ptr<rhi::Texture>& normal,
                                  const std::shared_ptr<rhi::Texture>& roughness);

// A new entity with a default Transform and the renderer of the model over the context's fallbacks, even
// when that renderer is empty (the held-gear attachment moves it every frame). 0 when the context has no
// registry or the registry has no free entity (the registry logs that).
ecs::Entity spawnHeldGearEntity(GameContext& context, const char* meshPath);

} // namespace vendrel::quoravel

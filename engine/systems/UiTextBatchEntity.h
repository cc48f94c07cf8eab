#pragma once

// The ECS entity behind one UI draw layer: a MeshRenderer whose vertex and index buffers hold
// kUiLayerMaxQuads quads.

#include "engine/ecs/Registry.h"
#include "engine/rhi/Device.h"

#include <cstdint>
#include <memory>

namespace vendrel::systems {

// Byte sizes of a layer's buffers.
inline constexpr uint64_t kUiLayerVertexBufferBytes = 2048ull * 4 * 88; // 720896, kUiLayerMaxQuads
inline constexpr uint64_t kUiLayerIndexBufferBytes = 2048ull * 6 * 4;   // 49152

// Creates an entity with a MeshRenderer for a UI layer: a 720896-byte vertex buffer (rewritten each
// frame by UITextSystem::endFrame), a 49152-byte index buffer of its own, filled once with the quad
// pattern (4q, 4q+1, 4q+2, 4q+2, 4q+3, 4q), the renderer's per-entity uniform buffer, index count 0,
// and a new material: "diffuse" = atlasTexture, "normal" = normal or else normalFallback, "roughness" =
// roughness or else roughnessFallback. textPass selects isText, otherwise isUi with uiSortOrder.
// MeshRenderer must be registered in `registry`. Returns the entity, or 0 with one ERROR line when
// there is no device or the entity or its component cannot be made (nothing is left behind).
ecs::Entity createUiTextBatchEntity(ecs::Registry& registry, rhi::Device* device,
                                    std::shared_ptr<rhi::Texture> atlasTexture,
                                    std::shared_ptr<rhi::Texture> normalFallback,
                                    std::shared_ptr<rhi::Texture> roughnessFallback,
                                    std::shared_ptr<rhi::Texture> normal, bool textPass,
                                    std::shared_ptr<rhi::Texture> roughness, int uiSortOrder);

} // namespace vendrel::systems

/*
 * Fills one UI layer's vertex list with quads and sends it to the layer's batch entity.
 * initWithSharedAtlas stores the atlas and creates the entity. The three draw methods pass their
 * arguments to the quad builders, which append four vertices per quad to `vertices`. endFrame
 * uploads the list and turns its length into an index count. Emptying `vertices` between frames is
 * the owner's job.
 */
#include "engine/systems/UITextSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/UiTextBatchEntity.h"
#include "engine/systems/UiTextLayout.h"

#include <algorithm>
#include <string>

namespace vendrel::systems {

void UITextSystem::initWithSharedAtlas(ecs::Registry& registry, rhi::Device* device,
                                       const core::FontAtlas& sharedAtlas, std::shared_ptr<rhi::Texture> atlasTexture,
                                       std::shared_ptr<rhi::Texture> normalFallback,
                                       std::shared_ptr<rhi::Texture> roughnessFallback,
                                       std::shared_ptr<rhi::Texture> normal, bool textPass,
                                       std::shared_ptr<rhi::Texture> roughness, int uiSortOrder)
{
    // The atlas is kept for drawText's glyph lookups; the textures are moved into the new entity.
    atlas = sharedAtlas;
    batchEntity = createUiTextBatchEntity(registry, device, std::move(atlasTexture), std::move(normalFallback),
                                          std::move(roughnessFallback), std::move(normal), textPass,
                                          std::move(roughness), uiSortOrder);
}

void UITextSystem::drawRect(float x, float y, float w, float h, const core::Vec3& colour, uint32_t screenWidth,
                            uint32_t screenHeight, float alpha, bool keepRadius, float radius, float border)
{
    if (batchEntity == 0 || screenWidth == 0 || screenHeight == 0) {
        return;
    }
    appendUiRectQuad(vertices, x, y, w, h, colour, screenWidth, screenHeight, alpha, keepRadius, radius, border);
}

void UITextSystem::drawCircle(float cx, float cy, float r, const core::Vec3& colour, uint32_t screenWidth,
                              uint32_t screenHeight, float alpha)
{
    if (batchEntity == 0 || screenWidth == 0 || screenHeight == 0) {
        return;
    }
    appendUiCircleQuad(vertices, cx, cy, r, colour, screenWidth, screenHeight, alpha);
}

void UITextSystem::drawText(std::string_view utf8, float x, float y, float size, const core::Vec3& colour,
                            uint32_t screenWidth, uint32_t screenHeight, float alpha)
{
    if (batchEntity == 0 || screenWidth == 0 || screenHeight == 0) {
        return;
    }
    appendUiTextGlyphQuads(vertices, atlas, kUiLayerMaxQuads, utf8, x, y, size, colour, screenWidth, screenHeight,
                           alpha);
}

void UITextSystem::endFrame(ecs::Registry& registry, rhi::Device* device)
{
    if (batchEntity == 0) {
        return;
    }
    // Checked before the device, so a lost MeshRenderer disables the layer even in a frame with no
    // device.
    if (!registry.hasComponent<ecs::MeshRenderer>(batchEntity)) {
        core::Logger::log(core::LogLevel::Error, "UITextSystem: layer entity " + std::to_string(batchEntity) +
                                                     " has no MeshRenderer; layer disabled");
        batchEntity = 0;
        return;
    }
    // With no device nothing is uploaded, and indexCount keeps its earlier value.
    if (!device) {
        core::Logger::log(core::LogLevel::Error, "UITextSystem: endFrame without a device");
        return;
    }
    ecs::MeshRenderer& mesh = registry.getComponent<ecs::MeshRenderer>(batchEntity);
    const uint64_t bytes = uint64_t{vertices.size()} * sizeof(core::Vertex);
    // An empty frame zeroes the count, so the old buffer contents are not drawn again.
    if (bytes == 0) {
        mesh.indexCount = 0;
        return;
    }
    // The upload is capped at the vertex buffer's byte size.
    const uint64_t uploaded = std::min(bytes, kUiLayerVertexBufferBytes);
    device->updateBuffer(mesh.vertexBuffer.get(), vertices.data(), uploaded, 0);
    // Six indices per four-vertex quad: 10 quads are 40 vertices and 60 indices. Integer division
    // drops any trailing partial quad.
    mesh.indexCount = static_cast<uint32_t>(uploaded / sizeof(core::Vertex) / 4 * 6);
}

} // namespace vendrel::systems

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
    atlas = sharedAtlas;
    if (batchEntity != 0 && registry.isAlive(batchEntity)) {
        registry.destroyEntity(batchEntity);
    }
    batchEntity = createUiTextBatchEntity(registry, device, std::move(atlasTexture), std::move(normalFallback),
                                          std::move(roughnessFallback), std::move(normal), textPass,
                                          std::move(roughness), uiSortOrder);
    vertexBufferQuads = kUiLayerInitialQuads;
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
    if (!registry.hasComponent<ecs::MeshRenderer>(batchEntity)) {
        core::Logger::log(core::LogLevel::Error, "UITextSystem: layer entity " + std::to_string(batchEntity) +
                                                     " has no MeshRenderer; layer disabled");
        batchEntity = 0;
        return;
    }
    if (!device) {
        core::Logger::log(core::LogLevel::Error, "UITextSystem: endFrame without a device");
        return;
    }
    ecs::MeshRenderer& mesh = registry.getComponent<ecs::MeshRenderer>(batchEntity);
    const uint64_t bytes = uint64_t{vertices.size()} * sizeof(core::Vertex);
    if (bytes == 0) {
        mesh.indexCount = 0;
        return;
    }
    const uint32_t quads = static_cast<uint32_t>(std::min<size_t>(vertices.size() / 4, kUiLayerMaxQuads));
    if (quads > vertexBufferQuads) {
        uint32_t grown = std::max(vertexBufferQuads, kUiLayerInitialQuads);
        while (grown < quads) {
            grown *= 2;
        }
        grown = std::min(grown, kUiLayerMaxQuads);
        // The old buffer stays alive until the frames in flight that read it are done.
        std::shared_ptr<rhi::Buffer> larger(
            device->createBuffer(uint64_t{grown} * 4 * sizeof(core::Vertex), rhi::BufferUsage::Vertex));
        if (larger) {
            mesh.vertexBuffer = std::move(larger);
            vertexBufferQuads = grown;
        }
    }
    const uint64_t capacity = uint64_t{vertexBufferQuads} * 4 * sizeof(core::Vertex);
    const uint64_t uploaded = bytes < capacity ? bytes : capacity;
    device->updateBuffer(mesh.vertexBuffer.get(), vertices.data(), uploaded, 0);
    mesh.indexCount = static_cast<uint32_t>(uploaded / sizeof(core::Vertex) / 4 * 6);
}

} // namespace vendrel::systems

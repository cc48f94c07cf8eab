/*
 * Builds the ECS entity of one UI draw layer: a material from the given textures, then a
 * MeshRenderer whose device buffers are sized for kUiLayerMaxQuads quads. The index buffer is
 * filled once here with the two-triangle pattern of every quad slot, so drawing n quads only needs
 * a vertex upload and an index count of 6n. Each failure logs one ERROR line and returns 0. An
 * entity whose component did not attach is destroyed before returning.
 */
#include "engine/systems/UiTextBatchEntity.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/renderer/UniformData.h"
#include "engine/systems/UiQuadBuilders.h"

#include <memory>
#include <vector>

namespace vendrel::systems {

// The header's literal byte sizes must match the quad limit and the Vertex layout; if Vertex
// changes size or the limit changes, the build stops here instead of the buffers being undersized.
static_assert(kUiLayerVertexBufferBytes == uint64_t{kUiLayerMaxQuads} * 4 * sizeof(core::Vertex));
static_assert(kUiLayerIndexBufferBytes == uint64_t{kUiLayerMaxQuads} * 6 * sizeof(uint32_t));

namespace {

// Quad q uses vertices 4q..4q+3 as triangles 0-1-2 and 2-3-0; for example, quad 1 gives 4, 5, 6,
// 6, 7, 4.
std::vector<uint32_t> quadIndexPattern()
{
    // The count is computed in 64 bits; 2048 quads give 12288 indices.
    std::vector<uint32_t> indices(uint64_t{kUiLayerMaxQuads} * 6);
    for (uint32_t q = 0; q < kUiLayerMaxQuads; ++q) {
        const uint32_t base = 4 * q;
        uint32_t* out = indices.data() + uint64_t{q} * 6;
        out[0] = base;
        out[1] = base + 1;
        out[2] = base + 2;
        out[3] = base + 2;
        out[4] = base + 3;
        out[5] = base;
    }
    return indices;
}

} // namespace

ecs::Entity createUiTextBatchEntity(ecs::Registry& registry, rhi::Device* device,
                                    std::shared_ptr<rhi::Texture> atlasTexture,
                                    std::shared_ptr<rhi::Texture> normalFallback,
                                    std::shared_ptr<rhi::Texture> roughnessFallback,
                                    std::shared_ptr<rhi::Texture> normal, bool textPass,
                                    std::shared_ptr<rhi::Texture> roughness, int uiSortOrder)
{
    // This returns before the material or the entity exists, so there is nothing to undo.
    if (!device) {
        core::Logger::log(core::LogLevel::Error, "UITextSystem: cannot create a UI layer without a device");
        return 0;
    }

    auto material = std::make_shared<rhi::Material>();
    material->setTexture("diffuse", std::move(atlasTexture));
    // A null override falls back to the fallback texture; the unused pointer is released with the
    // by-value parameter.
    material->setTexture("normal", normal ? std::move(normal) : std::move(normalFallback));
    material->setTexture("roughness", roughness ? std::move(roughness) : std::move(roughnessFallback));

    const ecs::Entity entity = registry.createEntity();
    if (entity == 0) {
        core::Logger::log(core::LogLevel::Error, "UITextSystem: no entity for a UI layer");
        return 0;
    }

    ecs::MeshRenderer mesh;
    mesh.vertexBuffer.reset(device->createBuffer(kUiLayerVertexBufferBytes, rhi::BufferUsage::Vertex));
    const std::vector<uint32_t> indices = quadIndexPattern();
    mesh.indexBuffer.reset(device->createBuffer(kUiLayerIndexBufferBytes, rhi::BufferUsage::Index));
    device->updateBuffer(mesh.indexBuffer.get(), indices.data(), kUiLayerIndexBufferBytes, 0);
    mesh.uniformBuffer.reset(device->createBuffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform));
    // With zero indices the layer draws nothing until its vertices are written and a count is set.
    mesh.indexCount = 0;
    mesh.material = std::move(material);
    // Exactly one of isText and isUi is set.
    mesh.isText = textPass;
    mesh.isUi = !textPass;
    mesh.uiSortOrder = uiSortOrder;
    registry.addComponent(entity, std::move(mesh));

    // This check after adding is what detects an unregistered component type.
    if (!registry.hasComponent<ecs::MeshRenderer>(entity)) {
        // The registry has already said why; drop the bare entity rather than hand out a layer that
        // would write into the shared default MeshRenderer.
        registry.destroyEntity(entity);
        core::Logger::log(core::LogLevel::Error, "UITextSystem: MeshRenderer is not registered; no UI layer created");
        return 0;
    }
    return entity;
}

} // namespace vendrel::systems

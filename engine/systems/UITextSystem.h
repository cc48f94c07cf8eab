#pragma once

// One UI draw layer, drawn in immediate mode: each frame its owner empties `vertices` (keeping the
// capacity), widgets append quads, and endFrame uploads them once into the layer's batch entity,
// which the renderer draws in its UI pass (or its text pass). Game thread only.

#include "engine/core/FontAtlas.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/Device.h"
#include "engine/systems/UiTextBatchEntity.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vendrel::systems {

class UITextSystem {
public:
    // The layer's entity; 0 until initWithSharedAtlas succeeds, and then every draw and endFrame do
    // nothing.
    ecs::Entity batchEntity = 0;
    // Shared with the owner's other layers; used for glyphs, measuring and wrapping.
    core::FontAtlas atlas;
    // This frame's quads, four vertices each, in append order.
    std::vector<core::Vertex> vertices;

    // Shares `atlas` and creates the batch entity (see createUiTextBatchEntity). `vertices` is kept,
    // and an earlier entity is left alone: whoever initialises a layer again destroys the old one.
    void initWithSharedAtlas(ecs::Registry& registry, rhi::Device* device, const core::FontAtlas& sharedAtlas,
                             std::shared_ptr<rhi::Texture> atlasTexture, std::shared_ptr<rhi::Texture> normalFallback,
                             std::shared_ptr<rhi::Texture> roughnessFallback, std::shared_ptr<rhi::Texture> normal,
                             bool textPass, std::shared_ptr<rhi::Texture> roughness, int uiSortOrder);

    // Draws append nothing without a batch entity or while the screen width or height is 0.
    void drawRect(float x, float y, float w, float h, const core::Vec3& colour, uint32_t screenWidth,
                  uint32_t screenHeight, float alpha = 1.0f, bool keepRadius = false, float radius = 0.0f,
                  float border = 0.0f);
    void drawCircle(float cx, float cy, float r, const core::Vec3& colour, uint32_t screenWidth, uint32_t screenHeight,
                    float alpha = 1.0f);
    // y is the baseline, size the line height in pixels; glyphs stop once the layer holds
    // kUiLayerMaxQuads quads.
    void drawText(std::string_view utf8, float x, float y, float size, const core::Vec3& colour, uint32_t screenWidth,
                  uint32_t screenHeight, float alpha = 1.0f);

    // Uploads the frame's quads at offset 0 of the entity's vertex buffer and sets its index count:
    // at most kUiLayerMaxQuads quads are drawn (later ones stay in `vertices` undrawn); an empty list
    // uploads nothing and draws nothing. A layer whose entity has lost its MeshRenderer (destroyed
    // elsewhere) logs one ERROR line and goes back to uninitialised.
    void endFrame(ecs::Registry& registry, rhi::Device* device);
};

} // namespace vendrel::systems

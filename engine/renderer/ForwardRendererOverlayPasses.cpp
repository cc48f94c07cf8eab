/*
 * Draws world text, UI layers, instanced sprites and cursors. Each pass scans all MeshRenderers,
 * keeps those its drawsAs predicate accepts and binds the full state for each draw. renderUIPass
 * collects UI layers into the member uiLayerDrawOrder, sorts them by uiSortOrder and draws the
 * model preview once, at its own sort order among them. renderHudPasses runs the UI, sprite and
 * cursor passes in that order, while renderSpriteInstancedPass and renderCursorPass run the latter
 * two alone.
 */
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Pipeline.h"

namespace vendrel::renderer {

// Overlays inside the scene render pass, after the transparent pass: world text, the UI layers in
// sort order (with the model preview slotted between them), instanced sprites, then the cursor. Their
// pipelines neither test nor write depth, so pass order is paint order.

namespace {

bool hasGeometry(const ecs::MeshRenderer& renderer)
{
    // Without its own buffers a draw would reuse whatever the previous draw left bound.
    return renderer.vertexBuffer && renderer.indexBuffer;
}

// Each predicate also requires a non-zero count and geometry, so empty meshes are skipped.
bool drawsAsText(const ecs::MeshRenderer& renderer)
{
    return renderer.isText && renderer.uniformBuffer && renderer.indexCount > 0 && hasGeometry(renderer);
}

// Cursors are excluded here, so a renderer flagged both isUi and isCursor is drawn once, in the
// cursor pass, after the UI layers.
bool drawsAsUiLayer(const ecs::MeshRenderer& renderer)
{
    return renderer.isUi && !renderer.isCursor && renderer.uniformBuffer && renderer.indexCount > 0 &&
           hasGeometry(renderer);
}

bool drawsAsCursor(const ecs::MeshRenderer& renderer)
{
    return renderer.isCursor && renderer.uniformBuffer && renderer.indexCount > 0 && hasGeometry(renderer);
}

bool drawsAsSprites(const ecs::MeshRenderer& renderer)
{
    return renderer.isSpriteInstanced && renderer.spriteInstanceBuffer && renderer.spriteInstanceCount > 0 &&
           hasGeometry(renderer);
}

// Text, UI layers and the cursor share one binding shape; each draw rebinds its pipeline.
void drawOverlayMesh(rhi::CommandBuffer* commandBuffer, rhi::Pipeline* pipeline, rhi::Texture* shadowMap,
                     const ecs::MeshRenderer& renderer)
{
    commandBuffer->bindPipeline(pipeline);
    commandBuffer->bindTexture(1, shadowMap);
    commandBuffer->bindUniformBuffer(0, renderer.uniformBuffer.get(), 0, sizeof(UniformData));
    commandBuffer->bindVertexBuffer(renderer.vertexBuffer.get(), 0, 0);
    commandBuffer->bindIndexBuffer(renderer.indexBuffer.get(), 0);
    if (renderer.material) {
        commandBuffer->bindMaterial(renderer.material.get());
    }
    commandBuffer->drawIndexed(renderer.indexCount, 1, 0, 0, 0);
}

// Looks up the material's "diffuse" entry and returns null when there is no material or no such
// texture.
rhi::Texture* diffuseTextureOf(const ecs::MeshRenderer& renderer)
{
    if (!renderer.material) {
        return nullptr;
    }
    const auto found = renderer.material->textures.find("diffuse");
    return found == renderer.material->textures.end() ? nullptr : found->second.get();
}

} // namespace

void ForwardRenderer::renderTextPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    if (!gpu.textPipeline || !renderers) {
        return;
    }
    for (const ecs::MeshRenderer& renderer : renderers->components) {
        if (drawsAsText(renderer)) {
            drawOverlayMesh(commandBuffer, gpu.textPipeline.get(), gpu.shadowMap.get(), renderer);
        }
    }
}

// Sprites need their own pipeline, while cursors reuse the UI pipeline.
void ForwardRenderer::renderHudPasses(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    renderUIPass(commandBuffer, registry);
    if (gpu.spriteInstancedPipeline) {
        drawSpriteInstances(commandBuffer, registry);
    }
    if (gpu.uiPipeline) {
        drawCursors(commandBuffer, registry);
    }
}

void ForwardRenderer::renderUIPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    // Without the UI pipeline, the model preview is skipped as well.
    if (!gpu.uiPipeline) {
        return;
    }
    uiLayerDrawOrder.clear();
    if (ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>()) {
        for (const ecs::MeshRenderer& renderer : renderers->components) {
            if (drawsAsUiLayer(renderer)) {
                uiLayerDrawOrder.push_back(&renderer);
            }
        }
    }
    // Insertion sort: stable (equal sort orders keep dense order), allocation-free, and the HUD has
    // only a few dozen layers.
    for (size_t i = 1; i < uiLayerDrawOrder.size(); ++i) {
        const ecs::MeshRenderer* layer = uiLayerDrawOrder[i];
        size_t j = i;
        // The strict less-than keeps equal orders in dense order; orders 3, 1, 3 sort to 1, 3, 3
        // with the two 3s in their original order.
        while (j > 0 && layer->uiSortOrder < uiLayerDrawOrder[j - 1]->uiSortOrder) {
            uiLayerDrawOrder[j] = uiLayerDrawOrder[j - 1];
            --j;
        }
        uiLayerDrawOrder[j] = layer;
    }

    // The preview is drawn only when it is enabled and has something to draw.
    bool previewPending = uiModelPreviewRequest.enabled && !uiModelPreviewDrawList.empty();
    for (const ecs::MeshRenderer* layer : uiLayerDrawOrder) {
        // The preview goes before the first layer with a strictly greater order, so layers of
        // equal order draw beneath it; layers 0, 5 and 10 with the preview at 5 draw as 0, 5,
        // preview, 10.
        if (previewPending && layer->uiSortOrder > uiModelPreviewRequest.uiSortOrder) {
            profiler.begin(commandBuffer, ProfiledPass::UiModelPreview);
            renderUiModelPreview(commandBuffer, registry);
            profiler.end(commandBuffer, ProfiledPass::UiModelPreview);
            previewPending = false;
        }
        drawOverlayMesh(commandBuffer, gpu.uiPipeline.get(), gpu.shadowMap.get(), *layer);
    }
    // When no later layer exists, including when there are no layers at all, the preview draws on
    // top of them.
    if (previewPending) {
        profiler.begin(commandBuffer, ProfiledPass::UiModelPreview);
        renderUiModelPreview(commandBuffer, registry);
        profiler.end(commandBuffer, ProfiledPass::UiModelPreview);
    }
    uiLayerDrawOrder.clear(); // the pointers die with this walk
}

void ForwardRenderer::renderSpriteInstancedPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    if (gpu.spriteInstancedPipeline) {
        drawSpriteInstances(commandBuffer, registry);
    }
}

void ForwardRenderer::drawSpriteInstances(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    if (!renderers) {
        return;
    }
    for (const ecs::MeshRenderer& renderer : renderers->components) {
        if (!drawsAsSprites(renderer)) {
            continue;
        }
        commandBuffer->bindPipeline(gpu.spriteInstancedPipeline.get());
        // The diffuse texture is bound only when the material has one.
        if (rhi::Texture* diffuse = diffuseTextureOf(renderer)) {
            commandBuffer->bindTexture(0, diffuse);
        }
        commandBuffer->bindVertexBuffer(renderer.vertexBuffer.get(), 0, 0);
        // The second vertex stream carries per-instance data at kSpriteInstanceBinding, and the
        // draw repeats the mesh spriteInstanceCount times.
        commandBuffer->bindVertexBuffer(renderer.spriteInstanceBuffer.get(), 0, rhi::kSpriteInstanceBinding);
        commandBuffer->bindIndexBuffer(renderer.indexBuffer.get(), 0);
        commandBuffer->drawIndexed(renderer.indexCount, renderer.spriteInstanceCount, 0, 0, 0);
    }
}

void ForwardRenderer::renderCursorPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    if (gpu.uiPipeline) {
        drawCursors(commandBuffer, registry);
    }
}

void ForwardRenderer::drawCursors(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    if (!renderers) {
        return;
    }
    for (const ecs::MeshRenderer& renderer : renderers->components) {
        if (drawsAsCursor(renderer)) {
            drawOverlayMesh(commandBuffer, gpu.uiPipeline.get(), gpu.shadowMap.get(), renderer);
        }
    }
}

} // namespace vendrel::renderer

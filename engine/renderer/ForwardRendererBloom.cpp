/*
 * Records the end of a frame's post-processing. An optional bloom glow is built by ping-ponging
 * between two textures, then a composite pass combines scene color, glow and color-grade
 * parameters into the target. renderBloom sets the order: the glow passes (or a clear of the glow
 * texture) run first, then a color-grade upload if one is flagged, then the composite, with a
 * profiler span around each stage. Every pass clears its target to opaque black and then draws the
 * same indexed fullscreen quad.
 */
#include "engine/renderer/ForwardRenderer.h"

namespace vendrel::renderer {

void ForwardRenderer::drawFullscreenQuad(rhi::CommandBuffer* commandBuffer)
{
    // The vertex and index buffers are rebound on every call, so callers need not leave any buffer
    // bound before drawing.
    commandBuffer->bindVertexBuffer(gpu.fullscreenQuadVertices.get(), 0, 0);
    commandBuffer->bindIndexBuffer(gpu.fullscreenQuadIndices.get(), 0);
    // Six indices and one instance draw the quad's two triangles.
    commandBuffer->drawIndexed(6, 1, 0, 0, 0);
}

void ForwardRenderer::renderBloom(rhi::CommandBuffer* commandBuffer, rhi::Texture* target)
{
    if (bloomEnabled) {
        renderBloomGlow(commandBuffer);
    } else {
        // Only clears the glow the composite adds.
        commandBuffer->beginRenderPass(gpu.bloomTargetA.get(), nullptr, nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
        commandBuffer->endRenderPass();
    }
    // Grade parameters are uploaded only when flagged, and the flag is cleared after the upload,
    // so an unchanged grade costs no upload in later frames.
    if (colorGradeDirty) {
        const ColorGradeParams grade = activeColorGradeParams();
        device->updateBuffer(gpu.colorGradeBuffer.get(), &grade, sizeof grade, 0);
        colorGradeDirty = false;
    }
    profiler.begin(commandBuffer, ProfiledPass::Composite);
    // The composite always samples bloomTargetA, which holds either the finished glow or the black
    // clear above, so it must come after the bloom branch.
    compositeSceneColor(commandBuffer, target, gpu.sceneColorTarget.get(), gpu.bloomTargetA.get(),
                        gpu.colorGradeBuffer.get());
    profiler.end(commandBuffer, ProfiledPass::Composite);
}

// The post passes do not test their pipelines: a missing one still clears its target, and its
// binds and draw record nothing on the device.
void ForwardRenderer::renderBloomGlow(rhi::CommandBuffer* commandBuffer)
{
    struct Step {
        rhi::Texture* target;
        rhi::Pipeline* pipeline;
        rhi::Texture* input;
    };
    // The steps ping-pong: bright pass scene→A, horizontal blur A→B, vertical blur B→A. This
    // leaves the final glow in A, which is where the composite reads it.
    const Step steps[3] = {
        {gpu.bloomTargetA.get(), gpu.bloomBrightPipeline.get(), gpu.sceneColorTarget.get()},
        {gpu.bloomTargetB.get(), gpu.bloomBlurHPipeline.get(), gpu.bloomTargetA.get()},
        {gpu.bloomTargetA.get(), gpu.bloomBlurVPipeline.get(), gpu.bloomTargetB.get()},
    };
    profiler.begin(commandBuffer, ProfiledPass::BloomBright);
    for (const Step& step : steps) {
        // Comparing addresses finds the start of the second step, so the BloomBright span covers
        // only the bright pass and BloomBlur covers both blur steps.
        if (&step == &steps[1]) {
            profiler.end(commandBuffer, ProfiledPass::BloomBright);
            profiler.begin(commandBuffer, ProfiledPass::BloomBlur);
        }
        commandBuffer->beginRenderPass(step.target, nullptr, nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
        commandBuffer->bindPipeline(step.pipeline);
        commandBuffer->bindTexture(0, step.input);
        drawFullscreenQuad(commandBuffer);
        commandBuffer->endRenderPass();
    }
    profiler.end(commandBuffer, ProfiledPass::BloomBlur);
}

void ForwardRenderer::clearBloomGlow(rhi::CommandBuffer* commandBuffer)
{
    commandBuffer->beginRenderPass(gpu.bloomTargetA.get(), nullptr, nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
    commandBuffer->endRenderPass();
}

void ForwardRenderer::compositeSceneColor(rhi::CommandBuffer* commandBuffer, rhi::Texture* target,
                                          rhi::Texture* scene, rhi::Texture* bloom, rhi::Buffer* gradeBuffer)
{
    commandBuffer->beginRenderPass(target, nullptr, nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
    commandBuffer->bindPipeline(gpu.compositePipeline.get());
    commandBuffer->bindTexture(0, scene);
    commandBuffer->bindTexture(1, bloom);
    // Slot 0 takes the scene, slot 1 the glow and slot 2 the grade uniforms, bound from offset 0
    // over kColorGradeBufferBytes.
    commandBuffer->bindUniformBuffer(2, gradeBuffer, 0, kColorGradeBufferBytes);
    drawFullscreenQuad(commandBuffer);
    commandBuffer->endRenderPass();
}

} // namespace vendrel::renderer

#include "engine/renderer/ForwardRenderer.h"

namespace vendrel::renderer {

// Runs every frame, so with casting off (or no casters) the map holds only the cleared depth.
void ForwardRenderer::renderShadowPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& /*registry*/,
                                       const ShadowCasterView& /*view*/)
{
    commandBuffer->beginRenderPass(nullptr, gpu.shadowMap.get(), nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
    commandBuffer->endRenderPass();
}

} // namespace vendrel::renderer

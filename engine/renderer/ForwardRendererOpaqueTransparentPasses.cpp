#include "engine/renderer/ForwardRenderer.h"

namespace vendrel::renderer {

// Scene passes inside the scene render pass; they draw nothing yet.
void ForwardRenderer::renderSkyPass(rhi::CommandBuffer* /*commandBuffer*/, ecs::Registry& /*registry*/) {}

void ForwardRenderer::renderOpaquePass(rhi::CommandBuffer* /*commandBuffer*/, ecs::Registry& /*registry*/,
                                       const ViewFrustum& /*frustum*/)
{
}

void ForwardRenderer::renderTransparentPass(rhi::CommandBuffer* /*commandBuffer*/, ecs::Registry& /*registry*/,
                                            const ViewFrustum& /*frustum*/)
{
}

} // namespace vendrel::renderer

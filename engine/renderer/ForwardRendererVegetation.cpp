#include "engine/renderer/ForwardRenderer.h"

namespace vendrel::renderer {

// Instanced vegetation; nothing is drawn yet.
void ForwardRenderer::updateVegetationUniforms(ecs::Registry& /*registry*/) {}

void ForwardRenderer::renderVegetationPass(rhi::CommandBuffer* /*commandBuffer*/, ecs::Registry& /*registry*/,
                                           const ViewFrustum& /*frustum*/)
{
}

} // namespace vendrel::renderer

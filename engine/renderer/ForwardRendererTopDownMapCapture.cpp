#include "engine/renderer/ForwardRenderer.h"

namespace vendrel::renderer {

// Top-down map capture; no region can be set yet, so no capture is ever due.
bool ForwardRenderer::shouldCaptureTopDownMapThisFrame(ecs::Registry& /*registry*/) { return false; }

void ForwardRenderer::renderTopDownMapCaptureFrame(rhi::CommandBuffer* commandBuffer, ecs::Registry& /*registry*/,
                                                   rhi::Texture* /*swapchainTexture*/, uint32_t /*width*/,
                                                   uint32_t /*height*/, float /*elapsedSeconds*/,
                                                   float /*timeOfDay*/)
{
    device->submitAndPresent(commandBuffer);
}

} // namespace vendrel::renderer

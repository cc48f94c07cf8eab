#include "engine/renderer/ForwardRenderer.h"

namespace vendrel::renderer {

// Text, UI, sprite and cursor passes; nothing is drawn yet.
void ForwardRenderer::renderTextPass(rhi::CommandBuffer* /*commandBuffer*/, ecs::Registry& /*registry*/) {}

void ForwardRenderer::renderHudPasses(rhi::CommandBuffer* /*commandBuffer*/, ecs::Registry& /*registry*/) {}

} // namespace vendrel::renderer

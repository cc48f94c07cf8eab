#include "engine/renderer/ForwardRenderer.h"

namespace vendrel::renderer {

// UI model previews; none are requested yet.
void ForwardRenderer::updateUiModelPreviewUniforms(ecs::Registry& /*registry*/, uint32_t /*width*/,
                                                   uint32_t /*height*/)
{
}

} // namespace vendrel::renderer

#include "engine/renderer/ForwardRenderer.h"

#include <cstring>

namespace vendrel::renderer {

void uploadUniformDataRanges(rhi::Device& device, rhi::Buffer* buffer, const UniformData& data,
                             const UniformDataUploadRanges& ranges)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&data);
    device.updateBuffer(buffer, bytes + ranges.firstOffset, ranges.firstSize, ranges.firstOffset);
    device.updateBuffer(buffer, bytes + ranges.secondOffset, ranges.secondSize, ranges.secondOffset);
}

// Allocates the one CPU block and writes the frame-wide head; per-entity uploads come with the passes
// that draw entities.
void ForwardRenderer::updateEntityUniforms(ecs::Registry& /*registry*/, const FrameCamera& camera,
                                           const core::Mat4& lightSpace, const FrameLights& lights,
                                           float elapsedSeconds, float timeOfDay, float weatherIntensity,
                                           float rain)
{
    if (!uniformScratch) {
        uniformScratch = std::make_unique<UniformData>(); // zeros with identity matrices everywhere
    }
    UniformData& block = *uniformScratch;
    block.viewProjection = camera.projection * camera.view;
    block.lightSpace = lightSpace;
    block.cameraPosition = camera.position;
    const ColorGradeParams grade = activeColorGradeParams();
    block.ambientFactorBase = grade.extraConfig.w;
    block.ambientShadowFloor = grade.extraConfig.z;
    block.sunDirection = lights.sunTransform.position.normalize();
    block.sunColor = lights.sunLight.color * 1.5f;
    block.sunIntensity = lights.sunLight.intensity * 3.0f;
    block.timeAndWeather = {elapsedSeconds, timeOfDay, weatherIntensity, rain};
}

} // namespace vendrel::renderer

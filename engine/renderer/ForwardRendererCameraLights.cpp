#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/SceneCulling.h"

#include <cmath>

namespace vendrel::renderer {

// The frame's camera. For now: the fixed projection over an identity view (eye at the origin).
FrameCamera ForwardRenderer::resolveCamera(ecs::Registry& /*registry*/, uint32_t width, uint32_t height) const
{
    FrameCamera camera;
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float t = std::tan(0.5f * fieldOfViewDegrees * 0.017453292f);
    core::Mat4 projection;
    for (float& value : projection.m) {
        value = 0.0f;
    }
    projection.at(0, 0) = 1.0f / (aspect * t);
    projection.at(1, 1) = 1.0f / t;
    projection.at(2, 2) = kCameraFarPlane / (kCameraNearPlane - kCameraFarPlane);
    projection.at(3, 2) = -1.0f;
    projection.at(2, 3) = kCameraNearPlane * kCameraFarPlane / (kCameraNearPlane - kCameraFarPlane);
    camera.projection = projection;
    camera.frustum.tanHalfFovY = t;
    camera.frustum.aspect = aspect;
    return camera;
}

// The frame's lights. For now: the default sun and no point lights.
FrameLights ForwardRenderer::gatherLights(ecs::Registry& /*registry*/)
{
    pointLights.clear();
    return FrameLights{};
}

// The shadow pass's light-space matrix (ForwardRendererShadowPass).
core::Mat4 ForwardRenderer::computeLightSpaceMatrix(const core::Vec3& sunPosition,
                                                    const ViewFrustum& cameraFrustum) const
{
    return detail::computeShadowLightSpace(sunPosition, cameraFrustum, shadow);
}

} // namespace vendrel::renderer

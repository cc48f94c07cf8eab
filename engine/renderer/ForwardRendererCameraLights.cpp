/*
 * Prepares the forward renderer's per-frame camera and lighting inputs. resolveCamera builds the
 * view, projection and culling frustum from the drawn camera entity's transform. gatherLights
 * splits Light entities into one sun and a capped point-light list kept in the pointLights member.
 * cullLightsIntoClusters then uploads that list and assigns lights to clusters, either on the CPU
 * or in a compute pass, so gatherLights must run before it in each frame.
 */
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/SceneCulling.h"
#include "engine/renderer/ViewMatrices.h"

#include "engine/ecs/DrawnCamera.h"
#include "engine/ecs/View.h"

#include <cmath>

namespace vendrel::renderer {

namespace {

const core::Vec3 kWorldUp{0.0f, 1.0f, 0.0f};

} // namespace

FrameCamera ForwardRenderer::resolveCamera(ecs::Registry& registry, uint32_t width, uint32_t height) const
{
    // If drawnCameraEntity returns 0, the position, view and frustum orientation vectors keep
    // FrameCamera's default-constructed values; only the projection and the frustum shape are set
    // on every call.
    FrameCamera camera;
    core::Vec3 forward{1.0f, 0.0f, 0.0f};
    const ecs::Entity drawn = ecs::drawnCameraEntity(registry);
    const bool found = drawn != 0;
    if (found) {
        const ecs::Transform& transform = registry.getComponent<ecs::Transform>(drawn);
        const float pitch = transform.rotation.x;
        const float yaw = transform.rotation.y;
        camera.position = transform.position;
        // Rotation x is used as pitch and y as yaw, both in radians. Pitch 0, yaw 0 gives forward
        // (1,0,0), matching the fallback, and yaw π/2 gives (0,0,1).
        forward = {std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
        camera.view = lookAlongRightHanded(camera.position, forward, kWorldUp);
    }

    // A zero height falls back to aspect 1 instead of dividing by zero; 1920x1080 gives about
    // 1.78.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float t = tanHalfFovY(fieldOfViewDegrees);
    camera.projection = perspectiveRightHanded(t, aspect, kCameraNearPlane, kCameraFarPlane);

    ViewFrustum& frustum = camera.frustum;
    frustum.origin = camera.position;
    if (found) {
        frustum.forward = forward;
        // For forward (1,0,0), right = (0,0,1) and up = cross(right, forward) = (0,1,0).
        // Recomputing up this way makes it perpendicular to both right and forward.
        frustum.right = core::cross(forward, kWorldUp).normalize();
        frustum.up = core::cross(frustum.right, forward);
    }
    frustum.tanHalfFovY = t;
    frustum.aspect = aspect;
    frustum.nearPlane = kCameraNearPlane;
    frustum.farPlane = kCameraFarPlane;
    return camera;
}

FrameLights ForwardRenderer::gatherLights(ecs::Registry& registry)
{
    FrameLights lights;
    // pointLights is member state rebuilt from empty on every call, and cullLightsIntoClusters
    // uploads it later.
    pointLights.clear();
    ecs::View<ecs::Light, ecs::Transform>(registry).each(
        [&](ecs::Entity, ecs::Light& light, ecs::Transform& transform) {
            // Type 1 is taken as a point light and type 0 as the sun; other types are ignored.
            // Point lights past kMaxPointLights are dropped in view iteration order, and only the
            // first type-0 light seen becomes the sun.
            if (light.type == 1) {
                if (pointLights.size() < kMaxPointLights) {
                    pointLights.push_back(LightData{transform.position, light.range, light.color, light.intensity});
                }
            } else if (light.type == 0 && !lights.hasSun) {
                lights.sunLight = light;
                lights.sunTransform = transform;
                lights.hasSun = true;
            }
        });
    return lights;
}

void ForwardRenderer::cullLightsIntoClusters(rhi::CommandBuffer* commandBuffer, uint32_t width, uint32_t height,
                                             const core::Mat4& view)
{
    const uint32_t count = static_cast<uint32_t>(pointLights.size());
    // The light upload is skipped when there are no point lights, but the cluster parameters below
    // are still written on every call.
    if (count > 0) {
        device->updateBuffer(gpu.lightBuffer.get(), pointLights.data(), count * sizeof(LightData), 0);
    }
    const ClusterParams params = makeClusterParams(width, height, view, count);
    device->updateBuffer(gpu.clusterParamsBuffer.get(), &params, sizeof params, 0);
    // Without compute support, the CPU culler fills the grid and only its dirty range is uploaded.
    // This path returns before the command-buffer check, so it works with a null command buffer.
    if (!device->supportsComputeShaders()) {
        cpuCuller.cullLights(params, pointLights.data(), count);
        uploadClusterGridDirtyRange();
        return;
    }
    if (!commandBuffer) {
        return;
    }
    commandBuffer->beginComputePass();
    commandBuffer->bindComputePipeline(gpu.lightCullPipeline.get());
    commandBuffer->bindComputeBuffer(0, gpu.clusterParamsBuffer.get(), 0);
    commandBuffer->bindComputeBuffer(1, gpu.lightBuffer.get(), 0);
    commandBuffer->bindComputeBuffer(2, gpu.clusterBoundsBuffer.get(), 0);
    commandBuffer->bindComputeBuffer(3, gpu.clusterGridBuffer.get(), 0);
    // Workgroup counts round up so partial tiles are still covered: 30 tiles with a group size of
    // 8 gives (30+7)/8 = 4 groups. The z dimension dispatches kClusterZSlices as is.
    commandBuffer->dispatch((gpu.tilesX + kClusterWorkGroupSize - 1) / kClusterWorkGroupSize,
                            (gpu.tilesY + kClusterWorkGroupSize - 1) / kClusterWorkGroupSize, kClusterZSlices);
    commandBuffer->endComputePass();
}

// The shadow pass's light-space matrix (ForwardRendererShadowPass).
core::Mat4 ForwardRenderer::computeLightSpaceMatrix(const core::Vec3& sunPosition,
                                                    const ViewFrustum& cameraFrustum) const
{
    // Passes this renderer's shadow settings to the shared helper along with the sun position and
    // camera frustum.
    return detail::computeShadowLightSpace(sunPosition, cameraFrustum, shadow);
}

} // namespace vendrel::renderer

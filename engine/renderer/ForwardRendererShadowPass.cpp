#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/SceneCulling.h"
#include "engine/renderer/ViewMatrices.h"

#include <algorithm>
#include <cmath>

namespace vendrel::renderer {

namespace detail {

namespace {

constexpr float kShadowTexelsPerClipUnit = kShadowMapSize / 2.0f; // 2048 texels over the clip range of 2

// Moves a clip-space translation onto the nearest whole texel so shadow edges hold still while the
// focus slides with the camera.
float snapToTexel(float value)
{
    const float s = value * kShadowTexelsPerClipUnit;
    return value + (std::round(s) - s) / kShadowTexelsPerClipUnit;
}

} // namespace

core::Mat4 computeShadowLightSpace(const core::Vec3& sunPosition, const ViewFrustum& cameraFrustum,
                                   const ShadowSettings& settings)
{
    const float h = settings.projection.orthoHalfExtent;
    const float r = settings.projection.depthHalfRangeAroundFocus;
    const core::Vec3 focus =
        settings.focusFollowsCamera ? cameraFrustum.origin + cameraFrustum.forward * h : core::Vec3{};

    core::Vec3 towardsSun{0.0f, 1.0f, 0.0f};
    core::Vec3 up{0.0f, 0.0f, 1.0f};
    if (sunPosition.length() >= 0.001f) {
        towardsSun = sunPosition * (1.0f / sunPosition.length());
        // Looking straight down, world up is parallel to the view: take +Z instead.
        up = std::fabs(towardsSun.y) > 0.999f ? core::Vec3{0.0f, 0.0f, 1.0f} : core::Vec3{0.0f, 1.0f, 0.0f};
    }
    const core::Vec3 eye = focus + towardsSun * r;

    const core::Mat4 view = lookAtRightHanded(eye, focus, up);

    core::Mat4 projection;
    projection.at(0, 0) = 1.0f / h;
    projection.at(1, 1) = 1.0f / h;
    projection.at(2, 2) = -1.0f / (2.0f * r);
    projection.at(3, 3) = 1.0f;

    core::Mat4 lightSpace = projection * view;
    lightSpace.at(0, 3) = snapToTexel(lightSpace.at(0, 3));
    lightSpace.at(1, 3) = snapToTexel(lightSpace.at(1, 3));
    return lightSpace;
}

bool sphereInShadowBox(const core::Mat4& lightSpace, const core::Vec3& centre, float radius,
                       const ShadowSettings& settings)
{
    const float h = settings.projection.orthoHalfExtent;
    const float depthRange = 2.0f * settings.projection.depthHalfRangeAroundFocus;
    const core::Vec4 c = lightSpace * core::Vec4{centre.x, centre.y, centre.z, 1.0f};
    const float side = radius / h + 1.0f;
    const float depthPad = radius / depthRange;
    return std::fabs(c.x) <= side && std::fabs(c.y) <= side && c.z >= -depthPad && c.z <= 1.0f + depthPad;
}

} // namespace detail

// Runs every frame, so with casting off (or no casters) the map holds only the cleared depth.
void ForwardRenderer::renderShadowPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                       const ShadowCasterView& view)
{
    commandBuffer->beginRenderPass(nullptr, gpu.shadowMap.get(), nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
    if (shadow.castingEnabled) {
        renderMeshShadowCasters(commandBuffer, registry, view);
        renderVegetationShadowPass(commandBuffer, registry, view);
    }
    commandBuffer->endRenderPass();
}

void ForwardRenderer::renderMeshShadowCasters(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                              const ShadowCasterView& view)
{
    if (!gpu.shadowPipeline) {
        return;
    }
    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    if (!renderers) {
        return;
    }
    ecs::ComponentArray<ecs::Transform>* transforms = registry.storeOf<ecs::Transform>();
    bool pipelineBound = false; // bound once, before the first caster: no casters, nothing recorded
    for (size_t i = 0; i < renderers->components.size(); ++i) {
        const ecs::MeshRenderer& mesh = renderers->components[i];
        if (!mesh.uniformBuffer || !mesh.castsShadow || mesh.blendMode != 0 || mesh.unlit || mesh.isWater ||
            mesh.isSky || mesh.isRain || mesh.isText || mesh.isUi || mesh.isCursor) {
            continue;
        }
        const ecs::Entity entity = renderers->entities[i];
        if (mesh.instanceTransforms.empty() && transforms && transforms->hasData(entity)) {
            const ecs::Transform& transform = transforms->getData(entity);
            const float radius = detail::scaledBoundingRadius(mesh.boundingRadius, transform.scale);
            if (!detail::sphereInShadowBox(view.lightSpace, transform.position, radius, shadow)) {
                continue;
            }
        }
        const uint32_t instances = detail::meshInstanceCount(mesh);
        if (!pipelineBound) {
            commandBuffer->bindPipeline(gpu.shadowPipeline.get());
            pipelineBound = true;
        }
        commandBuffer->bindUniformBuffer(0, mesh.uniformBuffer.get(), 0, sizeof(UniformData));
        // Depth only: the whole index range of the mesh and of every layer, no materials.
        if (mesh.vertexBuffer && mesh.indexBuffer) {
            commandBuffer->bindVertexBuffer(mesh.vertexBuffer.get(), 0, 0);
            commandBuffer->bindIndexBuffer(mesh.indexBuffer.get(), 0);
            commandBuffer->drawIndexed(mesh.indexCount, instances, 0, 0, 0);
        }
        for (const ecs::MeshLayer& layer : mesh.layers) {
            if (!layer.vertexBuffer || !layer.indexBuffer) {
                continue;
            }
            commandBuffer->bindVertexBuffer(layer.vertexBuffer.get(), 0, 0);
            commandBuffer->bindIndexBuffer(layer.indexBuffer.get(), 0);
            commandBuffer->drawIndexed(layer.indexCount, instances, 0, 0, 0);
        }
    }
}

} // namespace vendrel::renderer

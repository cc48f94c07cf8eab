#include "engine/core/Logger.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/SceneCulling.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vendrel::renderer {

namespace detail {

uint32_t meshInstanceCount(const ecs::MeshRenderer& renderer)
{
    if (renderer.instanceTransforms.empty()) {
        return 1;
    }
    return static_cast<uint32_t>(std::min<size_t>(renderer.instanceTransforms.size(), kMaxInstanceMatrices));
}

bool sphereInFrustum(const ViewFrustum& frustum, const core::Vec3& centre, float radius)
{
    const core::Vec3 d = centre - frustum.origin;
    const float z = core::dot(d, frustum.forward);
    if (frustum.nearPlane > z + radius || z - radius > frustum.farPlane) {
        return false;
    }
    const float zc = std::max(z, frustum.nearPlane);
    const float halfHeight = zc * frustum.tanHalfFovY;
    const float halfWidth = halfHeight * frustum.aspect;
    if (std::fabs(core::dot(d, frustum.right)) - radius > halfWidth) {
        return false;
    }
    return std::fabs(core::dot(d, frustum.up)) - radius <= halfHeight;
}

bool sphereTouchesFrustum(const ViewFrustum& frustum, const core::Vec3& centre, float radius)
{
    const core::Vec3 d = centre - frustum.origin;
    const float z = core::dot(d, frustum.forward);
    if (z + radius < frustum.nearPlane || z - radius > frustum.farPlane) {
        return false;
    }
    // Each side plane passes through the eye; its outward normal in the (across, forward) plane is
    // (1, -tan) / sqrt(1 + tan^2).
    const float tanY = frustum.tanHalfFovY;
    const float tanX = tanY * frustum.aspect;
    const float x = std::fabs(core::dot(d, frustum.right));
    const float y = std::fabs(core::dot(d, frustum.up));
    if (x - z * tanX > radius * std::sqrt(1.0f + tanX * tanX)) {
        return false;
    }
    return y - z * tanY <= radius * std::sqrt(1.0f + tanY * tanY);
}

bool anyPointLightInView(const std::vector<LightData>& lights, const ViewFrustum& frustum)
{
    // The shaders reach at least 0.001 m around a light, whatever its range says.
    return std::any_of(lights.begin(), lights.end(), [&](const LightData& light) {
        return sphereTouchesFrustum(frustum, light.position, std::max(light.range, 0.001f));
    });
}

bool anyPointLightReaches(const std::vector<LightData>& lights, const core::Vec3& centre, float radius)
{
    // A skinned pose may reach a little beyond the bind pose's sphere.
    const float padded = radius * 1.25f + 0.5f;
    return std::any_of(lights.begin(), lights.end(), [&](const LightData& light) {
        const float reach = padded + std::max(light.range, 0.001f);
        const core::Vec3 d = light.position - centre;
        return core::dot(d, d) < reach * reach;
    });
}

bool passesFrustumCull(ecs::Registry& registry, ecs::Entity entity, const ecs::MeshRenderer& renderer,
                       const ViewFrustum& frustum)
{
    if (!renderer.instanceTransforms.empty()) {
        if (renderer.instanceBoundsRadius <= 0.0f) {
            return true; // no bounds given: never culled
        }
        return sphereInFrustum(frustum, renderer.instanceBoundsCenter, renderer.instanceBoundsRadius);
    }
    ecs::ComponentArray<ecs::Transform>* transforms = registry.storeOf<ecs::Transform>();
    if (!transforms || !transforms->hasData(entity)) {
        return true;
    }
    const ecs::Transform& transform = transforms->getData(entity);
    const core::Vec3& centre = transform.position;
    const float radius = detail::scaledBoundingRadius(renderer.boundingRadius, transform.scale);
    if (renderer.maxDrawDistance > 0.0f && (centre - frustum.origin).length() - radius > renderer.maxDrawDistance) {
        return false;
    }
    return sphereInFrustum(frustum, centre, radius);
}

bool rendererBounds(const ecs::MeshRenderer& renderer, ecs::ComponentArray<ecs::Transform>* transforms,
                    ecs::Entity entity, core::Vec3& centre, float& radius)
{
    if (!renderer.instanceTransforms.empty()) {
        if (renderer.instanceBoundsRadius <= 0.0f) {
            return false;
        }
        centre = renderer.instanceBoundsCenter;
        radius = renderer.instanceBoundsRadius;
        return true;
    }
    if (!transforms || !transforms->hasData(entity)) {
        return false;
    }
    const ecs::Transform& transform = transforms->getData(entity);
    centre = transform.position;
    radius = scaledBoundingRadius(renderer.boundingRadius, transform.scale);
    return true;
}

float opaqueDrawDistance(const ecs::MeshRenderer& renderer, ecs::ComponentArray<ecs::Transform>* transforms,
                         ecs::Entity entity, const core::Vec3& eye)
{
    core::Vec3 centre;
    float radius = 0.0f;
    if (!rendererBounds(renderer, transforms, entity, centre, radius)) {
        return 0.0f;
    }
    const float surface = (centre - eye).length() - radius;
    return surface >= 0.0f ? surface : radius;
}

} // namespace detail

namespace {

// Last water count reported, process-wide; -1 makes the first frame report.
int64_t lastReportedWaterCount = -1;

bool isOverlay(const ecs::MeshRenderer& renderer)
{
    return renderer.isSky || renderer.isText || renderer.isUi || renderer.isCursor;
}

// Binds and draws one mesh (or layer) part: sub-meshes with their own materials, else the whole range.
// A part without geometry draws nothing rather than reusing whatever buffers were bound before.
void drawMeshPart(rhi::CommandBuffer* commandBuffer, rhi::Buffer* vertexBuffer, rhi::Buffer* indexBuffer,
                  uint32_t indexCount, rhi::Material* material, const std::vector<ecs::SubMeshDraw>& subMeshes,
                  uint32_t instanceCount)
{
    if (!vertexBuffer || !indexBuffer) {
        return;
    }
    commandBuffer->bindVertexBuffer(vertexBuffer, 0, 0);
    commandBuffer->bindIndexBuffer(indexBuffer, 0);
    if (subMeshes.empty()) {
        if (material) {
            commandBuffer->bindMaterial(material);
        }
        commandBuffer->drawIndexed(indexCount, instanceCount, 0, 0, 0);
        return;
    }
    for (const ecs::SubMeshDraw& subMesh : subMeshes) {
        if (subMesh.material) {
            commandBuffer->bindMaterial(subMesh.material.get());
        }
        commandBuffer->drawIndexed(subMesh.indexCount, instanceCount, subMesh.firstIndex, 0, 0);
    }
}

} // namespace

void ForwardRenderer::drawMeshRenderer(rhi::CommandBuffer* commandBuffer, const ecs::MeshRenderer& renderer,
                                       uint32_t instanceCount)
{
    drawMeshPart(commandBuffer, renderer.vertexBuffer.get(), renderer.indexBuffer.get(), renderer.indexCount,
                 renderer.material.get(), renderer.subMeshes, instanceCount);
    for (const ecs::MeshLayer& layer : renderer.layers) {
        drawMeshPart(commandBuffer, layer.vertexBuffer.get(), layer.indexBuffer.get(), layer.indexCount,
                     layer.material.get(), layer.subMeshes, instanceCount);
    }
}

rhi::Pipeline* ForwardRenderer::transparentPipelineFor(const ecs::MeshRenderer& renderer) const
{
    if (renderer.unlit) {
        return renderer.blendMode == 2 ? gpu.unlitAdditivePipeline.get() : gpu.unlitWeatherFxPipeline.get();
    }
    return renderer.blendMode == 2 ? gpu.mainAdditivePipeline.get() : gpu.mainAlphaBlendPipeline.get();
}

rhi::Pipeline* ForwardRenderer::litSurfacePipeline(rhi::Pipeline* withPointLights, rhi::Pipeline* sunlit,
                                                   const core::Vec3* centre, float radius) const
{
    if (!sunlitPipelinesEnabled || !sunlit) {
        return withPointLights;
    }
    if (!pointLightsInView) {
        return sunlit;
    }
    if (!centre || !(radius > 0.0f)) {
        return withPointLights; // no bounds: any light may reach it
    }
    return detail::anyPointLightReaches(pointLights, *centre, radius) ? withPointLights : sunlit;
}

bool ForwardRenderer::usesClusterLighting(const rhi::Pipeline* pipeline) const
{
    return pipeline != gpu.unlitWeatherFxPipeline.get() && pipeline != gpu.unlitAdditivePipeline.get();
}

void ForwardRenderer::renderSkyPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    if (!gpu.skyPipeline || !renderers) {
        return;
    }
    for (const ecs::MeshRenderer& renderer : renderers->components) {
        if (!renderer.isSky || !renderer.uniformBuffer || !renderer.vertexBuffer || !renderer.indexBuffer) {
            continue;
        }
        commandBuffer->bindPipeline(gpu.skyPipeline.get());
        commandBuffer->bindTexture(1, gpu.shadowMap.get());
        if (skyTexture) {
            commandBuffer->bindTexture(2, skyTexture.get());
        }
        commandBuffer->bindUniformBuffer(0, renderer.uniformBuffer.get(), 0, sizeof(UniformData));
        commandBuffer->bindVertexBuffer(renderer.vertexBuffer.get(), 0, 0);
        commandBuffer->bindIndexBuffer(renderer.indexBuffer.get(), 0);
        commandBuffer->drawIndexed(renderer.indexCount, 1, 0, 0, 0);
    }
}

void ForwardRenderer::renderOpaquePass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                       const ViewFrustum& frustum)
{
    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    if (!renderers) {
        return;
    }
    const int64_t waterCount = std::count_if(renderers->components.begin(), renderers->components.end(),
                                             [](const ecs::MeshRenderer& r) { return r.isWater; });
    if (waterCount != lastReportedWaterCount) {
        core::Logger::log(core::LogLevel::Info,
                          "ForwardRenderer::renderOpaquePass: live isWater MeshRenderer count changed to " +
                              std::to_string(waterCount) +
                              " (meshRendererTotal=" + std::to_string(renderers->components.size()) + ")");
        lastReportedWaterCount = waterCount;
    }

    // Visible renderers nearest first, as in the vegetation pass: what stands in front is drawn before
    // what it hides, whose fragments the early depth test then rejects unshaded.
    ecs::ComponentArray<ecs::Transform>* transforms = registry.storeOf<ecs::Transform>();
    visibleOpaque.clear();
    for (size_t i = 0; i < renderers->components.size(); ++i) {
        const ecs::MeshRenderer& renderer = renderers->components[i];
        if (isOverlay(renderer) || renderer.blendMode != 0 || !renderer.uniformBuffer) {
            continue;
        }
        if (!detail::passesFrustumCull(registry, renderers->entities[i], renderer, frustum)) {
            continue;
        }
        visibleOpaque.push_back(
            {detail::opaqueDrawDistance(renderer, transforms, renderers->entities[i], frustum.origin),
             static_cast<uint32_t>(i)});
    }
    std::sort(visibleOpaque.begin(), visibleOpaque.end(), [](const DrawDistance& a, const DrawDistance& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
    });

    for (const DrawDistance& visible : visibleOpaque) {
        const ecs::MeshRenderer& renderer = renderers->components[visible.index];
        const bool lit = !renderer.isWater && !renderer.isRain;
        rhi::Pipeline* pipeline = renderer.isWater ? gpu.waterPipeline.get() : gpu.rainPipeline.get();
        if (lit) {
            core::Vec3 centre;
            float radius = 0.0f;
            const bool bounded =
                detail::rendererBounds(renderer, transforms, renderers->entities[visible.index], centre, radius);
            pipeline = litSurfacePipeline(gpu.mainPipeline.get(), gpu.mainSunlitPipeline.get(),
                                          bounded ? &centre : nullptr, radius);
        }
        if (!pipeline) {
            continue;
        }
        commandBuffer->bindPipeline(pipeline);
        commandBuffer->bindTexture(1, gpu.shadowMap.get());
        if (renderer.isWater && skyTexture) {
            commandBuffer->bindTexture(2, skyTexture.get());
        }
        commandBuffer->bindUniformBuffer(0, renderer.uniformBuffer.get(), 0, sizeof(UniformData));
        if (lit) {
            bindClusterLightBuffers(commandBuffer);
        }
        drawMeshRenderer(commandBuffer, renderer, detail::meshInstanceCount(renderer));
    }
}

// Dense order, no sorting: the scenes keep their few transparent renderers apart.
void ForwardRenderer::renderTransparentPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                            const ViewFrustum& frustum)
{
    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    if (!renderers) {
        return;
    }
    for (size_t i = 0; i < renderers->components.size(); ++i) {
        const ecs::MeshRenderer& renderer = renderers->components[i];
        if (isOverlay(renderer) || renderer.blendMode == 0) {
            continue;
        }
        if (!detail::passesFrustumCull(registry, renderers->entities[i], renderer, frustum)) {
            continue;
        }
        rhi::Pipeline* pipeline = transparentPipelineFor(renderer);
        if (!pipeline || !renderer.uniformBuffer) {
            continue;
        }
        commandBuffer->bindPipeline(pipeline);
        commandBuffer->bindTexture(1, gpu.shadowMap.get());
        commandBuffer->bindUniformBuffer(0, renderer.uniformBuffer.get(), 0, sizeof(UniformData));
        if (usesClusterLighting(pipeline)) {
            bindClusterLightBuffers(commandBuffer);
        }
        drawMeshRenderer(commandBuffer, renderer, detail::meshInstanceCount(renderer));
    }
}

} // namespace vendrel::renderer

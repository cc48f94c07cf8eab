/*
 * Culls and draws the sky, opaque and transparent scene passes. Sphere tests against the view
 * frustum decide visibility. The opaque pass gathers visible renderers into visibleOpaque and
 * sorts them near to far, then gives each one the water, rain or a lit pipeline. For lit
 * renderers, litSurfacePipeline picks sun-only shading unless pointLightsInView is set and a light
 * in pointLights may reach the bounds. Meshes with per-piece bounds go through
 * drawLitSubMeshPieces, which culls pieces and merges adjacent ones into as few draws as it can.
 * The transparent pass walks renderers in dense order with blend-mode pipelines.
 */
#include "engine/core/Logger.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/SceneCulling.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace vendrel::renderer {

namespace detail {

// Without instance transforms one copy is drawn; otherwise the count is capped at
// kMaxInstanceMatrices, so transforms past the cap are not drawn.
uint32_t meshInstanceCount(const ecs::MeshRenderer& renderer)
{
    if (renderer.instanceTransforms.empty()) {
        return 1;
    }
    return static_cast<uint32_t>(std::min<size_t>(renderer.instanceTransforms.size(), kMaxInstanceMatrices));
}

// Checks depth along forward against the near and far planes, then compares the lateral offsets
// with the frustum's half extent at the sphere's depth. For example, with tanHalfFovY 0.5 and
// aspect 2 at depth 10 the half extents are 5 and 10, so a sphere 12 to the right with radius 3
// passes (12 - 3 = 9 ≤ 10).
bool sphereInFrustum(const ViewFrustum& frustum, const core::Vec3& centre, float radius)
{
    const core::Vec3 d = centre - frustum.origin;
    const float z = core::dot(d, frustum.forward);
    if (frustum.nearPlane > z + radius || z - radius > frustum.farPlane) {
        return false;
    }
    // A sphere straddling the near plane uses the near plane's extent, because a depth at or below
    // zero would shrink the half extent to nothing.
    const float zc = std::max(z, frustum.nearPlane);
    const float halfHeight = zc * frustum.tanHalfFovY;
    const float halfWidth = halfHeight * frustum.aspect;
    if (std::fabs(core::dot(d, frustum.right)) - radius > halfWidth) {
        return false;
    }
    return std::fabs(core::dot(d, frustum.up)) - radius <= halfHeight;
}

// Tests the sphere against each side plane by its true distance from that plane; taking absolute
// offsets covers both sides of an axis at once.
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
    // The plane distance is (x - z·tanX) / sqrt(1 + tanX²), compared with the radius after
    // multiplying both sides by the root. With tanX 1, z 10, x 12 and radius 2, the left side is 2
    // and the right side is 2·1.414, so the sphere still touches.
    if (x - z * tanX > radius * std::sqrt(1.0f + tanX * tanX)) {
        return false;
    }
    return y - z * tanY <= radius * std::sqrt(1.0f + tanY * tanY);
}

// True when any light's reach sphere touches the frustum; an empty list gives false.
bool anyPointLightInView(const std::vector<LightData>& lights, const ViewFrustum& frustum)
{
    // The shaders reach at least 0.001 m around a light, whatever its range says.
    return std::any_of(lights.begin(), lights.end(), [&](const LightData& light) {
        return sphereTouchesFrustum(frustum, light.position, std::max(light.range, 0.001f));
    });
}

// True when the padded bounds and a light's reach overlap; squared distances are compared, so no
// square root is taken per light.
bool anyPointLightReaches(const std::vector<LightData>& lights, const core::Vec3& centre, float radius)
{
    // A skinned pose may reach a little beyond the bind pose's sphere.
    const float padded = radius * 1.25f + 0.5f;
    return std::any_of(lights.begin(), lights.end(), [&](const LightData& light) {
        // For example, a bounds radius of 2 pads to 2·1.25 + 0.5 = 3; a light of range 5 then
        // reaches the bounds when it lies less than 8 from the centre.
        const float reach = padded + std::max(light.range, 0.001f);
        const core::Vec3 d = light.position - centre;
        return core::dot(d, d) < reach * reach;
    });
}

// Returns true (draw) whenever the bounds are unknown; instanced renderers are tested with their
// group bounds and skip the draw-distance limit.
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
    // A positive maxDrawDistance culls once the nearest point of the bounding sphere lies beyond
    // it; zero or less disables the limit.
    if (renderer.maxDrawDistance > 0.0f && (centre - frustum.origin).length() - radius > renderer.maxDrawDistance) {
        return false;
    }
    return sphereInFrustum(frustum, centre, radius);
}

// Writes centre and radius only when it returns true; callers treat false as unbounded.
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

// Only non-instanced renderers qualify, because drawLitSubMeshPieces places the pieces with the
// entity's one transform and draws a single instance.
bool hasSubMeshBounds(const ecs::MeshRenderer& renderer)
{
    return renderer.instanceTransforms.empty() &&
           std::any_of(renderer.subMeshes.begin(), renderer.subMeshes.end(),
                       [](const ecs::SubMeshDraw& subMesh) { return subMesh.boundsRadius > 0.0f; });
}

float opaqueDrawDistance(const ecs::MeshRenderer& renderer, ecs::ComponentArray<ecs::Transform>* transforms,
                         ecs::Entity entity, const core::Vec3& eye)
{
    core::Vec3 centre;
    float radius = 0.0f;
    if (!rendererBounds(renderer, transforms, entity, centre, radius)) {
        return 0.0f;
    }
    // Distance from the eye to the sphere's surface; inside the sphere the radius is used instead.
    // An eye 1 from the centre of a radius-3 sphere gives -2, so the key is 3; unbounded renderers
    // get 0 and sort first.
    const float surface = (centre - eye).length() - radius;
    return surface >= 0.0f ? surface : radius;
}

} // namespace detail

namespace {

// Last water count reported, process-wide; -1 makes the first frame report.
int64_t lastReportedWaterCount = -1;

// Sky, text, UI and cursor renderers are drawn by their own passes, so the opaque and transparent
// passes skip them.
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
        // Without a material, the draw uses whatever material is bound at that point.
        if (material) {
            commandBuffer->bindMaterial(material);
        }
        commandBuffer->drawIndexed(indexCount, instanceCount, 0, 0, 0);
        return;
    }
    for (const ecs::SubMeshDraw& subMesh : subMeshes) {
        // A sub-mesh without its own material draws with the material bound before it.
        if (subMesh.material) {
            commandBuffer->bindMaterial(subMesh.material.get());
        }
        commandBuffer->drawIndexed(subMesh.indexCount, instanceCount, subMesh.firstIndex, 0, 0);
    }
}

} // namespace

// Draws the main part first and then each layer in order, all with the same instance count.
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

// Binds the pipeline before its resources; the sky texture in slot 2 is bound only for water, and
// the cluster light buffers only when lit is true.
void ForwardRenderer::bindOpaquePipeline(rhi::CommandBuffer* commandBuffer, rhi::Pipeline* pipeline,
                                         const ecs::MeshRenderer& renderer, bool lit)
{
    commandBuffer->bindPipeline(pipeline);
    commandBuffer->bindTexture(1, gpu.shadowMap.get());
    if (renderer.isWater && skyTexture) {
        commandBuffer->bindTexture(2, skyTexture.get());
    }
    commandBuffer->bindUniformBuffer(0, renderer.uniformBuffer.get(), 0, sizeof(UniformData));
    if (lit) {
        bindClusterLightBuffers(commandBuffer);
    }
}

// Draws a pieced mesh with per-piece culling and pipeline choice, merging consecutive pieces that
// share pipeline and material and whose index ranges touch. For example, visible pieces covering
// indices 0..299 and 300..499 with one pipeline and material become a single draw of 500 indices
// from 0; a culled piece between them would split the run.
void ForwardRenderer::drawLitSubMeshPieces(rhi::CommandBuffer* commandBuffer, const ecs::MeshRenderer& renderer,
                                           const ecs::Transform& transform, const ViewFrustum& frustum,
                                           rhi::Pipeline* wholePipeline)
{
    if (!renderer.vertexBuffer || !renderer.indexBuffer) {
        return;
    }
    const core::Mat4 model = transform.getMatrix();
    // The run of index-adjacent pieces waiting to be drawn in one call.
    uint32_t runFirst = 0;
    uint32_t runCount = 0;
    rhi::Pipeline* runPipeline = nullptr;
    rhi::Material* runMaterial = nullptr;
    rhi::Pipeline* boundPipeline = nullptr;
    rhi::Material* boundMaterial = nullptr;
    // Draws the pending run and binds only what differs from the current bindings.
    const auto flush = [&] {
        if (runCount == 0) {
            return;
        }
        if (runPipeline != boundPipeline) {
            bindOpaquePipeline(commandBuffer, runPipeline, renderer, true);
            // Vertex and index buffers are bound with the first pipeline only; later pipeline
            // switches do not rebind them.
            if (!boundPipeline) {
                commandBuffer->bindVertexBuffer(renderer.vertexBuffer.get(), 0, 0);
                commandBuffer->bindIndexBuffer(renderer.indexBuffer.get(), 0);
            }
            boundPipeline = runPipeline;
            boundMaterial = nullptr; // the material set is written for the bound pipeline's layout
        }
        if (runMaterial && runMaterial != boundMaterial) {
            commandBuffer->bindMaterial(runMaterial);
            boundMaterial = runMaterial;
        }
        commandBuffer->drawIndexed(runCount, 1, runFirst, 0, 0);
        runCount = 0;
    };
    for (const ecs::SubMeshDraw& subMesh : renderer.subMeshes) {
        rhi::Pipeline* pipeline = wholePipeline;
        // Pieces without bounds, and every piece when subMeshBoundsEnabled is off, use the whole
        // mesh's pipeline.
        if (subMeshBoundsEnabled && subMesh.boundsRadius > 0.0f) {
            // The bounds centre is in mesh space, so the model matrix moves it into the world; the
            // radius is scaled to match.
            const core::Vec4 c = model * core::Vec4{subMesh.boundsCenter.x, subMesh.boundsCenter.y,
                                                    subMesh.boundsCenter.z, 1.0f};
            const core::Vec3 centre{c.x, c.y, c.z};
            const float radius = detail::scaledBoundingRadius(subMesh.boundsRadius, transform.scale);
            if (!detail::sphereInFrustum(frustum, centre, radius)) {
                continue;
            }
            pipeline = litSurfacePipeline(gpu.mainPipeline.get(), fast.mainSunlitPipeline.get(), &centre, radius);
        }
        // A null pipeline or an empty piece is skipped without closing the current run; a later
        // piece that is not adjacent closes it.
        if (!pipeline || subMesh.indexCount == 0) {
            continue;
        }
        // Falls back to the renderer's material, so pieces without their own material can still
        // merge with each other.
        rhi::Material* material = subMesh.material ? subMesh.material.get() : renderer.material.get();
        // A change of pipeline or material, or a gap in the index range, closes the current run
        // before this piece starts a new one.
        if (runCount > 0 && (pipeline != runPipeline || material != runMaterial ||
                             runFirst + runCount != subMesh.firstIndex)) {
            flush();
        }
        if (runCount == 0) {
            runFirst = subMesh.firstIndex;
            runPipeline = pipeline;
            runMaterial = material;
        }
        runCount += subMesh.indexCount;
    }
    // Draws the last pending run.
    flush();
    if (renderer.layers.empty() || !wholePipeline) {
        return;
    }
    // Layers draw with the whole mesh's pipeline, which is rebound only when a piece run left a
    // different one bound.
    if (boundPipeline != wholePipeline) {
        bindOpaquePipeline(commandBuffer, wholePipeline, renderer, true);
    }
    // drawMeshPart binds each layer's own buffers and draws one instance.
    for (const ecs::MeshLayer& layer : renderer.layers) {
        drawMeshPart(commandBuffer, layer.vertexBuffer.get(), layer.indexBuffer.get(), layer.indexCount,
                     layer.material.get(), layer.subMeshes, 1);
    }
}

// blendMode 2 selects the additive pipeline; any other non-zero mode gets alpha blending, or the
// weather effects pipeline when the renderer is unlit.
rhi::Pipeline* ForwardRenderer::transparentPipelineFor(const ecs::MeshRenderer& renderer) const
{
    if (renderer.unlit) {
        return renderer.blendMode == 2 ? gpu.unlitAdditivePipeline.get() : gpu.unlitWeatherFxPipeline.get();
    }
    return renderer.blendMode == 2 ? gpu.mainAdditivePipeline.get() : gpu.mainAlphaBlendPipeline.get();
}

// Returns sun-only shading when that pipeline is usable and either no point light is in view or
// none can reach the given bounds; otherwise returns the point-light pipeline, passed through
// lightLoopPipeline.
rhi::Pipeline* ForwardRenderer::litSurfacePipeline(rhi::Pipeline* withPointLights, rhi::Pipeline* sunlit,
                                                   const core::Vec3* centre, float radius) const
{
    if (!sunOnlyShadingAvailable(sunlit)) {
        return lightLoopPipeline(withPointLights);
    }
    if (!pointLightsInView) {
        return sunlit;
    }
    // The negated comparison also catches a NaN radius.
    if (!centre || !(radius > 0.0f)) {
        return lightLoopPipeline(withPointLights); // no bounds: any light may reach it
    }
    return detail::anyPointLightReaches(pointLights, *centre, radius) ? lightLoopPipeline(withPointLights) : sunlit;
}

// With allLightsLoop on and no shadow debug view, maps a clustered pipeline to its all-lights
// twin; pipelines not in the table, and those whose twin is missing, come back unchanged.
rhi::Pipeline* ForwardRenderer::lightLoopPipeline(rhi::Pipeline* clustered) const
{
    // The twins leave the shadow diagnostic views out, which would cost every pixel their branches.
    if (!allLightsLoop || clustered == nullptr || shadow.debugViewMode != 0) {
        return clustered;
    }
    const std::pair<rhi::Pipeline*, rhi::Pipeline*> twins[] = {
        {gpu.mainPipeline.get(), fast.mainAllLightsPipeline.get()},
        {gpu.vegetationPipeline.get(), fast.vegetationAllLightsPipeline.get()},
        {fast.vegetationClosedPipeline.get(), fast.vegetationAllLightsClosedPipeline.get()},
    };
    for (const auto& [from, to] : twins) {
        if (clustered == from) {
            return to != nullptr ? to : clustered;
        }
    }
    return clustered;
}

// Only the two unlit transparent pipelines skip the cluster light buffers.
bool ForwardRenderer::usesClusterLighting(const rhi::Pipeline* pipeline) const
{
    return pipeline != gpu.unlitWeatherFxPipeline.get() && pipeline != gpu.unlitAdditivePipeline.get();
}

// Draws each sky renderer that has geometry and uniforms, rebinding the full state for each one.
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
    // Counted every frame, but logged only when the count differs from the last one logged.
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
        // Overlays, blended renderers and renderers without uniforms are left out: the first two
        // belong to other passes and the last cannot be drawn.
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
    // Equal distances fall back to dense index, so the order is deterministic.
    std::sort(visibleOpaque.begin(), visibleOpaque.end(), [](const DrawDistance& a, const DrawDistance& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
    });

    for (const DrawDistance& visible : visibleOpaque) {
        const ecs::MeshRenderer& renderer = renderers->components[visible.index];
        const ecs::Entity entity = renderers->entities[visible.index];
        // Water and rain use their own pipelines without cluster lights; a non-water renderer
        // starts from the rain pipeline, which is replaced below when it is lit.
        const bool lit = !renderer.isWater && !renderer.isRain;
        rhi::Pipeline* pipeline = renderer.isWater ? gpu.waterPipeline.get() : gpu.rainPipeline.get();
        if (lit) {
            core::Vec3 centre;
            float radius = 0.0f;
            // Unknown bounds pass null, so litSurfacePipeline assumes any light may reach the
            // renderer.
            const bool bounded = detail::rendererBounds(renderer, transforms, entity, centre, radius);
            pipeline = litSurfacePipeline(gpu.mainPipeline.get(), fast.mainSunlitPipeline.get(),
                                          bounded ? &centre : nullptr, radius);
            // A large mesh in pieces: one lamp near a corner must not put the light loop on all of it.
            if (detail::hasSubMeshBounds(renderer) && transforms && transforms->hasData(entity)) {
                // A transform is needed here because the pieces' bounds are placed with its
                // matrix.
                drawLitSubMeshPieces(commandBuffer, renderer, transforms->getData(entity), frustum, pipeline);
                continue;
            }
        }
        // A pipeline that was never created leaves the renderer undrawn.
        if (!pipeline) {
            continue;
        }
        bindOpaquePipeline(commandBuffer, pipeline, renderer, lit);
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
        // Each non-overlay renderer with a non-zero blend mode is drawn here; blend mode zero
        // belongs to the opaque pass.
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
        // The unlit pipelines do not get the cluster light buffers.
        if (usesClusterLighting(pipeline)) {
            bindClusterLightBuffers(commandBuffer);
        }
        drawMeshRenderer(commandBuffer, renderer, detail::meshInstanceCount(renderer));
    }
}

} // namespace vendrel::renderer

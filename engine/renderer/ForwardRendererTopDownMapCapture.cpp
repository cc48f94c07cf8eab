/*
 * Produces the HUD's top-down map image and decides when to capture it. setTopDownMapCaptureRegion
 * resets the capture state. shouldCaptureTopDownMapThisFrame is polled each frame: it hashes the
 * map's meshes and vegetation and allows a capture only after that hash has held for a set number
 * of frames, a minimum gap since the last capture has passed, and the hash differs from the one
 * last captured. renderTopDownMapCaptureFrame then draws the scene through an orthographic camera
 * into kept targets, re-presents the previous composite and records the captured hash.
 */
#include "engine/core/Logger.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/ViewMatrices.h"
#include "engine/rhi/Pipeline.h"

#include <algorithm>
#include <cstdio>

namespace vendrel::renderer {

// The HUD's map image: once a region is set and the scene has settled, one whole frame renders the
// opaque scene from straight above into a 1024 x 1024 texture, while the screen shows the previous
// frame again. Kept until the map geometry or the region changes.

namespace {

// These are the seed and multiplier for foldSignature.
constexpr uint64_t kSignatureBasis = 0x14650fb0739d0383ull;
constexpr uint64_t kSignaturePrime = 0x100000001b3ull;
// With the eye at 250 and a depth range of 500, the captured slab runs from just below the eye to
// about 250 m below world zero.
constexpr float kTopDownEyeHeight = 250.0f;
constexpr float kTopDownDepthRange = 500.0f;
constexpr float kTopDownNearPlane = 0.1f;
// This colour shows wherever no geometry covers the map.
constexpr float kTopDownClearColor[4] = {0.05f, 0.22f, 0.32f, 1.0f};

// The signature and the drawing share this filter, so an excluded mesh neither triggers nor
// appears in a capture.
bool belongsOnTopDownMap(ecs::Registry& registry, ecs::Entity entity, const ecs::MeshRenderer& renderer)
{
    if (renderer.isSky || renderer.isText || renderer.isUi || renderer.isCursor || renderer.isRain ||
        renderer.isSpriteInstanced) {
        return false;
    }
    // A mesh with no indices is left out.
    if (renderer.blendMode != 0 || !renderer.showOnMap || !renderer.uniformBuffer || renderer.indexCount == 0) {
        return false;
    }
    return !registry.hasComponent<ecs::SkinnedMesh>(entity); // characters and animals move; the map does not
}

// The fold xors in the value and then multiplies; the 64-bit product wraps.
uint64_t foldSignature(uint64_t h, uint64_t value) { return (h ^ value) * kSignaturePrime; }

// The result is 1 without instances and is capped at kMaxInstanceMatrices.
uint32_t instanceCountOf(const ecs::MeshRenderer& renderer)
{
    if (renderer.instanceTransforms.empty()) {
        return 1;
    }
    return static_cast<uint32_t>(std::min<size_t>(renderer.instanceTransforms.size(), kMaxInstanceMatrices));
}

} // namespace

// Calling again with the same region while enabled is a no-op, so repeated calls do not reset the
// stable-frame count. A span of 0 or less disables capture.
void ForwardRenderer::setTopDownMapCaptureRegion(const TopDownMapCaptureRegion& region)
{
    if (topDownMapCaptureEnabled && region.centerX == topDownMapRegion.centerX &&
        region.centerZ == topDownMapRegion.centerZ && region.span == topDownMapRegion.span) {
        return;
    }
    topDownMapRegion = region;
    // A new region always forces a fresh capture.
    topDownMapCaptured = false;
    topDownMapStableFrames = 0;
    topDownMapFramesSinceCapture = kTopDownMapMinFramesBetweenCaptures; // a new region may be captured at once
    topDownMapCaptureEnabled = region.span > 0.0f;
}

// Only index counts and instance counts enter the hash, so a mesh that moves without changing
// those counts does not trigger a new capture.
uint64_t ForwardRenderer::topDownMapSceneSignature(ecs::Registry& registry) const
{
    uint64_t h = kSignatureBasis;
    if (ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>()) {
        for (size_t i = 0; i < renderers->components.size(); ++i) {
            const ecs::MeshRenderer& renderer = renderers->components[i];
            if (belongsOnTopDownMap(registry, renderers->entities[i], renderer)) {
                h = foldSignature(h, renderer.indexCount);
                h = foldSignature(h, renderer.instanceTransforms.size());
            }
        }
    }
    ecs::ComponentArray<ecs::InstancedVegetationBatch>* batches = registry.storeOf<ecs::InstancedVegetationBatch>();
    if (batches) {
        for (const ecs::InstancedVegetationBatch& batch : batches->components) {
            if (batch.uniformBuffer && batch.instanceBuffer && batch.instanceCount != 0) {
                h = foldSignature(h, batch.instanceCount);
            }
        }
    }
    return h;
}

bool ForwardRenderer::shouldCaptureTopDownMapThisFrame(ecs::Registry& registry)
{
    // Returning here also stops the frames-since counter while capture is off or suppressed.
    if (!topDownMapCaptureEnabled || topDownMapCaptureSuppressed) {
        return false;
    }
    // The gap counter advances before the signature checks, so it keeps running while the scene is
    // still changing.
    if (topDownMapFramesSinceCapture < kTopDownMapMinFramesBetweenCaptures) {
        ++topDownMapFramesSinceCapture;
    }
    const uint64_t signature = topDownMapSceneSignature(registry);
    // A change resets the count. With N stable frames needed, the earliest capture comes on the
    // N+1-th unchanged call.
    if (signature != topDownMapLastSignature) {
        topDownMapLastSignature = signature;
        topDownMapStableFrames = 0;
        return false;
    }
    if (topDownMapStableFrames < kTopDownMapStableFramesNeeded) {
        ++topDownMapStableFrames;
        return false;
    }
    // This exact scene state is already on the map.
    if (topDownMapCaptured && signature == topDownMapCapturedSignature) {
        return false;
    }
    if (topDownMapFramesSinceCapture < kTopDownMapMinFramesBetweenCaptures) {
        return false;
    }
    // The capture frame shows the previous scene image again, so there must be one.
    if (!previousFrameValid) {
        return false;
    }
    // The capture frame draws with the main pipeline and re-presents with the composite pipeline.
    return gpu.mainPipeline && gpu.compositePipeline;
}

FrameCamera ForwardRenderer::topDownMapCamera() const
{
    FrameCamera camera;
    const core::Vec3 eye{topDownMapRegion.centerX, kTopDownEyeHeight, topDownMapRegion.centerZ};
    const core::Vec3 target{topDownMapRegion.centerX, 0.0f, topDownMapRegion.centerZ};
    // Image right is world +X, image up is world -Z (north), view depth runs down world -Y.
    camera.view = lookAtRightHanded(eye, target, kNorthIsImageUp);

    core::Mat4 projection;
    for (float& value : projection.m) {
        value = 0.0f;
    }
    // A span maps plus or minus span/2 to plus or minus 1: for example, span 200 gives 0.01, so
    // 100 m from the centre reaches the image edge.
    projection.at(0, 0) = 2.0f / topDownMapRegion.span;
    projection.at(1, 1) = 2.0f / topDownMapRegion.span;
    // Clip depth is d/500 - 0.0002 for view depth d, so d = 0.1 maps to 0 and d = 500.1 maps to 1.
    // The projection is orthographic because w stays 1.
    projection.at(2, 2) = -1.0f / kTopDownDepthRange;
    projection.at(2, 3) = -kTopDownNearPlane / kTopDownDepthRange;
    projection.at(3, 3) = 1.0f;
    camera.projection = projection;
    camera.position = eye;

    // The capture draws without culling; the frustum only carries the fixed clip values.
    camera.frustum.origin = {};
    camera.frustum.forward = {};
    camera.frustum.right = {};
    camera.frustum.up = {};
    camera.frustum.tanHalfFovY = 1.0f;
    camera.frustum.aspect = 1.0f;
    camera.frustum.nearPlane = kCameraNearPlane;
    camera.frustum.farPlane = kCameraFarPlane;
    return camera;
}

void ForwardRenderer::createTopDownMapCaptureTargets()
{
    using rhi::Format;
    using rhi::TextureUsage;
    // Made once and kept: the HUD holds the map texture, and a later capture draws into the same targets.
    if (topDownMapTexture) {
        return;
    }
    // Colour and depth are drawn at kSceneSampleCount; the sampled map texture has a single
    // sample.
    topDownMapColorTarget.reset(device->createTexture(kTopDownMapSize, kTopDownMapSize, Format::BGRA8,
                                                      TextureUsage::ColorTarget, kSceneSampleCount));
    topDownMapDepthTarget.reset(device->createTexture(kTopDownMapSize, kTopDownMapSize, Format::Depth32F,
                                                      TextureUsage::DepthTarget, kSceneSampleCount));
    topDownMapTexture.reset(device->createTexture(kTopDownMapSize, kTopDownMapSize, Format::BGRA8,
                                                  TextureUsage::ColorTarget | TextureUsage::Sampled |
                                                      TextureUsage::NoMipmaps,
                                                  1));
}

void ForwardRenderer::renderTopDownMapCaptureFrame(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                                   rhi::Texture* swapchainTexture, uint32_t width, uint32_t height,
                                                   float elapsedSeconds, float timeOfDay)
{
    // The targets are created only on the first capture.
    createTopDownMapCaptureTargets();
    profiler.begin(commandBuffer, ProfiledPass::TopDownMapCapture);

    const FrameCamera camera = topDownMapCamera();
    const FrameLights lights = gatherLights(registry);
    pointLights.clear(); // lit by the sun alone
    cullLightsIntoClusters(commandBuffer, width, height, camera.view);

    // No player focus, no shadows and no distance fade for the map; the settings come back afterwards.
    const core::Vec4 savedFocus = playerFocus;
    const float savedFocusHeight = playerFocusHeight;
    const ShadowSettings savedShadow = shadow;
    playerFocus = {};
    playerFocusHeight = 0.0f;
    shadow.castingEnabled = false;
    drawDistanceFadeEnabled = false;
    updateEntityUniforms(registry, camera, core::Mat4::identity(), lights, elapsedSeconds, timeOfDay, 0.0f, 0.0f);
    updateVegetationUniforms(registry);
    playerFocus = savedFocus;
    playerFocusHeight = savedFocusHeight;
    shadow = savedShadow;
    drawDistanceFadeEnabled = true;

    // Colour target, depth target and map texture are bound, with the clear set to the map
    // background colour.
    commandBuffer->beginRenderPass(topDownMapColorTarget.get(), topDownMapDepthTarget.get(), topDownMapTexture.get(),
                                   kTopDownClearColor[0], kTopDownClearColor[1], kTopDownClearColor[2],
                                   kTopDownClearColor[3]);
    renderTopDownMapScene(commandBuffer, registry);
    commandBuffer->endRenderPass();
    profiler.end(commandBuffer, ProfiledPass::TopDownMapCapture);

    // The player sees the previous frame's scene again; the capture frame stays invisible.
    compositeSceneColor(commandBuffer, swapchainTexture, gpu.sceneColorTarget.get(), gpu.bloomTargetA.get(),
                        gpu.colorGradeBuffer.get());
    // The capture frame is submitted and presented here.
    device->submitAndPresent(commandBuffer);

    topDownMapCaptured = true;
    topDownMapFramesSinceCapture = 0;
    // The recorded signature is the one that just passed the stability checks.
    topDownMapCapturedSignature = topDownMapLastSignature;

    // snprintf truncates a longer message to the 96-byte buffer.
    char line[96];
    std::snprintf(line, sizeof line, "ForwardRenderer: captured top-down map, span=%fm", topDownMapRegion.span);
    core::Logger::log(core::LogLevel::Info, line);
}

void ForwardRenderer::renderTopDownMapScene(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    if (ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>()) {
        for (size_t i = 0; i < renderers->components.size(); ++i) {
            const ecs::MeshRenderer& renderer = renderers->components[i];
            if (!belongsOnTopDownMap(registry, renderers->entities[i], renderer)) {
                continue;
            }
            // Water uses the water pipeline; a mesh is skipped if its pipeline is missing.
            rhi::Pipeline* pipeline = renderer.isWater ? gpu.waterPipeline.get() : gpu.mainPipeline.get();
            if (!pipeline) {
                continue;
            }
            commandBuffer->bindPipeline(pipeline);
            // The shadow map is still bound at slot 1 even though casting was off when these
            // uniforms were written.
            commandBuffer->bindTexture(1, gpu.shadowMap.get());
            if (renderer.isWater && skyTexture) {
                commandBuffer->bindTexture(2, skyTexture.get());
            }
            commandBuffer->bindUniformBuffer(0, renderer.uniformBuffer.get(), 0, sizeof(UniformData));
            // Water skips the cluster light buffers.
            if (!renderer.isWater) {
                bindClusterLightBuffers(commandBuffer);
            }
            drawMeshRenderer(commandBuffer, renderer, instanceCountOf(renderer));
        }
    }

    ecs::ComponentArray<ecs::InstancedVegetationBatch>* batches = registry.storeOf<ecs::InstancedVegetationBatch>();
    if (!gpu.vegetationPipeline || !batches) {
        return;
    }
    // The vegetation pipeline is bound once for all batches.
    commandBuffer->bindPipeline(gpu.vegetationPipeline.get());
    for (const ecs::InstancedVegetationBatch& batch : batches->components) {
        const ecs::VegetationLodMesh& level = batch.lods[0]; // always the nearest level, whatever the distance
        if (!batch.uniformBuffer || !batch.instanceBuffer || batch.instanceCount == 0) {
            continue;
        }
        if (!level.vertexBuffer || !level.indexBuffer) {
            continue; // an empty level draws nothing rather than reusing the previous batch's geometry
        }
        // Texture, uniforms and cluster buffers are rebound for each batch.
        commandBuffer->bindTexture(1, gpu.shadowMap.get());
        commandBuffer->bindUniformBuffer(0, batch.uniformBuffer.get(), 0, sizeof(UniformData));
        bindClusterLightBuffers(commandBuffer);
        commandBuffer->bindVertexBuffer(level.vertexBuffer.get(), 0, 0);
        commandBuffer->bindVertexBuffer(batch.instanceBuffer.get(), 0, rhi::kInstanceMatrixBinding);
        commandBuffer->bindIndexBuffer(level.indexBuffer.get(), 0);
        // Without sub-meshes, the whole index range is drawn with the level's material, if it has
        // one.
        if (level.subMeshes.empty()) {
            if (level.material) {
                commandBuffer->bindMaterial(level.material.get());
            }
            commandBuffer->drawIndexed(level.indexCount, batch.instanceCount, 0, 0, 0);
            continue;
        }
        // Each sub-mesh draws from its firstIndex. A sub-mesh without a material keeps whichever
        // material was bound last.
        for (const ecs::SubMeshDraw& subMesh : level.subMeshes) {
            if (subMesh.material) {
                commandBuffer->bindMaterial(subMesh.material.get());
            }
            commandBuffer->drawIndexed(subMesh.indexCount, batch.instanceCount, subMesh.firstIndex, 0, 0);
        }
    }
}

} // namespace vendrel::renderer

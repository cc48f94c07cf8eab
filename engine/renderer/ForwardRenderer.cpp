#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/SceneCulling.h"

namespace vendrel::renderer {

namespace {
constexpr float kSceneClearColor[4] = {0.35f, 0.45f, 0.6f, 1.0f};
}

ForwardRenderer::ForwardRenderer(rhi::Device* device, std::string shaderDirectory)
    : device(device), shaderDirectory(std::move(shaderDirectory))
{
}

ForwardRenderer::~ForwardRenderer()
{
    topDownMapTexture.reset(); // the HUD may still share it; then only our reference goes
    topDownMapDepthTarget.reset();
    topDownMapColorTarget.reset();
    uiModelPreviewUniformBuffers.clear();
    uiModelPreviewDrawList.clear();
    uiModelPreviewRequest = UiModelPreviewRequest{};
    pointLights.clear();
    uniformScratch.reset();
    skyTexture.reset();
    shaderDirectory.clear();
    // `gpu` goes last, as the last member destroyed.
}

void ForwardRenderer::init()
{
    createForwardPipelines();
    createPostProcessPipelines();
    createComputePipelinesAndBuffers();
    createFastPathPipelines();
}

void ForwardRenderer::createPipelines()
{
    createForwardPipelines();
    createPostProcessPipelines();
    createComputePipelinesAndBuffers();
    createFastPathPipelines();
}

// The order of one frame. Later passes slot in here and nowhere else.
void ForwardRenderer::render(ecs::Registry& registry, rhi::Texture* swapchainTexture, uint32_t width,
                             uint32_t height, float elapsedSeconds, float timeOfDay, float weatherIntensity,
                             float rain)
{
    if (!device) {
        return;
    }
    if (!swapchainTexture) {
        // No image to draw into (zero-size window, lost surface): the frame still ends, so pending texture
        // uploads and deferred releases go to the GPU and the frame's slot is freed for the next one.
        device->submitAndPresent(nullptr);
        return;
    }
    if (createRenderTargets(width, height)) {
        previousFrameValid = false;
    }
    rhi::CommandBuffer* commandBuffer = device->createCommandBuffer();
    if (!commandBuffer) {
        return;
    }
    if (shouldCaptureTopDownMapThisFrame(registry)) {
        renderTopDownMapCaptureFrame(commandBuffer, registry, swapchainTexture, width, height, elapsedSeconds,
                                     timeOfDay);
        return;
    }

    const FrameCamera camera = resolveCamera(registry, width, height);
    const FrameLights lights = gatherLights(registry);
    pointLightsInView = detail::anyPointLightInView(pointLights, camera.frustum);
    // With no more lights than a cluster lists, no list drops one: every pixel's list holds, in buffer
    // order, exactly the lights that reach it, and those out of reach add nothing.
    allLightsLoop = allLightsLoopEnabled && pointLights.size() <= kMaxLightsPerCluster;
    profiler.begin(commandBuffer, ProfiledPass::ClusterCompute);
    cullLightsIntoClusters(commandBuffer, width, height, camera.view);
    profiler.end(commandBuffer, ProfiledPass::ClusterCompute);
    const core::Mat4 lightSpace = computeLightSpaceMatrix(lights.sunTransform.position, camera.frustum);
    updateEntityUniforms(registry, camera, lightSpace, lights, elapsedSeconds, timeOfDay, weatherIntensity, rain);
    updateVegetationUniforms(registry);
    updateUiModelPreviewUniforms(registry, width, height);

    profiler.begin(commandBuffer, ProfiledPass::Shadow);
    renderShadowPass(commandBuffer, registry, ShadowCasterView{camera.frustum, lightSpace});
    profiler.end(commandBuffer, ProfiledPass::Shadow);

    commandBuffer->beginRenderPass(gpu.msaaColorTarget.get(), gpu.msaaDepthTarget.get(), gpu.sceneColorTarget.get(),
                                   kSceneClearColor[0], kSceneClearColor[1], kSceneClearColor[2],
                                   kSceneClearColor[3]);
    profiler.begin(commandBuffer, ProfiledPass::Sky);
    renderSkyPass(commandBuffer, registry);
    profiler.end(commandBuffer, ProfiledPass::Sky);
    profiler.begin(commandBuffer, ProfiledPass::Opaque);
    renderOpaquePass(commandBuffer, registry, camera.frustum);
    profiler.end(commandBuffer, ProfiledPass::Opaque);
    profiler.begin(commandBuffer, ProfiledPass::Vegetation);
    renderVegetationPass(commandBuffer, registry, camera.frustum);
    profiler.end(commandBuffer, ProfiledPass::Vegetation);
    profiler.begin(commandBuffer, ProfiledPass::Transparent);
    renderTransparentPass(commandBuffer, registry, camera.frustum);
    profiler.end(commandBuffer, ProfiledPass::Transparent);
    profiler.begin(commandBuffer, ProfiledPass::TextAndUi);
    renderTextPass(commandBuffer, registry);
    renderHudPasses(commandBuffer, registry);
    // The end of the pass resolves the samples: counted with the scene's last pass.
    commandBuffer->endRenderPass();
    profiler.end(commandBuffer, ProfiledPass::TextAndUi);

    renderBloom(commandBuffer, swapchainTexture);
    device->submitAndPresent(commandBuffer);
    previousFrameValid = true;
}

} // namespace vendrel::renderer

/*
 * Sizes the scene's render targets and the light cluster grid to the viewport, then fills in the
 * per-cluster bounds. createRenderTargets recreates every size-dependent texture and buffer and
 * then calls buildClusterBounds. That call uploads ClusterParams, then either dispatches the
 * bounds compute shader or has the CPU culler rebuild the bounds and uploads its changed grid
 * span. makeClusterParams and bindClusterLightBuffers derive tile counts with the same rounded-up
 * division the allocation uses, so the grid they describe or bind matches the one allocated.
 */
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/ViewMatrices.h"

#include <cmath>

namespace vendrel::renderer {

bool ForwardRenderer::createRenderTargets(uint32_t width, uint32_t height)
{
    // With targets already present and an unchanged size, nothing is recreated and false tells the
    // caller nothing changed; the first call always builds, because the colour target is still
    // empty.
    if (gpu.msaaColorTarget && width == gpu.targetWidth && height == gpu.targetHeight) {
        return false;
    }
    gpu.targetWidth = width;
    gpu.targetHeight = height;
    using rhi::Format;
    using rhi::TextureUsage;
    gpu.msaaDepthTarget.reset(
        device->createTexture(width, height, Format::Depth32F, TextureUsage::DepthTarget, kSceneSampleCount));
    gpu.msaaColorTarget.reset(
        device->createTexture(width, height, Format::BGRA8, TextureUsage::ColorTarget, kSceneSampleCount));
    gpu.shadowMap.reset(device->createTexture(kShadowMapSize, kShadowMapSize, Format::Depth32F,
                                              TextureUsage::DepthTarget | TextureUsage::Sampled, 1));
    shadowCache.mapHoldsKeptOnly = false; // a new map holds nothing; the kept depth stays valid
    const TextureUsage sampledTarget = TextureUsage::ColorTarget | TextureUsage::Sampled | TextureUsage::NoMipmaps;
    gpu.sceneColorTarget.reset(device->createTexture(width, height, Format::BGRA8, sampledTarget, 1));

    // Half resolution, held to at least 1 texel: a width of 1 halves to 0 and is raised to 1.
    gpu.bloomWidth = width / 2 > 0 ? width / 2 : 1;
    gpu.bloomHeight = height / 2 > 0 ? height / 2 : 1;
    gpu.bloomTargetA.reset(device->createTexture(gpu.bloomWidth, gpu.bloomHeight, Format::BGRA8, sampledTarget, 1));
    gpu.bloomTargetB.reset(device->createTexture(gpu.bloomWidth, gpu.bloomHeight, Format::BGRA8, sampledTarget, 1));

    // Rounded-up division so partial tiles at the screen edge still get clusters; for example, a
    // width of 100 with 32-pixel tiles gives (100 + 31) / 32 = 4 tiles.
    gpu.tilesX = (width + kClusterTileSize - 1) / kClusterTileSize;
    gpu.tilesY = (height + kClusterTileSize - 1) / kClusterTileSize;
    // Widened to 64 bits before multiplying, so the cluster count and the byte sizes derived from
    // it cannot wrap in 32-bit arithmetic.
    const uint64_t clusters = uint64_t{gpu.tilesX} * gpu.tilesY * kClusterZSlices;
    // Only the compute shader writes the bounds buffer; on the CPU path the bounds live inside
    // cpuCuller.
    if (device->supportsComputeShaders()) {
        gpu.clusterBoundsBuffer.reset(device->createBuffer(clusters * sizeof(ClusterAABB), rhi::BufferUsage::Storage));
    }
    gpu.clusterGridBuffer.reset(device->createBuffer(clusters * sizeof(ClusterLightList), rhi::BufferUsage::Storage));

    // Must run after the buffers above exist, because it uploads into the params buffer and
    // dispatches into the bounds buffer.
    buildClusterBounds(width, height);
    return true;
}

ClusterParams ForwardRenderer::makeClusterParams(uint32_t width, uint32_t height, const core::Mat4& view,
                                                 uint32_t lightCount) const
{
    ClusterParams params;
    params.screenWidth = static_cast<float>(width);
    params.screenHeight = static_cast<float>(height);
    params.tilesX = (width + kClusterTileSize - 1) / kClusterTileSize;
    params.tilesY = (height + kClusterTileSize - 1) / kClusterTileSize;
    params.lightCount = lightCount;
    params.tanHalfFovY = tanHalfFovY(fieldOfViewDegrees);
    // A zero height would divide by zero, so the aspect falls back to 1.
    params.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    params.view = view;
    return params;
}

void ForwardRenderer::buildClusterBounds(uint32_t width, uint32_t height)
{
    // Identity view and zero lights: the bounds build receives the screen size, tiling and
    // projection but no camera or light state.
    const ClusterParams params = makeClusterParams(width, height, core::Mat4::identity(), 0);
    device->updateBuffer(gpu.clusterParamsBuffer.get(), &params, sizeof params, 0);
    // Without compute, the CPU culler rebuilds the bounds from the same params and its changed
    // span of the light grid is uploaded at once.
    if (!device->supportsComputeShaders()) {
        cpuCuller.rebuildClusterBounds(params);
        uploadClusterGridDirtyRange();
        return;
    }
    rhi::CommandBuffer* commandBuffer = device->createCommandBuffer();
    // Without a command buffer no bounds are dispatched, yet createRenderTargets still reports
    // that the targets changed.
    if (!commandBuffer) {
        return;
    }
    commandBuffer->beginComputePass();
    commandBuffer->bindComputePipeline(gpu.clusterBoundsPipeline.get());
    commandBuffer->bindComputeBuffer(0, gpu.clusterParamsBuffer.get(), 0);
    commandBuffer->bindComputeBuffer(1, gpu.clusterBoundsBuffer.get(), 0);
    // Each work group covers kClusterWorkGroupSize tiles on each screen axis, rounded up, and each
    // Z slice gets its own layer of groups.
    commandBuffer->dispatch((gpu.tilesX + kClusterWorkGroupSize - 1) / kClusterWorkGroupSize,
                            (gpu.tilesY + kClusterWorkGroupSize - 1) / kClusterWorkGroupSize, kClusterZSlices);
    commandBuffer->endComputePass();
    device->submit(commandBuffer);
}

// CPU culling: send only the span of light lists that changed since the last upload.
void ForwardRenderer::uploadClusterGridDirtyRange()
{
    // An empty dirty span uploads nothing.
    if (cpuCuller.dirtyCount == 0) {
        return;
    }
    // The byte offset and the source pointer address the same first dirty cluster; with dirtyFirst
    // 10 and dirtyCount 3, lists 10 to 12 are written from byte 10 × sizeof(ClusterLightList) up
    // to 13 × sizeof(ClusterLightList).
    const uint64_t offset = uint64_t{cpuCuller.dirtyFirst} * sizeof(ClusterLightList);
    device->updateBuffer(gpu.clusterGridBuffer.get(), cpuCuller.grid.data() + cpuCuller.dirtyFirst,
                         uint64_t{cpuCuller.dirtyCount} * sizeof(ClusterLightList), offset);
}

void ForwardRenderer::bindClusterLightBuffers(rhi::CommandBuffer* commandBuffer)
{
    // Same tile product as the allocation in createRenderTargets, so the bound range covers the
    // whole grid; group slot 3 also carries the params, lights and ground detail.
    const uint64_t gridBytes = uint64_t{gpu.tilesX} * gpu.tilesY * kClusterZSlices * sizeof(ClusterLightList);
    commandBuffer->bindClusterGroup(3, gpu.clusterParamsBuffer.get(), gpu.lightBuffer.get(),
                                    gpu.clusterGridBuffer.get(), gpu.groundDetailBuffer.get(), kClusterParamsBytes,
                                    kLightBufferBytes, gridBytes, kGroundDetailBytes);
}

} // namespace vendrel::renderer

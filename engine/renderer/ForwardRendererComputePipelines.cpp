/*
 * Allocates the light, cluster-parameter, colour-grade and ground-detail buffers and uploads the
 * ground detail parameters. When the device supports compute shaders, it also builds the cluster
 * bounds and light cull pipelines from their sources, with placeholders substituted.
 */
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Pipeline.h"

namespace vendrel::renderer {

void ForwardRenderer::createComputePipelinesAndBuffers()
{
    gpu.lightBuffer.reset(device->createBuffer(kLightBufferBytes, rhi::BufferUsage::Storage));
    gpu.clusterParamsBuffer.reset(device->createBuffer(kClusterParamsBytes, rhi::BufferUsage::Uniform));
    // Reserving the maximum up front keeps the per-frame light list from reallocating while it
    // stays within kMaxPointLights.
    pointLights.reserve(kMaxPointLights);
    gpu.colorGradeBuffer.reset(device->createBuffer(kColorGradeBufferBytes, rhi::BufferUsage::Uniform));
    gpu.groundDetailBuffer.reset(device->createBuffer(kGroundDetailBytes, rhi::BufferUsage::Uniform));
    // Uploaded once here; bindClusterLightBuffers binds this buffer for lit draws.
    device->updateBuffer(gpu.groundDetailBuffer.get(), &groundDetailParams, kGroundDetailBytes, 0);

    // Without compute support the cluster work runs on the CPU; its shaders are not even loaded.
    if (!device->supportsComputeShaders()) {
        return;
    }
    const std::string boundsSource = detail::loadForwardRendererShaderSource("cluster_bounds", shaderDirectory);
    const std::string cullSource = detail::loadForwardRendererShaderSource("light_cull", shaderDirectory);
    gpu.clusterBoundsPipeline.reset(device->createComputePipeline(rhi::ComputePipelineDesc{boundsSource}));
    gpu.lightCullPipeline.reset(device->createComputePipeline(rhi::ComputePipelineDesc{cullSource}));
}

} // namespace vendrel::renderer

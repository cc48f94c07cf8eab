#include "engine/rhi/vulkan/VulkanDevice.h"

#include "engine/rhi/Pipeline.h"
#include "engine/rhi/vulkan/VulkanPipelineVariants.h"

// The device's pipeline entry points; the pipelines themselves are made in VulkanPipelineVariants.cpp.

namespace vendrel::rhi {

Pipeline* VulkanDevice::createPipeline(const PipelineDesc& desc)
{
    return createVulkanPipeline(core, desc);
}

ComputePipeline* VulkanDevice::createComputePipeline(const ComputePipelineDesc& desc)
{
    return createVulkanComputePipeline(core, desc);
}

} // namespace vendrel::rhi

#include "engine/rhi/vulkan/VulkanDevice.h"

// Graphics and compute pipelines are not built by this device yet: every request is answered with null,
// which callers already treat as "these shaders cannot be used".

namespace vendrel::rhi {

Pipeline* VulkanDevice::createPipeline(const PipelineDesc& /*desc*/)
{
    return nullptr;
}

ComputePipeline* VulkanDevice::createComputePipeline(const ComputePipelineDesc& /*desc*/)
{
    return nullptr;
}

} // namespace vendrel::rhi

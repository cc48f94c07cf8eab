#include "engine/rhi/vulkan/VulkanCommandBuffer.h"

// Pipelines, bindings, draws and compute work record nothing yet: graphics and compute pipelines are
// not built by this device so far, so there is never a bound pipeline to record against.

namespace vendrel::rhi {

void VulkanCommandBuffer::bindPipeline(Pipeline* newPipeline)
{
    pipeline = renderPass != VK_NULL_HANDLE ? newPipeline : nullptr;
}

void VulkanCommandBuffer::bindVertexBuffer(Buffer*, uint32_t, uint32_t) {}
void VulkanCommandBuffer::bindIndexBuffer(Buffer*, uint32_t) {}
void VulkanCommandBuffer::bindUniformBuffer(uint32_t, Buffer*, uint32_t, uint64_t) {}
void VulkanCommandBuffer::bindTexture(uint32_t, Texture*) {}
void VulkanCommandBuffer::bindMaterial(Material*) {}
void VulkanCommandBuffer::draw(uint32_t, uint32_t, uint32_t, uint32_t) {}
void VulkanCommandBuffer::drawIndexed(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) {}
void VulkanCommandBuffer::beginComputePass()
{
    computePipeline = nullptr;
}
void VulkanCommandBuffer::endComputePass() {}
void VulkanCommandBuffer::bindComputePipeline(ComputePipeline*) {}
void VulkanCommandBuffer::bindComputeBuffer(uint32_t, Buffer*, uint32_t) {}
void VulkanCommandBuffer::bindComputeTexture(uint32_t, Texture*) {}
void VulkanCommandBuffer::dispatch(uint32_t, uint32_t, uint32_t) {}

} // namespace vendrel::rhi

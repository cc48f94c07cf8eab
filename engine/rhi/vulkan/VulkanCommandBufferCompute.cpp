/*
 * Records compute work into the Vulkan command buffer: pipeline binds, one-buffer descriptor set
 * binds and dispatches, with memory barriers where a compute pass begins and ends. Both pass calls
 * drop the bound compute pipeline, so a pipeline must be bound after the pass begins.
 * bindComputePipeline also forgets every set in boundComputeSets. Each bindComputeBuffer then
 * binds the buffer's set for that layout and notes it there, and dispatch checks those notes
 * before it records anything.
 */
#include "engine/rhi/vulkan/VulkanCommandBuffer.h"

#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "engine/rhi/vulkan/VulkanPipelineVariants.h"

// Compute work is recorded between render passes: a dispatch inside an open pass is invalid, so it is
// skipped, as is a dispatch whose program declares a set that was not bound after the pipeline.

namespace vendrel::rhi {

namespace {

// A null pipeline casts to null, which bindComputePipeline tests for right after the cast.
VulkanComputePipeline* computeOf(ComputePipeline* pipeline)
{
    return static_cast<VulkanComputePipeline*>(pipeline);
}

} // namespace

// Null when no compute pipeline is bound, when the program has no layout at `set`, or when that
// layout has no bindings; binds to such sets are dropped.
const VulkanSetLayout* VulkanCommandBuffer::computeSetLayoutAt(uint32_t set) const
{
    if (computePipeline == nullptr) {
        return nullptr;
    }
    const VulkanSetLayout* layout = computeOf(computePipeline)->program->setLayoutAt(set);
    return layout != nullptr && !layout->bindings.empty() ? layout : nullptr;
}

// Only dispatch calls this, after it checks computePipeline, so the dereference has a pipeline.
// Empty layouts count as satisfied. For example, a program whose set 0 is empty and whose set 1
// holds a buffer needs only set 1 bound, and a set bound through a different layout counts as
// unbound.
bool VulkanCommandBuffer::computeSetsComplete() const
{
    const VulkanShaderProgram& program = *computeOf(computePipeline)->program;
    for (uint32_t set = 0; set < program.setLayouts.size(); ++set) {
        const VulkanSetLayout* layout = program.setLayouts[set];
        if (!layout->bindings.empty() &&
            (boundComputeSets[set].set == VK_NULL_HANDLE || boundComputeSets[set].layout != layout->layout)) {
            return false;
        }
    }
    return true;
}

void VulkanCommandBuffer::beginComputePass()
{
    // Inside an open render pass no barrier is recorded, but the pipeline is still dropped below.
    if (commandBuffer != VK_NULL_HANDLE && renderPass == VK_NULL_HANDLE) {
        // The dispatch rewrites buffers (the cluster grid) that earlier draws and dispatches, of this
        // recording or of the previous frame on the same queue, may still be reading.
        VkMemoryBarrier barrier{};
        barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
        barrier.srcAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;
        vkCmdPipelineBarrier(commandBuffer,
                             VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT |
                                 VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                             VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, 0, 1, &barrier, 0, nullptr, 0, nullptr);
    }
    // A dispatch before the next bindComputePipeline is skipped.
    computePipeline = nullptr;
}

void VulkanCommandBuffer::endComputePass()
{
    if (commandBuffer != VK_NULL_HANDLE && renderPass == VK_NULL_HANDLE) {
        // Makes compute results visible to the passes that follow.
        VkMemoryBarrier barrier{};
        barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
        barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;
        vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                             VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT |
                                 VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                             0, 1, &barrier, 0, nullptr, 0, nullptr);
    }
    computePipeline = nullptr;
}

void VulkanCommandBuffer::bindComputePipeline(ComputePipeline* newPipeline)
{
    // Cleared before the checks, so a failed bind leaves no pipeline and no sets from the previous
    // one, and dispatches record nothing.
    computePipeline = nullptr;
    boundComputeSets = {};
    VulkanComputePipeline* vulkanPipeline = computeOf(newPipeline);
    if (vulkanPipeline == nullptr || vulkanPipeline->pipeline == VK_NULL_HANDLE || commandBuffer == VK_NULL_HANDLE) {
        return;
    }
    computePipeline = newPipeline;
    vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE, vulkanPipeline->pipeline);
}

void VulkanCommandBuffer::bindComputeBuffer(uint32_t set, Buffer* buffer, uint32_t)
{
    const VulkanSetLayout* layout = computeSetLayoutAt(set);
    if (layout == nullptr || buffer == nullptr) {
        return;
    }
    const VkDescriptorSet vkSet = singleBufferSetFor(static_cast<VulkanBuffer*>(buffer), *layout);
    if (vkSet == VK_NULL_HANDLE) {
        return;
    }
    // Records the bind on every call, even for a set already bound; there is no compatibility
    // tracking as on the graphics side.
    vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE,
                            computeOf(computePipeline)->program->pipelineLayout, set, 1, &vkSet, 0, nullptr);
    // compatibility stays 0; computeSetsComplete reads only the set and its layout.
    boundComputeSets[set] = {vkSet, layout->layout};
}

void VulkanCommandBuffer::bindComputeTexture(uint32_t, Texture*) {}

void VulkanCommandBuffer::dispatch(uint32_t x, uint32_t y, uint32_t z)
{
    // The null check must come first, because computeSetsComplete dereferences the pipeline.
    if (computePipeline == nullptr || renderPass != VK_NULL_HANDLE || !computeSetsComplete()) {
        return;
    }
    vkCmdDispatch(commandBuffer, x, y, z);
}

} // namespace vendrel::rhi

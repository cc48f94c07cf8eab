#include "engine/rhi/vulkan/VulkanCommandBuffer.h"

#include "engine/rhi/vulkan/VulkanDescriptorWrites.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "engine/rhi/vulkan/VulkanPipelineVariants.h"

#include <mutex>

// Graphics pipelines, vertex and index buffers, the single-resource and cluster-group descriptor sets,
// and draws. A single-resource set belongs to its resource; a cluster-group set is cached on its first
// buffer under (layout, ids of the other three) and goes when the first of the four is destroyed. Each
// is written once per (resource, layout) or (layout, resources): a steady frame allocates and writes none.
//
// Re-binds: a set stays bound across pipelines whose layouts are compatible for its number, so a bind of
// the set already in effect, or a pipeline change between compatible layouts, records nothing. A set
// bound for an earlier pipeline stays in use where a later shader declares the same layout: a draw
// binds it again first when it is not in effect for the bound pipeline's layout.
//
// Unbound sets: a draw whose program declares a non-empty set that has no set of the same layout bound in
// this pass is not recorded (sets are forgotten at every pass begin, and a bind that cannot apply binds
// nothing). Drawing with an unbound set is undefined, so skipping the draw is the one safe reading.

namespace vendrel::rhi {

namespace {

VulkanShaderProgram* programOf(Pipeline* pipeline)
{
    return pipeline != nullptr ? static_cast<VulkanPipeline*>(pipeline)->program.get() : nullptr;
}

} // namespace

void VulkanCommandBuffer::writeBufferBinding(VkDescriptorSet vkSet, const VulkanSetLayout& layout, uint32_t binding,
                                             const VulkanBuffer* buffer)
{
    DescriptorWritePlan plan(layout, *core);
    plan.addBuffer(binding, buffer);
    plan.write(vkSet);
}

void VulkanCommandBuffer::writeTextureBindings(VkDescriptorSet vkSet, const VulkanSetLayout& layout,
                                               uint32_t binding, const VulkanTexture* texture)
{
    DescriptorWritePlan plan(layout, *core);
    plan.addTexture(binding, texture);
    plan.write(vkSet);
}

VkDescriptorSet VulkanCommandBuffer::singleBufferSetFor(VulkanBuffer* buffer, const VulkanSetLayout& layout)
{
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    if (const auto cached = buffer->singleSetCache.find(layout.layout); cached != buffer->singleSetCache.end()) {
        markBound(*buffer, *core);
        return cached->second.set;
    }
    DescriptorWritePlan plan(layout, *core);
    plan.addBuffer(0, buffer);
    if (!plan.coversLayout()) {
        return VK_NULL_HANDLE;
    }
    const VulkanDescriptorSet allocated = core->descriptorSets.allocate(layout.layout);
    if (allocated.set == VK_NULL_HANDLE) {
        return VK_NULL_HANDLE;
    }
    writeBufferBinding(allocated.set, layout, 0, buffer);
    buffer->singleSetCache.emplace(layout.layout, allocated);
    markBound(*buffer, *core);
    return allocated.set;
}

const VulkanSetLayout* VulkanCommandBuffer::graphicsSetLayoutAt(uint32_t set) const
{
    const VulkanShaderProgram* program = programOf(pipeline);
    if (program == nullptr || set >= boundSets.size()) {
        return nullptr;
    }
    const VulkanSetLayout* layout = program->setLayoutAt(set);
    return layout != nullptr && !layout->bindings.empty() ? layout : nullptr;
}

void VulkanCommandBuffer::bindGraphicsSet(uint32_t set, VkDescriptorSetLayout layout, VkDescriptorSet vkSet)
{
    const BoundSet& bound = boundSets[set];
    if (bound.set == vkSet && bound.compatibility == programOf(pipeline)->setCompatibility[set]) {
        return;
    }
    recordGraphicsSetBind(set, layout, vkSet);
}

void VulkanCommandBuffer::recordGraphicsSetBind(uint32_t set, VkDescriptorSetLayout layout, VkDescriptorSet vkSet)
{
    const VulkanShaderProgram& program = *programOf(pipeline);
    vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, program.pipelineLayout, set, 1, &vkSet, 0,
                            nullptr);
    for (uint32_t lower = 0; lower < set; ++lower) {
        if (boundSets[lower].compatibility != program.setCompatibility[lower]) {
            boundSets[lower].compatibility = 0;
        }
    }
    if (boundSets[set].set != VK_NULL_HANDLE && boundSets[set].compatibility != program.setCompatibility[set]) {
        for (uint32_t higher = set + 1; higher < boundSets.size(); ++higher) {
            boundSets[higher].compatibility = 0;
        }
    }
    boundSets[set] = {vkSet, layout, program.setCompatibility[set]};
}

bool VulkanCommandBuffer::refreshGraphicsSets()
{
    const VulkanShaderProgram& program = *programOf(pipeline);
    bool complete = true;
    for (uint32_t set = 0; set < program.setLayouts.size(); ++set) {
        const VulkanSetLayout* layout = program.setLayouts[set];
        if (set >= boundSets.size() || boundSets[set].set == VK_NULL_HANDLE ||
            boundSets[set].layout != layout->layout) {
            complete = complete && layout->bindings.empty();
            continue;
        }
        // Ascending order: a bind here may disturb the higher sets, which this loop then binds again.
        if (boundSets[set].compatibility != program.setCompatibility[set]) {
            const BoundSet bound = boundSets[set];
            recordGraphicsSetBind(set, bound.layout, bound.set);
        }
    }
    return complete;
}

void VulkanCommandBuffer::bindPipeline(Pipeline* newPipeline)
{
    pipeline = newPipeline;
    if (pipeline == nullptr || renderPass == VK_NULL_HANDLE) {
        pipeline = nullptr;
        return;
    }
    auto* vulkanPipeline = static_cast<VulkanPipeline*>(pipeline);
    const VkPipeline variant = vulkanPipeline->variantFor(pipelinePass, renderPassKey);
    if (variant == VK_NULL_HANDLE) {
        pipeline = nullptr;
        return;
    }
    vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, variant);
}

void VulkanCommandBuffer::bindVertexBuffer(Buffer* buffer, uint32_t offset, uint32_t binding)
{
    auto* vulkanBuffer = static_cast<VulkanBuffer*>(buffer);
    if (commandBuffer == VK_NULL_HANDLE || vulkanBuffer == nullptr || vulkanBuffer->buffer == VK_NULL_HANDLE) {
        return;
    }
    const VkDeviceSize byteOffset = offset;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    markBound(*vulkanBuffer, *core);
    vkCmdBindVertexBuffers(commandBuffer, binding, 1, &vulkanBuffer->buffer, &byteOffset);
}

void VulkanCommandBuffer::bindIndexBuffer(Buffer* buffer, uint32_t offset)
{
    auto* vulkanBuffer = static_cast<VulkanBuffer*>(buffer);
    if (commandBuffer == VK_NULL_HANDLE || vulkanBuffer == nullptr || vulkanBuffer->buffer == VK_NULL_HANDLE) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    markBound(*vulkanBuffer, *core);
    vkCmdBindIndexBuffer(commandBuffer, vulkanBuffer->buffer, offset, VK_INDEX_TYPE_UINT32);
}

void VulkanCommandBuffer::bindUniformBuffer(uint32_t set, Buffer* buffer, uint32_t, uint64_t)
{
    const VulkanSetLayout* layout = graphicsSetLayoutAt(set);
    if (layout == nullptr || buffer == nullptr) {
        return;
    }
    const VkDescriptorSet vkSet = singleBufferSetFor(static_cast<VulkanBuffer*>(buffer), *layout);
    if (vkSet != VK_NULL_HANDLE) {
        bindGraphicsSet(set, layout->layout, vkSet);
    }
}

void VulkanCommandBuffer::bindClusterGroup(uint32_t set, Buffer* b0, Buffer* b1, Buffer* b2, Buffer* b3, uint64_t,
                                           uint64_t, uint64_t, uint64_t)
{
    const VulkanSetLayout* layout = graphicsSetLayoutAt(set);
    if (layout == nullptr || b0 == nullptr || b1 == nullptr || b2 == nullptr || b3 == nullptr) {
        return;
    }
    VulkanBuffer* buffers[4] = {static_cast<VulkanBuffer*>(b0), static_cast<VulkanBuffer*>(b1),
                                static_cast<VulkanBuffer*>(b2), static_cast<VulkanBuffer*>(b3)};
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    VulkanBuffer* owner = buffers[0];
    const VulkanGroupSetKey key{layout->layout, {buffers[1]->id, buffers[2]->id, buffers[3]->id}};
    for (VulkanBuffer* buffer : buffers) {
        markBound(*buffer, *core);
    }
    VkDescriptorSet vkSet = findGroupSet(owner->groupSetCache, key);
    if (vkSet == VK_NULL_HANDLE) {
        DescriptorWritePlan plan(*layout, *core);
        for (uint32_t binding = 0; binding < 4; ++binding) {
            plan.addBuffer(binding, buffers[binding]);
        }
        if (!plan.coversLayout()) {
            return;
        }
        const VulkanDescriptorSet allocated = core->descriptorSets.allocate(layout->layout);
        if (allocated.set == VK_NULL_HANDLE) {
            return;
        }
        for (uint32_t binding = 0; binding < 4; ++binding) {
            writeBufferBinding(allocated.set, *layout, binding, buffers[binding]);
        }
        const std::shared_ptr<VulkanDescriptorSet> entry = storeGroupSet(owner->groupSetCache, key, allocated);
        for (uint32_t partner = 1; partner < 4; ++partner) {
            noteGroupSetMention(buffers[partner]->groupSetsNamingThis, entry);
        }
        vkSet = allocated.set;
    }
    bindGraphicsSet(set, layout->layout, vkSet);
}

void VulkanCommandBuffer::bindTexture(uint32_t set, Texture* texture)
{
    const VulkanSetLayout* layout = graphicsSetLayoutAt(set);
    auto* vulkanTexture = static_cast<VulkanTexture*>(texture);
    if (layout == nullptr || vulkanTexture == nullptr || !vulkanTexture->sampled ||
        vulkanTexture->view == VK_NULL_HANDLE) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    VkDescriptorSet vkSet = VK_NULL_HANDLE;
    if (const auto cached = vulkanTexture->singleSetCache.find(layout->layout);
        cached != vulkanTexture->singleSetCache.end()) {
        vkSet = cached->second.set;
    } else {
        DescriptorWritePlan plan(*layout, *core);
        plan.addTexture(0, vulkanTexture);
        if (!plan.coversLayout()) {
            return;
        }
        const VulkanDescriptorSet allocated = core->descriptorSets.allocate(layout->layout);
        if (allocated.set == VK_NULL_HANDLE) {
            return;
        }
        writeTextureBindings(allocated.set, *layout, 0, vulkanTexture);
        vulkanTexture->singleSetCache.emplace(layout->layout, allocated);
        vkSet = allocated.set;
    }
    bindGraphicsSet(set, layout->layout, vkSet);
}

void VulkanCommandBuffer::draw(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex,
                               uint32_t firstInstance)
{
    if (pipeline == nullptr || !refreshGraphicsSets()) {
        return;
    }
    vkCmdDraw(commandBuffer, vertexCount, instanceCount, firstVertex, firstInstance);
}

void VulkanCommandBuffer::drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex,
                                      int32_t vertexOffset, uint32_t firstInstance)
{
    if (pipeline == nullptr || !refreshGraphicsSets()) {
        return;
    }
    vkCmdDrawIndexed(commandBuffer, indexCount, instanceCount, firstIndex, vertexOffset, firstInstance);
}

} // namespace vendrel::rhi

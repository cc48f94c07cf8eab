/*
 * Plans the descriptor writes for one set in fixed arrays indexed by binding, checking each
 * against the layout's declared type, then issues them in a single vkUpdateDescriptorSets call.
 * addBuffer and addTexture fill the arrays and a bit mask of written bindings. coversLayout checks
 * that mask against every declared binding, and write turns the mask into the update. The plan
 * holds references to the layout and the core, so both must outlive it.
 */
#include "engine/rhi/vulkan/VulkanDescriptorWrites.h"

#include <algorithm>

namespace vendrel::rhi {

bool DescriptorWritePlan::declaredType(uint32_t binding, VkDescriptorType& type) const
{
    // A linear scan of the layout's binding list, which is short in practice.
    for (const auto& [declared, declaredKind] : layout.bindings) {
        if (declared == binding) {
            type = declaredKind;
            return true;
        }
    }
    return false;
}

void DescriptorWritePlan::addBuffer(uint32_t binding, const VulkanBuffer* buffer)
{
    VkDescriptorType type{};
    // The kMaxBindings check guards both the array index and the 32-bit shift below.
    if (buffer == nullptr || buffer->buffer == VK_NULL_HANDLE || binding >= kMaxBindings ||
        !declaredType(binding, type)) {
        return;
    }
    // A descriptor of a kind the buffer was not created for is invalid usage.
    uint64_t maxRange = 0;
    // The descriptor kind and the buffer's usage must agree. For example, a storage buffer offered
    // to a binding declared as uniform falls to the else branch and writes nothing.
    if (type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER && buffer->usage == BufferUsage::Uniform) {
        maxRange = core.limits.maxUniformBufferRange;
    } else if (type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER && buffer->usage == BufferUsage::Storage) {
        maxRange = core.limits.maxStorageBufferRange;
    } else {
        return;
    }
    // Starts at offset 0, with the range capped. A buffer larger than the limit binds only its
    // first maxRange bytes.
    bufferInfos[binding] = {buffer->buffer, 0, std::min<uint64_t>(buffer->size, maxRange)};
    types[binding] = type;
    // A second add to the same binding overwrites the first; the mask bit is simply set again.
    writtenMask |= 1u << binding;
}

void DescriptorWritePlan::addTexture(uint32_t binding, const VulkanTexture* texture)
{
    if (texture == nullptr || texture->view == VK_NULL_HANDLE || !texture->sampled) {
        return;
    }
    const VkDescriptorImageInfo info{texture->isDepth ? core.shadowSampler : core.linearSampler, texture->view,
                                     texture->isDepth ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                                      : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    // Tries the given binding and the next one, so a layout with the image at n and the sampler at
    // n + 1 is filled by one call. For binding 7 only 7 is tried, because 8 is out of range.
    for (uint32_t target = binding; target <= binding + 1 && target < kMaxBindings; ++target) {
        VkDescriptorType type{};
        if (!declaredType(target, type)) {
            continue;
        }
        if (type == VK_DESCRIPTOR_TYPE_SAMPLER || type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE ||
            type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER) {
            imageInfos[target] = info;
            if (type == VK_DESCRIPTOR_TYPE_SAMPLER) {
                // A pure sampler descriptor uses only the sampler, so the view and layout are
                // cleared.
                imageInfos[target].imageView = VK_NULL_HANDLE;
                imageInfos[target].imageLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            } else if (type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE) {
                // A sampled image descriptor uses no sampler.
                imageInfos[target].sampler = VK_NULL_HANDLE;
            }
            types[target] = type;
            writtenMask |= 1u << target;
        }
    }
}

bool DescriptorWritePlan::coversLayout() const
{
    // A layout with no bindings counts as uncovered, so a bind against it creates no set.
    return !layout.bindings.empty() &&
           std::all_of(layout.bindings.begin(), layout.bindings.end(), [this](const auto& entry) {
               // A declared binding of 8 or more can never be in the mask, which leaves the whole
               // layout uncovered.
               return entry.first < kMaxBindings && (writtenMask & (1u << entry.first)) != 0;
           });
}

void DescriptorWritePlan::write(VkDescriptorSet set) const
{
    std::array<VkWriteDescriptorSet, kMaxBindings> writes{};
    uint32_t count = 0;
    // Walks bindings in ascending order, packing only the planned ones into the front of writes.
    for (uint32_t binding = 0; binding < kMaxBindings; ++binding) {
        if ((writtenMask & (1u << binding)) == 0) {
            continue;
        }
        VkWriteDescriptorSet& write = writes[count++];
        write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        write.dstSet = set;
        write.dstBinding = binding;
        write.descriptorCount = 1;
        write.descriptorType = types[binding];
        // Buffer kinds read bufferInfos and every other kind reads imageInfos, matching the arrays
        // the add methods filled.
        if (types[binding] == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER || types[binding] == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER) {
            write.pBufferInfo = &bufferInfos[binding];
        } else {
            write.pImageInfo = &imageInfos[binding];
        }
    }
    // Nothing planned means no driver call at all.
    if (count != 0) {
        vkUpdateDescriptorSets(core.device, count, writes.data(), 0, nullptr);
    }
}

} // namespace vendrel::rhi

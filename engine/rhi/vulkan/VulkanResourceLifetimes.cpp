#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

// Destroying a buffer or texture only queues its GPU objects: frames still in flight may use them. The
// release closures hold copies of the handles and a plain pointer to the core, never the object.

namespace vendrel::rhi {

namespace {

// Every set a resource's storage appears in: its own, the group sets it owns and those of other owners
// that name it. The caller holds the device mutex.
void gatherSets(const std::map<VkDescriptorSetLayout, VulkanDescriptorSet>& single, VulkanGroupSetCache& groups,
                VulkanGroupSetMentions& mentions, std::vector<VulkanDescriptorSet>& sets)
{
    for (const auto& entry : single) {
        sets.push_back(entry.second);
    }
    takeGroupSets(groups, sets);
    takeGroupSets(mentions, sets);
}

} // namespace

VulkanBuffer::~VulkanBuffer()
{
    if (!core || buffer == VK_NULL_HANDLE) {
        return;
    }
    VulkanCore* owner = core.get();
    std::lock_guard<std::recursive_mutex> lock(owner->mutex);
    std::vector<VulkanDescriptorSet> sets;
    gatherSets(singleSetCache, groupSetCache, groupSetsNamingThis, sets);
    std::vector<std::pair<VkBuffer, VulkanAllocation>> storages{{buffer, allocation}};
    if (spare) {
        gatherSets(spare->singleSetCache, spare->groupSetCache, spare->groupSetsNamingThis, sets);
        storages.emplace_back(spare->buffer, spare->allocation);
    }
    owner->releaseQueue.push([owner, sets = std::move(sets), storages = std::move(storages)] {
        for (const VulkanDescriptorSet& set : sets) {
            owner->descriptorSets.free(set);
        }
        for (const auto& [handle, memory] : storages) {
            vkDestroyBuffer(owner->device, handle, nullptr);
            owner->memoryAllocator.free(memory);
        }
    });
}

VulkanTexture::~VulkanTexture()
{
    if (!core || view == VK_NULL_HANDLE) {
        return;
    }
    VulkanCore* owner = core.get();
    std::lock_guard<std::recursive_mutex> lock(owner->mutex);
    std::vector<VulkanDescriptorSet> sets;
    gatherSets(singleSetCache, groupSetCache, groupSetsNamingThis, sets);
    VkImage ownedImage = presentable ? VK_NULL_HANDLE : image;
    VkImageView imageView = view;
    VulkanAllocation memory = allocation;
    owner->releaseQueue.push([owner, sets = std::move(sets), ownedImage, imageView, memory] {
        for (const VulkanDescriptorSet& set : sets) {
            owner->descriptorSets.free(set);
        }
        owner->renderPasses.destroyFramebuffersUsingView(imageView);
        vkDestroyImageView(owner->device, imageView, nullptr);
        if (ownedImage != VK_NULL_HANDLE) {
            vkDestroyImage(owner->device, ownedImage, nullptr);
        }
        owner->memoryAllocator.free(memory);
    });
}

} // namespace vendrel::rhi

#pragma once

// The Vulkan device's buffer and texture records. Destroying one queues its GPU objects on the core's
// release queue (VulkanResourceLifetimes.cpp); they go once the frames that may use them are finished.

#include "engine/rhi/Device.h"
#include "engine/rhi/vulkan/VulkanCore.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace vendrel::rhi {

// Descriptor sets that bind a resource together with others: (set layout, ids of the other three).
using VulkanGroupSetKey = std::pair<VkDescriptorSetLayout, std::array<uint64_t, 3>>;

// A host-visible buffer, mapped for its whole life. `buffer` null: it has no storage (creation or
// memory was refused) and every update, upload or bind of it does nothing.
class VulkanBuffer : public Buffer {
public:
    ~VulkanBuffer() override;

    std::shared_ptr<VulkanCore> core;
    uint64_t id = 0;
    VkBuffer buffer = VK_NULL_HANDLE;
    VulkanAllocation allocation;
    uint64_t size = 0;  // at least 4
    BufferUsage usage = BufferUsage::Vertex;
    std::map<VkDescriptorSetLayout, VulkanDescriptorSet> singleSetCache;
    std::map<VulkanGroupSetKey, VulkanDescriptorSet> groupSetCache;
};

// An image with its view. `view` null: it has no storage (or is a swapchain wrapper whose view was
// destroyed) and nothing is recorded for it.
class VulkanTexture : public Texture {
public:
    ~VulkanTexture() override;

    // Where the texture rests outside render passes: passes start from this layout and return to it.
    VkImageLayout layoutBetweenRenderPasses() const;

    std::shared_ptr<VulkanCore> core;
    uint64_t id = 0;
    VkImage image = VK_NULL_HANDLE;  // owned unless presentable
    VkImageView view = VK_NULL_HANDLE;
    VulkanAllocation allocation;  // empty for swapchain wrappers
    VkFormat format = VK_FORMAT_UNDEFINED;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t mipLevels = 1;
    uint32_t samples = 1;
    bool isDepth = false;
    bool sampled = false;
    bool presentable = false;  // a swapchain image wrapper
    std::map<VkDescriptorSetLayout, VulkanDescriptorSet> singleSetCache;
    std::map<VulkanGroupSetKey, VulkanDescriptorSet> groupSetCache;
};

VkFormat vulkanFormatFor(Format format);

// floor(log2(max(width, height))) + 1 for a plain sampled single-sample colour texture that allows mips;
// 1 for anything else.
uint32_t textureMipLevels(uint32_t width, uint32_t height, Format format, TextureUsage usage, uint32_t samples);

} // namespace vendrel::rhi

#pragma once

// The Vulkan device's buffer and texture records. Destroying one queues its GPU objects on the core's
// release queue (VulkanResourceLifetimes.cpp), with its own descriptor sets and every group set that names
// it, wherever that set is cached; they go once the frames that may use them are finished.

#include "engine/rhi/Device.h"
#include "engine/rhi/vulkan/VulkanCore.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vendrel::rhi {

inline constexpr uint64_t kNeverBound = UINT64_MAX;

// One storage of a buffer: the Vulkan buffer, its memory, the recording that last bound it, the sets that
// name it alone, the group sets it owns and the group sets of others that name it.
struct VulkanBufferStorage {
    uint64_t id = 0;
    VkBuffer buffer = VK_NULL_HANDLE;
    VulkanAllocation allocation;
    uint64_t boundFrame = kNeverBound;  // the frame whose recording last bound it
    uint64_t boundAtSubmission = 0;     // the device's submission count at that bind
    std::map<VkDescriptorSetLayout, VulkanDescriptorSet> singleSetCache;
    VulkanGroupSetCache groupSetCache;
    VulkanGroupSetMentions groupSetsNamingThis;
};

// A host-visible buffer, mapped for its whole life. `buffer` null: it has no storage (creation or
// memory was refused) and every update, upload or bind of it does nothing.
//
// A write while a frame in flight may still read the buffer goes to a second storage (`spare`, made on
// the first such write), which then becomes current (swapStorage in VulkanDevice.h): the members below
// always describe the current storage, and a recording keeps the storage it bound. The spare is brought
// up to date from the ranges written since the swap, so a write costs about twice its bytes, never the
// whole buffer.
class VulkanBuffer : public Buffer {
public:
    ~VulkanBuffer() override;

    std::shared_ptr<VulkanCore> core;
    uint64_t id = 0;
    VkBuffer buffer = VK_NULL_HANDLE;
    VulkanAllocation allocation;
    uint64_t boundFrame = kNeverBound;
    uint64_t boundAtSubmission = 0;
    uint64_t size = 0;  // at least 4
    BufferUsage usage = BufferUsage::Vertex;
    std::map<VkDescriptorSetLayout, VulkanDescriptorSet> singleSetCache;
    // Cluster-group sets whose first buffer is this storage, and the group sets of other buffers that
    // name it.
    VulkanGroupSetCache groupSetCache;
    VulkanGroupSetMentions groupSetsNamingThis;
    std::unique_ptr<VulkanBufferStorage> spare;
    // Byte ranges [first, second) written into the current storage since it became current, merged.
    std::vector<std::pair<uint64_t, uint64_t>> writtenRanges;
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
    // Material sets whose diffuse texture this is, and the material sets of other textures that name it.
    VulkanGroupSetCache groupSetCache;
    VulkanGroupSetMentions groupSetsNamingThis;
};

VkFormat vulkanFormatFor(Format format);

// floor(log2(max(width, height))) + 1 for a plain sampled single-sample colour texture that allows mips;
// 1 for anything else.
uint32_t textureMipLevels(uint32_t width, uint32_t height, Format format, TextureUsage usage, uint32_t samples);

} // namespace vendrel::rhi

#pragma once

// Hands out ranges of a few large device allocations to buffers and images. No lock of its own: every
// caller holds the device mutex.

#include "engine/rhi/vulkan/VulkanApi.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vendrel::rhi {

// Blocks hold either buffers or images, never both, so buffer-image granularity never applies between
// neighbouring ranges.
enum class VulkanMemoryContent : uint32_t {
    Buffers = 0,
    Images = 1,
};

// What a buffer or texture keeps of its memory. `memory` null: nothing was found.
struct VulkanAllocation {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t offset = 0;
    uint64_t size = 0;        // the requested size, without alignment padding
    void* mapped = nullptr;   // CPU address of the range when the block is host-visible
    uint32_t blockId = 0;
};

// The device calls the allocator makes; the default goes to the Vulkan device through volk, tests put a
// scripted one in its place.
class VulkanMemoryBackend {
public:
    virtual ~VulkanMemoryBackend() = default;
    // Null when the device refuses.
    virtual VkDeviceMemory allocateMemory(uint32_t memoryTypeIndex, uint64_t size) = 0;
    // The whole allocation mapped, or null.
    virtual void* mapMemory(VkDeviceMemory memory, uint64_t size) = 0;
    virtual void freeMemory(VkDeviceMemory memory) = 0;
};

class VulkanMemoryAllocator {
public:
    static constexpr uint64_t kSharedBlockSize = 64ull * 1024 * 1024;
    // Larger requests get a block of their own, of exactly their size.
    static constexpr uint64_t kMaxSharedRequest = 16ull * 1024 * 1024;

    struct Block {
        uint32_t id = 0;
        uint32_t memoryTypeIndex = 0;
        VulkanMemoryContent content = VulkanMemoryContent::Buffers;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        uint64_t size = 0;
        void* mapped = nullptr;  // whole block, for its whole life, when host-visible
        std::map<uint64_t, uint64_t> freeRanges;  // offset -> length; neighbours always merged
    };

    VulkanMemoryAllocator();
    ~VulkanMemoryAllocator();
    VulkanMemoryAllocator(const VulkanMemoryAllocator&) = delete;
    VulkanMemoryAllocator& operator=(const VulkanMemoryAllocator&) = delete;

    // Keeps `device` and reads the GPU's memory types; allocations go to that device.
    void init(VkPhysicalDevice physicalDevice, VkDevice device);
    // The same over a given backend and memory description (the backend must outlive the allocator).
    void initWithBackend(const VkPhysicalDeviceMemoryProperties& properties, VulkanMemoryBackend& backend);

    // Tries memory types holding requiredFlags|preferredFlags, then those holding requiredFlags, each in
    // ascending index. Nothing found: ERROR "Vulkan RHI: out of GPU memory allocating N bytes" and an
    // allocation whose `memory` is null.
    VulkanAllocation allocate(const VkMemoryRequirements& requirements, uint32_t requiredFlags,
                              uint32_t preferredFlags, VulkanMemoryContent content);
    bool allocateFromMemoryType(uint32_t memoryTypeIndex, VulkanMemoryContent content,
                                const VkMemoryRequirements& requirements, VulkanAllocation& allocation);
    // Null when the device allocation (or the mapping of a host-visible one) fails; nothing is logged.
    Block* createBlock(uint32_t memoryTypeIndex, VulkanMemoryContent content, uint64_t size);
    // First fit by ascending offset.
    bool takeRangeFromBlock(Block& block, const VkMemoryRequirements& requirements, VulkanAllocation& allocation);
    // Gives the range back. Allocations without memory or of a block no longer alive are ignored. A block
    // of 64 MiB left empty stays for later requests of up to 16 MiB (whatever made it); any other empty
    // block goes back to the driver.
    void free(const VulkanAllocation& allocation);
    // Frees every block.
    void destroy();

    const std::vector<std::unique_ptr<Block>>& liveBlocks() const { return blocks; }

private:
    VkDevice device = VK_NULL_HANDLE;
    VkPhysicalDeviceMemoryProperties memoryProperties{};
    std::vector<std::unique_ptr<Block>> blocks;  // creation order
    uint32_t nextBlockId = 1;

    std::unique_ptr<VulkanMemoryBackend> ownBackend;
    VulkanMemoryBackend* backend = nullptr;
};

} // namespace vendrel::rhi

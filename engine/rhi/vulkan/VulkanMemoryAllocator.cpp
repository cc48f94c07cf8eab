/*
 * Suballocates GPU memory. allocate picks memory types by flag preference, and
 * allocateFromMemoryType looks for room in a shared 64 MiB block of the same type and content
 * before making a new block. takeRangeFromBlock carves an aligned first-fit range out of a block's
 * free map. free returns ranges and merges them with their neighbours, keeping empty shared blocks
 * for reuse. Device calls go through a backend interface: the Vulkan one made by init, or one
 * handed to initWithBackend.
 */
#include "engine/rhi/vulkan/VulkanMemoryAllocator.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <string>

namespace vendrel::rhi {

namespace {

// Forwards to the Vulkan device with default host allocation callbacks; failures come back as null
// rather than as a result code.
class VulkanDeviceMemoryBackend final : public VulkanMemoryBackend {
public:
    explicit VulkanDeviceMemoryBackend(VkDevice device) : device(device) {}

    VkDeviceMemory allocateMemory(uint32_t memoryTypeIndex, uint64_t size) override
    {
        VkMemoryAllocateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        info.allocationSize = size;
        info.memoryTypeIndex = memoryTypeIndex;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        if (vkAllocateMemory(device, &info, nullptr, &memory) != VK_SUCCESS) {
            return VK_NULL_HANDLE;
        }
        return memory;
    }

    void* mapMemory(VkDeviceMemory memory, uint64_t size) override
    {
        void* mapped = nullptr;
        // Maps from offset 0 over `size` bytes; createBlock passes the whole block size, so the
        // mapping covers every range it hands out.
        if (vkMapMemory(device, memory, 0, size, 0, &mapped) != VK_SUCCESS) {
            return nullptr;
        }
        return mapped;
    }

    // Freeing also ends a mapping.
    void freeMemory(VkDeviceMemory memory) override { vkFreeMemory(device, memory, nullptr); }

private:
    VkDevice device;
};

void logError(const std::string& message)
{
    core::Logger::log(core::LogLevel::Error, message);
}

} // namespace

VulkanMemoryAllocator::VulkanMemoryAllocator() = default;

VulkanMemoryAllocator::~VulkanMemoryAllocator()
{
    // Runs destroy, so a backend given to initWithBackend must still be alive here.
    destroy();
}

void VulkanMemoryAllocator::init(VkPhysicalDevice physicalDevice, VkDevice logicalDevice)
{
    device = logicalDevice;
    vkGetPhysicalDeviceMemoryProperties(physicalDevice, &memoryProperties);
    // The allocator owns this backend; initWithBackend drops it and keeps only a pointer to the
    // caller's.
    ownBackend = std::make_unique<VulkanDeviceMemoryBackend>(logicalDevice);
    backend = ownBackend.get();
}

void VulkanMemoryAllocator::initWithBackend(const VkPhysicalDeviceMemoryProperties& properties,
                                            VulkanMemoryBackend& memoryBackend)
{
    memoryProperties = properties;
    // `device` is left as it was; only the backend and the memory description change.
    ownBackend.reset();
    backend = &memoryBackend;
}

VulkanAllocation VulkanMemoryAllocator::allocate(const VkMemoryRequirements& requirements, uint32_t requiredFlags,
                                                 uint32_t preferredFlags, VulkanMemoryContent content)
{
    VulkanAllocation allocation;
    // A zero-size request or a missing backend skips the search and goes straight to the error.
    if (backend != nullptr && requirements.size != 0) {
        // Two passes: with HOST_VISIBLE required and DEVICE_LOCAL preferred, types having both are
        // tried first, then types having HOST_VISIBLE alone. A type matching both passes may be
        // tried twice.
        const uint32_t passFlags[2] = {requiredFlags | preferredFlags, requiredFlags};
        for (uint32_t flags : passFlags) {
            for (uint32_t type = 0; type < memoryProperties.memoryTypeCount; ++type) {
                // memoryTypeBits from the resource's requirements says which types it may live in:
                // bit 3 set allows type 3.
                const bool allowed = (requirements.memoryTypeBits & (1u << type)) != 0;
                const bool matches = (memoryProperties.memoryTypes[type].propertyFlags & flags) == flags;
                if (allowed && matches && allocateFromMemoryType(type, content, requirements, allocation)) {
                    return allocation;
                }
            }
        }
    }
    logError("Vulkan RHI: out of GPU memory allocating " + std::to_string(requirements.size) + " bytes");
    return VulkanAllocation{};
}

bool VulkanMemoryAllocator::allocateFromMemoryType(uint32_t memoryTypeIndex, VulkanMemoryContent content,
                                                   const VkMemoryRequirements& requirements,
                                                   VulkanAllocation& allocation)
{
    // Requests up to 16 MiB share 64 MiB blocks, while a 20 MiB request gets a block of exactly 20
    // MiB. Only blocks of the same memory type and content are searched, in creation order.
    const bool shared = requirements.size <= kMaxSharedRequest;
    if (shared) {
        for (const auto& block : blocks) {
            if (block->memoryTypeIndex == memoryTypeIndex && block->content == content &&
                block->size == kSharedBlockSize && takeRangeFromBlock(*block, requirements, allocation)) {
                return true;
            }
        }
    }
    const uint64_t blockSize = shared ? kSharedBlockSize : requirements.size;
    Block* block = createBlock(memoryTypeIndex, content, blockSize);
    return block != nullptr && takeRangeFromBlock(*block, requirements, allocation);
}

VulkanMemoryAllocator::Block* VulkanMemoryAllocator::createBlock(uint32_t memoryTypeIndex,
                                                                 VulkanMemoryContent content, uint64_t size)
{
    if (backend == nullptr || memoryTypeIndex >= memoryProperties.memoryTypeCount) {
        return nullptr;
    }
    const VkDeviceMemory memory = backend->allocateMemory(memoryTypeIndex, size);
    if (memory == VK_NULL_HANDLE) {
        return nullptr;
    }
    void* mapped = nullptr;
    // Blocks that are not host-visible keep a null mapping, so their allocations have no CPU
    // address.
    if ((memoryProperties.memoryTypes[memoryTypeIndex].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0) {
        mapped = backend->mapMemory(memory, size);
        // Host-visible memory is written through this mapping: a block that cannot be mapped is useless.
        if (mapped == nullptr) {
            backend->freeMemory(memory);
            return nullptr;
        }
    }
    auto block = std::make_unique<Block>();
    // Allocations keep this id, not a pointer, and free finds the block by it.
    block->id = nextBlockId++;
    block->memoryTypeIndex = memoryTypeIndex;
    block->content = content;
    block->memory = memory;
    block->size = size;
    block->mapped = mapped;
    // A new block starts as one free range covering all of it.
    block->freeRanges.emplace(0, size);
    blocks.push_back(std::move(block));
    return blocks.back().get();
}

bool VulkanMemoryAllocator::takeRangeFromBlock(Block& block, const VkMemoryRequirements& requirements,
                                               VulkanAllocation& allocation)
{
    const uint64_t alignment = std::max<uint64_t>(requirements.alignment, 1);
    for (auto range = block.freeRanges.begin(); range != block.freeRanges.end(); ++range) {
        const uint64_t rangeStart = range->first;
        const uint64_t rangeEnd = range->first + range->second;
        const uint64_t remainder = rangeStart % alignment;
        // Rounds up to the alignment: a free range at offset 100 of length 900 with alignment 256
        // starts at 256.
        const uint64_t start = remainder == 0 ? rangeStart : rangeStart + (alignment - remainder);
        // Split into two comparisons so that padding running past the range end cannot underflow
        // the subtraction. Continuing the example, a 512-byte request fits between 256 and 1000.
        if (start > rangeEnd || requirements.size > rangeEnd - start) {
            continue;
        }
        // The map is keyed by offset, so the range is removed and its leftovers inserted anew,
        // here 100..256 and 768..1000. Returning at once avoids touching the erased iterator.
        block.freeRanges.erase(range);
        if (start > rangeStart) {
            block.freeRanges.emplace(rangeStart, start - rangeStart);
        }
        if (start + requirements.size < rangeEnd) {
            block.freeRanges.emplace(start + requirements.size, rangeEnd - (start + requirements.size));
        }
        allocation.memory = block.memory;
        allocation.offset = start;
        allocation.size = requirements.size;
        allocation.mapped = block.mapped != nullptr ? static_cast<char*>(block.mapped) + start : nullptr;
        allocation.blockId = block.id;
        return true;
    }
    return false;
}

void VulkanMemoryAllocator::free(const VulkanAllocation& allocation)
{
    if (allocation.memory == VK_NULL_HANDLE) {
        return;
    }
    const auto found = std::find_if(blocks.begin(), blocks.end(),
                                    [&](const auto& block) { return block->id == allocation.blockId; });
    if (found == blocks.end()) {
        return;
    }
    Block& block = **found;
    uint64_t start = allocation.offset;
    uint64_t end = allocation.offset + allocation.size;
    // next is the first free range starting at or after the freed offset and previous is the one
    // before it; these are the only two that can touch it.
    auto next = block.freeRanges.lower_bound(start);
    auto previous = next == block.freeRanges.begin() ? block.freeRanges.end() : std::prev(next);
    // A range that is already (partly) free or lies outside the block would corrupt the free list.
    const bool overlapsPrevious = previous != block.freeRanges.end() && previous->first + previous->second > start;
    const bool overlapsNext = next != block.freeRanges.end() && next->first < end;
    // end < start catches an offset plus size that wrapped around.
    if (end > block.size || end < start || overlapsPrevious || overlapsNext) {
        logError("Vulkan RHI: ignored the release of GPU memory range " + std::to_string(allocation.offset) + "+" +
                 std::to_string(allocation.size) + " that is not in use");
        return;
    }
    // Merging with both neighbours keeps adjacent free ranges out of the map: with 0..256 and
    // 512..1024 free, freeing 256 bytes at offset 256 leaves one range, 0..1024.
    if (previous != block.freeRanges.end() && previous->first + previous->second == start) {
        start = previous->first;
        block.freeRanges.erase(previous);
    }
    if (next != block.freeRanges.end() && next->first == end) {
        end = next->first + next->second;
        block.freeRanges.erase(next);
    }
    block.freeRanges.emplace(start, end - start);

    // Empty means a single free range covering the whole block.
    const bool empty = block.freeRanges.size() == 1 && block.freeRanges.begin()->first == 0 &&
                       block.freeRanges.begin()->second == block.size;
    // An empty shared block stays for later requests: buffers and textures come and go in waves (a town
    // left and the next one loaded), and each wave would otherwise allocate its blocks from the driver
    // again. Only a block made for one large request goes back.
    if (empty && block.size != kSharedBlockSize) {
        backend->freeMemory(block.memory);
        // Erasing destroys the Block, so `block` must not be used after this.
        blocks.erase(found);
    }
}

void VulkanMemoryAllocator::destroy()
{
    // With no backend nothing can be freed through it, so the blocks are only forgotten.
    if (backend != nullptr) {
        for (const auto& block : blocks) {
            backend->freeMemory(block->memory);
        }
    }
    blocks.clear();
}

} // namespace vendrel::rhi

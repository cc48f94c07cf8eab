/*
 * Exercises VulkanMemoryAllocator on a headless device fixture: it creates buffers and an image,
 * asks the allocator for memory with property flags and a content kind, binds, writes, then frees.
 * The checks cover mapped host memory for buffers, how many blocks liveBlocks reports, page
 * residency after a range is freed, and a failed vkAllocateMemory being logged as out of memory.
 * All tests use the fixture's core allocator, so blocks left by earlier tests may still be there,
 * and the expectations allow for that.
 */
#include "engine/rhi/vulkan/VulkanMemoryAllocator.h"

#include "tests/engine/rhi/support/HeadlessVulkan.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace vendrel::rhi {
namespace {

using VulkanMemoryOnDevice = test::VulkanTest;

// A creation failure is only reported through EXPECT, so the caller gets VK_NULL_HANDLE and goes
// on.
VkBuffer createBuffer(VkDevice device, uint64_t size)
{
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    EXPECT_EQ(vkCreateBuffer(device, &info, nullptr, &buffer), VK_SUCCESS);
    return buffer;
}

TEST_F(VulkanMemoryOnDevice, BuffersGetMappedHostMemoryAndBigOnesGoBack)
{
    VulkanMemoryAllocator& allocator = core->memoryAllocator;
    const size_t blocksBefore = allocator.liveBlocks().size();
    // One small request and one of 20 MiB, each allocated, bound, written, destroyed and freed in
    // turn.
    const uint64_t sizes[] = {4096, 20ull * 1024 * 1024};
    for (uint64_t size : sizes) {
        SCOPED_TRACE(size);
        VkBuffer buffer = createBuffer(core->device, size);
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(core->device, buffer, &requirements);
        // Host-visible coherent flags go in the second argument and device-local in the third.
        const VulkanAllocation memory =
            allocator.allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                               VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VulkanMemoryContent::Buffers);
        ASSERT_NE(memory.memory, VK_NULL_HANDLE);
        ASSERT_NE(memory.mapped, nullptr);
        // Binding is valid only at an offset that is a multiple of the alignment the driver
        // reported.
        EXPECT_EQ(memory.offset % requirements.alignment, 0u);
        EXPECT_EQ(vkBindBufferMemory(core->device, buffer, memory.memory, memory.offset), VK_SUCCESS);
        std::memset(memory.mapped, 0x5A, size);  // the whole range is writable (ASan watches the mapping)
        vkDestroyBuffer(core->device, buffer, nullptr);
        // The buffer is destroyed before its memory range is handed back.
        allocator.free(memory);
    }
    // The 64 MiB block stays; the 20 MiB one went back to the driver.
    EXPECT_EQ(allocator.liveBlocks().size(), blocksBefore == 0 ? 1u : blocksBefore);
}

TEST_F(VulkanMemoryOnDevice, ImagesGetDeviceLocalMemory)
{
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = VK_FORMAT_R8G8B8A8_UNORM;
    info.extent = {64, 64, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    VkImage image = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateImage(core->device, &info, nullptr, &image), VK_SUCCESS);
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(core->device, image, &requirements);
    // Device-local flag in the second argument and 0 in the third, with the image content kind.
    const VulkanAllocation memory = core->memoryAllocator.allocate(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0,
                                                                   VulkanMemoryContent::Images);
    ASSERT_NE(memory.memory, VK_NULL_HANDLE);
    EXPECT_EQ(vkBindImageMemory(core->device, image, memory.memory, memory.offset), VK_SUCCESS);
    vkDestroyImage(core->device, image, nullptr);
    core->memoryAllocator.free(memory);
}

// A range given back is only marked free: the mapping and the memory under it stay as they were, whole
// pages included, for the next range taken there (freeing a block is the only way memory goes back).
TEST_F(VulkanMemoryOnDevice, AFreedRangeLeavesTheMappedMemoryUntouched)
{
    VulkanMemoryAllocator& allocator = core->memoryAllocator;
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages this is 262144 bytes per buffer.
    const uint64_t size = 64 * page;
    VkBuffer buffers[3];
    VulkanAllocation ranges[3];
    for (int i = 0; i < 3; ++i) {
        buffers[i] = createBuffer(core->device, size);
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(core->device, buffers[i], &requirements);
        ranges[i] = allocator.allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                         VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                       VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, VulkanMemoryContent::Buffers);
        ASSERT_NE(ranges[i].mapped, nullptr);
        std::memset(ranges[i].mapped, 0x5A, size);
    }
    // The middle range, between two live ones, freed with its buffer.
    vkDestroyBuffer(core->device, buffers[1], nullptr);
    allocator.free(ranges[1]);

    auto* bytes = static_cast<unsigned char*>(ranges[1].mapped);
    // first rounds the mapped address up to a page boundary, and pages counts only whole pages up
    // to the range's end. For example, with 4096-byte pages and bytes at 0x10010, first is
    // 0x11000, the end is 0x50010 and pages = 0x3F010 / 0x1000 = 63.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(bytes) + page - 1) / page * page;
    const size_t pages = (reinterpret_cast<uintptr_t>(bytes) + size - first) / page;
    std::vector<unsigned char> resident(pages);
    // mincore writes one byte per page, and its low bit is set when that page is resident.
    ASSERT_EQ(mincore(reinterpret_cast<void*>(first), pages * page, resident.data()), 0);
    size_t residentPages = 0;
    for (const unsigned char flag : resident) {
        residentPages += flag & 1u;
    }
    EXPECT_EQ(residentPages, pages);
    // The start, middle and last bytes still hold the 0x5A written before the free.
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[size / 2], 0x5A);
    EXPECT_EQ(bytes[size - 1], 0x5A);

    // The outer ranges are freed only after the checks, so the middle range sat between two live
    // ones throughout.
    for (int i : {0, 2}) {
        vkDestroyBuffer(core->device, buffers[i], nullptr);
        allocator.free(ranges[i]);
    }
}

// A refusing driver: every memory type is tried, then the out-of-memory line.
VkResult VKAPI_CALL refuseAllocation(VkDevice, const VkMemoryAllocateInfo*, const VkAllocationCallbacks*,
                                     VkDeviceMemory*)
{
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

TEST_F(VulkanMemoryOnDevice, DriverRefusalIsOutOfMemory)
{
    // refuseAllocation is passed as the replacement for vkAllocateMemory for the spy's scope.
    test::ScopedVulkanSpy<PFN_vkAllocateMemory> spy(vkAllocateMemory, refuseAllocation);
    // Above 16 MiB: no shared block left by earlier tests can serve it.
    const VkMemoryRequirements requirements{17825792, 256, ~0u};
    const VulkanAllocation memory =
        core->memoryAllocator.allocate(requirements, 0, 0, VulkanMemoryContent::Images);
    EXPECT_EQ(memory.memory, VK_NULL_HANDLE);
    // The logged line carries the requested byte count.
    EXPECT_TRUE(log->hasError("Vulkan RHI: out of GPU memory allocating 17825792 bytes"));
}

} // namespace
} // namespace vendrel::rhi

/*
 * Tests VulkanMemoryAllocator's suballocation without a GPU, using a ScriptedBackend that hands
 * out fake memory handles, records every allocation attempt and can refuse chosen memory types.
 * The fixture gives the allocator three memory types: device-local, host-visible, and both.
 * Through the backend's lists and the allocator's liveBlocks, the tests check how requests are
 * packed into shared 64 MiB blocks or given dedicated ones, how free ranges merge, which memory
 * types are tried in which order, and how releases that match nothing are handled. TearDown
 * destroys the allocator and requires that every handle the backend gave out was freed.
 */
#include "engine/rhi/vulkan/VulkanMemoryAllocator.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace vendrel::rhi {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint32_t kDeviceLocal = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
// Host-visible memory in these tests is always also coherent.
constexpr uint32_t kHostVisible = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

// Records every device call and refuses the memory types it is told to.
class ScriptedBackend : public VulkanMemoryBackend {
public:
    struct Allocation {
        uint32_t type;
        uint64_t size;
    };

    // Every call is logged in attempts, refused or not. Only successful calls reach allocations
    // and live.
    VkDeviceMemory allocateMemory(uint32_t memoryTypeIndex, uint64_t size) override
    {
        attempts.push_back({memoryTypeIndex, size});
        if (failingTypes.count(memoryTypeIndex) != 0) {
            return VK_NULL_HANDLE;
        }
        allocations.push_back({memoryTypeIndex, size});
        // Handles are consecutive integers starting at 1, so none equals VK_NULL_HANDLE.
        const uint64_t handle = ++lastHandle;
        live.insert(handle);
        return reinterpret_cast<VkDeviceMemory>(handle);
    }
    void* mapMemory(VkDeviceMemory memory, uint64_t) override
    {
        // Builds a fake mapping from the handle: handle 1 maps to 1 << 32. Different blocks get
        // far-apart addresses, and offsets within one block can be checked by subtraction.
        return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(memory) << 32);
    }
    void freeMemory(VkDeviceMemory memory) override
    {
        // erase returns 0 for a handle that is not live, which catches double frees and frees of
        // memory never handed out.
        EXPECT_EQ(live.erase(reinterpret_cast<uint64_t>(memory)), 1u) << "freed twice or never allocated";
        ++frees;
    }

    std::set<uint32_t> failingTypes;
    std::vector<Allocation> attempts;
    std::vector<Allocation> allocations;
    std::set<uint64_t> live;
    int frees = 0;

private:
    uint64_t lastHandle = 0;
};

VkPhysicalDeviceMemoryProperties threeTypes()
{
    VkPhysicalDeviceMemoryProperties properties{};
    properties.memoryTypeCount = 3;
    properties.memoryTypes[0].propertyFlags = kDeviceLocal;
    properties.memoryTypes[1].propertyFlags = kHostVisible;
    properties.memoryTypes[2].propertyFlags = kDeviceLocal | kHostVisible;
    properties.memoryHeapCount = 1;
    return properties;
}

// The defaults allow all three memory types (bits 0 to 2) at 256-byte alignment.
VkMemoryRequirements request(uint64_t size, uint64_t alignment = 256, uint32_t typeBits = 0x7)
{
    return VkMemoryRequirements{size, alignment, typeBits};
}

class MemoryAllocatorTest : public ::testing::Test {
protected:
    // Each test gets a fresh allocator bound to the fixture's backend.
    void SetUp() override { allocator.initWithBackend(threeTypes(), backend); }
    void TearDown() override
    {
        allocator.destroy();
        EXPECT_TRUE(backend.live.empty()) << "device memory left behind";
    }

    VulkanAllocation imageMemory(uint64_t size, uint64_t alignment = 256)
    {
        return allocator.allocate(request(size, alignment), kDeviceLocal, 0, VulkanMemoryContent::Images);
    }

    ScriptedBackend backend;
    VulkanMemoryAllocator allocator;
};

TEST_F(MemoryAllocatorTest, TwoSmallRequestsShareOneBlockAtTheAlignedOffset)
{
    // An alignment that is not a power of two: rounding goes by remainder.
    const uint64_t alignment = 3 * 4096;
    // With an alignment of 12288, the first range sits at 0. The second starts at 10 MiB rounded
    // up to a multiple of 12288, which is 854 * 12288 = 10493952, and both ranges fit in one 64
    // MiB block.
    const VulkanAllocation first = imageMemory(10 * kMiB, alignment);
    const VulkanAllocation second = imageMemory(10 * kMiB, alignment);

    ASSERT_EQ(backend.allocations.size(), 1u);
    EXPECT_EQ(backend.allocations[0].size, 64 * kMiB);
    EXPECT_EQ(first.memory, second.memory);
    EXPECT_EQ(first.blockId, second.blockId);
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(second.offset, (10 * kMiB + alignment - 1) / alignment * alignment);
    EXPECT_EQ(second.size, 10 * kMiB);
    EXPECT_EQ(first.mapped, nullptr);  // device-local only
}

TEST_F(MemoryAllocatorTest, BuffersAndImagesNeverShareABlock)
{
    const VulkanAllocation image = imageMemory(kMiB);
    const VulkanAllocation buffer = allocator.allocate(request(kMiB), kDeviceLocal, 0, VulkanMemoryContent::Buffers);
    ASSERT_EQ(backend.allocations.size(), 2u);
    EXPECT_EQ(backend.allocations[0].type, backend.allocations[1].type);
    EXPECT_NE(image.memory, buffer.memory);
}

TEST_F(MemoryAllocatorTest, LargeRequestGetsItsOwnBlockReturnedOnRelease)
{
    const VulkanAllocation small = imageMemory(kMiB);
    // This request is above the sharing limit, so it gets a device allocation of exactly its own
    // size, which the release hands straight back to the backend.
    const VulkanAllocation large = imageMemory(20 * kMiB);
    ASSERT_EQ(backend.allocations.size(), 2u);
    EXPECT_EQ(backend.allocations[1].size, 20 * kMiB);
    EXPECT_NE(large.memory, small.memory);
    EXPECT_EQ(large.offset, 0u);

    allocator.free(large);
    EXPECT_EQ(backend.frees, 1);
    ASSERT_EQ(allocator.liveBlocks().size(), 1u);
    EXPECT_EQ(allocator.liveBlocks()[0]->id, small.blockId);

    allocator.free(small);  // the shared block stays
    EXPECT_EQ(backend.frees, 1);
}

TEST_F(MemoryAllocatorTest, ExactlySixteenMiBIsStillShared)
{
    imageMemory(16 * kMiB);
    // One byte over 16 MiB is no longer shared and gets a block of exactly its own size.
    imageMemory(16 * kMiB + 1);
    ASSERT_EQ(backend.allocations.size(), 2u);
    EXPECT_EQ(backend.allocations[0].size, 64 * kMiB);
    EXPECT_EQ(backend.allocations[1].size, 16 * kMiB + 1);
}

TEST_F(MemoryAllocatorTest, ASixtyFourMiBBlockIsKeptAndServesLaterRequests)
{
    // A request of the full block size still lands in a shared block. That block is kept after it
    // empties and is reused at offset 0.
    const VulkanAllocation whole = imageMemory(64 * kMiB);
    ASSERT_EQ(backend.allocations.size(), 1u);
    allocator.free(whole);
    EXPECT_EQ(backend.frees, 0);

    const VulkanAllocation later = imageMemory(kMiB);
    EXPECT_EQ(backend.allocations.size(), 1u);
    EXPECT_EQ(later.memory, whole.memory);
    EXPECT_EQ(later.offset, 0u);
}

// Two full shared blocks of one content (plus a block of the other content that stays in use), emptied
// in either order: both stay, and the same requests again fill them without a new device allocation.
TEST_F(MemoryAllocatorTest, EveryEmptiedSharedBlockStaysForLaterRequests)
{
    struct Case {
        VulkanMemoryContent content;
        bool firstBlockFreedFirst;
    };
    const Case cases[] = {
        {VulkanMemoryContent::Images, true},
        {VulkanMemoryContent::Images, false},
        {VulkanMemoryContent::Buffers, true},
        {VulkanMemoryContent::Buffers, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "content " << uint32_t(c.content) << ", first block first "
                                        << c.firstBlockFreedFirst);
        ScriptedBackend scripted;
        VulkanMemoryAllocator local;
        local.initWithBackend(threeTypes(), scripted);
        const VulkanMemoryContent other =
            c.content == VulkanMemoryContent::Images ? VulkanMemoryContent::Buffers : VulkanMemoryContent::Images;
        // Allocated first so that a block of the other content stays in use throughout, making the
        // three-block counts cover both contents.
        local.allocate(request(kMiB), kDeviceLocal, 0, other);
        std::array<std::vector<VulkanAllocation>, 2> blocks;
        // Sixteen MiB requests fill a 64 MiB block in four, so requests 0 to 3 land in one block
        // and requests 4 to 7 in a second.
        for (int i = 0; i < 8; ++i) {
            const VulkanAllocation range = local.allocate(request(16 * kMiB), kDeviceLocal, 0, c.content);
            blocks[size_t(i / 4)].push_back(range);
        }
        ASSERT_EQ(scripted.allocations.size(), 3u);
        ASSERT_NE(blocks[0][0].blockId, blocks[1][0].blockId);
        ASSERT_EQ(blocks[0][3].blockId, blocks[0][0].blockId);

        const size_t firstFreed = c.firstBlockFreedFirst ? 0 : 1;
        // Empties each block completely, in the order the case picks, before moving on to the
        // other block.
        for (const size_t which : {firstFreed, 1 - firstFreed}) {
            for (const VulkanAllocation& range : blocks[which]) {
                local.free(range);
            }
        }
        EXPECT_EQ(scripted.frees, 0);
        EXPECT_EQ(local.liveBlocks().size(), 3u);
        // Both kept blocks serve the same eight requests again.
        for (int i = 0; i < 8; ++i) {
            const VulkanAllocation again = local.allocate(request(16 * kMiB), kDeviceLocal, 0, c.content);
            EXPECT_EQ(again.blockId, blocks[size_t(i / 4)][0].blockId) << "request " << i;
        }
        EXPECT_EQ(scripted.allocations.size(), 3u);
        local.destroy();
        EXPECT_EQ(scripted.live.size(), 0u);
    }
}

TEST_F(MemoryAllocatorTest, FreeingThreeNeighboursInAnyOrderMergesToOneRange)
{
    std::array<int, 3> order = {0, 1, 2};
    do {
        std::array<VulkanAllocation, 3> ranges;
        for (VulkanAllocation& range : ranges) {
            // Each range is kMiB + 100 = 1048676 bytes. At 256-byte alignment the next range
            // starts at 1048832, leaving 156-byte gaps that the merge has to absorb.
            range = imageMemory(kMiB + 100);  // ranges with alignment gaps between them
        }
        ASSERT_EQ(allocator.liveBlocks().size(), 1u);
        for (int index : order) {
            allocator.free(ranges[index]);
        }
        const auto& freeRanges = allocator.liveBlocks()[0]->freeRanges;
        ASSERT_EQ(freeRanges.size(), 1u) << order[0] << order[1] << order[2];
        EXPECT_EQ(freeRanges.begin()->first, 0u);
        EXPECT_EQ(freeRanges.begin()->second, 64 * kMiB);
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(backend.allocations.size(), 1u);
}

TEST_F(MemoryAllocatorTest, AlignmentPastEveryFreeRangeOpensANewBlock)
{
    imageMemory(kMiB);
    // The only free range starts at 1 MiB, and the next 64 MiB-aligned offset in that block would
    // be 64 MiB, which is its end. A second block is therefore opened and the range placed at its
    // offset 0.
    const VulkanAllocation aligned = imageMemory(kMiB, 64 * kMiB);
    ASSERT_EQ(backend.allocations.size(), 2u);
    EXPECT_EQ(aligned.offset, 0u);
    EXPECT_EQ(aligned.blockId, allocator.liveBlocks()[1]->id);
}

TEST_F(MemoryAllocatorTest, MemoryTypeSearchTable)
{
    struct Case {
        const char* label;
        uint32_t required;
        uint32_t preferred;
        uint32_t typeBits;
        std::set<uint32_t> failing;
        std::vector<uint32_t> expectedAttempts;
        bool expectMapped;
    };
    // Types are 0 device-local, 1 host-visible, 2 both. Types carrying both the required and
    // preferred flags are tried first, then the remaining types carrying the required flags, each
    // in index order. Types masked out by typeBits are skipped, and a refused type is passed over.
    // The table expects a mapping exactly when the chosen type is host-visible.
    const Case cases[] = {
        {"preferred flags win", kHostVisible, kDeviceLocal, 0x7, {}, {2}, true},
        {"required alone when preferred fails", kHostVisible, kDeviceLocal, 0x7, {2}, {2, 1}, true},
        {"requirement bits exclude a type", kHostVisible, kDeviceLocal, 0x3, {}, {1}, true},
        {"failing type 0 moves on to type 2", kDeviceLocal, 0, 0x7, {0}, {0, 2}, true},
        {"failing type 0 moves on to type 1", 0, 0, 0x7, {0}, {0, 1}, true},
        {"device-local only", kDeviceLocal, 0, 0x1, {}, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedBackend scripted;
        scripted.failingTypes = c.failing;
        VulkanMemoryAllocator local;
        local.initWithBackend(threeTypes(), scripted);
        const VulkanAllocation result =
            local.allocate(request(kMiB, 256, c.typeBits), c.required, c.preferred, VulkanMemoryContent::Buffers);
        std::vector<uint32_t> attempted;
        for (const auto& attempt : scripted.attempts) {
            attempted.push_back(attempt.type);
        }
        EXPECT_EQ(attempted, c.expectedAttempts);
        ASSERT_NE(result.memory, VK_NULL_HANDLE);
        EXPECT_EQ(result.mapped != nullptr, c.expectMapped);
    }
}

TEST_F(MemoryAllocatorTest, MappedAddressIsTheBlockMappingPlusTheOffset)
{
    const VulkanAllocation first = allocator.allocate(request(1000), kHostVisible, 0, VulkanMemoryContent::Buffers);
    const VulkanAllocation second = allocator.allocate(request(1000), kHostVisible, 0, VulkanMemoryContent::Buffers);
    ASSERT_NE(first.mapped, nullptr);
    // 1000 bytes rounded up to the 256-byte alignment gives 1024, and the second mapping is the
    // block's mapping plus that offset.
    EXPECT_EQ(second.offset, 1024u);
    EXPECT_EQ(static_cast<char*>(second.mapped) - static_cast<char*>(first.mapped), 1024);
}

TEST_F(MemoryAllocatorTest, EveryTypeFailingIsOutOfMemory)
{
    backend.failingTypes = {0, 1, 2};
    test::LogCapture log;
    // Required and preferred flags of 0 admit all three types. Each one is refused, so the request
    // fails with one logged error and leaves no block behind.
    const VulkanAllocation result = allocator.allocate(request(kMiB), 0, 0, VulkanMemoryContent::Buffers);
    EXPECT_EQ(result.memory, VK_NULL_HANDLE);
    EXPECT_EQ(result.mapped, nullptr);
    EXPECT_TRUE(log.hasError("Vulkan RHI: out of GPU memory allocating 1048576 bytes"));
    EXPECT_EQ(log.count("out of GPU memory"), 1);
    EXPECT_TRUE(allocator.liveBlocks().empty());
}

TEST_F(MemoryAllocatorTest, ReleasesThatDoNotMatchAreIgnored)
{
    const VulkanAllocation kept = imageMemory(kMiB);
    allocator.free(VulkanAllocation{});  // no memory

    VulkanAllocation unknownBlock = kept;
    // Same memory and range, but with an id no block has, so the release is ignored and the single
    // free range after kept is untouched.
    unknownBlock.blockId = 99;
    allocator.free(unknownBlock);
    EXPECT_EQ(allocator.liveBlocks()[0]->freeRanges.size(), 1u);

    const VulkanAllocation large = imageMemory(20 * kMiB);
    allocator.free(large);
    allocator.free(large);  // its block is gone: ignored
    EXPECT_EQ(backend.frees, 1);

    test::LogCapture log;
    allocator.free(kept);
    allocator.free(kept);  // already free: would corrupt the free list
    // The second release is logged as offset+size and skipped, so the free list still holds one
    // range covering the whole block.
    EXPECT_TRUE(log.hasError("Vulkan RHI: ignored the release of GPU memory range 0+1048576"));
    const auto& freeRanges = allocator.liveBlocks()[0]->freeRanges;
    ASSERT_EQ(freeRanges.size(), 1u);
    EXPECT_EQ(freeRanges.begin()->second, 64 * kMiB);
}

} // namespace
} // namespace vendrel::rhi

/*
 * Exercises the descriptor-set allocator against a headless Vulkan core. Set layouts are cached by
 * their binding list, pipeline layouts by their ordered list of set layouts, and descriptor sets
 * come from a growing list of pools. Each test gets a fresh fixture allocator, which receives the
 * core's device in SetUp and is destroyed in TearDown. Spies swap single Vulkan entry points for
 * the length of a scope. Some refuse a creation call; others make pools stop at their set limit,
 * so the failure and overflow paths run even on a driver that would otherwise allow the calls.
 */
#include "engine/rhi/vulkan/VulkanDescriptorSets.h"

#include "engine/rhi/ShaderLoader.h"
#include "engine/rhi/vulkan/VulkanSpirvReflection.h"
#include "tests/engine/rhi/support/HeadlessVulkan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vendrel::rhi {
namespace {

// Short names for the three descriptor types used in the binding lists below.
constexpr VkDescriptorType kUniform = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
constexpr VkDescriptorType kStorage = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
constexpr VkDescriptorType kCombined = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;

class DescriptorSets : public test::VulkanTest {
protected:
    void SetUp() override
    {
        test::VulkanTest::SetUp();
        // Only a test that got a core gives the allocator a device.
        if (core) {
            allocator.setDevice(core->device);
        }
    }
    void TearDown() override
    {
        // Runs before the base teardown, so the allocator's layouts and pools are destroyed before
        // the core they were made on goes away.
        allocator.destroy();
        test::VulkanTest::TearDown();
    }

    VulkanDescriptorSetAllocator allocator;
};

TEST_F(DescriptorSets, PermutedPairsGiveTheSameLayout)
{
    // The two calls list the pairs in different orders. The cache key is the list sorted by
    // binding number, so both calls resolve to one entry and return the same pointer.
    const VulkanSetLayout* first = allocator.setLayoutFor({{2, kCombined}, {0, kUniform}, {1, kStorage}});
    const VulkanSetLayout* second = allocator.setLayoutFor({{1, kStorage}, {2, kCombined}, {0, kUniform}});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first->layout, VK_NULL_HANDLE);
    const std::vector<std::pair<uint32_t, VkDescriptorType>> sorted = {{0, kUniform}, {1, kStorage}, {2, kCombined}};
    EXPECT_EQ(first->bindings, sorted);

    // The same binding number with a different type is a different key, so it gets a different
    // layout.
    const VulkanSetLayout* other = allocator.setLayoutFor({{0, kStorage}});
    EXPECT_NE(other->layout, first->layout);
}

TEST_F(DescriptorSets, EmptyListIsOneLayoutWithoutBindings)
{
    // An empty list still makes a real layout, which fills any set number a shader leaves unused.
    const VulkanSetLayout* empty = allocator.setLayoutFor({});
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty->layout, VK_NULL_HANDLE);
    EXPECT_TRUE(empty->bindings.empty());
    EXPECT_EQ(allocator.setLayoutFor({}), empty);
}

TEST_F(DescriptorSets, EqualSetLayoutListsShareOnePipelineLayout)
{
    const VkDescriptorSetLayout a = allocator.setLayoutFor({{0, kUniform}})->layout;
    const VkDescriptorSetLayout b = allocator.setLayoutFor({})->layout;
    // The key is the ordered list of set layouts, repeats included. {a, b, a} is cached once,
    // while {a, b} is a separate pipeline layout.
    const VkPipelineLayout first = allocator.pipelineLayoutFor({a, b, a});
    EXPECT_NE(first, VK_NULL_HANDLE);
    EXPECT_EQ(allocator.pipelineLayoutFor({a, b, a}), first);
    EXPECT_NE(allocator.pipelineLayoutFor({a, b}), first);
    EXPECT_NE(allocator.pipelineLayoutFor({}), VK_NULL_HANDLE);
}

// Two compiled programs that declare the same set 0 share its layout; set numbers they leave empty get
// the binding-less layout, so the pipeline layout's set numbers match the shader's.
TEST_F(DescriptorSets, ProgramsFromCompiledModulesShareLayouts)
{
    // Loads a compiled module from the test shader directory, reflects its bindings, groups them
    // by set number and maps each set to its cached layout. A failed layout is kept as
    // VK_NULL_HANDLE so vector indexes still match set numbers.
    auto layoutsOf = [&](const char* module) {
        std::string bytes;
        EXPECT_TRUE(core::ShaderLoader::loadText(std::string(VENDREL_TEST_SHADER_DIR) + "/" + module + ".spv", bytes));
        SpirvModuleInterface reflected;
        EXPECT_TRUE(reflectSpirvModule(bytes, reflected));
        std::vector<SetBindingList> sets;
        EXPECT_TRUE(collectSetBindings(sets, reflected.bindings, module));
        std::vector<VkDescriptorSetLayout> layouts;
        for (const SetBindingList& set : sets) {
            const VulkanSetLayout* layout = allocator.setLayoutFor(set);
            EXPECT_NE(layout, nullptr);
            layouts.push_back(layout != nullptr ? layout->layout : VK_NULL_HANDLE);
        }
        return layouts;
    };
    const std::vector<VkDescriptorSetLayout> mesh = layoutsOf("linked_mesh");
    // This module uses sets 0 and 2 only, so set 1 comes back as an empty binding list and gets
    // the shared binding-less layout.
    const std::vector<VkDescriptorSetLayout> sets02 = layoutsOf("reflect_sets02");
    ASSERT_EQ(mesh.size(), 2u);
    ASSERT_EQ(sets02.size(), 3u);
    EXPECT_EQ(mesh[0], sets02[0]);
    EXPECT_EQ(mesh[1], sets02[2]);  // both a single combined image sampler at binding 0
    EXPECT_EQ(sets02[1], allocator.setLayoutFor({})->layout);
    EXPECT_NE(allocator.pipelineLayoutFor(mesh), VK_NULL_HANDLE);
    EXPECT_NE(allocator.pipelineLayoutFor(sets02), VK_NULL_HANDLE);
}

// lavapipe hands out sets past a pool's maxSets; these spies hold each pool to its 1024 sets the way a
// strict driver does, so the pool overflow is exercised.
struct PoolOccupancy {
    // Number of sets currently handed out from each pool, keyed by pool handle.
    std::map<VkDescriptorPool, uint32_t> live;
    PFN_vkAllocateDescriptorSets realAllocate = nullptr;
    PFN_vkFreeDescriptorSets realFree = nullptr;
};
// Global because the spies are plain function pointers with no room for user data.
PoolOccupancy occupancy;

// Refuses with VK_ERROR_OUT_OF_POOL_MEMORY once a pool would go past kSetsPerPool, which is what
// sends the allocator on to another pool. The count rises only when the real call succeeds.
VkResult VKAPI_CALL strictAllocate(VkDevice device, const VkDescriptorSetAllocateInfo* info, VkDescriptorSet* sets)
{
    uint32_t& live = occupancy.live[info->descriptorPool];
    if (live + info->descriptorSetCount > VulkanDescriptorSetAllocator::kSetsPerPool) {
        return VK_ERROR_OUT_OF_POOL_MEMORY;
    }
    const VkResult result = occupancy.realAllocate(device, info, sets);
    if (result == VK_SUCCESS) {
        live += info->descriptorSetCount;
    }
    return result;
}

VkResult VKAPI_CALL strictFree(VkDevice device, VkDescriptorPool pool, uint32_t count, const VkDescriptorSet* sets)
{
    // Decremented before forwarding, so the pool's count already reflects the freed sets.
    occupancy.live[pool] -= count;
    return occupancy.realFree(device, pool, count, sets);
}

TEST_F(DescriptorSets, NewestPoolIsTriedFirst)
{
    // The real entry points are read before the spies replace them. Read afterwards, they would
    // point at the spies themselves and every call would recurse.
    occupancy = PoolOccupancy{{}, vkAllocateDescriptorSets, vkFreeDescriptorSets};
    test::ScopedVulkanSpy<PFN_vkAllocateDescriptorSets> allocateSpy(vkAllocateDescriptorSets, strictAllocate);
    test::ScopedVulkanSpy<PFN_vkFreeDescriptorSets> freeSpy(vkFreeDescriptorSets, strictFree);
    const VkDescriptorSetLayout layout = allocator.setLayoutFor({{0, kUniform}})->layout;
    std::vector<VulkanDescriptorSet> sets;
    // Exactly kSetsPerPool sets fill the first pool without opening another.
    for (uint32_t i = 0; i < VulkanDescriptorSetAllocator::kSetsPerPool; ++i) {
        sets.push_back(allocator.allocate(layout));
        ASSERT_NE(sets.back().set, VK_NULL_HANDLE);
    }
    ASSERT_EQ(allocator.poolCount(), 1u);
    const VkDescriptorPool firstPool = sets.front().pool;

    // strictAllocate refuses this set in the full first pool, so a second pool is created for it.
    const VulkanDescriptorSet overflow = allocator.allocate(layout);
    ASSERT_NE(overflow.set, VK_NULL_HANDLE);
    EXPECT_EQ(allocator.poolCount(), 2u);
    EXPECT_NE(overflow.pool, firstPool);

    // Freeing set 10 opens a slot in the first pool, yet the next allocation still comes from the
    // overflow pool because the newest pool is tried first. The first pool stays at kSetsPerPool -
    // 1 live sets.
    allocator.free(sets[10]);
    const VulkanDescriptorSet next = allocator.allocate(layout);
    EXPECT_EQ(next.pool, overflow.pool);
    EXPECT_EQ(allocator.poolCount(), 2u);
    EXPECT_EQ(occupancy.live[firstPool], VulkanDescriptorSetAllocator::kSetsPerPool - 1);

    allocator.free(VulkanDescriptorSet{});  // null set: nothing happens
}

// Each of these three returns VK_ERROR_OUT_OF_HOST_MEMORY without creating anything, to drive the
// allocator's failure paths.
VkResult VKAPI_CALL refuseSetLayout(VkDevice, const VkDescriptorSetLayoutCreateInfo*, const VkAllocationCallbacks*,
                                    VkDescriptorSetLayout*)
{
    return VK_ERROR_OUT_OF_HOST_MEMORY;
}
VkResult VKAPI_CALL refusePipelineLayout(VkDevice, const VkPipelineLayoutCreateInfo*, const VkAllocationCallbacks*,
                                         VkPipelineLayout*)
{
    return VK_ERROR_OUT_OF_HOST_MEMORY;
}
VkResult VKAPI_CALL refusePool(VkDevice, const VkDescriptorPoolCreateInfo*, const VkAllocationCallbacks*,
                               VkDescriptorPool*)
{
    return VK_ERROR_OUT_OF_HOST_MEMORY;
}

TEST_F(DescriptorSets, RefusalsAreReportedAndNotCached)
{
    {
        test::ScopedVulkanSpy<PFN_vkCreateDescriptorSetLayout> spy(vkCreateDescriptorSetLayout, refuseSetLayout);
        // A refused creation returns nullptr and logs an error. Once the spy's scope ends, the
        // same key builds a layout, so the failure was not cached.
        EXPECT_EQ(allocator.setLayoutFor({{0, kUniform}}), nullptr);
        EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create descriptor set layout"));
    }
    const VulkanSetLayout* layout = allocator.setLayoutFor({{0, kUniform}});
    ASSERT_NE(layout, nullptr);
    EXPECT_NE(layout->layout, VK_NULL_HANDLE);

    {
        test::ScopedVulkanSpy<PFN_vkCreatePipelineLayout> spy(vkCreatePipelineLayout, refusePipelineLayout);
        EXPECT_EQ(allocator.pipelineLayoutFor({layout->layout}), VK_NULL_HANDLE);
        EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create pipeline layout"));
    }
    EXPECT_NE(allocator.pipelineLayoutFor({layout->layout}), VK_NULL_HANDLE);
    log->clear();
    // The log is cleared first so the check sees only this call. A list holding a null set layout
    // is refused with the same logged error.
    EXPECT_EQ(allocator.pipelineLayoutFor({layout->layout, VK_NULL_HANDLE}), VK_NULL_HANDLE);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create pipeline layout"));

    {
        test::ScopedVulkanSpy<PFN_vkCreateDescriptorPool> spy(vkCreateDescriptorPool, refusePool);
        // With pool creation refused, no set is handed out and no pool is recorded. The first
        // allocate after the scope creates the single pool.
        const VulkanDescriptorSet set = allocator.allocate(layout->layout);
        EXPECT_EQ(set.set, VK_NULL_HANDLE);
        EXPECT_EQ(allocator.poolCount(), 0u);
        EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create descriptor pool"));
    }
    const VulkanDescriptorSet set = allocator.allocate(layout->layout);
    EXPECT_NE(set.set, VK_NULL_HANDLE);
    EXPECT_EQ(allocator.poolCount(), 1u);
}

} // namespace
} // namespace vendrel::rhi

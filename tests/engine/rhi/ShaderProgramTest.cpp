// Shader programs on a headless core: set layouts (with the empty gaps), the shared pipeline layout, and
// the refusals. Modules the driver must not see go through a spy on vkCreateShaderModule.

#include "engine/rhi/Pipeline.h"
#include "engine/rhi/vulkan/VulkanPipelineVariants.h"
#include "engine/rhi/vulkan/VulkanShaderProgram.h"
#include "tests/engine/rhi/support/HeadlessVulkan.h"
#include "tests/engine/rhi/support/TestShaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vendrel::rhi {
namespace {

using test::ScopedVulkanSpy;
using test::spirvBytes;
using test::testShaderBytes;

// The SPIR-V magic number, which must be the first header word of every module built in these
// tests.
constexpr uint32_t kMagic = 0x07230203;

// Stands in for the driver: hands out fake modules (or refuses) and forgets them again.
struct ModuleSpy {
    // Returned by every fake create. A test sets an error code here to make the driver refuse the
    // module.
    VkResult result = VK_SUCCESS;
    // Counts fake creates, so a test can show that a module was refused before it reached the
    // driver.
    int creates = 0;
    int destroys = 0;
    // Each successful create takes this value and increments it, so every fake module gets a
    // distinct non-null handle.
    uint64_t nextFake = 0xF0000;
};
// The fake entry points are plain function pointers with no user data, so they share this global.
// FakeModulePrograms::SetUp resets it for each test.
ModuleSpy moduleSpy;

// Ignores the create info, so the module bytes never reach a driver. On success it hands out the
// next fake handle; otherwise it writes VK_NULL_HANDLE. It returns whatever result the test
// configured.
VKAPI_ATTR VkResult VKAPI_CALL fakeCreateModule(VkDevice, const VkShaderModuleCreateInfo*,
                                                const VkAllocationCallbacks*, VkShaderModule* module)
{
    ++moduleSpy.creates;
    *module = moduleSpy.result == VK_SUCCESS ? reinterpret_cast<VkShaderModule>(moduleSpy.nextFake++) : VK_NULL_HANDLE;
    return moduleSpy.result;
}

// Only counts calls; the handle was never a real module, so nothing is freed.
VKAPI_ATTR void VKAPI_CALL fakeDestroyModule(VkDevice, VkShaderModule, const VkAllocationCallbacks*)
{
    ++moduleSpy.destroys;
}

class ShaderPrograms : public test::VulkanTest {
protected:
    // Builds a program on the fixture's core. The tests expect nullptr whenever the module is
    // refused.
    std::shared_ptr<VulkanShaderProgram> make(const std::string& bytes, const char* name = "x")
    {
        return createVulkanShaderProgram(core, bytes, name);
    }

    // Looks up the cached set layout for an empty binding list under the core mutex. Tests compare
    // against this pointer to show that gap sets reuse it.
    const VulkanSetLayout* emptyLayout()
    {
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        return core->descriptorSets.setLayoutFor({});
    }
};

// Modules the driver never sees: the spy answers for it.
class FakeModulePrograms : public ShaderPrograms {
protected:
    void SetUp() override
    {
        ShaderPrograms::SetUp();
        // Counters are reset after the base setup, so only calls made during the test itself are
        // counted.
        moduleSpy = ModuleSpy{};
    }
    // Fake modules must be released while the spy is still in place.
    void TearDown() override
    {
        // The spy members are destroyed only after TearDown returns. Running the queue here sends
        // the queued module destroys to fakeDestroyModule before the base teardown.
        flushReleases();
        ShaderPrograms::TearDown();
    }
    void flushReleases()
    {
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        // The release queue is only touched with the core mutex held, as with the other core state
        // in these tests.
        core->releaseQueue.runAll();
    }

    // As members, both spies exist from before SetUp runs until after TearDown finishes, for every
    // test of this fixture.
    ScopedVulkanSpy<PFN_vkCreateShaderModule> createSpy{vkCreateShaderModule, fakeCreateModule};
    ScopedVulkanSpy<PFN_vkDestroyShaderModule> destroySpy{vkDestroyShaderModule, fakeDestroyModule};
};

TEST_F(FakeModulePrograms, AHeaderOnlyModuleHasNoSetLayoutsAndAnEmptyPipelineLayout)
{
    // Five header words and no instructions give no entry points and no sets. The program still
    // gets the cached pipeline layout for an empty set list, which is a real handle.
    auto program = make(spirvBytes({kMagic, 0x00010000, 0, 1, 0}));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->setLayouts.empty());
    EXPECT_TRUE(program->interface.entryPoints.empty());
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    EXPECT_EQ(program->pipelineLayout, core->descriptorSets.pipelineLayoutFor({}));
    EXPECT_NE(program->pipelineLayout, VK_NULL_HANDLE);
}

TEST_F(FakeModulePrograms, TheModuleIsDestroyedOnlyWhenItsReleaseRuns)
{
    // Earlier releases are flushed and the counter is zeroed, so the queue size and the destroy
    // count start from a known point.
    flushReleases();
    moduleSpy.destroys = 0;
    auto program = make(spirvBytes({kMagic, 0x00010000, 0, 1, 0}));
    ASSERT_NE(program, nullptr);
    const size_t queued = core->releaseQueue.size();
    program.reset();
    // Dropping the last reference adds exactly one entry to the release queue and destroys nothing
    // yet; the destroy only happens when the queue runs.
    EXPECT_EQ(core->releaseQueue.size(), queued + 1);
    EXPECT_EQ(moduleSpy.destroys, 0);
    flushReleases();
    EXPECT_EQ(moduleSpy.destroys, 1);
}

TEST_F(FakeModulePrograms, NotASpirvModuleIsRefusedBeforeTheDriverSeesIt)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const uint32_t reversedMagic = 0x03022307;
    // Rows: no bytes; a length that is not a multiple of four; the magic in the wrong byte order;
    // filler bytes; a final instruction whose word count is 0; and an instruction claiming 9 words
    // when only 3 follow the header.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"21 bytes", spirvBytes({kMagic, 0x00010000, 0, 1, 0}) + "x"},
        {"reversed magic", spirvBytes({reversedMagic, 0x00010000, 0, 1, 0})},
        {"garbage", std::string(40, '\x5a')},
        {"zero word count", spirvBytes({kMagic, 0x00010000, 0, 4, 0, (3u << 16) | 22u, 1, 32, 0})},
        {"instruction past the end", spirvBytes({kMagic, 0x00010000, 0, 4, 0, (9u << 16) | 22u, 1, 32})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        // Both the program path and the graphics pipeline path must refuse the bytes and report
        // the shader by the name each was given.
        EXPECT_EQ(make(c.bytes, "x"), nullptr);
        EXPECT_TRUE(log->hasError("Vulkan RHI: shader 'x' is not a SPIR-V module"));
        PipelineDesc desc;
        desc.spirv = c.bytes;
        desc.name = "water";
        EXPECT_EQ(createVulkanPipeline(core, desc), nullptr);
        EXPECT_TRUE(log->hasError("Vulkan RHI: shader 'water' is not a SPIR-V module"));
    }
    // Zero creates across every row and both paths shows the bytes are checked before
    // vkCreateShaderModule is called.
    EXPECT_EQ(moduleSpy.creates, 0);
}

TEST_F(FakeModulePrograms, AModuleTheDriverRefusesGivesNoProgramAndNoPipeline)
{
    // From here on every driver create fails, so each path below has a valid module but no handle.
    moduleSpy.result = VK_ERROR_OUT_OF_HOST_MEMORY;
    const std::string bytes = testShaderBytes("pipe_full");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(make(bytes, "refused"), nullptr);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create shader module 'refused'"));

    PipelineDesc desc;
    desc.spirv = bytes;
    desc.name = "sky";
    EXPECT_EQ(createVulkanPipeline(core, desc), nullptr);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create shader module 'sky'"));
    const std::string computeBytes = testShaderBytes("pipe_fill");
    ComputePipelineDesc compute;
    compute.spirv = computeBytes;
    // The compute description is given no name, and the expected log uses 'compute' for it.
    EXPECT_EQ(createVulkanComputePipeline(core, compute), nullptr);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create shader module 'compute'"));
}

// A set number the GPU cannot bind would make the pipeline layout invalid.
TEST_F(FakeModulePrograms, MoreSetsThanTheGpuBindsIsRefused)
{
    // The set number equals the GPU limit, which is one past the highest set it can bind; the
    // shader therefore needs set + 1 sets. If the limit is 0, or is not below kMaxDescriptorSets,
    // this check cannot be reached, so the test is skipped. With a limit of 4 the variable sits at
    // set 4 and the error reads "uses 5 descriptor sets".
    const uint32_t set = core->limits.maxBoundDescriptorSets;
    if (set == 0 || set >= kMaxDescriptorSets) {
        GTEST_SKIP() << "the GPU binds " << set << " sets";
    }
    // float type %1, Uniform pointer %2, variable %3 at (set, 0).
    const std::string bytes = spirvBytes({kMagic, 0x00010000, 0, 4, 0,
                                          (4u << 16) | 71u, 3, 34, set,
                                          (4u << 16) | 71u, 3, 33, 0,
                                          (3u << 16) | 22u, 1, 32,
                                          (4u << 16) | 32u, 2, 2, 1,
                                          (4u << 16) | 59u, 2, 3, 2});
    EXPECT_EQ(make(bytes, "wide"), nullptr);
    EXPECT_TRUE(log->hasError("Vulkan RHI: shader 'wide' uses " + std::to_string(set + 1) + " descriptor sets"));
    // The limit check happens before any module is created.
    EXPECT_EQ(moduleSpy.creates, 0);
}

TEST_F(ShaderPrograms, SetsZeroAndTwoGiveThreeLayoutsWithAnEmptyMiddle)
{
    // This shader uses sets 0 and 2 on a real device. Set 1 is filled with the shared empty
    // layout, and the pipeline layout is looked up from all three layouts in set order.
    auto program = make(testShaderBytes("reflect_sets02"));
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->setLayouts.size(), 3u);
    EXPECT_EQ(program->setLayouts[1], emptyLayout());
    EXPECT_TRUE(program->setLayouts[1]->bindings.empty());
    using Bindings = std::vector<std::pair<uint32_t, VkDescriptorType>>;
    EXPECT_EQ(program->setLayouts[0]->bindings, (Bindings{{0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER}}));
    EXPECT_EQ(program->setLayouts[2]->bindings, (Bindings{{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER}}));
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    EXPECT_EQ(program->pipelineLayout,
              core->descriptorSets.pipelineLayoutFor({program->setLayouts[0]->layout, program->setLayouts[1]->layout,
                                                      program->setLayouts[2]->layout}));
}

TEST_F(ShaderPrograms, EqualDeclarationsShareLayoutsButNotModules)
{
    const std::string bytes = testShaderBytes("pipe_full");
    auto first = make(bytes);
    auto second = make(bytes);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each program gets its own module. The set layouts and the pipeline layout come from the
    // core's cache, so equal declarations get the same pointers and handle.
    EXPECT_NE(first->module, second->module);
    EXPECT_EQ(first->setLayouts, second->setLayouts);
    EXPECT_EQ(first->pipelineLayout, second->pipelineLayout);
    ASSERT_EQ(first->setLayouts.size(), 4u);

    // Set 1 differs (a uniform block instead of a texture): the other sets are shared, the pipeline
    // layout is not.
    auto other = make(testShaderBytes("pipe_other"));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->setLayouts.size(), 4u);
    EXPECT_EQ(other->setLayouts[0], first->setLayouts[0]);
    EXPECT_NE(other->setLayouts[1], first->setLayouts[1]);
    EXPECT_EQ(other->setLayouts[2], first->setLayouts[2]);
    EXPECT_EQ(other->setLayouts[3], first->setLayouts[3]);
    // One differing set is enough to give the programs different pipeline layouts.
    EXPECT_NE(other->pipelineLayout, first->pipelineLayout);
}

// Each stage of a linked module lists the per-frame block again; the layout holds it once.
TEST_F(ShaderPrograms, ABlockDeclaredByBothStagesIsOneBinding)
{
    auto program = make(testShaderBytes("pipe_full"));
    ASSERT_NE(program, nullptr);
    using Bindings = std::vector<std::pair<uint32_t, VkDescriptorType>>;
    EXPECT_EQ(program->setLayouts[0]->bindings, (Bindings{{0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER}}));
    // Set 3 lists its bindings in binding order, one entry per slot.
    EXPECT_EQ(program->setLayouts[3]->bindings,
              (Bindings{{0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER},
                        {1, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
                        {2, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER},
                        {3, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER}}));
}

} // namespace
} // namespace vendrel::rhi

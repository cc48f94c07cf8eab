// One draw's worth of binds on warm caches (pipeline bound in a known pass, three descriptor sets found
// in their resources' caches, the set check of the draw) through the tracking command buffer, against
// bare Vulkan calls. In steady state the command buffer records only the pipeline bind, the sets being
// in effect already, so two baselines answer two questions:
//   BM_BareVulkanCalls/single_command_recorded: the one command actually recorded. The ratio to it is the
//     cost of tracking, the overhead to bring down.
//   BM_BareVulkanCalls/redundant_binds_avoided: the pipeline and the three sets, what a recorder without
//     tracking records. The ratio to it is what avoiding the redundant binds saves, not the tracking's cost.
// A second pair changes one set per draw (a per-object block). All record into one command buffer that is
// reset every few thousand rounds.

#include "engine/rhi/Pipeline.h"
#include "engine/rhi/vulkan/VulkanCommandBuffer.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "engine/rhi/vulkan/VulkanPipelineVariants.h"
#include "tests/engine/rhi/support/HeadlessVulkanCore.h"
#include "tests/engine/rhi/support/TestShaders.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vendrel::rhi {
namespace {

constexpr int kRoundsPerReset = 2048;

struct Fixture {
    Fixture()
    {
        core = test::createHeadlessVulkanCore();
        if (!core) {
            return;
        }
        const std::string bytes = test::testShaderBytes("pipe_other");
        PipelineDesc desc;
        desc.spirv = bytes;
        desc.name = "bench";
        pipeline.reset(createVulkanPipeline(core, desc));
        VulkanRenderPassKey key;
        key.colorFormat = VK_FORMAT_B8G8R8A8_UNORM;
        key.colorFinalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        {
            std::lock_guard<std::recursive_mutex> lock(core->mutex);
            renderPass = core->renderPasses.renderPassFor(key);
        }
        variant = pipeline->variantFor(renderPass, key);
        for (BufferUsage usage : {BufferUsage::Uniform, BufferUsage::Uniform, BufferUsage::Uniform,
                                  BufferUsage::Storage, BufferUsage::Storage, BufferUsage::Storage,
                                  BufferUsage::Uniform}) {
            buffers.push_back(makeBuffer(usage));
        }
        VkCommandPoolCreateInfo poolInfo{};
        poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        poolInfo.queueFamilyIndex = core->queueFamilyIndex;
        vkCreateCommandPool(core->device, &poolInfo, nullptr, &pool);
        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        vkAllocateCommandBuffers(core->device, &allocate, &commandBuffer);
        restart();
        if (variant != VK_NULL_HANDLE) {
            // Fills the sets' caches whichever benchmark runs first.
            VulkanCommandBuffer warm(core, nullptr, commandBuffer);
            warm.renderPass = renderPass;
            for (int object : {1, 6}) {
                warm.bindPipeline(pipeline.get());
                bindFrame(warm, object);
            }
            warm.commandBuffer = VK_NULL_HANDLE;
            restart();
        }
    }

    // Sets 0, 1 (from `buffers[object]`) and 3.
    void bindFrame(VulkanCommandBuffer& commands, int object)
    {
        commands.bindUniformBuffer(0, buffers[0].get(), 0, 0);
        commands.bindUniformBuffer(1, buffers[size_t(object)].get(), 0, 0);
        commands.bindClusterGroup(3, buffers[2].get(), buffers[3].get(), buffers[4].get(), buffers[5].get(), 0, 0, 0,
                                  0);
    }

    VkDescriptorSet singleSet(int buffer) const { return buffers[size_t(buffer)]->singleSetCache.begin()->second.set; }

    ~Fixture()
    {
        if (!core) {
            return;
        }
        vkDeviceWaitIdle(core->device);
        pipeline.reset();
        for (auto& buffer : buffers) {
            vkDestroyBuffer(core->device, buffer->buffer, nullptr);
            vkFreeMemory(core->device, buffer->allocation.memory, nullptr);
        }
        vkDestroyCommandPool(core->device, pool, nullptr);
    }

    // A record without a core: the fixture releases its objects itself.
    std::unique_ptr<VulkanBuffer> makeBuffer(BufferUsage usage)
    {
        auto buffer = std::make_unique<VulkanBuffer>();
        buffer->id = core->nextObjectId++;
        buffer->size = 256;
        buffer->usage = usage;
        VkBufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        info.size = buffer->size;
        info.usage = usage == BufferUsage::Uniform ? VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT : VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
        vkCreateBuffer(core->device, &info, nullptr, &buffer->buffer);
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(core->device, buffer->buffer, &requirements);
        VkPhysicalDeviceMemoryProperties memory{};
        vkGetPhysicalDeviceMemoryProperties(core->physicalDevice, &memory);
        VkMemoryAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocate.allocationSize = requirements.size;
        for (uint32_t type = 0; type < memory.memoryTypeCount; ++type) {
            if ((requirements.memoryTypeBits & (1u << type)) != 0) {
                allocate.memoryTypeIndex = type;
                break;
            }
        }
        vkAllocateMemory(core->device, &allocate, nullptr, &buffer->allocation.memory);
        vkBindBufferMemory(core->device, buffer->buffer, buffer->allocation.memory, 0);
        return buffer;
    }

    void restart()
    {
        vkResetCommandBuffer(commandBuffer, 0);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        vkBeginCommandBuffer(commandBuffer, &begin);
    }

    std::shared_ptr<VulkanCore> core;
    std::unique_ptr<VulkanPipeline> pipeline;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkPipeline variant = VK_NULL_HANDLE;
    std::vector<std::unique_ptr<VulkanBuffer>> buffers;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// `changing`: set 1 alternates between two objects' blocks from draw to draw.
void BM_WarmBindsThroughTheCommandBuffer(benchmark::State& state, bool changing)
{
    Fixture& f = fixture();
    if (!f.core || f.variant == VK_NULL_HANDLE) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    VulkanCommandBuffer commands(f.core, nullptr, f.commandBuffer);
    commands.renderPass = f.renderPass;  // a known pass: the variant is a map lookup
    int rounds = 0;
    for (auto _ : state) {
        commands.bindPipeline(f.pipeline.get());
        f.bindFrame(commands, changing && (rounds & 1) != 0 ? 6 : 1);
        commands.draw(3, 1, 0, 0);  // checked and skipped: set 2 holds no material here
        if (++rounds == kRoundsPerReset) {
            state.PauseTiming();
            f.restart();
            commands.boundSets = {};  // the reset command buffer holds no binds
            rounds = 0;
            state.ResumeTiming();
        }
    }
    commands.commandBuffer = VK_NULL_HANDLE;
}

enum class BareCalls {
    PipelineOnly,           // the single command the tracking command buffer records in steady state
    PipelineAndEverySet,    // a recorder without bind tracking
    PipelineEverySetTwice,  // ... plus the three re-binds recorded before compatibility was tracked
    PipelineAndChangingSet, // the changing pair: the pipeline and the one set that changes
};

void BM_BareVulkanCalls(benchmark::State& state, BareCalls calls)
{
    const bool changing = calls == BareCalls::PipelineAndChangingSet;
    const bool rebinds = calls == BareCalls::PipelineEverySetTwice;
    const bool everySet = calls == BareCalls::PipelineAndEverySet || rebinds;
    Fixture& f = fixture();
    if (!f.core || f.variant == VK_NULL_HANDLE) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    // The same sets the command buffer found in its caches.
    const VulkanShaderProgram& program = *f.pipeline->program;
    const VkDescriptorSet sets[3] = {
        f.singleSet(0),
        f.singleSet(1),
        findGroupSet(f.buffers[2]->groupSetCache,
                     {program.setLayouts[3]->layout, {f.buffers[3]->id, f.buffers[4]->id, f.buffers[5]->id}}),
    };
    const VkDescriptorSet objects[2] = {f.singleSet(1), f.singleSet(6)};
    const uint32_t setNumbers[3] = {0, 1, 3};
    int rounds = 0;
    for (auto _ : state) {
        vkCmdBindPipeline(f.commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, f.variant);
        if (changing) {
            vkCmdBindDescriptorSets(f.commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, program.pipelineLayout, 1, 1,
                                    &objects[rounds & 1], 0, nullptr);
        } else {
            for (int i = 0; rebinds && i < 3; ++i) {
                vkCmdBindDescriptorSets(f.commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, program.pipelineLayout,
                                        setNumbers[i], 1, &sets[i], 0, nullptr);
            }
            for (int i = 0; everySet && i < 3; ++i) {
                vkCmdBindDescriptorSets(f.commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, program.pipelineLayout,
                                        setNumbers[i], 1, &sets[i], 0, nullptr);
            }
        }
        if (++rounds == kRoundsPerReset) {
            state.PauseTiming();
            f.restart();
            rounds = 0;
            state.ResumeTiming();
        }
    }
}

BENCHMARK_CAPTURE(BM_WarmBindsThroughTheCommandBuffer, steady, false);
BENCHMARK_CAPTURE(BM_WarmBindsThroughTheCommandBuffer, changing, true);
BENCHMARK_CAPTURE(BM_BareVulkanCalls, single_command_recorded, BareCalls::PipelineOnly);
BENCHMARK_CAPTURE(BM_BareVulkanCalls, redundant_binds_avoided, BareCalls::PipelineAndEverySet);
BENCHMARK_CAPTURE(BM_BareVulkanCalls, redundant_binds_and_rebinds_avoided, BareCalls::PipelineEverySetTwice);
BENCHMARK_CAPTURE(BM_BareVulkanCalls, changing_set, BareCalls::PipelineAndChangingSet);

} // namespace
} // namespace vendrel::rhi

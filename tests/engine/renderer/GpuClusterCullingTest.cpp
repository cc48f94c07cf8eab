// The "cluster_bounds" and "light_cull" compute shaders on a real Vulkan device (lavapipe in CI),
// run on their own and compared with the CPU culler that stands in for them without compute support.

#include "engine/renderer/ClusterBoundsBuilder.h"
#include "engine/renderer/CpuClusterLightCuller.h"
#include "tests/engine/rhi/support/HeadlessVulkan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vendrel::test {
namespace {

using renderer::ClusterAABB;
using renderer::ClusterLightList;
using renderer::ClusterParams;
using renderer::LightData;

// Reads a compiled shader from VENDREL_ASSETS_DIR, or from assets when that is unset, as 32-bit
// words. A missing file gives an empty vector, and bytes beyond a multiple of four are dropped.
std::vector<uint32_t> readSpirv(const std::string& name)
{
    const char* assets = std::getenv("VENDREL_ASSETS_DIR");
    std::ifstream file(std::string(assets ? assets : "assets") + "/shaders/" + name + ".spv", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<uint32_t> words(bytes.size() / 4);
    if (!words.empty()) {
        // memcpy instead of a cast, because the string's bytes need not be aligned for uint32_t.
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
    }
    return words;
}

// A host-visible, coherent buffer, mapped for its whole life.
struct HostBuffer {
    VkDevice device = VK_NULL_HANDLE;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    VkDeviceSize size = 0;

    // Each step stops the constructor if it fails. mapped then stays null, which the test asserts
    // against.
    HostBuffer(const rhi::VulkanCore& core, VkDeviceSize bytes, VkBufferUsageFlags usage) : device(core.device), size(bytes)
    {
        VkBufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        info.size = bytes;
        info.usage = usage;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        if (vkCreateBuffer(device, &info, nullptr, &buffer) != VK_SUCCESS) {
            return;
        }
        VkMemoryRequirements needs{};
        vkGetBufferMemoryRequirements(device, buffer, &needs);
        VkPhysicalDeviceMemoryProperties properties{};
        vkGetPhysicalDeviceMemoryProperties(core.physicalDevice, &properties);
        // Coherent memory lets the host write the inputs and read the results without flushes or
        // invalidates.
        const VkMemoryPropertyFlags wanted = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        for (uint32_t type = 0; type < properties.memoryTypeCount; ++type) {
            // Takes the first memory type that is allowed for the buffer and has both wanted
            // flags.
            if ((needs.memoryTypeBits & (1u << type)) && (properties.memoryTypes[type].propertyFlags & wanted) == wanted) {
                VkMemoryAllocateInfo allocate{};
                allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
                allocate.allocationSize = needs.size;
                allocate.memoryTypeIndex = type;
                if (vkAllocateMemory(device, &allocate, nullptr, &memory) == VK_SUCCESS) {
                    vkBindBufferMemory(device, buffer, memory, 0);
                    vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &mapped);
                    // Zeroes the requested size, so any part the test does not fill starts at
                    // zero.
                    std::memset(mapped, 0, bytes);
                }
                break;
            }
        }
    }
    // Null handles left by a failed constructor are skipped.
    ~HostBuffer()
    {
        if (memory) {
            vkFreeMemory(device, memory, nullptr); // unmaps
        }
        if (buffer) {
            vkDestroyBuffer(device, buffer, nullptr);
        }
    }
    // Not copyable, since a copy would free and destroy the same handles twice.
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;
};

// One compute pipeline whose set i holds one buffer at binding 0 of the given type.
struct ComputeProgram {
    VkDevice device = VK_NULL_HANDLE;
    VkShaderModule module = VK_NULL_HANDLE;
    std::vector<VkDescriptorSetLayout> setLayouts;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;

    // Set i's layout uses sets[i] as its descriptor type, and the pipeline layout lists the sets
    // in that order; the entry point is cs_main. Empty SPIR-V, or a module or pipeline that fails
    // to build, leaves pipeline null.
    ComputeProgram(VkDevice device, const std::vector<uint32_t>& spirv, const std::vector<VkDescriptorType>& sets)
        : device(device)
    {
        VkShaderModuleCreateInfo moduleInfo{};
        moduleInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
        moduleInfo.codeSize = spirv.size() * 4;
        moduleInfo.pCode = spirv.data();
        if (spirv.empty() || vkCreateShaderModule(device, &moduleInfo, nullptr, &module) != VK_SUCCESS) {
            return;
        }
        for (VkDescriptorType type : sets) {
            VkDescriptorSetLayoutBinding binding{};
            binding.binding = 0;
            binding.descriptorType = type;
            binding.descriptorCount = 1;
            binding.stageFlags = VK_SHADER_STAGE_COMPUTE_BIT;
            VkDescriptorSetLayoutCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
            info.bindingCount = 1;
            info.pBindings = &binding;
            VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
            vkCreateDescriptorSetLayout(device, &info, nullptr, &setLayout);
            setLayouts.push_back(setLayout);
        }
        VkPipelineLayoutCreateInfo layoutInfo{};
        layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
        layoutInfo.setLayoutCount = static_cast<uint32_t>(setLayouts.size());
        layoutInfo.pSetLayouts = setLayouts.data();
        vkCreatePipelineLayout(device, &layoutInfo, nullptr, &layout);
        VkComputePipelineCreateInfo pipelineInfo{};
        pipelineInfo.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
        pipelineInfo.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        pipelineInfo.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
        pipelineInfo.stage.module = module;
        pipelineInfo.stage.pName = "cs_main";
        pipelineInfo.layout = layout;
        if (vkCreateComputePipelines(device, VK_NULL_HANDLE, 1, &pipelineInfo, nullptr, &pipeline) != VK_SUCCESS) {
            pipeline = VK_NULL_HANDLE;
        }
    }
    // Destroys in the reverse order of creation, skipping any handle that was never made.
    ~ComputeProgram()
    {
        if (pipeline) {
            vkDestroyPipeline(device, pipeline, nullptr);
        }
        if (layout) {
            vkDestroyPipelineLayout(device, layout, nullptr);
        }
        for (VkDescriptorSetLayout setLayout : setLayouts) {
            vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
        }
        if (module) {
            vkDestroyShaderModule(device, module, nullptr);
        }
    }
    ComputeProgram(const ComputeProgram&) = delete;
    ComputeProgram& operator=(const ComputeProgram&) = delete;
};

class GpuClusterCullingTest : public VulkanTest {};

// Whether light `i` lies within a hair of the surface of the cluster box: there float rounding may
// decide either way, on the GPU as on the CPU.
bool onTheBoundary(const ClusterAABB& box, const core::Vec3& v, float range)
{
    // Clamping each coordinate into the box gives the nearest point of the box, so each difference
    // is zero on any axis where v lies inside.
    const float dx = v.x - std::clamp(v.x, box.minPoint.x, box.maxPoint.x);
    const float dy = v.y - std::clamp(v.y, box.minPoint.y, box.maxPoint.y);
    const float dz = v.z - std::clamp(v.z, box.minPoint.z, box.maxPoint.z);
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The tolerance is 1e-4 of the range but never below 1e-4: range 9 allows 9e-4, and range 0.3
    // allows 1e-4.
    return std::fabs(distance - range) <= 1e-4f * std::max(1.0f, range);
}

TEST_F(GpuClusterCullingTest, ShadersBuildTheSameBoundsAndListsAsTheCpuCuller)
{
    const uint32_t width = 1280;
    const uint32_t height = 720;
    ClusterParams params;
    params.screenWidth = static_cast<float>(width);
    params.screenHeight = static_cast<float>(height);
    // 32-pixel tiles, rounded up: 1280 gives 40 columns and 720 gives 23 rows.
    params.tilesX = (width + 31) / 32;
    params.tilesY = (height + 31) / 32;
    // A 45-degree vertical field of view, converted to radians.
    params.tanHalfFovY = std::tan(0.5f * 45.0f * 0.017453292f);
    params.aspect = static_cast<float>(width) / static_cast<float>(height);
    // 40 × 23 tiles times the depth slices.
    const uint32_t clusters = params.tilesX * params.tilesY * renderer::kClusterZSlices;

    // A street of lights, some out of view or behind the camera, and a bunch of nine sharing one spot.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> lateral(-25.0f, 25.0f);
    std::uniform_real_distribution<float> depth(-90.0f, 6.0f);
    std::uniform_real_distribution<float> range(0.3f, 9.0f);
    std::vector<LightData> lights;
    for (int i = 0; i < 55; ++i) {
        // Heights are a fifth of a lateral draw, so within ±5.
        lights.push_back({{lateral(random), lateral(random) * 0.2f, depth(random)}, range(random), {1, 1, 1}, 1.0f});
    }
    for (int i = 0; i < 9; ++i) {
        // Nine identical lights at one point, more than the eight a list can hold.
        lights.push_back({{1.0f, 0.5f, -12.0f}, 1.5f, {1, 0, 0}, 1.0f});
    }
    const core::Mat4 view = core::Mat4::rotateX(0.05f) * core::Mat4::rotateY(0.3f) * core::Mat4::translate({-1, -1.7f, -4});

    // CPU reference.
    renderer::CpuClusterLightCuller culler;
    // CPU bounds come from the bare params, as the GPU bounds pass below does; only the cull gets
    // the view and the light count.
    culler.rebuildClusterBounds(params);
    ClusterParams frame = params;
    frame.view = view;
    frame.lightCount = static_cast<uint32_t>(lights.size());
    culler.cullLights(frame, lights.data(), frame.lightCount);

    // GPU: bounds pass (identity view, no lights), then the cull with the frame's parameters.
    const VkDevice device = core->device;
    HostBuffer boundsParams(*core, sizeof(ClusterParams), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
    HostBuffer cullParams(*core, sizeof(ClusterParams), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
    // Sized for the most lights the renderer supports. Only the first 64 entries are filled, and
    // the rest stay zero.
    HostBuffer lightBuffer(*core, renderer::kMaxPointLights * sizeof(LightData), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
    HostBuffer boundsBuffer(*core, clusters * sizeof(ClusterAABB), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
    HostBuffer gridBuffer(*core, clusters * sizeof(ClusterLightList), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
    // A buffer without host-visible memory stops the test here.
    for (const HostBuffer* b : {&boundsParams, &cullParams, &lightBuffer, &boundsBuffer, &gridBuffer}) {
        ASSERT_NE(b->mapped, nullptr);
    }
    std::memcpy(boundsParams.mapped, &params, sizeof params);
    std::memcpy(cullParams.mapped, &frame, sizeof frame);
    std::memcpy(lightBuffer.mapped, lights.data(), lights.size() * sizeof(LightData));
    std::memset(gridBuffer.mapped, 0xAB, gridBuffer.size); // the shader must write every list in full

    const VkDescriptorType uniform = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    const VkDescriptorType storage = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    ComputeProgram boundsProgram(device, readSpirv("cluster_bounds"), {uniform, storage});
    ComputeProgram cullProgram(device, readSpirv("light_cull"), {uniform, storage, storage, storage});
    // A shader missing from the assets directory fails the test here.
    ASSERT_NE(boundsProgram.pipeline, VK_NULL_HANDLE);
    ASSERT_NE(cullProgram.pipeline, VK_NULL_HANDLE);

    // Exactly enough for both programs: one uniform each, one storage buffer for the bounds pass
    // and three for the cull, in six sets.
    const VkDescriptorPoolSize poolSizes[] = {{uniform, 2}, {storage, 4}};
    VkDescriptorPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    poolInfo.maxSets = 6;
    poolInfo.poolSizeCount = 2;
    poolInfo.pPoolSizes = poolSizes;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateDescriptorPool(device, &poolInfo, nullptr, &pool), VK_SUCCESS);
    // Allocates one set per layout and points binding 0 of set i at buffers[i], as a uniform
    // buffer for set 0 and a storage buffer after it, matching the layouts both programs were
    // built with.
    auto allocateSets = [&](const ComputeProgram& program, const std::vector<const HostBuffer*>& buffers) {
        std::vector<VkDescriptorSet> sets(program.setLayouts.size());
        VkDescriptorSetAllocateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        info.descriptorPool = pool;
        info.descriptorSetCount = static_cast<uint32_t>(sets.size());
        info.pSetLayouts = program.setLayouts.data();
        vkAllocateDescriptorSets(device, &info, sets.data());
        for (size_t i = 0; i < sets.size(); ++i) {
            VkDescriptorBufferInfo bufferInfo{buffers[i]->buffer, 0, VK_WHOLE_SIZE};
            VkWriteDescriptorSet write{};
            write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            write.dstSet = sets[i];
            write.dstBinding = 0;
            write.descriptorCount = 1;
            write.descriptorType = i == 0 ? uniform : storage;
            write.pBufferInfo = &bufferInfo;
            vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);
        }
        return sets;
    };
    const std::vector<VkDescriptorSet> boundsSets = allocateSets(boundsProgram, {&boundsParams, &boundsBuffer});
    const std::vector<VkDescriptorSet> cullSets =
        allocateSets(cullProgram, {&cullParams, &lightBuffer, &boundsBuffer, &gridBuffer});

    VkCommandPoolCreateInfo commandPoolInfo{};

    commandPoolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    commandPoolInfo.queueFamilyIndex = core->queueFamilyIndex;
    VkCommandPool commandPool = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateCommandPool(device, &commandPoolInfo, nullptr, &commandPool), VK_SUCCESS);
    VkCommandBufferAllocateInfo commandInfo{};
    commandInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    commandInfo.commandPool = commandPool;
    commandInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    commandInfo.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    vkAllocateCommandBuffers(device, &commandInfo, &commands);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    // Tile counts are divided by 8 and rounded up (40 → 5, 23 → 3), with one dispatch layer per
    // depth slice.
    const uint32_t groupsX = (params.tilesX + 7) / 8;
    const uint32_t groupsY = (params.tilesY + 7) / 8;
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_COMPUTE, boundsProgram.pipeline);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_COMPUTE, boundsProgram.layout, 0,
                            static_cast<uint32_t>(boundsSets.size()), boundsSets.data(), 0, nullptr);
    vkCmdDispatch(commands, groupsX, groupsY, renderer::kClusterZSlices);
    // The cull reads the bounds the first dispatch wrote, so shader writes must be made visible to
    // shader reads between the two.
    VkMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, 0, 1,
                         &barrier, 0, nullptr, 0, nullptr);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_COMPUTE, cullProgram.pipeline);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_COMPUTE, cullProgram.layout, 0,
                            static_cast<uint32_t>(cullSets.size()), cullSets.data(), 0, nullptr);
    vkCmdDispatch(commands, groupsX, groupsY, renderer::kClusterZSlices);
    // Reuses the barrier to make the cull's writes visible to host reads of the mapped grid.
    barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier,
                         0, nullptr, 0, nullptr);
    vkEndCommandBuffer(commands);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence fence = VK_NULL_HANDLE;
    vkCreateFence(device, &fenceInfo, nullptr, &fence);
    EXPECT_EQ(vkQueueSubmit(core->queue, 1, &submit, fence), VK_SUCCESS);
    // Waits up to 60 seconds, since the timeout is given in nanoseconds.
    EXPECT_EQ(vkWaitForFences(device, 1, &fence, VK_TRUE, 60'000'000'000ull), VK_SUCCESS);
    vkDestroyFence(device, fence, nullptr);
    vkDestroyCommandPool(device, commandPool, nullptr);
    // Destroying the pool also frees the descriptor sets taken from it.
    vkDestroyDescriptorPool(device, pool, nullptr);

    // Bounds: every component within 1e-4 relative of the CPU's.
    const auto* gpuBounds = static_cast<const ClusterAABB*>(boundsBuffer.mapped);
    size_t boundsMismatches = 0;
    for (uint32_t c = 0; c < clusters; ++c) {
        const float cpu[8] = {culler.bounds[c].minPoint.x, culler.bounds[c].minPoint.y, culler.bounds[c].minPoint.z,
                              culler.bounds[c].minPoint.w, culler.bounds[c].maxPoint.x, culler.bounds[c].maxPoint.y,
                              culler.bounds[c].maxPoint.z, culler.bounds[c].maxPoint.w};
        const float gpu[8] = {gpuBounds[c].minPoint.x, gpuBounds[c].minPoint.y, gpuBounds[c].minPoint.z,
                              gpuBounds[c].minPoint.w, gpuBounds[c].maxPoint.x, gpuBounds[c].maxPoint.y,
                              gpuBounds[c].maxPoint.z, gpuBounds[c].maxPoint.w};
        for (int k = 0; k < 8; ++k) {
            // The counter grows with every mismatch, but only the first ten are reported, because
            // the post-increment runs only after a mismatch. The 1e-6 term covers components near
            // zero.
            if (std::fabs(gpu[k] - cpu[k]) > 1e-4f * std::fabs(cpu[k]) + 1e-6f && boundsMismatches++ < 10) {
                ADD_FAILURE() << "cluster " << c << " component " << k << ": gpu " << gpu[k] << " cpu " << cpu[k];
            }
        }
    }
    EXPECT_EQ(boundsMismatches, 0u);

    // Lists: the same light indices in the same order, except where a light grazes a box.
    const auto* gpuGrid = static_cast<const ClusterLightList*>(gridBuffer.mapped);
    size_t listed = 0;
    size_t fullClusters = 0;
    size_t grazing = 0;
    for (uint32_t c = 0; c < clusters; ++c) {
        const ClusterLightList& g = gpuGrid[c];
        const ClusterLightList& cpu = culler.grid[c];
        // A count above eight would read past the list, so the test stops here.
        ASSERT_LE(g.count, 8u) << "cluster " << c;
        for (uint32_t k = g.count; k < 8; ++k) {
            // Slots past the count must be zero and not the 0xAB fill, which shows the shader
            // wrote them.
            EXPECT_EQ(g.lightIndices[k], 0u) << "cluster " << c;
        }
        const std::vector<uint32_t> gpuList(g.lightIndices, g.lightIndices + g.count);
        const std::vector<uint32_t> cpuList(cpu.lightIndices, cpu.lightIndices + cpu.count);
        listed += cpuList.size();
        fullClusters += cpuList.size() == 8 ? 1 : 0;
        // Identical lists need no further check.
        if (gpuList == cpuList) {
            continue;
        }
        std::vector<uint32_t> differing;
        // Every light found in one list but not the other must graze the box.
        // set_symmetric_difference expects both lists in ascending index order.
        std::set_symmetric_difference(gpuList.begin(), gpuList.end(), cpuList.begin(), cpuList.end(),
                                      std::back_inserter(differing));
        for (uint32_t i : differing) {
            // Bounds are in view space, so the light's position is moved into it before the
            // distance test.
            const bool graze = onTheBoundary(culler.bounds[c], view.transformPoint(lights[i].position), lights[i].range);
            EXPECT_TRUE(graze) << "cluster " << c << " light " << i;
            grazing += graze ? 1 : 0;
        }
    }
    // Guards against an empty comparison by requiring over 100 CPU entries in total.
    EXPECT_GT(listed, 100u);
    EXPECT_GT(fullClusters, 0u); // the bunch of nine fills lists to the cap
    // No more than four grazing differences are allowed across all clusters.
    EXPECT_LE(grazing, 4u);
}

} // namespace
} // namespace vendrel::test

// Command recording on a device with a real X window (lavapipe under the test's own Xvfb, validation
// on): what each call records, seen through spies in front of the driver, and real draws read back from
// the window and from a buffer. One device per process: volk's device entry points are process-wide.

#include "engine/rhi/Pipeline.h"
#include "engine/rhi/vulkan/VulkanCommandBuffer.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "engine/rhi/vulkan/VulkanPipelineVariants.h"
#include "tests/engine/rhi/support/HeadlessVulkan.h"
#include "tests/engine/rhi/support/TestShaders.h"
#include "tests/engine/rhi/support/RealDeviceSuite.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace vendrel::rhi {
namespace {

using test::ScopedVulkanSpy;
using test::testShaderBytes;

// Size of the window the suite opens; the real-draw tests sample pixels by these dimensions.
constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;

// --- spies: record, then forward to the driver ---------------------------------------------------------

struct Recorded {
    // One entry per set number, so a call that binds several consecutive sets leaves several
    // entries.
    struct SetBind {
        VkPipelineBindPoint point;
        VkPipelineLayout layout;
        uint32_t firstSet;
        VkDescriptorSet set;
    };
    // Keeps only the first image or buffer info of a write; the other stays value-initialised.
    struct Write {
        VkDescriptorSet set;
        uint32_t binding;
        VkDescriptorType type;
        VkDescriptorImageInfo image;
        VkDescriptorBufferInfo buffer;
    };
    std::vector<SetBind> setBinds;
    std::vector<Write> writes;
    // Clear values of each begun pass, copied in attachment order.
    std::vector<std::vector<VkClearValue>> passClears;
    std::vector<VkRenderPass> passesBegun;
    // The depth attachment's load operation of every render pass created, by handle.
    std::vector<std::pair<VkRenderPass, VkAttachmentLoadOp>> createdDepthLoads;
    // dispatchesBefore is the dispatch count when the barrier was recorded, which tells whether it
    // came before or after a given dispatch.
    struct Barrier {
        VkPipelineStageFlags source;
        VkPipelineStageFlags destination;
        VkAccessFlags sourceAccess;
        int dispatchesBefore;
    };
    std::vector<Barrier> barriers;
    // Counters that tests reset by hand between phases. refuseGraphicsPipelines makes the create
    // spy fail instead of calling the driver.
    int allocations = 0;
    int draws = 0;
    int dispatches = 0;
    int pipelineBinds = 0;
    bool refuseGraphicsPipelines = false;

    // The driver's own entry points, saved before the spies take their place; each spy forwards
    // through these.
    PFN_vkCmdBindDescriptorSets bindSets = nullptr;
    PFN_vkUpdateDescriptorSets updateSets = nullptr;
    PFN_vkAllocateDescriptorSets allocateSets = nullptr;
    PFN_vkCmdDraw draw = nullptr;
    PFN_vkCmdDrawIndexed drawIndexed = nullptr;
    PFN_vkCmdDispatch dispatch = nullptr;
    PFN_vkCmdPipelineBarrier barrier = nullptr;
    PFN_vkCmdBeginRenderPass beginPass = nullptr;
    PFN_vkCmdBindPipeline bindPipeline = nullptr;
    PFN_vkCreateGraphicsPipelines createGraphics = nullptr;
    PFN_vkCreateRenderPass createRenderPass = nullptr;
};
// Global because Vulkan entry points are plain function pointers with no user data, so a spy can
// reach its state only this way. keepDriverEntryPoints resets it for each fixture.
Recorded recorded;

VKAPI_ATTR void VKAPI_CALL spyBindSets(VkCommandBuffer commands, VkPipelineBindPoint point, VkPipelineLayout layout,
                                       uint32_t first, uint32_t count, const VkDescriptorSet* sets,
                                       uint32_t dynamicCount, const uint32_t* dynamicOffsets)
{
    // Set numbers run on from first, so each handle is stored with first + i.
    for (uint32_t i = 0; i < count; ++i) {
        recorded.setBinds.push_back({point, layout, first + i, sets[i]});
    }
    // Forwards the caller's own arguments, so the driver and validation see the real call.
    recorded.bindSets(commands, point, layout, first, count, sets, dynamicCount, dynamicOffsets);
}

VKAPI_ATTR void VKAPI_CALL spyUpdateSets(VkDevice device, uint32_t count, const VkWriteDescriptorSet* writes,
                                         uint32_t copyCount, const VkCopyDescriptorSet* copies)
{
    for (uint32_t i = 0; i < count; ++i) {
        // Each write starts with empty infos; an info pointer is read only when it is set.
        Recorded::Write write{writes[i].dstSet, writes[i].dstBinding, writes[i].descriptorType, {}, {}};
        if (writes[i].pImageInfo != nullptr) {
            write.image = writes[i].pImageInfo[0];
        }
        if (writes[i].pBufferInfo != nullptr) {
            write.buffer = writes[i].pBufferInfo[0];
        }
        recorded.writes.push_back(write);
    }
    recorded.updateSets(device, count, writes, copyCount, copies);
}

VKAPI_ATTR VkResult VKAPI_CALL spyAllocateSets(VkDevice device, const VkDescriptorSetAllocateInfo* info,
                                               VkDescriptorSet* sets)
{
    // Counts calls, not sets, although one call can allocate several.
    ++recorded.allocations;
    return recorded.allocateSets(device, info, sets);
}

VKAPI_ATTR void VKAPI_CALL spyDraw(VkCommandBuffer commands, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Both draw spies add to one counter, so draws counts indexed and plain draws alike.
    ++recorded.draws;
    recorded.draw(commands, a, b, c, d);
}

VKAPI_ATTR void VKAPI_CALL spyDrawIndexed(VkCommandBuffer commands, uint32_t a, uint32_t b, uint32_t c, int32_t d,
                                          uint32_t e)
{
    ++recorded.draws;
    recorded.drawIndexed(commands, a, b, c, d, e);
}

VKAPI_ATTR void VKAPI_CALL spyDispatch(VkCommandBuffer commands, uint32_t x, uint32_t y, uint32_t z)
{
    ++recorded.dispatches;
    recorded.dispatch(commands, x, y, z);
}

VKAPI_ATTR void VKAPI_CALL spyBarrier(VkCommandBuffer commands, VkPipelineStageFlags source,
                                      VkPipelineStageFlags destination, VkDependencyFlags flags, uint32_t memoryCount,
                                      const VkMemoryBarrier* memory, uint32_t bufferCount,
                                      const VkBufferMemoryBarrier* buffers, uint32_t imageCount,
                                      const VkImageMemoryBarrier* images)
{
    // Gathers source access only from the global memory barriers; buffer and image barriers pass
    // through unrecorded.
    VkAccessFlags sourceAccess = 0;
    for (uint32_t i = 0; i < memoryCount; ++i) {
        sourceAccess |= memory[i].srcAccessMask;
    }
    recorded.barriers.push_back({source, destination, sourceAccess, recorded.dispatches});
    recorded.barrier(commands, source, destination, flags, memoryCount, memory, bufferCount, buffers, imageCount,
                     images);
}

VKAPI_ATTR void VKAPI_CALL spyBeginPass(VkCommandBuffer commands, const VkRenderPassBeginInfo* info,
                                        VkSubpassContents contents)
{
    // Copies the clear values out of the caller's array and keeps the pass handle, then forwards.
    recorded.passClears.emplace_back(info->pClearValues, info->pClearValues + info->clearValueCount);
    recorded.passesBegun.push_back(info->renderPass);
    recorded.beginPass(commands, info, contents);
}

VKAPI_ATTR void VKAPI_CALL spyBindPipeline(VkCommandBuffer commands, VkPipelineBindPoint point, VkPipeline pipeline)
{
    ++recorded.pipelineBinds;
    recorded.bindPipeline(commands, point, pipeline);
}

VKAPI_ATTR VkResult VKAPI_CALL spyCreateGraphics(VkDevice device, VkPipelineCache cache, uint32_t count,
                                                 const VkGraphicsPipelineCreateInfo* infos,
                                                 const VkAllocationCallbacks* allocator, VkPipeline* pipelines)
{
    // Fails without reaching the driver: only the first handle is written, set to null, and out of
    // host memory is returned.
    if (recorded.refuseGraphicsPipelines) {
        pipelines[0] = VK_NULL_HANDLE;
        return VK_ERROR_OUT_OF_HOST_MEMORY;
    }
    return recorded.createGraphics(device, cache, count, infos, allocator, pipelines);
}

VKAPI_ATTR VkResult VKAPI_CALL spyCreateRenderPass(VkDevice device, const VkRenderPassCreateInfo* info,
                                                  const VkAllocationCallbacks* allocator, VkRenderPass* pass)
{
    // The driver creates the pass first. The load op is stored only on success and only when the
    // first subpass has a depth attachment, found through that subpass's attachment index.
    const VkResult result = recorded.createRenderPass(device, info, allocator, pass);
    const VkSubpassDescription& subpass = info->pSubpasses[0];
    if (result == VK_SUCCESS && subpass.pDepthStencilAttachment != nullptr) {
        recorded.createdDepthLoads.emplace_back(*pass, info->pAttachments[subpass.pDepthStencilAttachment->attachment].loadOp);
    }
    return result;
}

// Keeps the driver's entry points before the spies replace them (members initialise in order).
bool keepDriverEntryPoints()
{
    // Each fixture starts from an empty record before the entry points are copied.
    recorded = Recorded{};
    recorded.bindSets = vkCmdBindDescriptorSets;
    recorded.updateSets = vkUpdateDescriptorSets;
    recorded.allocateSets = vkAllocateDescriptorSets;
    recorded.draw = vkCmdDraw;
    recorded.drawIndexed = vkCmdDrawIndexed;
    recorded.dispatch = vkCmdDispatch;
    recorded.barrier = vkCmdPipelineBarrier;
    recorded.beginPass = vkCmdBeginRenderPass;
    recorded.bindPipeline = vkCmdBindPipeline;
    recorded.createGraphics = vkCreateGraphicsPipelines;
    recorded.createRenderPass = vkCreateRenderPass;
    // Returns a value only so it can initialise the first member of Spies.
    return true;
}

// Members initialise in declaration order, so kept saves the driver's functions into recorded
// before any spy below is installed.
struct Spies {
    bool kept = keepDriverEntryPoints();
    ScopedVulkanSpy<PFN_vkCmdBindDescriptorSets> bindSets{vkCmdBindDescriptorSets, spyBindSets};
    ScopedVulkanSpy<PFN_vkUpdateDescriptorSets> updateSets{vkUpdateDescriptorSets, spyUpdateSets};
    ScopedVulkanSpy<PFN_vkAllocateDescriptorSets> allocateSets{vkAllocateDescriptorSets, spyAllocateSets};
    ScopedVulkanSpy<PFN_vkCmdDraw> draw{vkCmdDraw, spyDraw};
    ScopedVulkanSpy<PFN_vkCmdDrawIndexed> drawIndexed{vkCmdDrawIndexed, spyDrawIndexed};
    ScopedVulkanSpy<PFN_vkCmdDispatch> dispatch{vkCmdDispatch, spyDispatch};
    ScopedVulkanSpy<PFN_vkCmdPipelineBarrier> barrier{vkCmdPipelineBarrier, spyBarrier};
    ScopedVulkanSpy<PFN_vkCmdBeginRenderPass> beginPass{vkCmdBeginRenderPass, spyBeginPass};
    ScopedVulkanSpy<PFN_vkCmdBindPipeline> bindPipeline{vkCmdBindPipeline, spyBindPipeline};
    ScopedVulkanSpy<PFN_vkCreateGraphicsPipelines> createGraphics{vkCreateGraphicsPipelines, spyCreateGraphics};
    ScopedVulkanSpy<PFN_vkCreateRenderPass> createRenderPass{vkCreateRenderPass, spyCreateRenderPass};
};

// The 88-byte engine vertex: position, normal, texture coordinate, colour, tangent, joints, weights.
struct TestVertex {
    // The tests set the first 11 floats; rest is 11 zeroed floats, 22 floats in all.
    float position[3];
    float normal[3] = {0, 0, 1};
    float uv[2];
    float colour[3];
    float rest[11] = {};
};
// Catches padding or a field change that would move the stride off 88 bytes.
static_assert(sizeof(TestVertex) == 88);

class CommandRecording : public test::RealDeviceSuite<kWidth, kHeight, VulkanDevice> {
protected:
    void SetUp() override
    {
        // Without a device every test stops here. The log capture and spies are made fresh for
        // each test.
        ASSERT_NE(device, nullptr) << "no X display or no Vulkan device";
        log.emplace();
        spies.emplace();
    }

    void TearDown() override
    {
        // Waits for the queue first so no submitted work still uses the objects destroyed below.
        // The validation check comes after the destruction, so errors raised while destroying
        // count too.
        vkQueueWaitIdle(core().queue);
        spies.reset();
        owned.clear();
        EXPECT_FALSE(log->hasError("Vulkan validation: ")) << "validation reported an error";
        log.reset();
    }

    VulkanCore& core() { return *device->vulkanCore(); }

    // Builds a pipeline from a named test shader and keeps it until TearDown. A null result fails
    // the test but is still returned.
    VulkanPipeline* pipeline(const char* module, PipelineDesc desc = {}, const char* name = "p")
    {
        const std::string bytes = testShaderBytes(module);
        desc.spirv = bytes;
        desc.name = name;
        auto* made = static_cast<VulkanPipeline*>(device->createPipeline(desc));
        EXPECT_NE(made, nullptr) << module;
        keep(made);
        return made;
    }

    template <typename T>
    T* keep(T* object)
    {
        // A shared_ptr<void> with a typed deleter runs T's destructor while objects of any type
        // share one list.
        owned.push_back(std::shared_ptr<void>(object, [](void* p) { delete static_cast<T*>(p); }));
        return object;
    }

    VulkanBuffer* buffer(uint64_t size, BufferUsage usage)
    {
        return keep(static_cast<VulkanBuffer*>(device->createBuffer(size, usage)));
    }

    VulkanTexture* texture(uint32_t size, Format format, TextureUsage usage, uint32_t samples = 1)
    {
        // A square texture of side size, kept until TearDown.
        return keep(static_cast<VulkanTexture*>(device->createTexture(size, size, format, usage, samples)));
    }

    std::shared_ptr<Texture> sharedTexture()
    {
        // Returned as shared_ptr because materials take their textures that way; the caller owns
        // it, not the fixture.
        return std::shared_ptr<Texture>(device->createTexture(4, 4, Format::RGBA8, TextureUsage::Sampled, 1));
    }

    // A material with its diffuse, normal and roughness maps.
    std::shared_ptr<Material> texturedMaterial()
    {
        auto material = std::make_shared<Material>();
        for (const char* slot : {"diffuse", "normal", "roughness"}) {
            material->setTexture(slot, sharedTexture());
        }
        return material;
    }

    // Records one pass that binds the cluster group over `clusterGrid` and `material`'s group.
    void bindClusterGroupAndMaterial(VulkanPipeline* full, Buffer* clusterGrid, Material* material)
    {
        // bindFrameSets already binds a cluster group at set 3 with grid, so the second bind
        // replaces it with clusterGrid before the material. Nothing is drawn.
        VulkanCommandBuffer* commands = beginPass();
        commands->bindPipeline(full);
        bindFrameSets(commands);
        commands->bindClusterGroup(3, clusterParams, lights, clusterGrid, bounds, 0, 0, 0, 0);
        commands->bindMaterial(material);
        commands->endRenderPass();
        finish(commands);
    }

    // A pass over a 64 x 64 colour target with depth.
    VulkanCommandBuffer* beginPass()
    {
        // The targets are made on the first call and reused by every later pass in the test.
        if (colourTarget == nullptr) {
            colourTarget = texture(64, Format::BGRA8, TextureUsage::ColorTarget);
            depthTarget = texture(64, Format::Depth32F, TextureUsage::DepthTarget);
        }
        auto* commands = static_cast<VulkanCommandBuffer*>(device->createCommandBuffer());
        // The four colour values are red, green, blue and alpha, so this clears to black with
        // alpha 1.
        commands->beginRenderPass(colourTarget, depthTarget, nullptr, 0, 0, 0, 1);
        return commands;
    }

    // Submits without presenting and waits for the GPU.
    void finish(CommandBuffer* commands)
    {
        // submit shows nothing, unlike submitAndPresent. Waiting idle lets the test read results
        // and reuse resources at once.
        device->submit(commands);
        vkQueueWaitIdle(core().queue);
    }

    // Uniform at set 0, a texture at set 1 and a cluster group at set 3 for "pipe_full".
    void bindFrameSets(CommandBuffer* commands)
    {
        // Made on the first call; later calls bind the same objects again.
        if (frameUniform == nullptr) {
            // 80 bytes, bound whole at set 0. The group takes a uniform and three storage buffers.
            frameUniform = buffer(80, BufferUsage::Uniform);
            clusterParams = buffer(16, BufferUsage::Uniform);
            lights = buffer(64, BufferUsage::Storage);
            grid = buffer(64, BufferUsage::Storage);
            bounds = buffer(64, BufferUsage::Storage);
            image = texture(4, Format::RGBA8, TextureUsage::Sampled);
            // Room for three vertices, never filled: these draws are judged by what is recorded,
            // not by pixels.
            vertices = buffer(3 * sizeof(TestVertex), BufferUsage::Vertex);
        }
        commands->bindVertexBuffer(vertices, 0, 0);
        commands->bindUniformBuffer(0, frameUniform, 0, 80);
        commands->bindTexture(1, image);
        commands->bindClusterGroup(3, clusterParams, lights, grid, bounds, 0, 0, 0, 0);
    }

    // Writes aimed at one set, in the order they were recorded.
    std::vector<Recorded::Write> writesTo(VkDescriptorSet set) const
    {
        std::vector<Recorded::Write> found;
        for (const Recorded::Write& write : recorded.writes) {
            if (write.set == set) {
                found.push_back(write);
            }
        }
        return found;
    }

    // Allows a difference of up to 3 per channel.
    static bool near(uint8_t value, int expected) { return std::abs(int(value) - expected) <= 3; }

    // Whether the window shows (r, g, b) at (x, y) within a small tolerance, retried while the X server
    // catches up with the presentation.
    static bool windowShows(uint32_t x, uint32_t y, int r, int g, int b)
    {
        // Up to 100 tries 20 ms apart, about two seconds. It then reads once more only to report
        // what the pixel shows.
        for (int attempt = 0; attempt < 100; ++attempt) {
            uint8_t rgb[3] = {0, 0, 0};
            if (window->readPixel(x, y, rgb) && near(rgb[0], r) && near(rgb[1], g) && near(rgb[2], b)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        uint8_t rgb[3] = {0, 0, 0};
        window->readPixel(x, y, rgb);
        ADD_FAILURE() << "(" << x << ", " << y << ") shows " << int(rgb[0]) << ", " << int(rgb[1]) << ", "
                      << int(rgb[2]);
        return false;
    }

    // Held in optionals so SetUp constructs them and TearDown destroys them in a set order.
    std::optional<test::LogCapture> log;
    std::optional<Spies> spies;
    // Every object handed to keep, destroyed in TearDown after the queue is idle.
    std::vector<std::shared_ptr<void>> owned;
    VulkanTexture* colourTarget = nullptr;
    VulkanTexture* depthTarget = nullptr;
    VulkanBuffer* frameUniform = nullptr;
    VulkanBuffer* clusterParams = nullptr;
    VulkanBuffer* lights = nullptr;
    VulkanBuffer* grid = nullptr;
    VulkanBuffer* bounds = nullptr;
    VulkanBuffer* vertices = nullptr;
    VulkanTexture* image = nullptr;
};


// --- render passes -----------------------------------------------------------------------------------------

TEST_F(CommandRecording, ClearValuesFollowTheAttachments)
{
    VulkanTexture* colour = texture(32, Format::BGRA8, TextureUsage::ColorTarget);
    VulkanTexture* depth = texture(32, Format::Depth32F, TextureUsage::DepthTarget);
    // Two pairs at 32 pixels: a single-sample colour and depth pair, and a 4-sample pair that
    // resolves into a single-sample texture.
    VulkanTexture* msColour = texture(32, Format::BGRA8, TextureUsage::ColorTarget, 4);
    VulkanTexture* msDepth = texture(32, Format::Depth32F, TextureUsage::DepthTarget, 4);
    VulkanTexture* resolve =
        texture(32, Format::BGRA8, TextureUsage::ColorTarget | TextureUsage::Sampled | TextureUsage::NoMipmaps);
    CommandBuffer* commands = device->createCommandBuffer();
    commands->beginRenderPass(colour, depth, nullptr, 0.25f, 0.5f, 0.75f, 1.0f);
    commands->endRenderPass();
    commands->beginRenderPass(msColour, msDepth, resolve, 0.1f, 0.2f, 0.3f, 0.4f);
    commands->endRenderPass();
    finish(commands);

    // The plain pass clears colour and then depth to 1 with stencil 0. The resolving pass lists
    // colour, the resolve target, then depth, and the resolve slot's clear is all zeros.
    ASSERT_EQ(recorded.passClears.size(), 2u);
    const std::vector<VkClearValue>& plain = recorded.passClears[0];
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].color.float32[0], 0.25f);
    EXPECT_EQ(plain[0].color.float32[2], 0.75f);
    EXPECT_EQ(plain[1].depthStencil.depth, 1.0f);
    EXPECT_EQ(plain[1].depthStencil.stencil, 0u);
    const std::vector<VkClearValue>& resolved = recorded.passClears[1];
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_EQ(resolved[0].color.float32[3], 0.4f);
    for (float channel : resolved[1].color.float32) {
        EXPECT_EQ(channel, 0.0f);
    }
    EXPECT_EQ(resolved[2].depthStencil.depth, 1.0f);
}

// A depth pass that keeps what the texture holds loads through a pass of its own; the clearing passes'
// cache gains neither a pass nor a framebuffer for it, and the kept pass is made once.
TEST_F(CommandRecording, ADepthKeepingPassLoadsThroughItsOwnPassAndTheClearingFramebuffer)
{
    VulkanTexture* shadowMap = texture(16, Format::Depth32F, TextureUsage::DepthTarget | TextureUsage::Sampled);
    CommandBuffer* clearing = device->createCommandBuffer();
    // A colourless clearing pass comes first, so the clearing cache already holds this map's pass
    // and framebuffer before the counts are taken.
    clearing->beginRenderPass(nullptr, shadowMap, nullptr, 0, 0, 0, 1);
    clearing->endRenderPass();
    finish(clearing);
    const size_t clearingPasses = core().renderPasses.renderPassCount();
    const size_t framebuffers = core().renderPasses.framebufferCount();
    const size_t keepingPasses = device->depthKeepingRenderPasses().renderPassCount();

    // Two frames: the first creates the keeping pass and the second must reuse it.
    for (int frame = 0; frame < 2; ++frame) {
        auto* keeping = static_cast<VulkanCommandBuffer*>(device->createCommandBuffer());
        ASSERT_TRUE(keeping->beginDepthRenderPassKeepingContents(shadowMap));
        keeping->endRenderPass();
        finish(keeping);
    }

    EXPECT_EQ(core().renderPasses.renderPassCount(), clearingPasses);
    EXPECT_EQ(core().renderPasses.framebufferCount(), framebuffers);
    EXPECT_EQ(device->depthKeepingRenderPasses().renderPassCount(), keepingPasses + 1);
    ASSERT_EQ(recorded.passesBegun.size(), 3u);
    // Passes begun: the clearing one, then the keeping one twice. The keeping pass differs from
    // the clearing pass and is the same handle in both frames.
    EXPECT_NE(recorded.passesBegun[1], recorded.passesBegun[0]);
    EXPECT_EQ(recorded.passesBegun[2], recorded.passesBegun[1]);
    auto loadOf = [](VkRenderPass pass) {
        for (const auto& [created, load] : recorded.createdDepthLoads) {
            if (created == pass) {
                return load;
            }
        }
        // A pass created before the spies were installed, or never, gives the enum's maximum,
        // which matches no real load op.
        return VK_ATTACHMENT_LOAD_OP_MAX_ENUM;
    };
    EXPECT_EQ(loadOf(recorded.passesBegun[1]), VK_ATTACHMENT_LOAD_OP_LOAD);
}

// --- pipelines and sets ------------------------------------------------------------------------------------

TEST_F(CommandRecording, NothingIsRecordedOutsideARenderPass)
{
    VulkanPipeline* full = pipeline("pipe_full");
    auto* commands = static_cast<VulkanCommandBuffer*>(device->createCommandBuffer());
    // No pass is open yet: the pipeline bind, set binds and draw are all dropped, and the buffer
    // holds no pipeline.
    commands->bindPipeline(full);
    bindFrameSets(commands);
    commands->draw(3, 1, 0, 0);
    EXPECT_EQ(commands->pipeline, nullptr);

    commands->beginRenderPass(texture(16, Format::BGRA8, TextureUsage::ColorTarget), nullptr, nullptr, 0, 0, 0, 1);
    commands->endRenderPass();
    // The pass has already ended, so these are dropped too.
    commands->bindPipeline(full);
    bindFrameSets(commands);
    commands->draw(3, 1, 0, 0);
    finish(commands);
    // The counts cover both segments: no bind, allocation or draw reached the driver.
    EXPECT_EQ(recorded.pipelineBinds, 0);
    EXPECT_TRUE(recorded.setBinds.empty());
    EXPECT_EQ(recorded.allocations, 0);
    EXPECT_EQ(recorded.draws, 0);
}

TEST_F(CommandRecording, BindsTheShaderCannotTakeRecordNothing)
{
    VulkanPipeline* full = pipeline("pipe_full");
    VulkanPipeline* sets02 = pipeline("pipe_sets02");
    VulkanPipeline* textured = pipeline("pipe_textured");
    auto material = texturedMaterial();
    VulkanBuffer* uniform = buffer(64, BufferUsage::Uniform);
    VulkanBuffer* storage = buffer(64, BufferUsage::Storage);
    VulkanTexture* sampled = texture(4, Format::RGBA8, TextureUsage::Sampled);
    VulkanTexture* target = texture(4, Format::BGRA8, TextureUsage::ColorTarget);
    struct Case {
        const char* what;
        VulkanPipeline* pipeline;
        std::function<void(CommandBuffer*)> bind;
    };
    // Each case binds something the bound shader cannot take: a wrong set number, a wrong
    // descriptor kind, a wrong usage or a null input.
    const std::vector<Case> cases = {
        {"set past the shader's sets", full, [&](CommandBuffer* c) { c->bindUniformBuffer(4, uniform, 0, 64); }},
        {"set past 7", full, [&](CommandBuffer* c) { c->bindUniformBuffer(9, uniform, 0, 64); }},
        {"set the shader skipped", sets02, [&](CommandBuffer* c) { c->bindUniformBuffer(1, uniform, 0, 64); }},
        {"texture into a uniform set", full, [&](CommandBuffer* c) { c->bindTexture(0, sampled); }},
        {"uniform into a texture set", full, [&](CommandBuffer* c) { c->bindUniformBuffer(1, uniform, 0, 64); }},
        {"storage buffer as a uniform", full, [&](CommandBuffer* c) { c->bindUniformBuffer(0, storage, 0, 64); }},
        {"texture without sampled usage", full, [&](CommandBuffer* c) { c->bindTexture(1, target); }},
        {"null buffer", full, [&](CommandBuffer* c) { c->bindUniformBuffer(0, nullptr, 0, 64); }},
        {"cluster group missing a buffer",
         full, [&](CommandBuffer* c) { c->bindClusterGroup(3, uniform, storage, nullptr, storage, 0, 0, 0, 0); }},
        {"null material", full, [&](CommandBuffer* c) { c->bindMaterial(nullptr); }},
        {"material on a shader without set 2", textured, [&](CommandBuffer* c) { c->bindMaterial(material.get()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VulkanCommandBuffer* commands = beginPass();
        commands->bindPipeline(c.pipeline);
        // Cleared after bindPipeline so only the case's own bind is counted.
        recorded.setBinds.clear();
        recorded.allocations = 0;
        c.bind(commands);
        EXPECT_TRUE(recorded.setBinds.empty());
        // No set is allocated either, so a refused bind leaves no descriptor set behind.
        EXPECT_EQ(recorded.allocations, 0);
        commands->endRenderPass();
        finish(commands);
    }
}

TEST_F(CommandRecording, EachBindWritesItsConventionalBindings)
{
    VulkanPipeline* full = pipeline("pipe_full");
    VulkanCommandBuffer* commands = beginPass();
    commands->bindPipeline(full);
    bindFrameSets(commands);
    const VkPipelineLayout layout = full->program->pipelineLayout;
    // Three binds, for sets 0, 1 and 3, all at the graphics point and through the bound pipeline's
    // layout.
    ASSERT_EQ(recorded.setBinds.size(), 3u);
    for (const Recorded::SetBind& bind : recorded.setBinds) {
        EXPECT_EQ(bind.point, VK_PIPELINE_BIND_POINT_GRAPHICS);
        EXPECT_EQ(bind.layout, layout);
    }

    // Uniform: binding 0, the whole buffer.
    EXPECT_EQ(recorded.setBinds[0].firstSet, 0u);
    auto writes = writesTo(recorded.setBinds[0].set);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].binding, 0u);
    EXPECT_EQ(writes[0].type, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    EXPECT_EQ(writes[0].buffer.buffer, frameUniform->buffer);
    EXPECT_EQ(writes[0].buffer.offset, 0u);
    // 80 is the whole buffer bound in bindFrameSets.
    EXPECT_EQ(writes[0].buffer.range, 80u);

    // Texture: the combined image sampler at binding 0 with the linear sampler.
    EXPECT_EQ(recorded.setBinds[1].firstSet, 1u);
    writes = writesTo(recorded.setBinds[1].set);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].type, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
    EXPECT_EQ(writes[0].image.imageView, image->view);
    EXPECT_EQ(writes[0].image.sampler, core().linearSampler);
    EXPECT_EQ(writes[0].image.imageLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);

    // Cluster group: bindings 0 to 3 in order.
    EXPECT_EQ(recorded.setBinds[2].firstSet, 3u);
    writes = writesTo(recorded.setBinds[2].set);
    ASSERT_EQ(writes.size(), 4u);
    const VulkanBuffer* group[4] = {clusterParams, lights, grid, bounds};
    for (uint32_t binding = 0; binding < 4; ++binding) {
        EXPECT_EQ(writes[binding].binding, binding);
        EXPECT_EQ(writes[binding].buffer.buffer, group[binding]->buffer);
        EXPECT_EQ(writes[binding].type,
                  binding == 0 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
    }
    commands->endRenderPass();
    finish(commands);
}

TEST_F(CommandRecording, AMaterialFillsSetTwoWithTheFlatDetailAsFallback)
{
    auto material = std::make_shared<Material>();
    material->setTexture("diffuse", sharedTexture());
    material->setTexture("normal", sharedTexture());
    material->setTexture("roughness", sharedTexture());
    // Looks up a slot's image view in the material.
    auto viewOf = [&](const char* slot) { return static_cast<VulkanTexture*>(material->textures[slot].get())->view; };
    // Expected at binding 6 when the material has no detailNormal.
    VulkanTexture* flat = device->flatDetailNormalTexture();

    struct Case {
        const char* module;
        bool withDetail;
        std::vector<std::pair<uint32_t, VkImageView>> expected;
    };
    std::shared_ptr<Texture> detail = sharedTexture();
    const VkImageView detailView = static_cast<VulkanTexture*>(detail.get())->view;
    // pipe_full expects diffuse, normal and roughness at bindings 0, 2 and 4, a detail image at 6,
    // and a sampler with no view at 7. pipe_nodetail expects only the first three.
    const std::vector<Case> cases = {
        {"pipe_full", false,
         {{0, viewOf("diffuse")}, {2, viewOf("normal")}, {4, viewOf("roughness")}, {6, flat->view}, {7, VK_NULL_HANDLE}}},
        {"pipe_full", true,
         {{0, viewOf("diffuse")}, {2, viewOf("normal")}, {4, viewOf("roughness")}, {6, detailView}, {7, VK_NULL_HANDLE}}},
        {"pipe_nodetail", false, {{0, viewOf("diffuse")}, {2, viewOf("normal")}, {4, viewOf("roughness")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << (c.withDetail ? " with detail" : ""));
        // Once added, detailNormal stays set for the later cases as well.
        if (c.withDetail) {
            material->setTexture("detailNormal", detail);
        }
        // Each case makes its own pipeline from its module.
        VulkanPipeline* materialPipeline = pipeline(c.module);
        VulkanCommandBuffer* commands = beginPass();
        commands->bindPipeline(materialPipeline);
        recorded.setBinds.clear();
        recorded.writes.clear();
        // Clearing after bindPipeline leaves only the material's own bind and writes.
        commands->bindMaterial(material.get());
        ASSERT_EQ(recorded.setBinds.size(), 1u);
        EXPECT_EQ(recorded.setBinds[0].firstSet, 2u);
        const auto writes = writesTo(recorded.setBinds[0].set);
        ASSERT_EQ(writes.size(), c.expected.size());
        for (size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].binding, c.expected[i].first);
            EXPECT_EQ(writes[i].image.imageView, c.expected[i].second);
        }
        // The detail image and its sampler are separate descriptors, and the sampler is the linear
        // one.
        if (c.expected.size() == 5) {
            EXPECT_EQ(writes[3].type, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
            EXPECT_EQ(writes[4].type, VK_DESCRIPTOR_TYPE_SAMPLER);
            EXPECT_EQ(writes[4].image.sampler, core().linearSampler);
        }
        commands->endRenderPass();
        finish(commands);
    }
}

// A group set names several resources; replacing any one of them (a cluster grid remade at every resize, a
// material's normal map) must free the set that named the old one, not keep one set per replacement.
TEST_F(CommandRecording, ReplacingAResourceOfAGroupSetSixtyTimesKeepsTheSetCount)
{
    VulkanPipeline* full = pipeline("pipe_full");
    auto material = texturedMaterial();
    // Held by shared_ptr so reset destroys the old grid while the pipeline and material stay.
    std::shared_ptr<Buffer> clusterGrid(device->createBuffer(64, BufferUsage::Storage));
    struct Case {
        const char* name;
        std::function<void()> replace;
    };
    const std::vector<Case> cases = {
        {"cluster grid", [&] { clusterGrid.reset(device->createBuffer(64, BufferUsage::Storage)); }},
        {"normal map", [&] { material->setTexture("normal", sharedTexture()); }},
    };
    // (group sets held by the two owners, their cache entries, descriptor sets alive)
    const auto liveSets = [&] {
        // Reads the caches and the set count under the core's mutex.
        std::lock_guard<std::recursive_mutex> lock(core().mutex);
        size_t held = 0;
        size_t entries = 0;
        for (const VulkanGroupSetCache* cache :
             {&clusterParams->groupSetCache, &static_cast<VulkanTexture*>(material->textures["diffuse"].get())->groupSetCache}) {
            entries += cache->size();
            for (const auto& entry : *cache) {
                // An entry whose set was released still counts among the entries but not among the
                // held sets.
                held += entry.second->set != VK_NULL_HANDLE ? 1 : 0;
            }
        }
        return std::make_tuple(held, entries, core().descriptorSets.liveSetCount());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::tuple<size_t, size_t, size_t> settled;
        // Round 0 sets the reference after one replacement and its frames. Sixty more rounds must
        // leave the held and entry counts the same and the live set count no higher.
        for (int round = 0; round < 61; ++round) {
            bindClusterGroupAndMaterial(full, clusterGrid.get(), material.get());
            c.replace();
            for (int frame = 0; frame < 3; ++frame) {
                device->submitAndPresent(device->createCommandBuffer());  // frames end: releases run
            }
            if (round == 0) {
                settled = liveSets();
            }
        }
        EXPECT_EQ(std::get<0>(liveSets()), std::get<0>(settled));
        EXPECT_EQ(std::get<1>(liveSets()), std::get<1>(settled));
        // The live count may fall but must not rise.
        EXPECT_LE(std::get<2>(liveSets()), std::get<2>(settled));
    }
    vkQueueWaitIdle(core().queue);
}

// A group set is cached on its owner (the cluster group's first buffer, the material's diffuse texture)
// under the ids of the other three. Destroying one of those releases the set at once, so the owner never
// keeps a set that points at a destroyed resource; the next bind writes a new set for the replacement.
TEST_F(CommandRecording, DestroyingAPartnerReleasesTheSetItsOwnerCached)
{
    VulkanPipeline* full = pipeline("pipe_full");
    auto material = texturedMaterial();
    std::shared_ptr<Buffer> clusterGrid(device->createBuffer(64, BufferUsage::Storage));
    const auto bindBoth = [&] { bindClusterGroupAndMaterial(full, clusterGrid.get(), material.get()); };
    bindBoth();
    const auto textureIn = [&](const char* slot) { return static_cast<VulkanTexture*>(material->textures[slot].get()); };
    const auto gridBuffer = [&] { return static_cast<VulkanBuffer*>(clusterGrid.get()); };
    // The layout of set 3 or set 2 forms part of each key, alongside the partner ids.
    const VkDescriptorSetLayout clusterLayout = full->program->setLayoutAt(3)->layout;
    const VkDescriptorSetLayout materialLayout = full->program->setLayoutAt(2)->layout;
    struct Case {
        const char* name;
        std::function<VulkanGroupSetCache&()> ownerCache;
        std::function<VulkanGroupSetKey()> key;
        std::function<void()> replacePartner;
        std::function<bool(const Recorded::Write&)> namesPartner;
    };
    // The cluster case keys lights, grid and bounds under the set 3 layout. The material case keys
    // normal, roughness and the flat detail under the set 2 layout.
    const std::vector<Case> cases = {
        {"cluster grid", [&]() -> VulkanGroupSetCache& { return clusterParams->groupSetCache; },
         [&] { return VulkanGroupSetKey{clusterLayout, {lights->id, gridBuffer()->id, bounds->id}}; },
         [&] { clusterGrid.reset(device->createBuffer(64, BufferUsage::Storage)); },
         [&](const Recorded::Write& w) { return w.binding == 2 && w.buffer.buffer == gridBuffer()->buffer; }},
        {"normal map", [&]() -> VulkanGroupSetCache& { return textureIn("diffuse")->groupSetCache; },
         [&] {
             return VulkanGroupSetKey{materialLayout, {textureIn("normal")->id, textureIn("roughness")->id,
                                                       device->flatDetailNormalTexture()->id}};
         },
         [&] { material->setTexture("normal", sharedTexture()); },
         [&](const Recorded::Write& w) { return w.binding == 2 && w.image.imageView == textureIn("normal")->view; }},
    };
    // Ends enough frames for every queued release to run, then counts the sets alive.
    const auto liveSetCount = [&] {
        for (int frame = 0; frame < 3; ++frame) {
            device->submitAndPresent(device->createCommandBuffer());
        }
        std::lock_guard<std::recursive_mutex> lock(core().mutex);
        return core().descriptorSets.liveSetCount();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // key() runs before the replacement, so before holds the old partner's id.
        const VulkanGroupSetKey before = c.key();
        ASSERT_NE(findGroupSet(c.ownerCache(), before), VK_NULL_HANDLE) << "the set is cached on its owner";
        const size_t setsBefore = liveSetCount();

        c.replacePartner();
        // Replacing destroys the old partner. That alone must drop the owner's entry and one
        // descriptor set.
        EXPECT_EQ(findGroupSet(c.ownerCache(), before), VK_NULL_HANDLE) << "the owner still holds the old set";
        EXPECT_EQ(liveSetCount(), setsBefore - 1);

        recorded.allocations = 0;
        recorded.writes.clear();
        // Rebinding allocates exactly one set and writes the replacement at binding 2. The key
        // with the new id then finds it, and the live count is back where it started.
        bindBoth();
        EXPECT_EQ(recorded.allocations, 1);
        EXPECT_TRUE(std::any_of(recorded.writes.begin(), recorded.writes.end(), c.namesPartner))
            << "the new set does not name the replacement";
        EXPECT_NE(findGroupSet(c.ownerCache(), c.key()), VK_NULL_HANDLE);
        EXPECT_EQ(liveSetCount(), setsBefore);
    }
    vkQueueWaitIdle(core().queue);
}

TEST_F(CommandRecording, AMaterialMissingATextureLeavesTheSetBoundBefore)
{
    VulkanPipeline* full = pipeline("pipe_full");
    auto complete = std::make_shared<Material>();
    auto partial = std::make_shared<Material>();
    for (const char* slot : {"diffuse", "normal", "roughness"}) {
        complete->setTexture(slot, sharedTexture());
    }
    partial->setTexture("diffuse", sharedTexture());
    partial->setTexture("normal", sharedTexture());
    // roughness is set to null, so partial cannot fill set 2.
    partial->setTexture("roughness", nullptr);

    VulkanCommandBuffer* commands = beginPass();
    commands->bindPipeline(full);
    commands->bindMaterial(complete.get());
    // The set bound for complete must stay bound, and no set bind may reach the driver.
    const VulkanCommandBuffer::BoundSet before = commands->boundSets[2];
    ASSERT_NE(before.set, VK_NULL_HANDLE);
    recorded.setBinds.clear();
    commands->bindMaterial(partial.get());
    EXPECT_TRUE(recorded.setBinds.empty());
    EXPECT_EQ(commands->boundSets[2].set, before.set);
    commands->endRenderPass();
    finish(commands);
}

TEST_F(CommandRecording, ATextureIsWrittenOncePerLayoutAndNotAgainOnceWarm)
{
    VulkanPipeline* full = pipeline("pipe_full");
    VulkanPipeline* nodetail = pipeline("pipe_nodetail");
    VulkanPipeline* separate = pipeline("pipe_separate");
    VulkanTexture* shared = texture(4, Format::RGBA8, TextureUsage::Sampled);
    // Each frame binds the texture at set 1 under each of the three pipelines, in a new command
    // buffer.
    auto recordFrame = [&] {
        VulkanCommandBuffer* commands = beginPass();
        for (VulkanPipeline* p : {full, nodetail, separate}) {
            commands->bindPipeline(p);
            commands->bindTexture(1, shared);
        }
        commands->endRenderPass();
        finish(commands);
    };
    recordFrame();
    // "pipe_full" and "pipe_nodetail" share the set 1 layout; "pipe_separate" declares an image and a
    // sampler there.
    EXPECT_EQ(recorded.allocations, 2);
    // The texture caches one set per layout, keyed by the set layout handle.
    EXPECT_EQ(shared->singleSetCache.size(), 2u);
    const auto separateWrites = writesTo(shared->singleSetCache.at(separate->program->setLayouts[1]->layout).set);
    ASSERT_EQ(separateWrites.size(), 2u);
    EXPECT_EQ(separateWrites[0].type, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
    EXPECT_EQ(separateWrites[1].type, VK_DESCRIPTOR_TYPE_SAMPLER);

    // In the second frame every set comes from the cache.
    recorded.allocations = 0;
    recorded.writes.clear();
    recorded.setBinds.clear();
    recordFrame();
    EXPECT_EQ(recorded.allocations, 0);
    EXPECT_TRUE(recorded.writes.empty());
    // "pipe_nodetail" finds the set "pipe_full" left at 1 still in effect: layouts 0 and 1 are alike.
    EXPECT_EQ(recorded.setBinds.size(), 2u);
}

TEST_F(CommandRecording, ADepthTextureIsSampledThroughTheCompareSamplerInItsReadOnlyLayout)
{
    VulkanPipeline* full = pipeline("pipe_full");
    VulkanTexture* shadowMap = texture(16, Format::Depth32F, TextureUsage::DepthTarget | TextureUsage::Sampled);
    VulkanCommandBuffer* commands = beginPass();
    commands->bindPipeline(full);
    commands->bindTexture(1, shadowMap);
    ASSERT_EQ(recorded.setBinds.size(), 1u);
    const auto writes = writesTo(recorded.setBinds[0].set);
    ASSERT_EQ(writes.size(), 1u);
    // A sampled depth format gets the shadow sampler and the depth read-only layout, not the
    // linear sampler and shader read-only layout.
    EXPECT_EQ(writes[0].image.sampler, core().shadowSampler);
    EXPECT_EQ(writes[0].image.imageLayout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL);
    EXPECT_EQ(writes[0].image.imageView, shadowMap->view);
    commands->endRenderPass();
    finish(commands);
}

// A set stays bound across pipelines whose layouts are compatible for its number (the same set layouts up
// to it); a bind through an incompatible layout disturbs the sets Vulkan says it does, and those are bound
// again before they are used. Every draw below is recorded and validation stays quiet.
TEST_F(CommandRecording, SetsAreBoundOnlyWhereTheBoundOneIsNotInEffect)
{
    VulkanPipeline* full = pipeline("pipe_full");
    VulkanPipeline* nodetail = pipeline("pipe_nodetail");
    VulkanPipeline* other = pipeline("pipe_other");
    auto material = texturedMaterial();
    VulkanBuffer* extra = buffer(16, BufferUsage::Uniform);
    VulkanCommandBuffer* commands = beginPass();
    int draws = 0;
    // Draws, then checks the set numbers bound since the last check, all through `through`'s layout.
    const auto drawAndExpect = [&](const char* what, const std::vector<uint32_t>& expected, VulkanPipeline* through) {
        SCOPED_TRACE(what);
        commands->draw(3, 1, 0, 0);
        EXPECT_EQ(recorded.draws, ++draws);
        std::vector<uint32_t> numbers;
        for (const Recorded::SetBind& bind : recorded.setBinds) {
            numbers.push_back(bind.firstSet);
            EXPECT_EQ(bind.layout, through->program->pipelineLayout);
        }
        EXPECT_EQ(numbers, expected);
        recorded.setBinds.clear();
    };

    // The first draw binds in call order: 0, 1 and 3 from bindFrameSets, then 2 from the material.
    const std::vector<uint32_t> everySet{0, 1, 3, 2};
    const std::vector<uint32_t> none;
    for (const std::vector<uint32_t>* expected : {&everySet, &none}) {
        commands->bindPipeline(full);
        bindFrameSets(commands);
        commands->bindMaterial(material.get());
        // The second round binds the same objects through the same pipeline, and nothing reaches
        // the driver.
        drawAndExpect(expected == &none ? "the same pipeline and sets again" : "first draw", *expected, full);
    }

    // Set 1 is declared differently: set 0 stays; binding set 1 through the new layout disturbs sets 2
    // and 3, which the draw binds again.
    commands->bindPipeline(other);
    commands->bindUniformBuffer(1, extra, 0, 16);
    drawAndExpect("incompatible at set 1", {1, 2, 3}, other);

    // Every set is requested again, but set 0 is not rebound: pipe_other kept the full layout's
    // set 0, so the uniform bound earlier is still in effect.
    commands->bindPipeline(full);
    commands->bindUniformBuffer(0, frameUniform, 0, 80);
    commands->bindTexture(1, image);
    commands->bindMaterial(material.get());
    commands->bindClusterGroup(3, clusterParams, lights, grid, bounds, 0, 0, 0, 0);
    drawAndExpect("back to the first layout", {1, 2, 3}, full);

    // Sets 0 and 1 alike: those two stay; set 2 is declared differently, and set 3 follows it.
    commands->bindPipeline(nodetail);
    commands->bindMaterial(material.get());
    drawAndExpect("compatible up to set 1", {2, 3}, nodetail);
    commands->endRenderPass();
    finish(commands);
}

// Sets are forgotten at every pass begin and a bind that cannot apply binds nothing: a draw whose shader
// reads a set that has nothing bound is skipped rather than left to the driver.
TEST_F(CommandRecording, ADrawWithAnUnboundSetIsSkipped)
{
    VulkanPipeline* full = pipeline("pipe_full");
    auto complete = std::make_shared<Material>();
    for (const char* slot : {"diffuse", "normal", "roughness"}) {
        complete->setTexture(slot, sharedTexture());
    }
    auto partial = std::make_shared<Material>();
    partial->setTexture("diffuse", sharedTexture());

    VulkanCommandBuffer* commands = beginPass();
    commands->bindPipeline(full);
    bindFrameSets(commands);
    // pipe_full also reads set 2 and no material is bound yet, so this draw is skipped.
    commands->draw(3, 1, 0, 0);
    // partial lacks normal and roughness, so set 2 stays unbound and the next draw is skipped as
    // well.
    commands->bindMaterial(partial.get());
    commands->draw(3, 1, 0, 0);
    EXPECT_EQ(recorded.draws, 0);
    commands->bindMaterial(complete.get());
    commands->draw(3, 1, 0, 0);
    EXPECT_EQ(recorded.draws, 1);
    commands->endRenderPass();

    // The next pass starts with nothing bound.
    commands->beginRenderPass(colourTarget, depthTarget, nullptr, 0, 0, 0, 1);
    // Only the material is bound in the new pass; sets 0, 1 and 3 start empty, so the draw is
    // skipped.
    commands->bindPipeline(full);
    commands->bindMaterial(complete.get());
    commands->draw(3, 1, 0, 0);
    EXPECT_EQ(recorded.draws, 1);
    // Switching to a shader that declares set 1 differently needs set 1 bound again.
    bindFrameSets(commands);
    // pipeline() makes a fresh pipeline on each call.
    commands->bindPipeline(pipeline("pipe_other"));
    commands->draw(3, 1, 0, 0);
    EXPECT_EQ(recorded.draws, 1);
    commands->bindUniformBuffer(1, frameUniform, 0, 80);
    commands->draw(3, 1, 0, 0);
    EXPECT_EQ(recorded.draws, 2);
    commands->endRenderPass();
    finish(commands);
}

TEST_F(CommandRecording, ARefusedVariantLogsOncePerRenderPassAndItsDrawsAreSkipped)
{
    recorded.refuseGraphicsPipelines = true;
    // Every graphics pipeline creation fails, so each variant of this pipeline is refused when it
    // is first needed.
    VulkanPipeline* refused = pipeline("pipe_triangle", {}, "sky");
    VulkanTexture* colourOnly = texture(64, Format::BGRA8, TextureUsage::ColorTarget);
    VulkanCommandBuffer* commands = beginPass();
    // Passes 0 and 1 use the same colour and depth targets, and pass 2 has colour only. The two
    // attachment setups give the two logged failures, and the repeated bind within a pass logs
    // nothing more.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 2) {
            commands->beginRenderPass(colourOnly, nullptr, nullptr, 0, 0, 0, 1);
        } else if (pass == 1) {
            commands->beginRenderPass(colourTarget, depthTarget, nullptr, 0, 0, 0, 1);
        }
        commands->bindPipeline(refused);
        commands->bindPipeline(refused);
        EXPECT_EQ(commands->pipeline, nullptr);
        commands->draw(3, 1, 0, 0);
        commands->drawIndexed(3, 1, 0, 0, 0);
        commands->endRenderPass();
    }
    finish(commands);
    EXPECT_EQ(log->count("Vulkan RHI: failed to create pipeline 'sky'"), 2);
    EXPECT_EQ(recorded.draws, 0);
    // Neither kind of draw, nor the pipeline bind, ever reaches the driver.
    EXPECT_EQ(recorded.pipelineBinds, 0);
}

// --- compute -------------------------------------------------------------------------------------------------

TEST_F(CommandRecording, DispatchesNeedAWorkingPipelineItsSetsAndNoOpenPass)
{
    const std::string bytes = testShaderBytes("pipe_fill");
    ComputePipelineDesc desc;
    desc.spirv = bytes;
    VulkanBuffer* values = buffer(256 * 4, BufferUsage::Storage);
    VulkanComputePipeline* working = keep(static_cast<VulkanComputePipeline*>(device->createComputePipeline(desc)));
    VulkanComputePipeline* refused = nullptr;
    {
        // Only this creation fails: the working pipeline was made before the spy, and the spy is
        // gone after the block.
        ScopedVulkanSpy<PFN_vkCreateComputePipelines> refuse(
            vkCreateComputePipelines,
            [](VkDevice, VkPipelineCache, uint32_t, const VkComputePipelineCreateInfo*, const VkAllocationCallbacks*,
               VkPipeline* out) -> VkResult {
                out[0] = VK_NULL_HANDLE;
                return VK_ERROR_OUT_OF_HOST_MEMORY;
            });
        refused = keep(static_cast<VulkanComputePipeline*>(device->createComputePipeline(desc)));
    }
    // A refused compute pipeline still comes back as an object, with an error logged.
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create a compute pipeline"));

    // beginPass is used only to get a command buffer; its graphics pass is closed at once.
    VulkanCommandBuffer* commands = beginPass();
    commands->endRenderPass();
    commands->beginComputePass();
    // The refused pipeline is never bound, so its dispatch is skipped.
    commands->bindComputePipeline(refused);
    commands->bindComputeBuffer(0, values, 0);
    commands->dispatch(4, 1, 1);
    commands->bindComputePipeline(working);
    commands->dispatch(4, 1, 1);  // its storage buffer is not bound yet
    // A buffer at set 1 does not let the dispatch through; only set 0, bound below, does.
    commands->bindComputeBuffer(1, values, 0);
    commands->dispatch(4, 1, 1);
    EXPECT_EQ(recorded.dispatches, 0);
    // Only the working pipeline's bind reached the driver.
    EXPECT_EQ(recorded.pipelineBinds, 1);
    commands->bindComputeBuffer(0, values, 0);
    commands->dispatch(4, 1, 1);
    EXPECT_EQ(recorded.dispatches, 1);
    commands->endComputePass();
    commands->dispatch(4, 1, 1);  // the pass forgot the pipeline
    EXPECT_EQ(recorded.dispatches, 1);
    finish(commands);
}

// A dispatch that rewrites what the previous pass's fragments read (the cluster grid between two
// frames' culls) waits for those reads: the barrier comes before the dispatch, not only after it.
TEST_F(CommandRecording, AComputePassWaitsForEarlierShaderReadsBeforeItsDispatch)
{
    const std::string bytes = testShaderBytes("pipe_fill");
    ComputePipelineDesc desc;
    desc.spirv = bytes;
    ComputePipeline* fill = keep(device->createComputePipeline(desc));
    VulkanBuffer* values = buffer(256 * 4, BufferUsage::Storage);
    VulkanCommandBuffer* commands = beginPass();
    commands->endRenderPass();
    for (int pass = 0; pass < 2; ++pass) {
        // Barriers are checked per pass. The first one must carry the dispatch count from before
        // this pass's dispatch, so it was recorded ahead of it.
        recorded.barriers.clear();
        const int dispatchesBefore = recorded.dispatches;
        commands->beginComputePass();
        commands->bindComputePipeline(fill);
        commands->bindComputeBuffer(0, values, 0);
        commands->dispatch(4, 1, 1);
        commands->endComputePass();
        ASSERT_EQ(recorded.dispatches, dispatchesBefore + 1);
        ASSERT_FALSE(recorded.barriers.empty());
        const Recorded::Barrier& first = recorded.barriers.front();
        EXPECT_EQ(first.dispatchesBefore, dispatchesBefore) << "pass " << pass;
        // Its source covers fragment and compute stages with shader-read access, and its
        // destination is compute.
        EXPECT_NE(first.source & VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0u);
        EXPECT_NE(first.source & VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, 0u);
        EXPECT_NE(first.destination & VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, 0u);
        EXPECT_NE(first.sourceAccess & VK_ACCESS_SHADER_READ_BIT, 0u);
    }
    finish(commands);
}

// The device hands out a recording object even when the driver refuses the command buffer.
TEST_F(CommandRecording, ARecordingWithoutACommandBufferRecordsNothing)
{
    VulkanPipeline* full = pipeline("pipe_full");
    const std::string bytes = testShaderBytes("pipe_fill");
    ComputePipelineDesc desc;
    desc.spirv = bytes;
    ComputePipeline* fill = keep(device->createComputePipeline(desc));
    VulkanBuffer* values = buffer(256, BufferUsage::Storage);
    auto material = texturedMaterial();
    // Built directly on a null command buffer handle and never submitted.
    VulkanCommandBuffer commands(device->vulkanCore(), device, VK_NULL_HANDLE);
    commands.beginRenderPass(texture(16, Format::BGRA8, TextureUsage::ColorTarget), nullptr, nullptr, 0, 0, 0, 1);
    commands.bindPipeline(full);
    bindFrameSets(&commands);
    commands.bindMaterial(material.get());
    commands.draw(3, 1, 0, 0);
    commands.drawIndexed(3, 1, 0, 0, 0);
    commands.endRenderPass();
    commands.beginComputePass();
    commands.bindComputePipeline(fill);
    commands.bindComputeBuffer(0, values, 0);
    commands.dispatch(1, 1, 1);
    commands.endComputePass();
    // Not even a pass begin reaches the driver.
    EXPECT_TRUE(recorded.passClears.empty());
    EXPECT_EQ(recorded.pipelineBinds, 0);
    EXPECT_TRUE(recorded.setBinds.empty());
    EXPECT_EQ(recorded.draws, 0);
    EXPECT_EQ(recorded.dispatches, 0);
}

// --- real draws ------------------------------------------------------------------------------------------------

TEST_F(CommandRecording, AColouredTriangleReachesTheWindow)
{
    VulkanPipeline* triangle = pipeline("pipe_triangle");
    // Three red vertices in device coordinates.
    TestVertex corners[3] = {{{-0.6f, -0.6f, 0}, {0, 0, 1}, {0, 0}, {1, 0, 0}},
                             {{0.6f, -0.6f, 0}, {0, 0, 1}, {0, 0}, {1, 0, 0}},
                             {{0.0f, 0.7f, 0}, {0, 0, 1}, {0, 0}, {1, 0, 0}}};
    VulkanBuffer* vertexBuffer = buffer(sizeof(corners), BufferUsage::Vertex);
    device->updateBuffer(vertexBuffer, corners, sizeof(corners), 0);

    CommandBuffer* commands = device->createCommandBuffer();
    Texture* target = device->acquireNextSwapchainTexture();
    ASSERT_NE(target, nullptr);
    // No depth target; the clear colour is blue with alpha 1.
    commands->beginRenderPass(target, nullptr, nullptr, 0, 0, 1, 1);
    commands->bindPipeline(triangle);
    commands->bindVertexBuffer(vertexBuffer, 0, 0);
    commands->draw(3, 1, 0, 0);
    commands->endRenderPass();
    device->submitAndPresent(commands);
    vkQueueWaitIdle(core().queue);
    EXPECT_EQ(recorded.draws, 1);
    // The centre lies inside the triangle. The points 4 pixels in from the corners lie outside it
    // and show the blue clear.
    EXPECT_TRUE(windowShows(kWidth / 2, kHeight / 2, 255, 0, 0));
    EXPECT_TRUE(windowShows(4, 4, 0, 0, 255));
    EXPECT_TRUE(windowShows(kWidth - 4, kHeight - 4, 0, 0, 255));
}

TEST_F(CommandRecording, ATexturedQuadShowsTheUploadedCheckerboard)
{
    VulkanPipeline* textured = pipeline("pipe_textured");
    // Row 0 (the top of the window): red, green; row 1: blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto* checker = static_cast<VulkanTexture*>(
        keep(device->createTexture(2, 2, Format::RGBA8, TextureUsage::Sampled | TextureUsage::NoMipmaps, 1)));
    device->updateTexture(checker, texels, 2, 2);
    std::vector<TestVertex> quad;
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}) {
        // u and v run from 0 at −1 to 1 at +1. Window x 80 = 320 / 4 maps to u 0.25, the centre of
        // texel column 0, so even linear filtering returns that texel's colour.
        TestVertex vertex{{x, y, 0}, {0, 0, 1}, {(x + 1) / 2, (y + 1) / 2}, {1, 1, 1}};
        quad.push_back(vertex);
    }
    VulkanBuffer* vertexBuffer = buffer(quad.size() * sizeof(TestVertex), BufferUsage::Vertex);
    device->updateBuffer(vertexBuffer, quad.data(), quad.size() * sizeof(TestVertex), 0);

    CommandBuffer* commands = device->createCommandBuffer();
    Texture* target = device->acquireNextSwapchainTexture();
    ASSERT_NE(target, nullptr);
    commands->beginRenderPass(target, nullptr, nullptr, 0, 0, 0, 1);
    commands->bindPipeline(textured);
    commands->bindTexture(0, checker);
    commands->bindVertexBuffer(vertexBuffer, 0, 0);
    commands->draw(6, 1, 0, 0);
    commands->endRenderPass();
    device->submitAndPresent(commands);
    vkQueueWaitIdle(core().queue);
    EXPECT_EQ(recorded.draws, 1);
    EXPECT_TRUE(windowShows(kWidth / 4, kHeight / 4, 255, 0, 0));
    EXPECT_TRUE(windowShows(3 * kWidth / 4, kHeight / 4, 0, 255, 0));
    EXPECT_TRUE(windowShows(kWidth / 4, 3 * kHeight / 4, 0, 0, 255));
    EXPECT_TRUE(windowShows(3 * kWidth / 4, 3 * kHeight / 4, 255, 255, 255));
}

TEST_F(CommandRecording, AComputeShaderFillsAStorageBufferThatReadsBackExactly)
{
    const std::string bytes = testShaderBytes("pipe_fill");
    ComputePipelineDesc desc;
    desc.spirv = bytes;
    ComputePipeline* fill = keep(device->createComputePipeline(desc));
    constexpr uint32_t kCount = 256;
    VulkanBuffer* values = buffer(kCount * 4, BufferUsage::Storage);

    auto* commands = static_cast<VulkanCommandBuffer*>(device->createCommandBuffer());
    commands->beginComputePass();
    commands->bindComputePipeline(fill);
    commands->bindComputeBuffer(0, values, 0);
    // 256 / 64 = 4 groups.
    commands->dispatch(kCount / 64, 1, 1);
    commands->endComputePass();
    // The host reads the results: make the shader writes visible to it.
    VkMemoryBarrier toHost{VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, VK_ACCESS_SHADER_WRITE_BIT, VK_ACCESS_HOST_READ_BIT};
    vkCmdPipelineBarrier(commands->commandBuffer, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0,
                         1, &toHost, 0, nullptr, 0, nullptr);
    finish(commands);
    EXPECT_EQ(recorded.dispatches, 1);
    // The buffer's memory is mapped, so after the wait the host reads the results in place.
    const auto* read = static_cast<const uint32_t*>(values->allocation.mapped);
    for (uint32_t i = 0; i < kCount; ++i) {
        // The shader is expected to write i × i + 7 at each index i.
        ASSERT_EQ(read[i], i * i + 7u) << "value " << i;
    }
}

} // namespace
} // namespace vendrel::rhi

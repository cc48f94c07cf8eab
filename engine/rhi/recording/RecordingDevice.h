#pragma once

// A device that draws nothing and writes down everything: every device and command-buffer call
// becomes one line of text in a shared journal, and buffer uploads are kept as bytes. Lets the
// logic above the device be tested exactly, without a GPU.
//
// Objects are named by kind and creation number: buffers "B1", textures "T1", pipelines "P1",
// compute pipelines "C1", command buffers "CB1"; a null object is "null". Objects write their own
// destruction ("destroy T3") into the journal, which they co-own, so they may outlive the device.

#include "engine/rhi/Device.h"
#include "engine/rhi/DeviceExtensions.h"
#include "engine/rhi/Pipeline.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vendrel::rhi {

struct RecordedUpload {
    std::string buffer; // name of the buffer written
    uint64_t offset = 0;
    std::vector<uint8_t> bytes; // what the caller passed (before the cut at the buffer's end)
};

// A pipeline description as the device received it, with the views copied into owned strings.
struct RecordedPipelineDesc {
    std::string spirv;
    std::string name;
    PipelineDesc desc; // its views point into the two strings above (valid while the record lives)
};

struct RecordingJournal {
    std::vector<std::string> calls;
    std::vector<RecordedUpload> uploads;
    uint32_t nextBuffer = 1;
    uint32_t nextTexture = 1;
    uint32_t nextPipeline = 1;
    uint32_t nextComputePipeline = 1;
    uint32_t nextCommandBuffer = 1;
    uint32_t liveCommandBuffers = 0;
    // Texture creation, upload and destruction may come from worker threads, as on the real device;
    // they hold this while they name objects and write their lines.
    std::recursive_mutex mutex;

    void add(std::string line)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(line));
    }
};

class RecordingBuffer final : public Buffer {
public:
    RecordingBuffer(std::shared_ptr<RecordingJournal> journal, uint64_t size, BufferUsage usage);
    ~RecordingBuffer() override;

    std::shared_ptr<RecordingJournal> journal;
    std::string name;
    uint64_t size = 0;
    BufferUsage usage = BufferUsage::Vertex;
    std::vector<uint8_t> contents; // current bytes, zero-filled at creation
};

class RecordingTexture final : public Texture {
public:
    RecordingTexture(std::shared_ptr<RecordingJournal> journal, uint32_t width, uint32_t height, Format format,
                     TextureUsage usage, uint32_t samples);
    ~RecordingTexture() override;

    std::shared_ptr<RecordingJournal> journal;
    std::string name;
    uint32_t width = 1;
    uint32_t height = 1;
    Format format = Format::RGBA8;
    TextureUsage usage = TextureUsage::Sampled;
    uint32_t samples = 1;
    bool logDestruction = true; // the swapchain image is the device's own and says nothing
};

class RecordingPipeline final : public Pipeline {
public:
    RecordingPipeline(std::shared_ptr<RecordingJournal> journal, const PipelineDesc& desc);
    ~RecordingPipeline() override;

    std::shared_ptr<RecordingJournal> journal;
    std::string label; // "P<n>"
    RecordedPipelineDesc recorded;
};

class RecordingComputePipeline final : public ComputePipeline {
public:
    RecordingComputePipeline(std::shared_ptr<RecordingJournal> journal, const ComputePipelineDesc& desc);
    ~RecordingComputePipeline() override;

    std::shared_ptr<RecordingJournal> journal;
    std::string label; // "C<n>"
    std::string spirv;
};

class RecordingCommandBuffer final : public CommandBuffer, public CommandBufferExtensions {
public:
    explicit RecordingCommandBuffer(std::shared_ptr<RecordingJournal> journal);
    ~RecordingCommandBuffer() override;

    void begin() override;
    void end() override;
    void beginRenderPass(Texture* colour, Texture* depth, Texture* resolve, float r, float g, float b,
                         float a) override;
    void endRenderPass() override;
    void bindPipeline(Pipeline* pipeline) override;
    void bindVertexBuffer(Buffer* buffer, uint32_t offset, uint32_t binding) override;
    void bindIndexBuffer(Buffer* buffer, uint32_t offset) override;
    void bindUniformBuffer(uint32_t set, Buffer* buffer, uint32_t offset, uint64_t size) override;
    void bindClusterGroup(uint32_t set, Buffer* b0, Buffer* b1, Buffer* b2, Buffer* b3, uint64_t size0,
                          uint64_t size1, uint64_t size2, uint64_t size3) override;
    void bindTexture(uint32_t set, Texture* texture) override;
    void bindMaterial(Material* material) override;
    void draw(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex, uint32_t firstInstance) override;
    void drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex, int32_t vertexOffset,
                     uint32_t firstInstance) override;
    void beginComputePass() override;
    void endComputePass() override;
    void bindComputePipeline(ComputePipeline* pipeline) override;
    void bindComputeBuffer(uint32_t set, Buffer* buffer, uint32_t unused) override;
    void bindComputeTexture(uint32_t set, Texture* texture) override;
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override;
    void writeTimestamp(uint32_t slot) override;
    // Both refuse what the real device refuses (no depth target; copies between textures that are not
    // single-sample depth of one size) and everything while `depthKeeping` is false.
    bool beginDepthRenderPassKeepingContents(Texture* depth) override;
    bool copyDepthTexture(Texture* source, Texture* destination) override;

    std::shared_ptr<RecordingJournal> journal;
    std::string label; // "CB<n>"
    bool depthKeeping = true; // the device's depthKeepingSupported when this was created
};

class RecordingDevice final : public Device, public DeviceExtensions {
public:
    // The swapchain image has the given size, BGRA8, colour-target usage.
    explicit RecordingDevice(uint32_t swapchainWidth = 64, uint32_t swapchainHeight = 64);
    ~RecordingDevice() override;

    void init(void* nativeWindow, uint32_t width, uint32_t height, std::function<void()> ready) override;
    void resize(uint32_t width, uint32_t height) override;
    CommandBuffer* createCommandBuffer() override;
    // Null, like the real device, for a module that is not SPIR-V (empty, length not a multiple of 4,
    // shorter than its 20-byte header, or a wrong magic number).
    Pipeline* createPipeline(const PipelineDesc& desc) override;
    ComputePipeline* createComputePipeline(const ComputePipelineDesc& desc) override;
    Buffer* createBuffer(uint64_t size, BufferUsage usage) override;
    void updateBuffer(Buffer* buffer, const void* data, uint64_t size, uint64_t offset) override;
    Texture* createTexture(uint32_t width, uint32_t height, Format format, TextureUsage usage,
                           uint32_t samples) override;
    void updateTexture(Texture* texture, const void* pixels, uint32_t width, uint32_t height) override;
    void destroyTexture(Texture* texture) override;
    // The device's swapchain image, or null while `swapchainAvailable` is false.
    Texture* acquireNextSwapchainTexture() override;
    void submitAndPresent(CommandBuffer* commands) override;
    void submit(CommandBuffer* commands) override;
    bool supportsComputeShaders() const override { return computeSupported; }
    // Hands out `finishedTimestamps` once a test has set `timestampsFinished`.
    bool finishedFrameTimestamps(FrameTimestamps& out) const override;

    // Name of an object as the journal writes it ("null" for nullptr, "?" for a foreign object).
    static std::string nameOf(const Buffer* buffer);
    static std::string nameOf(const Texture* texture);
    static std::string nameOf(const Pipeline* pipeline);
    static std::string nameOf(const ComputePipeline* pipeline);

    // Journal lines from `first` on (an index into journal->calls).
    std::vector<std::string> callsSince(size_t first) const;
    // Journal lines starting with `prefix`.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    std::shared_ptr<RecordingJournal> journal;
    std::unique_ptr<RecordingTexture> swapchain;
    bool swapchainAvailable = true;
    bool computeSupported = true;
    bool timestampsFinished = false;
    // Whether new command buffers can keep and copy depth (a device that cannot, when false).
    bool depthKeepingSupported = true;
    FrameTimestamps finishedTimestamps;
    // Called by submitAndPresent before it deletes the command buffer: lets a test look at its
    // caller's state at the moment of presentation.
    std::function<void()> beforePresent;
};

} // namespace vendrel::rhi

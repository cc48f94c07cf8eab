/*
 * Implements the device and its command buffers without a GPU: each call appends one text line to
 * a journal that the device and every object it creates share by pointer, so the journal outlives
 * whichever of them is destroyed last. Objects take short names from per-journal counters (B, T,
 * P, C and CB followed by a number), and the lines refer to objects by these names. Buffers keep a
 * CPU copy of their bytes, and each updateBuffer is also kept as an upload record. The device's
 * swapchainAvailable, depthKeepingSupported and timestampsFinished members decide how acquiring,
 * depth keeping and timestamps answer, and callsSince and callsStartingWith read the journal back.
 */
#include "engine/rhi/recording/RecordingDevice.h"

#include <cstdio>
#include <cstring>

namespace vendrel::rhi {

namespace {

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

const char* usageName(BufferUsage usage)
{
    switch (usage) {
    case BufferUsage::Vertex:
        return "vertex";
    case BufferUsage::Index:
        return "index";
    case BufferUsage::Uniform:
        return "uniform";
    case BufferUsage::Storage:
        return "storage";
    }
    // Reached only for a value cast from an integer outside the enumerators.
    return "?";
}

const char* formatName(Format format)
{
    switch (format) {
    case Format::RGBA8:
        return "RGBA8";
    case Format::BGRA8:
        return "BGRA8";
    case Format::Depth32F:
        return "Depth32F";
    }
    return "?";
}

bool looksLikeSpirv(std::string_view module)
{
    // A SPIR-V module is whole 32-bit words with a five-word header, so anything shorter than 20
    // bytes or not a multiple of 4 is rejected before its first word is read.
    if (module.size() < 20 || module.size() % 4 != 0) {
        return false;
    }
    uint32_t magic = 0;
    // memcpy avoids an unaligned read; the word is compared in host byte order, so a byte-swapped
    // module is rejected.
    std::memcpy(&magic, module.data(), 4);
    return magic == 0x07230203u;
}

} // namespace

RecordingBuffer::RecordingBuffer(std::shared_ptr<RecordingJournal> journal, uint64_t size, BufferUsage usage)
    : journal(std::move(journal)), size(size), usage(usage), contents(size, 0)
{
    // `this->` is needed because the constructor parameter of the same name was just moved from
    // and is empty. Names count up per journal from the post-increment, so the first buffer is
    // "B0".
    name = "B" + std::to_string(this->journal->nextBuffer++);
}

RecordingBuffer::~RecordingBuffer() { journal->add("destroy " + name); }

RecordingTexture::RecordingTexture(std::shared_ptr<RecordingJournal> journal, uint32_t width, uint32_t height,
                                   Format format, TextureUsage usage, uint32_t samples)
    : journal(std::move(journal)), width(width), height(height), format(format), usage(usage), samples(samples)
{
    name = "T" + std::to_string(this->journal->nextTexture++);
}

RecordingTexture::~RecordingTexture()
{
    // The device clears this flag on its swapchain texture, so only textures made by createTexture
    // log "destroy".
    if (logDestruction) {
        journal->add("destroy " + name);
    }
}

RecordingPipeline::RecordingPipeline(std::shared_ptr<RecordingJournal> journal, const PipelineDesc& desc)
    : journal(std::move(journal))
{
    label = "P" + std::to_string(this->journal->nextPipeline++);
    // The description's views are re-pointed at strings this object owns, so the stored
    // description stays readable after the caller's spirv and name storage is gone.
    recorded.spirv.assign(desc.spirv);
    recorded.name.assign(desc.name);
    recorded.desc = desc;
    recorded.desc.spirv = recorded.spirv;
    recorded.desc.name = recorded.name;
}

RecordingPipeline::~RecordingPipeline() { journal->add("destroy " + label); }

RecordingComputePipeline::RecordingComputePipeline(std::shared_ptr<RecordingJournal> journal,
                                                   const ComputePipelineDesc& desc)
    : journal(std::move(journal)), spirv(desc.spirv)
{
    label = "C" + std::to_string(this->journal->nextComputePipeline++);
}

RecordingComputePipeline::~RecordingComputePipeline() { journal->add("destroy " + label); }

// ---------------------------------------------------------------------------------------------
// Command buffer

RecordingCommandBuffer::RecordingCommandBuffer(std::shared_ptr<RecordingJournal> journal)
    : journal(std::move(journal))
{
    label = "CB" + std::to_string(this->journal->nextCommandBuffer++);
    // Paired with the decrement in the destructor, so a nonzero count means a recording was
    // neither submitted nor deleted.
    ++this->journal->liveCommandBuffers;
}

RecordingCommandBuffer::~RecordingCommandBuffer() { --journal->liveCommandBuffers; }

void RecordingCommandBuffer::begin() { journal->add("begin"); }
void RecordingCommandBuffer::end() { journal->add("end"); }

void RecordingCommandBuffer::beginRenderPass(Texture* colour, Texture* depth, Texture* resolve, float r, float g,
                                             float b, float a)
{
    // Produces lines such as "beginRenderPass color=T1 depth=null resolve=null clear=0,0,0,1".
    journal->add("beginRenderPass color=" + RecordingDevice::nameOf(colour) +
                 " depth=" + RecordingDevice::nameOf(depth) + " resolve=" + RecordingDevice::nameOf(resolve) +
                 " clear=" + number(r) + "," + number(g) + "," + number(b) + "," + number(a));
}

void RecordingCommandBuffer::endRenderPass() { journal->add("endRenderPass"); }

void RecordingCommandBuffer::bindPipeline(Pipeline* pipeline)
{
    journal->add("bindPipeline " + RecordingDevice::nameOf(pipeline));
}

void RecordingCommandBuffer::bindVertexBuffer(Buffer* buffer, uint32_t offset, uint32_t binding)
{
    journal->add("bindVertexBuffer " + RecordingDevice::nameOf(buffer) + " offset=" + std::to_string(offset) +
                 " binding=" + std::to_string(binding));
}

void RecordingCommandBuffer::bindIndexBuffer(Buffer* buffer, uint32_t offset)
{
    journal->add("bindIndexBuffer " + RecordingDevice::nameOf(buffer) + " offset=" + std::to_string(offset));
}

void RecordingCommandBuffer::bindUniformBuffer(uint32_t set, Buffer* buffer, uint32_t offset, uint64_t size)
{
    journal->add("bindUniformBuffer set=" + std::to_string(set) + " " + RecordingDevice::nameOf(buffer) +
                 " offset=" + std::to_string(offset) + " size=" + std::to_string(size));
}

void RecordingCommandBuffer::bindClusterGroup(uint32_t set, Buffer* b0, Buffer* b1, Buffer* b2, Buffer* b3,
                                              uint64_t size0, uint64_t size1, uint64_t size2, uint64_t size3)
{
    journal->add("bindClusterGroup set=" + std::to_string(set) + " " + RecordingDevice::nameOf(b0) + " " +
                 RecordingDevice::nameOf(b1) + " " + RecordingDevice::nameOf(b2) + " " + RecordingDevice::nameOf(b3) +
                 " sizes=" + std::to_string(size0) + "," + std::to_string(size1) + "," + std::to_string(size2) + "," +
                 std::to_string(size3));
}

void RecordingCommandBuffer::bindTexture(uint32_t set, Texture* texture)
{
    journal->add("bindTexture set=" + std::to_string(set) + " " + RecordingDevice::nameOf(texture));
}

void RecordingCommandBuffer::bindMaterial(Material* material)
{
    journal->add(material ? "bindMaterial" : "bindMaterial null");
}

void RecordingCommandBuffer::draw(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex,
                                  uint32_t firstInstance)
{
    journal->add("draw " + std::to_string(vertexCount) + " " + std::to_string(instanceCount) + " " +
                 std::to_string(firstVertex) + " " + std::to_string(firstInstance));
}

void RecordingCommandBuffer::drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex,
                                         int32_t vertexOffset, uint32_t firstInstance)
{
    journal->add("drawIndexed " + std::to_string(indexCount) + " " + std::to_string(instanceCount) + " " +
                 std::to_string(firstIndex) + " " + std::to_string(vertexOffset) + " " +
                 std::to_string(firstInstance));
}

void RecordingCommandBuffer::beginComputePass() { journal->add("beginComputePass"); }
void RecordingCommandBuffer::endComputePass() { journal->add("endComputePass"); }

void RecordingCommandBuffer::bindComputePipeline(ComputePipeline* pipeline)
{
    journal->add("bindComputePipeline " + RecordingDevice::nameOf(pipeline));
}

void RecordingCommandBuffer::bindComputeBuffer(uint32_t set, Buffer* buffer, uint32_t unused)
{
    // The third argument is logged as given, even though the device interface calls it unused.
    journal->add("bindComputeBuffer set=" + std::to_string(set) + " " + RecordingDevice::nameOf(buffer) + " " +
                 std::to_string(unused));
}

void RecordingCommandBuffer::bindComputeTexture(uint32_t set, Texture* texture)
{
    journal->add("bindComputeTexture set=" + std::to_string(set) + " " + RecordingDevice::nameOf(texture));
}

void RecordingCommandBuffer::dispatch(uint32_t x, uint32_t y, uint32_t z)
{
    journal->add("dispatch " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
}

void RecordingCommandBuffer::writeTimestamp(uint32_t slot)
{
    journal->add("writeTimestamp " + std::to_string(slot));
}

bool RecordingCommandBuffer::beginDepthRenderPassKeepingContents(Texture* depth)
{
    const auto* target = dynamic_cast<const RecordingTexture*>(depth);
    // Fails when the device disabled depth keeping, when the target is null or from another
    // device, or when it is not Depth32F; the sample count is not checked here.
    if (!depthKeeping || !target || target->format != Format::Depth32F) {
        return false;
    }
    journal->add("beginDepthRenderPassKeepingContents depth=" + target->name);
    return true;
}

bool RecordingCommandBuffer::copyDepthTexture(Texture* source, Texture* destination)
{
    const auto* from = dynamic_cast<const RecordingTexture*>(source);
    const auto* to = dynamic_cast<const RecordingTexture*>(destination);
    // Every condition of the interface is checked, and copying a texture onto itself is also
    // refused.
    if (!depthKeeping || !from || !to || from == to || from->format != Format::Depth32F ||
        to->format != Format::Depth32F || from->samples != 1 || to->samples != 1 || from->width != to->width ||
        from->height != to->height) {
        return false;
    }
    journal->add("copyDepthTexture " + from->name + " -> " + to->name);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Device

RecordingDevice::RecordingDevice(uint32_t swapchainWidth, uint32_t swapchainHeight)
    : journal(std::make_shared<RecordingJournal>())
{
    // Building the swapchain uses the texture counter, so it consumes "T0" before being renamed;
    // the first createTexture is then "T1".
    swapchain = std::make_unique<RecordingTexture>(journal, swapchainWidth, swapchainHeight, Format::BGRA8,
                                                   TextureUsage::ColorTarget, 1);
    swapchain->name = "swapchain";
    swapchain->logDestruction = false;
}

RecordingDevice::~RecordingDevice() = default;

void RecordingDevice::init(void* /*nativeWindow*/, uint32_t width, uint32_t height, std::function<void()> ready)
{
    journal->add("init " + std::to_string(width) + "x" + std::to_string(height));
    // `ready` runs synchronously and only when non-empty; the window handle is ignored.
    if (ready) {
        ready();
    }
}

void RecordingDevice::resize(uint32_t width, uint32_t height)
{
    journal->add("resize " + std::to_string(width) + "x" + std::to_string(height));
    // The journal line keeps the requested sizes while the swapchain is clamped: resize(0, 720)
    // logs "resize 0x720" and leaves a 1x720 swapchain.
    swapchain->width = width == 0 ? 1 : width;
    swapchain->height = height == 0 ? 1 : height;
}

CommandBuffer* RecordingDevice::createCommandBuffer()
{
    auto* commands = new RecordingCommandBuffer(journal);
    // The flag is copied when the recording is created, so changing depthKeepingSupported later
    // affects only command buffers created after the change.
    commands->depthKeeping = depthKeepingSupported;
    journal->add("createCommandBuffer " + commands->label);
    return commands;
}

Pipeline* RecordingDevice::createPipeline(const PipelineDesc& desc)
{
    // A rejected module creates no object and consumes no "P" number.
    if (!looksLikeSpirv(desc.spirv)) {
        journal->add("createPipeline '" + std::string(desc.name) + "' -> null");
        return nullptr;
    }
    auto* pipeline = new RecordingPipeline(journal, desc);
    journal->add("createPipeline '" + std::string(desc.name) + "' -> " + pipeline->label);
    return pipeline;
}

ComputePipeline* RecordingDevice::createComputePipeline(const ComputePipelineDesc& desc)
{
    if (!looksLikeSpirv(desc.spirv)) {
        journal->add("createComputePipeline -> null");
        return nullptr;
    }
    auto* pipeline = new RecordingComputePipeline(journal, desc);
    journal->add("createComputePipeline -> " + pipeline->label);
    return pipeline;
}

Buffer* RecordingDevice::createBuffer(uint64_t size, BufferUsage usage)
{
    // The request is logged as given but stored as at least 4 bytes: createBuffer(0, Vertex) logs
    // "createBuffer Bn 0 vertex" and holds 4 zero bytes.
    auto* buffer = new RecordingBuffer(journal, size < 4 ? 4 : size, usage);
    journal->add("createBuffer " + buffer->name + " " + std::to_string(size) + " " + usageName(usage));
    return buffer;
}

void RecordingDevice::updateBuffer(Buffer* buffer, const void* data, uint64_t size, uint64_t offset)
{
    const std::string name = nameOf(buffer);
    journal->add("updateBuffer " + name + " offset=" + std::to_string(offset) + " size=" + std::to_string(size));
    // The upload is recorded even for a null or foreign buffer, and its bytes stay empty when
    // `data` is null or `size` is zero.
    RecordedUpload upload;
    upload.buffer = name;
    upload.offset = offset;
    if (data && size > 0) {
        upload.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    journal->uploads.push_back(std::move(upload));

    auto* recording = dynamic_cast<RecordingBuffer*>(buffer);
    if (!recording || !data || offset >= recording->size) {
        return;
    }
    // The copy is cut at the buffer's end: with a 128-byte buffer, offset 60 and size 100, only 68
    // bytes are copied.
    const uint64_t copied = size < recording->size - offset ? size : recording->size - offset;
    std::memcpy(recording->contents.data() + offset, data, copied);
}

Texture* RecordingDevice::createTexture(uint32_t width, uint32_t height, Format format, TextureUsage usage,
                                        uint32_t samples)
{
    std::lock_guard lock(journal->mutex);
    auto* texture = new RecordingTexture(journal, width == 0 ? 1 : width, height == 0 ? 1 : height, format, usage,
                                         samples == 0 ? 1 : samples);
    // The line shows the requested sizes (possibly 0) and the usage as its bit value;
    // ColorTarget|Sampled prints "usage=5".
    journal->add("createTexture " + texture->name + " " + std::to_string(width) + "x" + std::to_string(height) +
                 " " + formatName(format) + " usage=" + std::to_string(static_cast<uint32_t>(usage)) +
                 " samples=" + std::to_string(samples));
    return texture;
}

// Pixels are ignored; only the name and the given size are logged.
void RecordingDevice::updateTexture(Texture* texture, const void* /*pixels*/, uint32_t width, uint32_t height)
{
    std::lock_guard lock(journal->mutex);
    journal->add("updateTexture " + nameOf(texture) + " " + std::to_string(width) + "x" + std::to_string(height));
}

void RecordingDevice::destroyTexture(Texture* texture)
{
    journal->add("destroyTexture " + nameOf(texture));
    // The device owns the swapchain, so it is logged but never deleted. Any other texture is
    // deleted, and its destructor adds "destroy Tn" after the "destroyTexture Tn" line. A null
    // texture logs "destroyTexture null".
    if (texture != swapchain.get()) {
        delete texture;
    }
}

bool RecordingDevice::finishedFrameTimestamps(FrameTimestamps& out) const
{
    // `out` stays untouched when no finished timestamps are set, as the extension contract
    // requires.
    if (!timestampsFinished) {
        return false;
    }
    out = finishedTimestamps;
    return true;
}

Texture* RecordingDevice::acquireNextSwapchainTexture()
{
    // Clearing swapchainAvailable stands for a window with no image to draw into.
    if (!swapchainAvailable) {
        journal->add("acquireNextSwapchainTexture -> null");
        return nullptr;
    }
    journal->add("acquireNextSwapchainTexture -> swapchain");
    return swapchain.get();
}

void RecordingDevice::submitAndPresent(CommandBuffer* commands)
{
    auto* recording = dynamic_cast<RecordingCommandBuffer*>(commands);
    journal->add("submitAndPresent " + (recording ? recording->label : std::string("null")));
    // The hook runs before the deletion, so it can still see this recording counted in
    // liveCommandBuffers.
    if (beforePresent) {
        beforePresent();
    }
    // Deleted in every case, including when it came from another device or is null.
    delete commands;
}

void RecordingDevice::submit(CommandBuffer* commands)
{
    auto* recording = dynamic_cast<RecordingCommandBuffer*>(commands);
    journal->add("submit " + (recording ? recording->label : std::string("null")));
    delete commands;
}

std::string RecordingDevice::nameOf(const Buffer* buffer)
{
    if (!buffer) {
        return "null";
    }
    const auto* recording = dynamic_cast<const RecordingBuffer*>(buffer);
    // Anything not made by a recording device prints "?", and null prints "null". Every nameOf
    // overload follows this rule.
    return recording ? recording->name : "?";
}

std::string RecordingDevice::nameOf(const Texture* texture)
{
    if (!texture) {
        return "null";
    }
    const auto* recording = dynamic_cast<const RecordingTexture*>(texture);
    return recording ? recording->name : "?";
}

std::string RecordingDevice::nameOf(const Pipeline* pipeline)
{
    if (!pipeline) {
        return "null";
    }
    const auto* recording = dynamic_cast<const RecordingPipeline*>(pipeline);
    return recording ? recording->label : "?";
}

std::string RecordingDevice::nameOf(const ComputePipeline* pipeline)
{
    if (!pipeline) {
        return "null";
    }
    const auto* recording = dynamic_cast<const RecordingComputePipeline*>(pipeline);
    return recording ? recording->label : "?";
}

std::vector<std::string> RecordingDevice::callsSince(size_t first) const
{
    // A start at or past the end yields an empty list, so taking the size before an action and
    // passing it afterwards returns just the lines that action added.
    if (first >= journal->calls.size()) {
        return {};
    }
    return {journal->calls.begin() + static_cast<std::ptrdiff_t>(first), journal->calls.end()};
}

std::vector<std::string> RecordingDevice::callsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : journal->calls) {
        // rfind from position 0 can only match at the start, so this is a prefix test; an empty
        // prefix returns every line.
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

} // namespace vendrel::rhi

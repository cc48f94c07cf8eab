#pragma once

// The seam between the graphics hardware and everything that draws.
// Ownership: every create* result belongs to the caller. A CommandBuffer belongs to the caller only
// until submit/submitAndPresent, which delete it. Textures from acquireNextSwapchainTexture stay
// owned by the device. Destroying a Buffer/Texture/Pipeline queues its GPU objects for release after
// the frames that may still use them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace vendrel::rhi {

enum class BufferUsage : uint32_t {
    Vertex = 0,
    Index = 1,
    Uniform = 2,
    Storage = 3,
};

enum class Format : uint32_t {
    RGBA8 = 0,
    BGRA8 = 1,
    Depth32F = 2,
};

// Bit set.
enum class TextureUsage : uint32_t {
    ColorTarget = 1,
    DepthTarget = 2,
    Sampled = 4,
    NoMipmaps = 8,
};

constexpr TextureUsage operator|(TextureUsage a, TextureUsage b)
{
    return static_cast<TextureUsage>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool hasUsage(TextureUsage set, TextureUsage bit)
{
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(bit)) != 0;
}

// What a presented-frame reader receives: width x height packed BGRA8 texels, valid during the call.
struct PresentedFramePixels {
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

class Buffer {
public:
    virtual ~Buffer() = default;
};

class Texture {
public:
    virtual ~Texture() = default;
};

class Pipeline {
public:
    virtual ~Pipeline() = default;
};

class ComputePipeline {
public:
    virtual ~ComputePipeline() = default;
};

// Texture slots by name: "diffuse", "normal", "roughness", "detailNormal".
class Material {
public:
    // Adds or replaces the slot; the previous texture is released. An empty pointer is stored too.
    void setTexture(const std::string& slot, std::shared_ptr<Texture> texture)
    {
        textures[slot] = std::move(texture);
    }

    std::unordered_map<std::string, std::shared_ptr<Texture>> textures;
};

struct PipelineDesc;
struct ComputePipelineDesc;

// One frame's (or one off-screen job's) recording.
class CommandBuffer {
public:
    virtual ~CommandBuffer() = default;

    virtual void begin() = 0;
    virtual void end() = 0;
    virtual void beginRenderPass(Texture* colour, Texture* depth, Texture* resolve, float r, float g, float b,
                                 float a) = 0;
    virtual void endRenderPass() = 0;
    virtual void bindPipeline(Pipeline* pipeline) = 0;
    virtual void bindVertexBuffer(Buffer* buffer, uint32_t offset, uint32_t binding) = 0;
    virtual void bindIndexBuffer(Buffer* buffer, uint32_t offset) = 0;
    virtual void bindUniformBuffer(uint32_t set, Buffer* buffer, uint32_t offset, uint64_t size) = 0;
    virtual void bindClusterGroup(uint32_t /*set*/, Buffer* /*b0*/, Buffer* /*b1*/, Buffer* /*b2*/, Buffer* /*b3*/,
                                  uint64_t /*size0*/, uint64_t /*size1*/, uint64_t /*size2*/, uint64_t /*size3*/)
    {
    }
    virtual void bindTexture(uint32_t set, Texture* texture) = 0;
    virtual void bindMaterial(Material* material) = 0;
    virtual void draw(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex, uint32_t firstInstance) = 0;
    virtual void drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex, int32_t vertexOffset,
                             uint32_t firstInstance) = 0;
    virtual void beginComputePass() = 0;
    virtual void endComputePass() = 0;
    virtual void bindComputePipeline(ComputePipeline* pipeline) = 0;
    virtual void bindComputeBuffer(uint32_t set, Buffer* buffer, uint32_t unused) = 0;
    virtual void bindComputeTexture(uint32_t set, Texture* texture) = 0;
    virtual void dispatch(uint32_t x, uint32_t y, uint32_t z) = 0;
};

class Device {
public:
    virtual ~Device() = default;

    // Starts the backend on the native window; calls `ready` synchronously on success. A device that
    // cannot start ends the process (exit status 1).
    virtual void init(void* nativeWindow, uint32_t width, uint32_t height, std::function<void()> ready) = 0;
    virtual void resize(uint32_t width, uint32_t height) = 0;
    // A new recording, already open.
    virtual CommandBuffer* createCommandBuffer() = 0;
    // Null when the shaders cannot be used.
    virtual Pipeline* createPipeline(const PipelineDesc& desc) = 0;
    virtual ComputePipeline* createComputePipeline(const ComputePipelineDesc& desc) = 0;
    // `size` bytes (at least 4), zero-filled, written directly by the CPU.
    virtual Buffer* createBuffer(uint64_t size, BufferUsage usage) = 0;
    // Copies at once, cut at the end of the buffer; null buffer or offset past the end copies nothing.
    virtual void updateBuffer(Buffer* buffer, const void* data, uint64_t size, uint64_t offset) = 0;
    // Zero width, height or samples count as 1. Null (with an ERROR) when a side exceeds the device's
    // largest image: callers show their fallback texture.
    virtual Texture* createTexture(uint32_t width, uint32_t height, Format format, TextureUsage usage,
                                   uint32_t samples) = 0;
    // Fills level 0 of a sampled colour texture (first row first) and rebuilds its mip chain.
    virtual void updateTexture(Texture* texture, const void* pixels, uint32_t width, uint32_t height) = 0;
    virtual void destroyTexture(Texture* texture) = 0;
    // Null when no image can be had (minimised window); the same image within one frame.
    virtual Texture* acquireNextSwapchainTexture() = 0;
    // Both delete `commands`. submitAndPresent ends the frame: with no image acquired (or null `commands`)
    // it still submits pending uploads and ends the frame, without presenting.
    virtual void submitAndPresent(CommandBuffer* commands) = 0;
    virtual void submit(CommandBuffer* commands) = 0;

    virtual bool supportsComputeShaders() const { return true; }
    virtual bool setPresentedFrameReader(std::function<void(const PresentedFramePixels&)> /*reader*/)
    {
        return false;
    }
    virtual void debugReadPixel(Texture* /*texture*/, uint32_t /*x*/, uint32_t /*y*/, uint8_t* out)
    {
        out[0] = 0;
        out[1] = 0;
        out[2] = 0;
        out[3] = 0;
    }
};

// A new, not yet initialised Vulkan device; the only factory.
Device* createDevice();

} // namespace vendrel::rhi

/*
 * Wraps another Device by reference and passes every call through unchanged, including the three
 * methods that have base defaults. A test device therefore behaves exactly like the wrapped one
 * until it overrides something. ForwardingDevice does not own what it wraps;
 * RecordingForwardingDevice supplies a RecordingDevice of its own. Construction order matters
 * there: the owning base is listed first, so the recording device exists before ForwardingDevice
 * binds its reference to it.
 */
#pragma once

// A device that hands every call to another one; test devices derive from it and change only the
// calls they are about.

#include "engine/rhi/Device.h"
#include "engine/rhi/recording/RecordingDevice.h"

#include <functional>
#include <utility>

namespace vendrel::test {

class ForwardingDevice : public rhi::Device {
public:
    explicit ForwardingDevice(rhi::Device& inner) : inner(inner) {}

    // The ready callback is moved into the inner call, leaving this copy empty.
    void init(void* window, uint32_t width, uint32_t height, std::function<void()> ready) override
    {
        inner.init(window, width, height, std::move(ready));
    }
    void resize(uint32_t width, uint32_t height) override { inner.resize(width, height); }
    rhi::CommandBuffer* createCommandBuffer() override { return inner.createCommandBuffer(); }
    rhi::Pipeline* createPipeline(const rhi::PipelineDesc& desc) override { return inner.createPipeline(desc); }
    rhi::ComputePipeline* createComputePipeline(const rhi::ComputePipelineDesc& desc) override
    {
        return inner.createComputePipeline(desc);
    }
    rhi::Buffer* createBuffer(uint64_t size, rhi::BufferUsage usage) override { return inner.createBuffer(size, usage); }
    void updateBuffer(rhi::Buffer* buffer, const void* data, uint64_t size, uint64_t offset) override
    {
        inner.updateBuffer(buffer, data, size, offset);
    }
    rhi::Texture* createTexture(uint32_t width, uint32_t height, rhi::Format format, rhi::TextureUsage usage,
                                uint32_t samples) override
    {
        return inner.createTexture(width, height, format, usage, samples);
    }
    void updateTexture(rhi::Texture* texture, const void* pixels, uint32_t width, uint32_t height) override
    {
        inner.updateTexture(texture, pixels, width, height);
    }
    void destroyTexture(rhi::Texture* texture) override { inner.destroyTexture(texture); }
    rhi::Texture* acquireNextSwapchainTexture() override { return inner.acquireNextSwapchainTexture(); }
    void submitAndPresent(rhi::CommandBuffer* commands) override { inner.submitAndPresent(commands); }
    void submit(rhi::CommandBuffer* commands) override { inner.submit(commands); }
    bool supportsComputeShaders() const override { return inner.supportsComputeShaders(); }
    bool setPresentedFrameReader(std::function<void(const rhi::PresentedFramePixels&)> reader) override
    {
        return inner.setPresentedFrameReader(std::move(reader));
    }
    void debugReadPixel(rhi::Texture* texture, uint32_t x, uint32_t y, uint8_t* out) override
    {
        inner.debugReadPixel(texture, x, y, out);
    }

protected:
    // Protected so derived devices can reach the wrapped device from the methods they override.
    // The referenced device must outlive this object.
    rhi::Device& inner;
};

namespace detail {
// Holds the recording device in a base of its own, so it can be built before ForwardingDevice,
// which needs a reference to it at construction.
struct OwnedRecordingDevice {
    OwnedRecordingDevice(uint32_t width, uint32_t height) : recording(width, height) {}
    rhi::RecordingDevice recording;
};
} // namespace detail

// A forwarding device over a recording device of its own (swapchain width x height), `recording`.
class RecordingForwardingDevice : public detail::OwnedRecordingDevice, public ForwardingDevice {
public:
    // Bases are initialised in the order they are declared in the class head, not the order
    // written in this list. Declaring detail::OwnedRecordingDevice first is what makes `recording`
    // valid when it is passed to ForwardingDevice.
    explicit RecordingForwardingDevice(uint32_t width = 64, uint32_t height = 64)
        : detail::OwnedRecordingDevice(width, height), ForwardingDevice(recording)
    {
    }
};

} // namespace vendrel::test

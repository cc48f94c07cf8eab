#pragma once

// A device that forwards to another and runs its buffer uploads with allocation counting off: the
// recording device keeps every upload in its journal, and what a HUD allocation count is about is the
// frame's own work. Use with tests/support/CountingOperatorNew.h.

#include "engine/rhi/Device.h"
#include "tests/support/CountingOperatorNew.h"

#include <functional>
#include <utility>

namespace vendrel::test {

class UncountedUploadDevice final : public rhi::Device {
public:
    explicit UncountedUploadDevice(rhi::Device& inner) : inner(inner) {}

    // The inner device is already running.
    void init(void*, uint32_t, uint32_t, std::function<void()> ready) override { ready(); }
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
        const heap::Uncounted uncounted;
        inner.updateBuffer(buffer, data, size, offset);
        ++uploads;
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

    size_t uploads = 0; // buffer uploads forwarded so far

private:
    rhi::Device& inner;
};

} // namespace vendrel::test

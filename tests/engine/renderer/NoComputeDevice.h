#pragma once

// A real device that says it has no compute shaders, so a renderer on it takes the CPU paths
// while drawing through the same Vulkan device as one that does not.

#include "engine/rhi/Device.h"

#include <functional>
#include <utility>

namespace vendrel::test {

class NoComputeDevice final : public rhi::Device {
public:
    explicit NoComputeDevice(rhi::Device& inner) : inner(inner) {}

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
    bool supportsComputeShaders() const override { return false; }
    bool setPresentedFrameReader(std::function<void(const rhi::PresentedFramePixels&)> reader) override
    {
        return inner.setPresentedFrameReader(std::move(reader));
    }
    void debugReadPixel(rhi::Texture* texture, uint32_t x, uint32_t y, uint8_t* out) override
    {
        inner.debugReadPixel(texture, x, y, out);
    }

private:
    rhi::Device& inner;
};

} // namespace vendrel::test

#pragma once

// The engine's recording device, plus the bytes of every texture upload: the recording device keeps
// buffer bytes but only the sizes of texture uploads.

#include "engine/rhi/recording/RecordingDevice.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vendrel::test {

class PixelRecordingDevice final : public rhi::Device {
public:
    rhi::RecordingDevice recording;
    // Texture name ("T3") -> the last upload, first row first.
    std::map<std::string, std::vector<uint8_t>> texturePixels;

    static const rhi::RecordingTexture* asRecorded(const rhi::Texture* texture)
    {
        return dynamic_cast<const rhi::RecordingTexture*>(texture);
    }
    const std::vector<uint8_t>& pixelsOf(const rhi::Texture* texture)
    {
        return texturePixels[rhi::RecordingDevice::nameOf(texture)];
    }

    void init(void* window, uint32_t width, uint32_t height, std::function<void()> ready) override
    {
        recording.init(window, width, height, std::move(ready));
    }
    void resize(uint32_t width, uint32_t height) override { recording.resize(width, height); }
    rhi::CommandBuffer* createCommandBuffer() override { return recording.createCommandBuffer(); }
    rhi::Pipeline* createPipeline(const rhi::PipelineDesc& desc) override { return recording.createPipeline(desc); }
    rhi::ComputePipeline* createComputePipeline(const rhi::ComputePipelineDesc& desc) override
    {
        return recording.createComputePipeline(desc);
    }
    rhi::Buffer* createBuffer(uint64_t size, rhi::BufferUsage usage) override
    {
        return recording.createBuffer(size, usage);
    }
    void updateBuffer(rhi::Buffer* buffer, const void* data, uint64_t size, uint64_t offset) override
    {
        recording.updateBuffer(buffer, data, size, offset);
    }
    rhi::Texture* createTexture(uint32_t width, uint32_t height, rhi::Format format, rhi::TextureUsage usage,
                                uint32_t samples) override
    {
        return recording.createTexture(width, height, format, usage, samples);
    }
    void updateTexture(rhi::Texture* texture, const void* pixels, uint32_t width, uint32_t height) override
    {
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        texturePixels[rhi::RecordingDevice::nameOf(texture)].assign(bytes, bytes + size_t{width} * height * 4);
        recording.updateTexture(texture, pixels, width, height);
    }
    void destroyTexture(rhi::Texture* texture) override { recording.destroyTexture(texture); }
    rhi::Texture* acquireNextSwapchainTexture() override { return recording.acquireNextSwapchainTexture(); }
    void submitAndPresent(rhi::CommandBuffer* commands) override { recording.submitAndPresent(commands); }
    void submit(rhi::CommandBuffer* commands) override { recording.submit(commands); }
};

} // namespace vendrel::test

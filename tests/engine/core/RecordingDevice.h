/*
 * createTexture allocates a CpuTexture that the caller owns and destroyTexture deletes.
 * updateTexture copies width*height*4 bytes into it and remembers the source pointer. Both run
 * under one mutex, so loads from several threads can be checked. Every other device call returns
 * null or does nothing, and init calls ready at once.
 */
#pragma once

// A device that makes plain CPU textures and records every texture creation and upload, so loaders
// above the device seam are checked exactly without a GPU.

#include "engine/rhi/Device.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace vendrel::test {

class RecordingDevice : public rhi::Device {
public:
    struct CpuTexture : rhi::Texture {
        uint32_t width = 0;
        uint32_t height = 0;
        rhi::Format format = rhi::Format::RGBA8;
        rhi::TextureUsage usage = rhi::TextureUsage::Sampled;
        uint32_t samples = 0;
        std::vector<uint8_t> pixels; // last upload, first row first
        // Compared between textures to tell whether two loads were uploaded from one decoded
        // buffer.
        const void* uploadedFrom = nullptr;
        int uploads = 0;

        // Assumes four bytes per texel whatever the format, with no bounds check. On a 3-wide
        // texture, (2,1) starts at byte (1*3+2)*4 = 20.
        const uint8_t* texel(uint32_t x, uint32_t y) const { return &pixels[(size_t{y} * width + x) * 4]; }
    };

    // When false, createTexture returns null.
    bool makeTextures = true;

    int texturesCreated() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return created;
    }

    void init(void*, uint32_t, uint32_t, std::function<void()> ready) override { ready(); }
    void resize(uint32_t, uint32_t) override {}
    rhi::CommandBuffer* createCommandBuffer() override { return nullptr; }
    rhi::Pipeline* createPipeline(const rhi::PipelineDesc&) override { return nullptr; }
    rhi::ComputePipeline* createComputePipeline(const rhi::ComputePipelineDesc&) override { return nullptr; }
    rhi::Buffer* createBuffer(uint64_t, rhi::BufferUsage) override { return nullptr; }
    void updateBuffer(rhi::Buffer*, const void*, uint64_t, uint64_t) override {}
    rhi::Texture* createTexture(uint32_t width, uint32_t height, rhi::Format format, rhi::TextureUsage usage,
                                uint32_t samples) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Refusing still takes the lock and leaves created unchanged, so texturesCreated counts
        // only textures actually made.
        if (!makeTextures) {
            return nullptr;
        }
        ++created;
        auto* texture = new CpuTexture();
        texture->width = width;
        texture->height = height;
        texture->format = format;
        texture->usage = usage;
        texture->samples = samples;
        return texture;
    }
    void updateTexture(rhi::Texture* texture, const void* pixels, uint32_t width, uint32_t height) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Assumes the texture came from createTexture. The byte count comes from the arguments,
        // not from the stored width, height or format.
        auto* cpu = static_cast<CpuTexture*>(texture);
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        cpu->pixels.assign(bytes, bytes + size_t{width} * height * 4);
        cpu->uploadedFrom = pixels;
        ++cpu->uploads;
    }
    void destroyTexture(rhi::Texture* texture) override { delete texture; }
    rhi::Texture* acquireNextSwapchainTexture() override { return nullptr; }
    void submitAndPresent(rhi::CommandBuffer* commands) override { delete commands; }
    void submit(rhi::CommandBuffer* commands) override { delete commands; }

private:
    // Mutable so that the const texturesCreated can lock it.
    mutable std::mutex mutex;
    int created = 0;
};

} // namespace vendrel::test

#pragma once

// A renderer on a recording device, working in a scratch directory of stand-in shader files.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "tests/engine/renderer/ScratchShaderDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace vendrel::renderer {

// The renderer's private fast paths, opened for tests.
struct ForwardRendererInternals {
    // Both overloads return a reference to the renderer's own member, so a test that changes the
    // fast paths changes what the renderer uses.
    static ForwardRendererFastPaths& fastPaths(ForwardRenderer& r) { return r.fast; }
    static const ForwardRendererFastPaths& fastPaths(const ForwardRenderer& r) { return r.fast; }
};

} // namespace vendrel::renderer

namespace vendrel::test {

inline renderer::ForwardRendererFastPaths& fastPaths(renderer::ForwardRenderer& r)
{
    return renderer::ForwardRendererInternals::fastPaths(r);
}
inline const renderer::ForwardRendererFastPaths& fastPaths(const renderer::ForwardRenderer& r)
{
    return renderer::ForwardRendererInternals::fastPaths(r);
}

// Each overload gives null when the object was not made by the recording device or the pointer is
// empty, so callers check before reading fields.
inline const rhi::RecordingTexture* recorded(const std::unique_ptr<rhi::Texture>& texture)
{
    return dynamic_cast<const rhi::RecordingTexture*>(texture.get());
}
inline const rhi::RecordingBuffer* recorded(const std::unique_ptr<rhi::Buffer>& buffer)
{
    return dynamic_cast<const rhi::RecordingBuffer*>(buffer.get());
}
inline const rhi::RecordingPipeline* recorded(const std::unique_ptr<rhi::Pipeline>& pipeline)
{
    return dynamic_cast<const rhi::RecordingPipeline*>(pipeline.get());
}

class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDirectory>();
        scratch->writeDefaultShaders();
        // The 64 by 64 size matches the default size that frame renders at.
        device = std::make_unique<rhi::RecordingDevice>(64, 64);
    }

    void TearDown() override
    {
        // The renderer was given the device's raw pointer, so it is released first; the scratch
        // directory goes last, and its destructor restores the previous working directory and
        // removes the files.
        renderer.reset();
        device.reset();
        scratch.reset();
    }

    // The directory name is resolved against the working directory, which the scratch directory
    // has set to its root, where it has already created an "override" folder.
    renderer::ForwardRenderer& makeRenderer(const std::string& overrideDirectory = "override")
    {
        renderer = std::make_unique<renderer::ForwardRenderer>(device.get(), overrideDirectory);
        renderer->init();
        return *renderer;
    }

    void frame(uint32_t width = 64, uint32_t height = 64)
    {
        // Needs makeRenderer first; each call renders into a newly acquired swapchain texture.
        renderer->render(registry, device->acquireNextSwapchainTexture(), width, height, 1.0f, 0.5f, 0.0f, 0.0f);
    }

    // The journal only grows during a test, so a mark taken now and passed to callsSince later
    // selects exactly the calls made in between.
    size_t mark() const { return device->journal->calls.size(); }

    // A device buffer shared the way components and materials share theirs.
    std::shared_ptr<rhi::Buffer> buffer(uint64_t size, rhi::BufferUsage usage)
    {
        return std::shared_ptr<rhi::Buffer>(device->createBuffer(size, usage));
    }

    // Runs `pass` on a command buffer of its own and returns what it recorded.
    template <typename Pass>
    std::vector<std::string> record(Pass&& pass)
    {
        // The mark is taken after the command buffer is created, so its creation is not part of
        // the returned calls; the buffer is owned here and deleted once the pass has run.
        rhi::CommandBuffer* commands = device->createCommandBuffer();
        const size_t start = mark();
        pass(commands);
        std::vector<std::string> calls = device->callsSince(start);
        delete commands;
        return calls;
    }

    // These look up the names the recording device gives its objects, which tests splice into
    // expected journal lines.
    std::string name(const std::unique_ptr<rhi::Texture>& t) const { return rhi::RecordingDevice::nameOf(t.get()); }
    std::string name(const std::unique_ptr<rhi::Buffer>& b) const { return rhi::RecordingDevice::nameOf(b.get()); }
    std::string name(const std::unique_ptr<rhi::Pipeline>& p) const { return rhi::RecordingDevice::nameOf(p.get()); }
    std::string name(const std::unique_ptr<rhi::ComputePipeline>& p) const
    {
        return rhi::RecordingDevice::nameOf(p.get());
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<rhi::RecordingDevice> device;
    ecs::Registry registry;
    std::unique_ptr<renderer::ForwardRenderer> renderer;
};

} // namespace vendrel::test

#pragma once

// A scratch working directory with stand-in shader files, and a renderer on a recording device.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/recording/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace vendrel::test {

inline const char* const kAllRendererShaders[] = {
    "shadow",      "main",        "water",       "sky",           "rain",          "unlit_weather_fx",
    "text",        "ui",          "sprite_instanced", "post_bright", "post_blur_h", "post_blur_v",
    "post_composite", "cluster_bounds", "light_cull"};

// The five header words of a SPIR-V module, then `tag` as it is.
inline std::string spirvHeaderThen(const std::string& tag)
{
    const uint32_t header[5] = {0x07230203u, 0x00010000u, 0u, 1u, 0u};
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + tag;
}

// A module the recording device accepts as SPIR-V: the header, then `tag` padded to whole words.
inline std::string fakeSpirv(const std::string& tag)
{
    std::string bytes = spirvHeaderThen(tag);
    bytes.resize((bytes.size() + 3) / 4 * 4, ' ');
    return bytes;
}

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        previous = std::filesystem::current_path();
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("vendrel-renderer-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root / "assets" / "shaders");
        std::filesystem::create_directories(root / "override");
        std::filesystem::current_path(root);
    }
    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void write(const std::filesystem::path& relative, const std::string& bytes) const
    {
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }

    // Every renderer shader under assets/shaders, tagged "default-<name> ".
    void writeDefaultShaders() const
    {
        for (const char* name : kAllRendererShaders) {
            write(std::filesystem::path("assets/shaders") / (std::string(name) + ".spv"),
                  fakeSpirv(std::string("default-") + name + " "));
        }
    }

    std::filesystem::path previous;
    std::filesystem::path root;
};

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
        device = std::make_unique<rhi::RecordingDevice>(64, 64);
    }

    void TearDown() override
    {
        renderer.reset();
        device.reset();
        scratch.reset();
    }

    renderer::ForwardRenderer& makeRenderer(const std::string& overrideDirectory = "override")
    {
        renderer = std::make_unique<renderer::ForwardRenderer>(device.get(), overrideDirectory);
        renderer->init();
        return *renderer;
    }

    void frame(uint32_t width = 64, uint32_t height = 64)
    {
        renderer->render(registry, device->acquireNextSwapchainTexture(), width, height, 1.0f, 0.5f, 0.0f, 0.0f);
    }

    size_t mark() const { return device->journal->calls.size(); }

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

#pragma once

// Shared by the HUD tests: a private working directory holding small icon images (the icon paths are
// relative to the working directory), a recording device with the layers' fallback textures, and
// readers of the quads a layer holds.

#include "engine/core/MeshData.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"

#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::test {

// Writes a w x h RGBA image filled with one colour.
inline void writeSolidPng(const std::filesystem::path& path, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::filesystem::create_directories(path.parent_path());
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4), 0) << path;
}

// Moves the process into a fresh directory for the fixture's lifetime and back afterwards.
class ScopedWorkingDirectory {
public:
    ScopedWorkingDirectory()
    {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vendrel_hud_XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        root = made != nullptr ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
        std::filesystem::current_path(root);
    }
    ~ScopedWorkingDirectory()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

    std::filesystem::path root;

private:
    std::filesystem::path previous;
};

struct RecordingUiResources {
    RecordingUiResources()
    {
        registry.registerComponent<ecs::MeshRenderer>();
        glyphTexture = make();
        normalFallback = make();
        roughnessFallback = make();
    }
    std::shared_ptr<rhi::Texture> make()
    {
        return std::shared_ptr<rhi::Texture>(
            device.createTexture(4, 4, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
    }

    rhi::RecordingDevice device;
    ecs::Registry registry;
    std::shared_ptr<rhi::Texture> glyphTexture;
    std::shared_ptr<rhi::Texture> normalFallback;
    std::shared_ptr<rhi::Texture> roughnessFallback;
};

inline size_t quadCount(const std::vector<core::Vertex>& vertices) { return vertices.size() / 4; }

// Pixel corner of vertex `v` back from its normalised device coordinate.
inline float pixelX(const core::Vertex& v, float screenWidth) { return (v.position.x + 1.0f) / 2.0f * screenWidth; }
inline float pixelY(const core::Vertex& v, float screenHeight)
{
    return (1.0f - v.position.y) / 2.0f * screenHeight;
}

} // namespace vendrel::test

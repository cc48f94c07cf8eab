#pragma once

// The scenery set-up on a recording device, run in a scratch directory that holds only what a test
// puts there (the program's fonts are linked in on request).

#include "game/auth/AuthLogoVfxSetup.h"

#include "engine/ecs/Components.h"
#include "tests/game/auth/AuthScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <stb_image_write.h>

namespace vendrel::test {

using quoravel::auth::setupAuthLogoVfx;
using systems::hud::auth::AuthLogoVfxLayer;

class AuthLogoVfxSetupFixture : public ::testing::Test {
protected:
    AuthLogoVfxSetupFixture() { quoravel::i18n::setLanguage(quoravel::i18n::Language::English); }

    // The program's fonts beside the scratch directory's own pictures.
    void linkFonts()
    {
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        ASSERT_NE(assets, nullptr);
        std::filesystem::create_directories(dir.root / "assets");
        std::filesystem::create_directory_symlink(std::filesystem::path(assets) / "fonts",
                                                  dir.root / "assets" / "fonts");
    }
    void writeFrame(int number)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "assets/textures/vfx/auth_bg_%03d.jpg", number);
        writeSolidPng(dir.root / name, 4, 4, 10, 20, 30);
    }
    // A 6x5 picture whose every texel differs, as PNG or JPEG under the frame's .jpg name.
    void writeGradientFrame(int number, bool jpeg, uint8_t seed)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "assets/textures/vfx/auth_bg_%03d.jpg", number);
        const std::filesystem::path path = dir.root / name;
        std::filesystem::create_directories(path.parent_path());
        constexpr int kWidth = 6;
        constexpr int kHeight = 5;
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = uint8_t(seed + i * 37);
        }
        const int written = jpeg ? stbi_write_jpg(path.c_str(), kWidth, kHeight, 3, pixels.data(), 90)
                                 : stbi_write_png(path.c_str(), kWidth, kHeight, 3, pixels.data(), kWidth * 3);
        ASSERT_NE(written, 0) << path;
    }
    void setup()
    {
        pattern = ui.make();
        setupAuthLogoVfx(ui.registry, &ui.device, ui.normalFallback, ui.roughnessFallback, pattern, logoFont,
                         logoTextLayer, backgroundLayer, vfx);
    }
    ecs::MeshRenderer& rendererOf(const systems::UITextSystem& layer)
    {
        return ui.registry.getComponent<ecs::MeshRenderer>(layer.batchEntity);
    }

    ScopedWorkingDirectory dir;
    RecordingUiResources ui;
    std::shared_ptr<rhi::Texture> pattern;
    core::FontAtlas logoFont;
    systems::UITextSystem logoTextLayer;
    systems::UITextSystem backgroundLayer;
    AuthLogoVfxLayer vfx;
};

} // namespace vendrel::test

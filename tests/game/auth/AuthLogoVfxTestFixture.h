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

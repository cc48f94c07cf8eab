#include "game/auth/AuthLogoVfxSetup.h"

#include "tests/game/auth/AuthLogoVfxTestFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

// Its own program: the decoded-image cache is process-wide, so no other test may have loaded the
// frames this one expects to be missing.
namespace {

using namespace vendrel;
using AuthLogoVfxMissingAssetsTest = test::AuthLogoVfxSetupFixture;

TEST_F(AuthLogoVfxMissingAssetsTest, MissingFontAndFramesStillMakeEveryLayer)
{
    test::LogCapture log;
    setup();
    EXPECT_TRUE(log.hasError("UITextSystem: failed to bake assets/fonts/BlackOpsOne-Regular.ttf"));
    EXPECT_TRUE(log.hasError("auth_bg_001.jpg"));
    EXPECT_NE(logoTextLayer.batchEntity, 0u);
    EXPECT_NE(backgroundLayer.batchEntity, 0u);
    EXPECT_NE(vfx.layer.batchEntity, 0u);
    ASSERT_EQ(vfx.frames.size(), 2u);
    EXPECT_EQ(vfx.frames[1], nullptr);
    EXPECT_EQ(vfx.frames[0], nullptr);
    EXPECT_EQ(vfx.loadedFrames, 2u);
    // With no frame the animation layer keeps its fallback sprite.
    EXPECT_EQ(rendererOf(vfx.layer).material->textures.at("roughness"), ui.roughnessFallback);

    // The scenery still draws: picture, panel and (empty-atlas) title draw no glyphs but no crash.
    systems::UITextSystem uiLayer;
    uiLayer.initWithSharedAtlas(ui.registry, &ui.device, test::uiTestAtlas(), ui.glyphTexture, ui.normalFallback,
                                ui.roughnessFallback, nullptr, false, nullptr, 0);
    const auto p = systems::hud::auth::drawAuthSharedFrame(uiLayer, logoTextLayer, backgroundLayer, vfx, 450.0f,
                                                           0.5f, 1280, 720);
    EXPECT_GT(p.width, 0.0f);
    EXPECT_EQ(test::quadCount(backgroundLayer.vertices), 1u);
    EXPECT_EQ(test::quadCount(vfx.layer.vertices), 1u);
    EXPECT_TRUE(logoTextLayer.vertices.empty());
    EXPECT_FALSE(uiLayer.vertices.empty());
}

} // namespace

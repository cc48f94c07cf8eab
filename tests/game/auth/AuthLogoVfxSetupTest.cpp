/*
 * Tests the auth scenery set-up and the background frame streaming in a scratch directory, where
 * each test writes only the frames it needs. The set-up builds the logo, background and animation
 * layers and loads the first frames; each streaming call then loads up to framesPerUpdate more
 * from the path list. A frame that fails to load is logged as an error, stored as null and still
 * counted. The test checks sort orders, texture bindings, log lines and how far streaming has
 * progressed.
 */
#include "game/auth/AuthLogoVfxSetup.h"

#include "tests/game/auth/AuthLogoVfxTestFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel::auth;

using AuthLogoVfxSetupTest = test::AuthLogoVfxSetupFixture;

TEST_F(AuthLogoVfxSetupTest, FramePathsRunFromOneToOneHundredThirtyFive)
{
    // The list holds 135 paths with three-digit numbers, and every call returns the same object.
    const auto& paths = authBackgroundVfxFramePaths();
    ASSERT_EQ(paths.size(), 135u);
    EXPECT_EQ(paths[0], "assets/textures/vfx/auth_bg_001.jpg");
    EXPECT_EQ(paths[9], "assets/textures/vfx/auth_bg_010.jpg");
    EXPECT_EQ(paths[99], "assets/textures/vfx/auth_bg_100.jpg");
    EXPECT_EQ(paths[134], "assets/textures/vfx/auth_bg_135.jpg");
    EXPECT_EQ(&paths, &authBackgroundVfxFramePaths());
}

TEST_F(AuthLogoVfxSetupTest, BuildsThreeLayersAndLoadsTwoFrames)
{
    // Only frames 1, 2 and 4 exist, so frame 3 fails once streaming reaches it.
    linkFonts();
    writeFrame(1);
    writeFrame(2);
    writeFrame(4);
    test::LogCapture log;
    setup();

    EXPECT_TRUE(log.hasInfo("AuthLogoVfxSetup: logo font bake+init took "));
    EXPECT_TRUE(log.hasInfo("AuthLogoVfxSetup: backgroundVfx.init took "));
    EXPECT_FALSE(log.hasError(""));
    // Only the title's letters are baked: 'Q' is present and 'Z' is not.
    ASSERT_NE(logoFont.find('Q'), nullptr); // the title's letters were baked
    EXPECT_EQ(logoFont.find('Z'), nullptr); // and nothing else

    ASSERT_NE(logoTextLayer.batchEntity, 0u);
    ASSERT_NE(backgroundLayer.batchEntity, 0u);
    ASSERT_NE(vfx.layer.batchEntity, 0u);
    // The logo layer sorts above the UI layer (0), and the background picture sorts beneath the
    // animation layer.
    EXPECT_EQ(rendererOf(logoTextLayer).uiSortOrder, 2);
    EXPECT_EQ(rendererOf(backgroundLayer).uiSortOrder, -2);
    EXPECT_EQ(rendererOf(vfx.layer).uiSortOrder, -1);
    EXPECT_EQ(rendererOf(logoTextLayer).material->textures.at("roughness"), ui.roughnessFallback);
    EXPECT_EQ(rendererOf(logoTextLayer).material->textures.at("normal"), ui.normalFallback);
    EXPECT_EQ(rendererOf(backgroundLayer).material->textures.at("roughness"), pattern);

    ASSERT_EQ(vfx.frames.size(), 2u);
    ASSERT_NE(vfx.frames[0], nullptr);
    ASSERT_NE(vfx.frames[1], nullptr);
    EXPECT_NE(vfx.frames[0], vfx.frames[1]);
    EXPECT_EQ(vfx.loadedFrames, 2u);
    EXPECT_EQ(vfx.totalFrames, 135u);
    EXPECT_EQ(vfx.framesPerUpdate, 2u);
    EXPECT_EQ(vfx.registry, &ui.registry);
    EXPECT_EQ(vfx.framePaths, authBackgroundVfxFramePaths());
    // Once frames are loaded, the animation layer's roughness slot shows the first frame.
    EXPECT_EQ(rendererOf(vfx.layer).material->textures.at("roughness"), vfx.frames[0]);
    EXPECT_EQ(log.count("Loaded texture: assets/textures/vfx/auth_bg_"), 2);

    // Streaming: two textures a frame, failed loads stored as null and counted, all present after 67
    // updates.
    EXPECT_EQ(streamAuthBackgroundVfxFrames(vfx, &ui.device), 2u);
    ASSERT_EQ(vfx.frames.size(), 4u);
    EXPECT_EQ(vfx.frames[2], nullptr);
    EXPECT_NE(vfx.frames[3], nullptr);
    EXPECT_TRUE(log.hasError("Failed to load texture: assets/textures/vfx/auth_bg_003.jpg"));
    EXPECT_EQ(log.count("Loaded texture: assets/textures/vfx/auth_bg_"), 3);
    // After setup and the first update there are 4 frames; 66 more updates add up to 132, which
    // reaches the 135 cap.
    for (int update = 1; update < 67; ++update) {
        streamAuthBackgroundVfxFrames(vfx, &ui.device);
    }
    EXPECT_EQ(vfx.frames.size(), 135u);
    EXPECT_EQ(vfx.loadedFrames, 135u);
    // Once every frame is loaded, streaming loads nothing and the frame list stops growing.
    EXPECT_EQ(streamAuthBackgroundVfxFrames(vfx, &ui.device), 0u);
    EXPECT_EQ(vfx.frames.size(), 135u);
}

TEST_F(AuthLogoVfxSetupTest, StreamingNeverReadsPastTheList)
{
    // The path list is shorter than totalFrames, so streaming stops at the list's end: it loads 1
    // frame and then 0.
    vfx.totalFrames = 135;
    vfx.framesPerUpdate = 2;
    vfx.framePaths = {"assets/textures/vfx/auth_bg_001.jpg"};
    test::LogCapture log;
    EXPECT_EQ(streamAuthBackgroundVfxFrames(vfx, &ui.device), 1u);
    EXPECT_EQ(streamAuthBackgroundVfxFrames(vfx, &ui.device), 0u);
    EXPECT_EQ(vfx.frames.size(), 1u);
    EXPECT_EQ(vfx.loadedFrames, 1u);
}

// Every frame becomes a sampled texture of its picture's size through the texture loader, PNG and JPEG
// alike, one texture per frame. (Frames 5 to 8: the decoded-image cache is process-wide and keyed by
// path, and the other tests here write frames 1 to 4.)
TEST_F(AuthLogoVfxSetupTest, EveryFrameIsATextureOfItsPicture)
{
    linkFonts();
    for (int number = 5; number <= 8; ++number) {
        // Even-numbered frames are written as JPEG and odd-numbered ones as PNG, each from a
        // different seed.
        writeGradientFrame(number, number % 2 == 0, uint8_t(number * 40));
    }
    test::LogCapture log;
    setup();
    // Set-up loads 2 frames and three updates add 6 more, which gives the 8 checked below.
    for (int update = 0; update < 3; ++update) {
        streamAuthBackgroundVfxFrames(vfx, &ui.device);
    }
    ASSERT_EQ(vfx.frames.size(), 8u);
    for (size_t i = 4; i < 8; ++i) {
        // The recording texture type exposes the size each frame was created with.
        const auto* texture = dynamic_cast<const rhi::RecordingTexture*>(vfx.frames[i].get());
        ASSERT_NE(texture, nullptr) << i;
        EXPECT_EQ(texture->width, 6u);
        EXPECT_EQ(texture->height, 5u);
        EXPECT_TRUE(log.hasInfo("Loaded texture: " + vfx.framePaths[i] + " (6x5)")) << i;
        for (size_t j = 4; j < i; ++j) {
            EXPECT_NE(vfx.frames[i], vfx.frames[j]);
        }
    }
}

} // namespace

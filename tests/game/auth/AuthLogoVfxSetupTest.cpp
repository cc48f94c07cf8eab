#include "game/auth/AuthLogoVfxSetup.h"

#include "engine/core/TextureLoader.h"
#include "tests/engine/core/RecordingDevice.h"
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
    linkFonts();
    writeFrame(1);
    writeFrame(2);
    writeFrame(4);
    test::LogCapture log;
    setup();

    EXPECT_TRUE(log.hasInfo("AuthLogoVfxSetup: logo font bake+init took "));
    EXPECT_TRUE(log.hasInfo("AuthLogoVfxSetup: backgroundVfx.init took "));
    EXPECT_FALSE(log.hasError(""));
    ASSERT_NE(logoFont.find('Q'), nullptr); // the title's letters were baked
    EXPECT_EQ(logoFont.find('Z'), nullptr); // and nothing else

    ASSERT_NE(logoTextLayer.batchEntity, 0u);
    ASSERT_NE(backgroundLayer.batchEntity, 0u);
    ASSERT_NE(vfx.layer.batchEntity, 0u);
    EXPECT_EQ(rendererOf(logoTextLayer).uiSortOrder, 2);
    EXPECT_EQ(rendererOf(backgroundLayer).uiSortOrder, -2);
    EXPECT_EQ(rendererOf(vfx.layer).uiSortOrder, -1);
    EXPECT_EQ(rendererOf(logoTextLayer).material->textures.at("roughness"), ui.roughnessFallback);
    EXPECT_EQ(rendererOf(logoTextLayer).material->textures.at("normal"), ui.normalFallback);
    EXPECT_EQ(rendererOf(backgroundLayer).material->textures.at("roughness"), pattern);

    ASSERT_EQ(vfx.frames.size(), 2u);
    EXPECT_FALSE(vfx.frames[0].bytes.empty());
    EXPECT_FALSE(vfx.frames[1].bytes.empty());
    EXPECT_EQ(vfx.loadedFrames, 2u);
    EXPECT_EQ(vfx.totalFrames, 135u);
    EXPECT_EQ(vfx.framesPerUpdate, 2u);
    EXPECT_EQ(vfx.registry, &ui.registry);
    EXPECT_EQ(vfx.framePaths, authBackgroundVfxFramePaths());
    ASSERT_NE(vfx.shown, nullptr);
    EXPECT_EQ(vfx.shownFrame, 0u);
    EXPECT_EQ(rendererOf(vfx.layer).material->textures.at("roughness"), vfx.shown);

    // Streaming: two a frame, failed reads stored without bytes and counted, all present after 67 updates.
    EXPECT_EQ(streamAuthBackgroundVfxFrames(vfx), 2u);
    ASSERT_EQ(vfx.frames.size(), 4u);
    EXPECT_TRUE(vfx.frames[2].bytes.empty());
    EXPECT_FALSE(vfx.frames[3].bytes.empty());
    EXPECT_TRUE(log.hasError("auth_bg_003.jpg"));
    for (int update = 1; update < 67; ++update) {
        streamAuthBackgroundVfxFrames(vfx);
    }
    EXPECT_EQ(vfx.frames.size(), 135u);
    EXPECT_EQ(vfx.loadedFrames, 135u);
    EXPECT_EQ(streamAuthBackgroundVfxFrames(vfx), 0u);
    EXPECT_EQ(vfx.frames.size(), 135u);
}

TEST_F(AuthLogoVfxSetupTest, StreamingNeverReadsPastTheList)
{
    vfx.totalFrames = 135;
    vfx.framesPerUpdate = 2;
    vfx.framePaths = {"assets/textures/vfx/auth_bg_001.jpg"};
    test::LogCapture log;
    EXPECT_EQ(streamAuthBackgroundVfxFrames(vfx), 1u);
    EXPECT_EQ(streamAuthBackgroundVfxFrames(vfx), 0u);
    EXPECT_EQ(vfx.frames.size(), 1u);
    EXPECT_EQ(vfx.loadedFrames, 1u);
}

// Every frame is kept as its file's bytes, and showing one decodes exactly the picture's pixels into the
// one texture all frames share.
TEST_F(AuthLogoVfxSetupTest, FramesStayEncodedAndTheShownOneIsDecodedIntoOneTexture)
{
    linkFonts();
    struct Frame {
        int number;
        bool jpeg;
        uint8_t seed;
    };
    const Frame written[] = {{1, false, 7}, {2, true, 90}, {3, false, 200}, {4, true, 31}};
    for (const Frame& frame : written) {
        writeGradientFrame(frame.number, frame.jpeg, frame.seed);
    }
    setup();
    for (int update = 0; update < 67; ++update) {
        streamAuthBackgroundVfxFrames(vfx);
    }
    ASSERT_EQ(vfx.frames.size(), 135u);
    for (const Frame& frame : written) {
        const std::string& path = vfx.framePaths[size_t(frame.number - 1)];
        EXPECT_EQ(vfx.frames[size_t(frame.number - 1)].bytes.size(), std::filesystem::file_size(path)) << path;
        EXPECT_EQ(vfx.frames[size_t(frame.number - 1)].width, 6);
    }

    test::RecordingDevice device;
    vfx.device = &device;
    vfx.shown = nullptr;
    vfx.shownFrame = systems::hud::auth::kNoAuthBackgroundFrame;
    for (int round = 0; round < 2; ++round) {
        for (const Frame& frame : written) {
            const size_t index = size_t(frame.number - 1);
            const std::shared_ptr<rhi::Texture> shown = systems::hud::auth::showAuthBackgroundVfxFrame(vfx, index);
            ASSERT_NE(shown, nullptr) << frame.number;
            int w = 0;
            int h = 0;
            int channels = 0;
            unsigned char* expected = core::TextureLoader::loadImageData(vfx.framePaths[index], w, h, channels);
            ASSERT_NE(expected, nullptr);
            const auto& texture = static_cast<const test::RecordingDevice::CpuTexture&>(*shown);
            EXPECT_EQ(texture.width, 6u);
            EXPECT_EQ(texture.height, 5u);
            EXPECT_TRUE(rhi::hasUsage(texture.usage, rhi::TextureUsage::NoMipmaps));
            ASSERT_EQ(texture.pixels.size(), size_t(w) * size_t(h) * 4);
            EXPECT_TRUE(std::equal(texture.pixels.begin(), texture.pixels.end(), expected)) << frame.number;
            core::TextureLoader::freeImageData(expected);
        }
    }
    EXPECT_EQ(device.texturesCreated(), 1);
    // The frame already on screen is not decoded or uploaded again.
    const auto& texture = static_cast<const test::RecordingDevice::CpuTexture&>(*vfx.shown);
    const int uploads = texture.uploads;
    systems::hud::auth::showAuthBackgroundVfxFrame(vfx, 3);
    EXPECT_EQ(texture.uploads, uploads);
}

// A frame that cannot be shown gives no texture and leaves the shared one as it was.
TEST_F(AuthLogoVfxSetupTest, FramesThatCannotBeShownGiveNoTexture)
{
    linkFonts();
    writeGradientFrame(1, false, 5);
    writeGradientFrame(2, false, 9);
    setup();
    streamAuthBackgroundVfxFrames(vfx);
    test::RecordingDevice device;
    vfx.device = &device;
    vfx.shown = nullptr;
    vfx.shownFrame = systems::hud::auth::kNoAuthBackgroundFrame;
    ASSERT_NE(systems::hud::auth::showAuthBackgroundVfxFrame(vfx, 1), nullptr);

    core::EncodedImage corrupt = vfx.frames[0];
    corrupt.bytes.resize(corrupt.bytes.size() / 2);
    vfx.frames.push_back(corrupt);
    struct Case {
        size_t index;
        bool logged;
    };
    const Case cases[] = {{2, false}, {vfx.frames.size() - 1, true}, {vfx.frames.size(), false}, {9999, false}};
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_EQ(systems::hud::auth::showAuthBackgroundVfxFrame(vfx, c.index), nullptr) << c.index;
        EXPECT_EQ(log.hasError("AuthSharedFrame: backdrop frame"), c.logged) << c.index;
        EXPECT_EQ(vfx.shownFrame, 1u);
    }
    vfx.device = nullptr;
    EXPECT_EQ(systems::hud::auth::showAuthBackgroundVfxFrame(vfx, 0), nullptr);
}

} // namespace

#include "engine/systems/UiFontAtlasTexture.h"

#include "engine/rhi/recording/RecordingDevice.h"
#include "tests/engine/core/RecordingDevice.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vendrel::core::FontAtlas;
using vendrel::rhi::RecordingDevice;
using vendrel::systems::bakeFontAtlasTexture;
using vendrel::test::LogCapture;

TEST(UiFontAtlasTexture, BakesAndUploadsTheWholeAtlas)
{
    RecordingDevice device;
    FontAtlas atlas;
    std::shared_ptr<vendrel::rhi::Texture> texture =
        bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), {'H', 'i', ' '}, 48.0f, atlas);
    ASSERT_TRUE(texture);
    EXPECT_NE(atlas.find('H'), nullptr);
    EXPECT_EQ(atlas.find('Q'), nullptr);
    const std::string name = RecordingDevice::nameOf(texture.get());
    // Sampled, without mipmaps.
    EXPECT_EQ(device.callsStartingWith("createTexture"),
              std::vector<std::string>{"createTexture " + name + " 2048x2048 RGBA8 usage=12 samples=1"});
    EXPECT_EQ(device.callsStartingWith("updateTexture"),
              std::vector<std::string>{"updateTexture " + name + " 2048x2048"});

    // The last reference deletes the texture object.
    texture.reset();
    EXPECT_EQ(device.callsStartingWith("destroy " + name), std::vector<std::string>{"destroy " + name});
}

// Once uploaded, the atlas keeps only what text layout reads; the texture holds the texels a plain bake
// makes.
TEST(UiFontAtlasTexture, TheUploadedTexelsAreTheBakesAndTheAtlasLetsItsCopyGo)
{
    const std::vector<uint32_t> codepoints{'H', 'i', 'g', ' '};
    FontAtlas reference;
    ASSERT_TRUE(reference.bake(vendrel::test::uiFontPath(), codepoints, 48.0f));

    vendrel::test::RecordingDevice device;
    FontAtlas atlas;
    FontAtlas copy;
    std::shared_ptr<vendrel::rhi::Texture> texture =
        bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), codepoints, 48.0f, atlas);
    ASSERT_TRUE(texture);
    const auto& uploaded = static_cast<const vendrel::test::RecordingDevice::CpuTexture&>(*texture);
    EXPECT_TRUE(uploaded.pixels == reference.bakedData().pixels);

    EXPECT_TRUE(atlas.bakedData().pixels.empty());
    EXPECT_EQ(atlas.bakedData().pixels.capacity(), 0u);
    EXPECT_EQ(atlas.bakedData().width, 2048u);
    EXPECT_EQ(atlas.bakedData().height, 2048u);
    EXPECT_FLOAT_EQ(atlas.bakedData().lineHeight, reference.bakedData().lineHeight);
    for (uint32_t codepoint : codepoints) {
        ASSERT_NE(atlas.find(codepoint), nullptr);
        EXPECT_FLOAT_EQ(atlas.find(codepoint)->uMin, reference.find(codepoint)->uMin);
        EXPECT_FLOAT_EQ(atlas.find(codepoint)->vMax, reference.find(codepoint)->vMax);
        EXPECT_FLOAT_EQ(atlas.find(codepoint)->advance, reference.find(codepoint)->advance);
    }
    // A layer's copy shares the bake and its release; a new bake has texels again.
    copy = atlas;
    EXPECT_TRUE(copy.bakedData().pixels.empty());
    ASSERT_TRUE(atlas.bake(vendrel::test::uiFontPath(), codepoints, 48.0f));
    EXPECT_TRUE(atlas.bakedData().pixels == reference.bakedData().pixels);
}

TEST(UiFontAtlasTexture, FailuresNameTheFontAndLeaveTheAtlasAsItWas)
{
    const std::string missing = std::string(::testing::TempDir()) + "/no-such-font.ttf";
    struct Case {
        bool withDevice;
        std::string path;
    };
    for (const Case& c : {Case{true, missing}, Case{false, vendrel::test::uiFontPath()}}) {
        RecordingDevice device;
        FontAtlas atlas;
        LogCapture log;
        EXPECT_FALSE(bakeFontAtlasTexture(c.withDevice ? &device : nullptr, c.path, {'A'}, 32.0f, atlas));
        EXPECT_TRUE(log.hasError("UITextSystem: failed to bake " + c.path)) << log.all();
        EXPECT_EQ(atlas.find('A'), nullptr);
        EXPECT_EQ(atlas.bakedData().width, 0u);
        EXPECT_TRUE(device.callsStartingWith("createTexture").empty());
    }
}

// The login screen and the HUD bake the same UI font: while one atlas lives on a device, the same
// font, size and code points take it instead of a second bake and upload; anything else bakes anew.
TEST(UiFontAtlasTexture, ALiveAtlasIsSharedByTheSameBakeOnTheSameDevice)
{
    const std::vector<uint32_t> codepoints{'H', 'i', ' '};
    RecordingDevice device;
    FontAtlas first;
    std::shared_ptr<vendrel::rhi::Texture> texture =
        bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), codepoints, 48.0f, first);
    ASSERT_TRUE(texture);

    FontAtlas second;
    EXPECT_EQ(bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), codepoints, 48.0f, second), texture);
    EXPECT_EQ(device.callsStartingWith("createTexture").size(), 1u);
    EXPECT_EQ(device.callsStartingWith("updateTexture").size(), 1u);
    ASSERT_NE(second.find('H'), nullptr);
    EXPECT_FLOAT_EQ(second.find('H')->advance, first.find('H')->advance);
    EXPECT_FLOAT_EQ(second.bakedData().lineHeight, first.bakedData().lineHeight);

    struct Case {
        const char* what;
        std::vector<uint32_t> codepoints;
        float pixelSize;
        bool otherDevice;
    };
    const Case others[] = {
        {"another size", codepoints, 40.0f, false},
        {"other code points", {'H', 'i'}, 48.0f, false},
        {"another device", codepoints, 48.0f, true},
    };
    for (const Case& c : others) {
        RecordingDevice otherDevice;
        RecordingDevice& target = c.otherDevice ? otherDevice : device;
        const size_t created = target.callsStartingWith("createTexture").size();
        FontAtlas atlas;
        std::shared_ptr<vendrel::rhi::Texture> other =
            bakeFontAtlasTexture(&target, vendrel::test::uiFontPath(), c.codepoints, c.pixelSize, atlas);
        ASSERT_TRUE(other) << c.what;
        EXPECT_NE(other, texture) << c.what;
        EXPECT_EQ(target.callsStartingWith("createTexture").size(), created + 1) << c.what;
    }

    // Once the last layer lets the atlas go, the next bake makes a new one.
    texture.reset();
    FontAtlas third;
    ASSERT_TRUE(bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), codepoints, 48.0f, third));
    EXPECT_NE(third.find('H'), nullptr);
}

} // namespace

/*
 * Checks bakeFontAtlasTexture, which bakes a FontAtlas from a font file and a set of code points,
 * then uploads the baked pixels to a new device texture. Two recording devices are used: the rhi
 * one journals the calls to check what was created, uploaded and destroyed, and the test one keeps
 * texel data to compare with a plain FontAtlas::bake. On failure the caller's atlas stays unbaked
 * and no texture is created. Separate calls give separate atlases and textures.
 */
#include "engine/systems/UiFontAtlasTexture.h"

#include "engine/rhi/recording/RecordingDevice.h"
#include "tests/engine/core/RecordingDevice.h"
#include "tests/engine/systems/UiTextTestAtlas.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vendrel::core::FontAtlas;
using vendrel::core::GlyphInfo;
using vendrel::rhi::RecordingDevice;
using vendrel::systems::bakeFontAtlasTexture;
using vendrel::test::LogCapture;

TEST(UiFontAtlasTexture, BakesAndUploadsTheWholeAtlas)
{
    RecordingDevice device;
    FontAtlas atlas;
    // The atlas is filled in place through the reference, so glyph lookups work once the call
    // returns. 'Q' was not requested and is absent.
    std::shared_ptr<vendrel::rhi::Texture> texture =
        bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), {'H', 'i', ' '}, 48.0f, atlas);
    ASSERT_TRUE(texture);
    EXPECT_NE(atlas.find('H'), nullptr);
    EXPECT_EQ(atlas.find('Q'), nullptr);
    const std::string name = RecordingDevice::nameOf(texture.get());
    // Sampled, without mipmaps.
    EXPECT_EQ(device.callsStartingWith("createTexture"),
              std::vector<std::string>{"createTexture " + name + " 2048x2048 RGBA8 usage=12 samples=1"});
    // One upload covers the whole 2048×2048 page, not just the area the glyphs use.
    EXPECT_EQ(device.callsStartingWith("updateTexture"),
              std::vector<std::string>{"updateTexture " + name + " 2048x2048"});

    // The last reference deletes the texture object.
    texture.reset();
    EXPECT_EQ(device.callsStartingWith("destroy " + name), std::vector<std::string>{"destroy " + name});
}

// The texture holds the texels a plain bake makes, and the atlas keeps its whole bake beside it.
TEST(UiFontAtlasTexture, TheUploadedTexelsAreTheBakesAndTheAtlasKeepsThem)
{
    const std::vector<uint32_t> codepoints{'H', 'i', 'g', ' '};
    FontAtlas reference;
    ASSERT_TRUE(reference.bake(vendrel::test::uiFontPath(), codepoints, 48.0f));

    vendrel::test::RecordingDevice device;
    FontAtlas atlas;
    std::shared_ptr<vendrel::rhi::Texture> texture =
        bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), codepoints, 48.0f, atlas);
    ASSERT_TRUE(texture);
    // This device keeps uploaded texels in its texture objects, so the cast reads back exactly
    // what was sent.
    const auto& uploaded = static_cast<const vendrel::test::RecordingDevice::CpuTexture&>(*texture);
    EXPECT_TRUE(uploaded.pixels == reference.bakedData().pixels);

    // The baked page is 2048×2048 RGBA8 at 4 bytes per texel, 16777216 bytes in total.
    EXPECT_EQ(atlas.bakedData().width, 2048u);
    EXPECT_EQ(atlas.bakedData().height, 2048u);
    ASSERT_EQ(atlas.bakedData().pixels.size(), size_t{2048} * 2048 * 4);
    EXPECT_TRUE(atlas.bakedData().pixels == reference.bakedData().pixels);
    EXPECT_FLOAT_EQ(atlas.bakedData().lineHeight, reference.bakedData().lineHeight);
    // The glyph metrics match the reference bake for every code point requested, the space
    // included.
    for (uint32_t codepoint : codepoints) {
        ASSERT_NE(atlas.find(codepoint), nullptr);
        EXPECT_FLOAT_EQ(atlas.find(codepoint)->uMin, reference.find(codepoint)->uMin);
        EXPECT_FLOAT_EQ(atlas.find(codepoint)->vMax, reference.find(codepoint)->vMax);
        EXPECT_FLOAT_EQ(atlas.find(codepoint)->advance, reference.find(codepoint)->advance);
    }
}

TEST(UiFontAtlasTexture, FailuresNameTheFontAndLeaveTheAtlasAsItWas)
{
    const std::string missing = std::string(::testing::TempDir()) + "/no-such-font.ttf";
    struct Case {
        bool withDevice;
        std::string path;
    };
    // Two ways to fail: a font path that does not exist, with a device, and a good font with no
    // device. Both log the path and leave the atlas empty, so a good font with no device does not
    // leave a baked atlas behind.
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

// The login screen and the HUD bake the same UI font, each for itself: two bakes of one font, size and
// code points on one device give two atlases and two textures, and neither depends on the other.
TEST(UiFontAtlasTexture, EveryOwnerBakesAndUploadsItsOwnAtlas)
{
    const std::vector<uint32_t> codepoints{'H', 'i', ' '};
    RecordingDevice device;
    LogCapture log;
    auto first = std::make_unique<FontAtlas>();
    std::shared_ptr<vendrel::rhi::Texture> firstTexture =
        bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), codepoints, 48.0f, *first);
    FontAtlas second;
    std::shared_ptr<vendrel::rhi::Texture> secondTexture =
        bakeFontAtlasTexture(&device, vendrel::test::uiFontPath(), codepoints, 48.0f, second);
    ASSERT_TRUE(firstTexture && secondTexture);
    EXPECT_NE(firstTexture, secondTexture);
    EXPECT_EQ(device.callsStartingWith("createTexture").size(), 2u);
    EXPECT_EQ(device.callsStartingWith("updateTexture").size(), 2u);
    EXPECT_NE(&first->bakedData(), &second.bakedData());
    // Normal bakes log nothing at all.
    EXPECT_EQ(log.all(), "");

    // The first owner going takes nothing of the second's.
    const GlyphInfo before = *second.find('H');
    // The first atlas and its texture are released in turn. The second atlas's glyphs and pixels
    // must survive, and no destroy is journaled for its texture.
    first.reset();
    firstTexture.reset();
    ASSERT_NE(second.find('H'), nullptr);
    EXPECT_FLOAT_EQ(second.find('H')->advance, before.advance);
    EXPECT_EQ(second.bakedData().pixels.size(), size_t{2048} * 2048 * 4);
    const std::string name = RecordingDevice::nameOf(secondTexture.get());
    EXPECT_TRUE(device.callsStartingWith("destroy " + name).empty());
}

} // namespace

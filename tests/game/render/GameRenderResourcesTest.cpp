/*
 * Tests GameRenderResources, which builds fallback textures and a default material, loads the
 * detail and shore-gravel images through AssetManager, and generates four procedural
 * normal/roughness pairs plus a material over them. It then hands every handle to a GameContext.
 * Textures are created on a PixelRecordingDevice, which journals each call and keeps the uploaded
 * pixels, so tests can check sizes, usages, texel bytes, and the order of creation and
 * destruction. Images come from a scratch assets directory filled by the fixture, and LogCapture
 * shows what is logged for missing or absent images. Per-town ground materials are replaced, not
 * edited, so earlier holders keep theirs.
 */
#include "game/render/GameRenderResources.h"

#include "engine/core/AssetManager.h"
#include "engine/core/TileableNormalMap.h"
#include "engine/ecs/Registry.h"
#include "game/world/TownTheme.h"
#include "tests/game/render/PixelRecordingDevice.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using rhi::Format;
using rhi::RecordingTexture;
using test::PixelRecordingDevice;

// Raw usage values as the recording device reports them: the first for the 1x1 textures, the
// second for the 128x128 procedural maps.
constexpr uint32_t kSampledNoMips = 12;
constexpr uint32_t kSampled = 4;
using vendrel::test::kTestImage;

// Every test places the same images (the decoded-image cache outlives a test): the detail normal map
// and two of the three shore-gravel images exist, the gravel roughness image does not.
class GameRenderResourcesTest : public ::testing::Test {
protected:
    // Images are placed before any texture is created so the asset manager can find them; the
    // ground a/b images serve the ground-material test.
    GameRenderResourcesTest()
    {
        scratch.placeTestData(kTestImage, kDetailNormalTexturePath);
        scratch.placeTestData(kTestImage, kShoreGravelDiffusePath);
        scratch.placeTestData(kTestImage, kShoreGravelNormalPath);
        scratch.placeTestData(kTestImage, kRainSplashRingTexturePath);
        scratch.placeTestData(kTestImage, "assets/textures/ground/a_diffuse.png");
        scratch.placeTestData(kTestImage, "assets/textures/ground/a_normal.png");
        scratch.placeTestData(kTestImage, "assets/textures/ground/b_diffuse.png");
    }

    void createAll()
    {
        // Defaults come before the procedural maps, which is the same order
        // ReleasedLastMemberFirst uses; its texture numbers depend on that order.
        resources.createDefaultTextures(&device, &assets);
        resources.createProceduralMaterials(&device);
    }

    std::vector<uint8_t> pixels(const std::shared_ptr<rhi::Texture>& texture)
    {
        return device.pixelsOf(texture.get());
    }

    uint8_t greenAt(const std::shared_ptr<rhi::Texture>& texture, int x, int y)
    {
        // Reads the green byte of texel (x, y) in a 128-pixel-wide RGBA8 image: (1, 0) is byte 5
        // and (0, 1) is byte 513. Each call fetches the whole pixel array.
        return device.pixelsOf(texture.get())[(static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 4 + 1];
    }

    // The name of the n-th texture this test makes (from 1): the device numbers its own swapchain
    // image too.
    std::string textureName(uint32_t n) const { return "T" + std::to_string(firstTexture + n - 1); }

    // Member order matters. device exists before firstTexture reads its journal counter and before
    // assets takes its address. resources, declared last, is destroyed first, so its handles are
    // dropped while the device and cache are still alive.
    test::ScratchAssetsDirectory scratch;
    PixelRecordingDevice device;
    // The journal's next texture number when the fixture is built; with firstTexture 2,
    // textureName(1) is T2.
    uint32_t firstTexture = device.recording.journal->nextTexture;
    core::AssetManager assets{&device};
    GameRenderResources resources;
};

// A town theme with only its three ground paths set; nothing else of it is read.
TownTheme groundTheme(const char* diffuse, const char* normal, const char* roughness)
{
    TownTheme theme;
    theme.groundDiffusePath = diffuse;
    theme.groundNormalPath = normal;
    theme.groundRoughnessPath = roughness;
    return theme;
}

TEST_F(GameRenderResourcesTest, AllSixteenHandlesStartEmpty)
{
    // Built without any create call, so all sixteen handles must be empty, while the context still
    // carries the three pointers given to it.
    const GameRenderResources fresh;
    ecs::Registry registry;
    const GameContext context = fresh.makeGameContext(registry, &device, &assets);
    EXPECT_FALSE(context.whiteTexture || context.flatNormalTexture || context.defaultRoughnessTexture ||
                 context.detailNormalTexture || context.defaultMaterial || context.groundMaterial ||
                 context.shoreGravelMaterial || context.proceduralMaterial || context.proceduralNormal1 ||
                 context.proceduralRoughness1 || context.proceduralNormal2 || context.proceduralRoughness2 ||
                 context.proceduralNormal3 || context.proceduralRoughness3 || context.proceduralNormal4 ||
                 context.proceduralRoughness4);
    EXPECT_EQ(context.registry, &registry);
    EXPECT_EQ(context.device, &device);
    EXPECT_EQ(context.assets, &assets);
}

TEST_F(GameRenderResourcesTest, SolidTextureIsOneTexelWithoutMipChain)
{
    // Creates one 1x1 texture and uploads its single texel with exactly one updateTexture call.
    const auto sky = GameRenderResources::createSolidTexture(&device, 135, 206, 235, 255);
    const RecordingTexture* recorded = PixelRecordingDevice::asRecorded(sky.get());
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->width, 1u);
    EXPECT_EQ(recorded->height, 1u);
    EXPECT_EQ(recorded->format, Format::RGBA8);
    EXPECT_EQ(static_cast<uint32_t>(recorded->usage), kSampledNoMips);
    EXPECT_EQ(recorded->samples, 1u);
    EXPECT_EQ(pixels(sky), (std::vector<uint8_t>{135, 206, 235, 255}));
    EXPECT_EQ(device.recording.callsStartingWith("updateTexture"),
              std::vector<std::string>{"updateTexture " + recorded->name + " 1x1"});
}

TEST_F(GameRenderResourcesTest, SolidTextureWithoutDeviceIsEmptyAndSilent)
{
    test::LogCapture log;
    // A null device gives an empty handle and logs nothing.
    EXPECT_FALSE(GameRenderResources::createSolidTexture(nullptr, 1, 2, 3, 4));
    EXPECT_EQ(log.all(), "");
}

TEST_F(GameRenderResourcesTest, FallbackTexturesHoldTheirColours)
{
    resources.createDefaultTextures(&device, &assets);
    // Flat normal is 128,128,255 and the roughness fallback is 0,255,0. Each is a single texel
    // with the no-mip usage.
    const struct {
        const char* member;
        std::shared_ptr<rhi::Texture> texture;
        std::vector<uint8_t> texel;
    } cases[] = {
        {"whiteTexture", resources.whiteTexture, {255, 255, 255, 255}},
        {"flatNormalTexture", resources.flatNormalTexture, {128, 128, 255, 255}},
        {"defaultRoughnessTexture", resources.defaultRoughnessTexture, {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const RecordingTexture* recorded = PixelRecordingDevice::asRecorded(c.texture.get());
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->width * recorded->height, 1u);
        EXPECT_EQ(static_cast<uint32_t>(recorded->usage), kSampledNoMips);
        EXPECT_EQ(pixels(c.texture), c.texel);
    }
}

TEST_F(GameRenderResourcesTest, DefaultMaterialUsesTheFallbacks)
{
    resources.createDefaultTextures(&device, &assets);
    ASSERT_TRUE(resources.defaultMaterial);
    // Exactly three slots, each holding the same object as the matching fallback handle.
    const auto& slots = resources.defaultMaterial->textures;
    EXPECT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots.at("diffuse"), resources.whiteTexture);
    EXPECT_EQ(slots.at("normal"), resources.flatNormalTexture);
    EXPECT_EQ(slots.at("roughness"), resources.defaultRoughnessTexture);
}

TEST_F(GameRenderResourcesTest, ImagesComeFromTheAssetCacheAndAMissingOneLeavesItsSlotEmpty)
{
    test::LogCapture log;
    resources.createDefaultTextures(&device, &assets);

    ASSERT_TRUE(resources.detailNormalTexture);
    // The handle is the same one the asset cache returns for the path, so the image is shared, not
    // loaded a second time.
    EXPECT_EQ(resources.detailNormalTexture, assets.getTexture(kDetailNormalTexturePath));

    ASSERT_TRUE(resources.shoreGravelMaterial);
    const auto& gravel = resources.shoreGravelMaterial->textures;
    // The missing roughness image still has its slot, holding an empty handle, and its load
    // failure is logged as an error.
    ASSERT_EQ(gravel.size(), 3u);
    EXPECT_EQ(gravel.at("diffuse"), assets.getTexture(kShoreGravelDiffusePath));
    EXPECT_EQ(gravel.at("normal"), assets.getTexture(kShoreGravelNormalPath));
    EXPECT_TRUE(gravel.at("diffuse"));
    // Diffuse and normal are distinct objects even though both files hold the same test image,
    // because the cache keys them by path.
    EXPECT_NE(gravel.at("diffuse"), gravel.at("normal"));
    EXPECT_FALSE(gravel.at("roughness"));
    EXPECT_TRUE(log.hasError(std::string("Failed to load texture: ") + kShoreGravelRoughnessPath));
}

TEST_F(GameRenderResourcesTest, CreatingAgainReplacesTheHandles)
{
    resources.createDefaultTextures(&device, &assets);
    // Weak pointers watch the first handles without keeping them alive.
    const std::weak_ptr<rhi::Texture> firstWhite = resources.whiteTexture;
    const std::weak_ptr<rhi::Material> firstMaterial = resources.defaultMaterial;
    resources.createDefaultTextures(&device, &assets);
    // Expiry shows that resources held the only references and that the second call dropped them;
    // the new material points at the new white texture.
    EXPECT_TRUE(firstWhite.expired());
    EXPECT_TRUE(firstMaterial.expired());
    EXPECT_EQ(resources.defaultMaterial->textures.at("diffuse"), resources.whiteTexture);
}

// Settings for one procedural pair, as passed to generateTileableNormalMap, plus the expected
// green range of its roughness map.
struct ProceduralCase {
    int pair;
    int cells;
    int octaves;
    float strength;
    uint32_t seed;
    uint8_t greenLow;
    uint8_t greenHigh;
    // Green at (0, 0), (1, 0), (0, 1), (127, 127), (64, 64).
    uint8_t green[5];
};

// Pairs 1 to 4 in order. The exact greens pin the current roughness output, so any change to that
// noise needs them rewritten.
constexpr ProceduralCase kProceduralCases[] = {
    {1, 8, 3, 4.0f, 2000, 153, 216, {194, 193, 194, 194, 170}},
    {2, 10, 3, 5.0f, 3000, 191, 242, {234, 233, 232, 234, 206}},
    {3, 6, 2, 2.0f, 4000, 102, 153, {111, 111, 111, 111, 122}},
    {4, 12, 2, 1.5f, 5000, 127, 165, {145, 145, 145, 144, 132}},
};

class ProceduralMapsTest : public GameRenderResourcesTest {
protected:
    // Only the procedural maps are made here, so the test's textures 1 to 9 are the eight maps and
    // the grey texel.
    ProceduralMapsTest() { resources.createProceduralMaterials(&device); }

    std::shared_ptr<rhi::Texture> normalOf(int pair) const
    {
        const std::shared_ptr<rhi::Texture>* maps[] = {&resources.proceduralNormal1, &resources.proceduralNormal2,
                                                       &resources.proceduralNormal3, &resources.proceduralNormal4};
        // pair must be 1 to 4; it is mapped to array index pair - 1.
        return *maps[pair - 1];
    }
    std::shared_ptr<rhi::Texture> roughnessOf(int pair) const
    {
        const std::shared_ptr<rhi::Texture>* maps[] = {&resources.proceduralRoughness1,
                                                       &resources.proceduralRoughness2,
                                                       &resources.proceduralRoughness3,
                                                       &resources.proceduralRoughness4};
        return *maps[pair - 1];
    }
};

TEST_F(ProceduralMapsTest, EightMapsOf128SquareWithMipChainsThenTheDiffuseTexel)
{
    const std::vector<std::string> created = device.recording.callsStartingWith("createTexture");
    // Eight mip-chained 128x128 maps, then the 1x1 grey diffuse of the procedural material.
    ASSERT_EQ(created.size(), 9u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(created[i], "createTexture " + textureName(static_cast<uint32_t>(i + 1)) + " 128x128 RGBA8 usage=" +
                                  std::to_string(kSampled) + " samples=1");
    }
    EXPECT_EQ(created[8], "createTexture " + textureName(9) + " 1x1 RGBA8 usage=" + std::to_string(kSampledNoMips) + " samples=1");
    // Made pair by pair, the normal map first.
    for (const ProceduralCase& c : kProceduralCases) {
        // Pair p's normal map is texture 2p - 1 and its roughness map is 2p: pair 3 gets textures
        // 5 and 6.
        EXPECT_EQ(PixelRecordingDevice::asRecorded(normalOf(c.pair).get())->name, textureName(2 * c.pair - 1));
        EXPECT_EQ(PixelRecordingDevice::asRecorded(roughnessOf(c.pair).get())->name, textureName(2 * c.pair));
    }
}

TEST_F(ProceduralMapsTest, NormalMapsComeFromTheTileableGeneratorWithEachPairsSettings)
{
    for (const ProceduralCase& c : kProceduralCases) {
        SCOPED_TRACE(c.pair);
        // The uploaded bytes must equal a fresh generator call with size 128 and the pair's cells,
        // octaves, strength and seed.
        EXPECT_EQ(pixels(normalOf(c.pair)),
                  core::generateTileableNormalMap(128, c.cells, c.octaves, c.strength, c.seed));
    }
    // The settings differ per pair, so the maps do too.
    EXPECT_NE(pixels(normalOf(1)), pixels(normalOf(2)));
    EXPECT_NE(pixels(normalOf(3)), pixels(normalOf(4)));
}

TEST_F(ProceduralMapsTest, RoughnessGreenAtKnownTexels)
{
    const int points[5][2] = {{0, 0}, {1, 0}, {0, 1}, {127, 127}, {64, 64}};
    for (const ProceduralCase& c : kProceduralCases) {
        for (int p = 0; p < 5; ++p) {
            SCOPED_TRACE("pair " + std::to_string(c.pair) + " texel " + std::to_string(points[p][0]) + "," +
                         std::to_string(points[p][1]));
            // Exact greens at fixed texels catch any change in the roughness noise that still
            // stays within range.
            EXPECT_EQ(greenAt(roughnessOf(c.pair), points[p][0], points[p][1]), c.green[p]);
        }
    }
}

TEST_F(ProceduralMapsTest, RoughnessTexelsKeepMetallicZeroAndStayInTheirRange)
{
    for (const ProceduralCase& c : kProceduralCases) {
        SCOPED_TRACE(c.pair);
        const std::vector<uint8_t> map = pixels(roughnessOf(c.pair));
        ASSERT_EQ(map.size(), 128u * 128u * 4u);
        uint8_t lowest = 255;
        uint8_t highest = 0;
        bool channelsRight = true;
        for (size_t i = 0; i < map.size(); i += 4) {
            // Red, blue and alpha must be 0, 0 and 255 in every texel; only green varies.
            channelsRight = channelsRight && map[i] == 0 && map[i + 2] == 0 && map[i + 3] == 255;
            lowest = std::min(lowest, map[i + 1]);
            highest = std::max(highest, map[i + 1]);
        }
        EXPECT_TRUE(channelsRight);
        // For pair 1 green must stay within 153 to 216, and the spread check below then needs more
        // than 63 / 4 = 15 in integer division.
        EXPECT_GE(lowest, c.greenLow);
        EXPECT_LE(highest, c.greenHigh);
        // The noise spans a good part of the range rather than sitting at one value.
        EXPECT_GT(highest - lowest, (c.greenHigh - c.greenLow) / 4);
    }
}

TEST_F(ProceduralMapsTest, RoughnessMapsTileWithoutASeam)
{
    for (const ProceduralCase& c : kProceduralCases) {
        SCOPED_TRACE(c.pair);
        const auto map = roughnessOf(c.pair);
        int seamStep = 0;
        int interiorStep = 0;
        for (int i = 0; i < 128; ++i) {
            seamStep = std::max(seamStep, std::abs(greenAt(map, 127, i) - greenAt(map, 0, i)));
            seamStep = std::max(seamStep, std::abs(greenAt(map, i, 127) - greenAt(map, i, 0)));
            interiorStep = std::max(interiorStep, std::abs(greenAt(map, 64, i) - greenAt(map, 63, i)));
            interiorStep = std::max(interiorStep, std::abs(greenAt(map, i, 64) - greenAt(map, i, 63)));
        }
        // Across the wrap the map steps no more than between two inner neighbours.
        EXPECT_LE(seamStep, std::max(interiorStep, 2));
    }
}

TEST_F(ProceduralMapsTest, ProceduralMaterialUsesPairFourOverAGreyTexel)
{
    ASSERT_TRUE(resources.proceduralMaterial);
    const auto& slots = resources.proceduralMaterial->textures;
    ASSERT_EQ(slots.size(), 3u);
    // The diffuse is a grey texel made together with the procedural material, not one of the
    // fallbacks.
    EXPECT_EQ(pixels(slots.at("diffuse")), (std::vector<uint8_t>{140, 140, 145, 255}));
    EXPECT_EQ(slots.at("normal"), resources.proceduralNormal4);
    EXPECT_EQ(slots.at("roughness"), resources.proceduralRoughness4);
}

TEST_F(GameRenderResourcesTest, ProceduralMapsWithoutDeviceAreSilentAndLeftEmpty)
{
    test::LogCapture log;
    // Without a device nothing is made and nothing is logged.
    resources.createProceduralMaterials(nullptr);
    EXPECT_EQ(log.all(), "");
    EXPECT_FALSE(resources.proceduralMaterial);
    EXPECT_FALSE(resources.proceduralRoughness1);
}

TEST_F(GameRenderResourcesTest, ContextSharesEveryHandle)
{
    createAll();
    ecs::Registry registry;
    // The context copies each shared handle, so the white texture's count rises by exactly one.
    const long whiteUses = resources.whiteTexture.use_count();
    const GameContext context = resources.makeGameContext(registry, &device, &assets);
    EXPECT_EQ(resources.whiteTexture.use_count(), whiteUses + 1);
    EXPECT_EQ(context.whiteTexture, resources.whiteTexture);
    EXPECT_EQ(context.flatNormalTexture, resources.flatNormalTexture);
    EXPECT_EQ(context.defaultRoughnessTexture, resources.defaultRoughnessTexture);
    EXPECT_EQ(context.detailNormalTexture, resources.detailNormalTexture);
    EXPECT_EQ(context.defaultMaterial, resources.defaultMaterial);
    EXPECT_FALSE(context.groundMaterial) << "no town spawned yet";
    EXPECT_EQ(context.shoreGravelMaterial, resources.shoreGravelMaterial);
    EXPECT_EQ(context.proceduralMaterial, resources.proceduralMaterial);
    EXPECT_EQ(context.proceduralNormal1, resources.proceduralNormal1);
    EXPECT_EQ(context.proceduralRoughness1, resources.proceduralRoughness1);
    EXPECT_EQ(context.proceduralNormal2, resources.proceduralNormal2);
    EXPECT_EQ(context.proceduralRoughness2, resources.proceduralRoughness2);
    EXPECT_EQ(context.proceduralNormal3, resources.proceduralNormal3);
    EXPECT_EQ(context.proceduralRoughness3, resources.proceduralRoughness3);
    EXPECT_EQ(context.proceduralNormal4, resources.proceduralNormal4);
    EXPECT_EQ(context.proceduralRoughness4, resources.proceduralRoughness4);
}

TEST_F(GameRenderResourcesTest, GroundMaterialFollowsTheTownAndEarlierHoldersKeepTheirs)
{
    test::LogCapture log;
    createAll();
    ecs::Registry registry;
    GameContext context = resources.makeGameContext(registry, &device, &assets);

    const TownTheme first = groundTheme("assets/textures/ground/a_diffuse.png", "assets/textures/ground/a_normal.png",
                                        "assets/textures/ground/missing_roughness.png");
    // Sets resources.groundMaterial and writes it into the passed context; contexts made later
    // pick it up as well.
    resources.updateGroundMaterialForTheme(context, first);
    const std::shared_ptr<rhi::Material> firstGround = resources.groundMaterial;
    ASSERT_TRUE(firstGround);
    EXPECT_EQ(context.groundMaterial, firstGround);
    EXPECT_EQ(resources.makeGameContext(registry, &device, &assets).groundMaterial, firstGround);
    // Four slots: the three theme images plus the shared detail normal map. The missing roughness
    // path leaves an empty slot and logs an error.
    EXPECT_EQ(firstGround->textures.size(), 4u);
    EXPECT_EQ(firstGround->textures.at("diffuse"), assets.getTexture(first.groundDiffusePath));
    EXPECT_EQ(firstGround->textures.at("normal"), assets.getTexture(first.groundNormalPath));
    EXPECT_FALSE(firstGround->textures.at("roughness"));
    EXPECT_TRUE(log.hasError("Failed to load texture: assets/textures/ground/missing_roughness.png"));
    EXPECT_EQ(firstGround->textures.at("detailNormal"), resources.detailNormalTexture);

    // An empty path and a null path give empty slots without any load failure being logged.
    const TownTheme second = groundTheme("assets/textures/ground/b_diffuse.png", "", nullptr);
    resources.updateGroundMaterialForTheme(context, second);
    // A new material replaces the old one instead of editing it, so firstGround keeps its images.
    EXPECT_NE(resources.groundMaterial, firstGround);
    EXPECT_EQ(context.groundMaterial, resources.groundMaterial);
    EXPECT_EQ(resources.groundMaterial->textures.at("diffuse"), assets.getTexture(second.groundDiffusePath));
    EXPECT_FALSE(resources.groundMaterial->textures.at("normal"));
    EXPECT_FALSE(resources.groundMaterial->textures.at("roughness"));
    EXPECT_FALSE(log.has("Failed to load texture:  ")) << "an absent path is not a failed load";
    // Whoever took the first ground still draws the first town's images.
    EXPECT_EQ(firstGround->textures.at("diffuse"), assets.getTexture(first.groundDiffusePath));
}

TEST_F(GameRenderResourcesTest, RainSplashRingMaterialIsNewEachTimeAndNotKept)
{
    createAll();
    // Each call builds a new material that resources does not keep; use_count 1 means only the
    // caller holds it.
    const auto one = resources.makeRainSplashRingMaterial(&assets);
    const auto two = resources.makeRainSplashRingMaterial(&assets);
    ASSERT_TRUE(one);
    EXPECT_NE(one, two);
    EXPECT_EQ(one.use_count(), 1);
    ASSERT_EQ(one->textures.size(), 3u);
    // Diffuse comes from the asset cache, while normal and roughness reuse the fallbacks, so
    // createDefaultTextures must run first.
    EXPECT_EQ(one->textures.at("diffuse"), assets.getTexture(kRainSplashRingTexturePath));
    EXPECT_TRUE(one->textures.at("diffuse"));
    EXPECT_EQ(one->textures.at("normal"), resources.flatNormalTexture);
    EXPECT_EQ(one->textures.at("roughness"), resources.defaultRoughnessTexture);
}

TEST_F(GameRenderResourcesTest, ReleasedLastMemberFirst)
{
    {
        GameRenderResources local;
        local.createDefaultTextures(&device, &assets);
        local.createProceduralMaterials(&device);
        // The journal is cleared after creation, so only the calls made while local is destroyed
        // remain.
        device.recording.journal->calls.clear();
    }
    const std::vector<std::string> destroyed = device.recording.callsStartingWith("destroy T");
    // Index in the destroy list; a texture that is never destroyed gets destroyed.size().
    const auto position = [&](uint32_t n) {
        return std::find(destroyed.begin(), destroyed.end(), "destroy " + textureName(n)) - destroyed.begin();
    };
    // 1..3 the fallbacks; 4..6 the detail map and two gravel images, which the asset cache keeps;
    // 7..14 the procedural maps pair by pair; 15 the grey texel. Pair 4 and the grey texel go with the
    // procedural material; the fallbacks outlive the default material that shares them.
    const std::vector<uint32_t> order = {12, 11, 10, 9, 8, 7, 3, 2, 1};
    // Procedural maps 12 down to 7 must be released before the fallbacks 3, 2, 1, each group in
    // reverse creation order.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        EXPECT_LT(position(order[i]), position(order[i + 1])) << order[i] << " before " << order[i + 1];
    }
    // Pair 4 and the grey texel go when the procedural material is released: after map 7 and
    // before fallback 3.
    for (const uint32_t withMaterial : {13u, 14u, 15u}) {
        EXPECT_GT(position(withMaterial), position(7)) << withMaterial;
        EXPECT_LT(position(withMaterial), position(3)) << withMaterial;
    }
    for (const uint32_t cached : {4u, 5u, 6u}) {
        // A position equal to the list size means the texture was never destroyed, because the
        // asset cache still holds it.
        EXPECT_EQ(position(cached), static_cast<long>(destroyed.size())) << cached << " is held by the asset cache";
    }
}

} // namespace
} // namespace vendrel::quoravel

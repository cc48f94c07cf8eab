// Bloom, composite and colour grade on the Vulkan device (lavapipe under the test's own Xvfb), read
// back from the window: the graded clear colour of an empty scene, and the bloom's orientation against
// the scene. Colours are compared with margins: lavapipe's output depends on the CPU's SIMD width.

#include "engine/core/MeshData.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Device.h"
#include "tests/engine/rhi/support/RealDeviceSuite.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::test {
namespace {


struct Rgb {
    float r = 0, g = 0, b = 0;
    float luminance() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A grade that leaves every colour as it is.
constexpr renderer::ColorGradeParams kNeutralGrade{
    {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};

// The scene pass's clear colour in 8-bit units.
constexpr Rgb kClear{0.35f * 255.0f, 0.45f * 255.0f, 0.6f * 255.0f};

class PostRealFrameTest : public RealDeviceSuite<160, 120> {
protected:
    void SetUp() override
    {
        ASSERT_NE(device, nullptr) << "no X display or no Vulkan device";
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        ASSERT_NE(assets, nullptr);
        log = std::make_unique<LogCapture>();
        renderer = std::make_unique<renderer::ForwardRenderer>(device, std::string(assets) + "/shaders");
        renderer->init();
        ASSERT_NE(renderer->gpu.compositePipeline, nullptr);
        ASSERT_NE(renderer->gpu.bloomBrightPipeline, nullptr);
        ASSERT_NE(renderer->gpu.bloomBlurHPipeline, nullptr);
        ASSERT_NE(renderer->gpu.bloomBlurVPipeline, nullptr);
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::SkinnedMesh>();
        registry.registerComponent<ecs::Camera>();
        registry.registerComponent<ecs::Light>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
    }

    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            frame(); // let the device retire what this test's objects used
        }
        renderer.reset();
        EXPECT_FALSE(log->hasError("Vulkan validation: ")) << "validation reported an error";
        EXPECT_FALSE(log->hasWarn("Vulkan validation: ")) << "validation reported a warning";
        EXPECT_FALSE(log->hasError("Vulkan RHI:"));
        log.reset();
    }

    void frame()
    {
        rhi::Texture* swapchain = device->acquireNextSwapchainTexture();
        renderer->render(registry, swapchain, kWidth, kHeight, 1.0f, 0.5f, 0.0f, 0.0f);
    }

    // Frames until the presented picture has settled in the window.
    void frames()
    {
        for (int i = 0; i < 3; ++i) {
            frame();
        }
    }

    static Rgb pixel(uint32_t x, uint32_t y)
    {
        uint8_t rgb[3] = {0, 0, 0};
        EXPECT_TRUE(window->readPixel(x, y, rgb)) << x << "," << y;
        return Rgb{static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2])};
    }

    // The window pixel where a world point lands (the presented picture is upright).
    void project(const core::Vec3& p, uint32_t& x, uint32_t& y)
    {
        const renderer::FrameCamera camera = renderer->resolveCamera(registry, kWidth, kHeight);
        const core::Vec4 clip = (camera.projection * camera.view) * core::Vec4{p.x, p.y, p.z, 1.0f};
        x = static_cast<uint32_t>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        y = static_cast<uint32_t>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    }

    std::shared_ptr<rhi::Texture> texture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const uint8_t pixels[4] = {r, g, b, a};
        std::shared_ptr<rhi::Texture> t(device->createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        device->updateTexture(t.get(), pixels, 1, 1);
        return t;
    }

    std::unique_ptr<LogCapture> log;
    ecs::Registry registry;
    std::unique_ptr<renderer::ForwardRenderer> renderer;
};


void expectNear(const Rgb& actual, const Rgb& expected, float margin, const char* where)
{
    EXPECT_NEAR(actual.r, expected.r, margin) << where << ": " << actual << " against " << expected;
    EXPECT_NEAR(actual.g, expected.g, margin) << where << ": " << actual << " against " << expected;
    EXPECT_NEAR(actual.b, expected.b, margin) << where << ": " << actual << " against " << expected;
}

// An empty scene is the scene pass's clear colour, through the grade, everywhere on the window.
TEST_F(PostRealFrameTest, EmptySceneShowsTheGradedClearColour)
{
    auto withSaturationContrastExposure = [](float saturation, float contrast, float exposure) {
        renderer::ColorGradeParams grade = kNeutralGrade;
        grade.saturationContrastExposureVignette = {saturation, contrast, exposure, 0.0f};
        return grade;
    };
    renderer::ColorGradeParams boosted = kNeutralGrade;
    boosted.extraConfig.x = 2.0f; // the global exposure boost, last vec4 of the block
    const float grey = 0.2126f * kClear.r + 0.7152f * kClear.g + 0.0722f * kClear.b;
    // An exposure of 2 doubles the darks but rolls off towards white, which it keeps: c x 2 / (1 + c).
    const auto exposed = [](float c) { return 255.0f * (c / 255.0f) * 2.0f / (1.0f + c / 255.0f); };
    const Rgb exposedClear{exposed(kClear.r), exposed(kClear.g), exposed(kClear.b)};

    struct Case {
        const char* name;
        renderer::ColorGradeParams grade;
        Rgb expected;
    };
    const Case cases[] = {
        {"neutral", kNeutralGrade, kClear},
        {"exposure 2", withSaturationContrastExposure(1.0f, 1.0f, 2.0f), exposedClear},
        {"exposure boost 2", boosted, exposedClear},
        {"contrast 2 around mid grey", withSaturationContrastExposure(1.0f, 2.0f, 1.0f), {51.0f, 102.0f, 178.5f}},
        {"saturation 0", withSaturationContrastExposure(0.0f, 1.0f, 1.0f), {grey, grey, grey}},
    };
    renderer->bloomEnabled = false; // the clear colour alone
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->setColorGradeOverride(c.grade);
        frames();
        expectNear(pixel(kWidth / 2, kHeight / 2), c.expected, 4.0f, "centre");
        expectNear(pixel(4, 4), c.expected, 4.0f, "top left");
        expectNear(pixel(kWidth - 5, kHeight - 5), c.expected, 4.0f, "bottom right");
    }
}

// A preset chosen after an override reaches the composite, and a vignette darkens the corners but
// leaves the centre alone.
TEST_F(PostRealFrameTest, PresetAfterOverrideAndVignette)
{
    renderer->bloomEnabled = false;
    renderer->setColorGradeOverride(kNeutralGrade);
    frames();
    const Rgb neutral = pixel(kWidth / 2, kHeight / 2);
    renderer->setColorGradePreset(2); // teal and orange: a strong cast on this blue-grey
    frames();
    const Rgb preset = pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(std::fabs(preset.r - neutral.r) + std::fabs(preset.g - neutral.g) + std::fabs(preset.b - neutral.b),
              15.0f)
        << neutral << " -> " << preset;

    renderer::ColorGradeParams vignette = kNeutralGrade;
    vignette.saturationContrastExposureVignette.w = 1.0f;
    renderer->setColorGradeOverride(vignette);
    frames();
    expectNear(pixel(kWidth / 2, kHeight / 2), kClear, 4.0f, "centre");
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{1, 1}, {kWidth - 2, 1}, {1, kHeight - 2},
                               {kWidth - 2, kHeight - 2}}) {
        EXPECT_LT(pixel(x, y).luminance(), kClear.luminance() * 0.5f) << x << "," << y;
    }
}

// A white block in the scene colour target, off centre in both directions. Off-screen targets hold
// the picture bottom row first, so the composite shows the block's rows flipped: row 0 at the
// window's bottom. The glow around it must stand where the block stands, not where its mirror image
// would be.
TEST_F(PostRealFrameTest, BloomOfAnUploadedBrightBlockSurroundsTheBlock)
{
    renderer->setColorGradeOverride(kNeutralGrade);
    renderer->bloomEnabled = true;
    frame(); // creates the targets
    ASSERT_NE(renderer->gpu.sceneColorTarget, nullptr);

    // Rows 16..35 and columns 24..51 of the target: bottom left on the window.
    constexpr uint32_t kRow0 = 16, kRow1 = 36, kCol0 = 24, kCol1 = 52;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    for (uint32_t row = 0; row < kHeight; ++row) {
        for (uint32_t col = 0; col < kWidth; ++col) {
            const bool bright = row >= kRow0 && row < kRow1 && col >= kCol0 && col < kCol1;
            uint8_t* texel = &pixels[(static_cast<size_t>(row) * kWidth + col) * 4];
            texel[0] = texel[1] = texel[2] = bright ? 255 : 0; // BGRA
            texel[3] = 255;
        }
    }
    device->updateTexture(renderer->gpu.sceneColorTarget.get(), pixels.data(), kWidth, kHeight);
    // Bloom and composite alone: a scene pass would paint over the uploaded picture.
    for (int i = 0; i < 3; ++i) {
        rhi::Texture* swapchain = device->acquireNextSwapchainTexture();
        ASSERT_NE(swapchain, nullptr);
        rhi::CommandBuffer* commands = device->createCommandBuffer();
        renderer->renderBloom(commands, swapchain);
        device->submitAndPresent(commands);
    }

    auto windowRow = [](uint32_t targetRow) { return kHeight - 1 - targetRow; };
    const uint32_t centreX = (kCol0 + kCol1) / 2;
    const uint32_t centreY = windowRow((kRow0 + kRow1) / 2);
    EXPECT_GT(pixel(centreX, centreY).luminance(), 240.0f) << "the block lies bottom left";
    EXPECT_LT(pixel(centreX, kHeight - 1 - centreY).luminance(), 3.0f) << "nothing at its vertical mirror";

    // Three pixels outside each edge of the block.
    struct Probe {
        const char* side;
        uint32_t x, y;
    };
    const Probe probes[] = {
        {"above", centreX, windowRow(kRow1 - 1) - 3},
        {"below", centreX, windowRow(kRow0) + 3},
        {"left", kCol0 - 3, centreY},
        {"right", kCol1 + 2, centreY},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.side);
        const Rgb glow = pixel(probe.x, probe.y);
        EXPECT_GT(glow.luminance(), 15.0f) << "glow beside the block";
        EXPECT_LT(glow.luminance(), 200.0f) << "the probe lies outside the block";
        EXPECT_LT(pixel(probe.x, kHeight - 1 - probe.y).luminance(), 3.0f) << "no glow at the vertical mirror";
        EXPECT_LT(pixel(kWidth - 1 - probe.x, probe.y).luminance(), 3.0f) << "no glow at the horizontal mirror";
    }
}

// The glow is the nine-tap Gaussian (weights 0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216 along
// each axis of the half-size bloom image, wrapping at the edges) of the bright pass's picture. White
// lines, a block and a single texel, each aligned to whole bloom texels, go through bright pass, blur
// and a neutral composite; every black scene pixel must show 0.6 x the blurred picture, rounded to
// 8 bits between the passes and upsampled bilinearly, within a few levels of lavapipe's filtering.
TEST_F(PostRealFrameTest, BloomGlowIsTheNineTapGaussianOfTheBrightPicture)
{
    renderer->setColorGradeOverride(kNeutralGrade);
    renderer->bloomEnabled = true;
    frame(); // creates the targets
    ASSERT_NE(renderer->gpu.sceneColorTarget, nullptr);
    constexpr int kBloomWidth = int(kWidth / 2), kBloomHeight = int(kHeight / 2);
    ASSERT_EQ(renderer->gpu.bloomWidth, uint32_t(kBloomWidth));
    ASSERT_EQ(renderer->gpu.bloomHeight, uint32_t(kBloomHeight));

    // The bright picture in bloom texels, rows in the target's order (row 0 at the window's bottom).
    std::vector<float> bright(size_t(kBloomWidth) * kBloomHeight, 0.0f);
    const auto at = [&](std::vector<float>& image, int x, int y) -> float& {
        x = ((x % kBloomWidth) + kBloomWidth) % kBloomWidth;
        y = ((y % kBloomHeight) + kBloomHeight) % kBloomHeight;
        return image[size_t(y) * kBloomWidth + x];
    };
    for (int y = 0; y < kBloomHeight; ++y) {
        at(bright, 20, y) = 1.0f;
    }
    for (int x = 0; x < kBloomWidth; ++x) {
        at(bright, x, 40) = 1.0f;
    }
    for (int y = 10; y < 13; ++y) {
        for (int x = 50; x < 53; ++x) {
            at(bright, x, y) = 1.0f;
        }
    }
    at(bright, 65, 25) = 1.0f;

    std::vector<uint8_t> scene(size_t(kWidth) * kHeight * 4, 0);
    for (uint32_t row = 0; row < kHeight; ++row) {
        for (uint32_t col = 0; col < kWidth; ++col) {
            uint8_t* texel = &scene[(size_t(row) * kWidth + col) * 4];
            texel[0] = texel[1] = texel[2] = at(bright, int(col / 2), int(row / 2)) > 0.0f ? 255 : 0; // BGRA
            texel[3] = 255;
        }
    }
    device->updateTexture(renderer->gpu.sceneColorTarget.get(), scene.data(), kWidth, kHeight);
    for (int i = 0; i < 3; ++i) {
        rhi::Texture* swapchain = device->acquireNextSwapchainTexture();
        ASSERT_NE(swapchain, nullptr);
        rhi::CommandBuffer* commands = device->createCommandBuffer();
        renderer->renderBloom(commands, swapchain);
        device->submitAndPresent(commands);
    }

    constexpr float kWeights[5] = {0.227027f, 0.1945946f, 0.1216216f, 0.054054f, 0.016216f};
    const auto blur = [&](std::vector<float>& image, int dx, int dy) {
        std::vector<float> out(image.size());
        for (int y = 0; y < kBloomHeight; ++y) {
            for (int x = 0; x < kBloomWidth; ++x) {
                float sum = kWeights[0] * at(image, x, y);
                for (int i = 1; i < 5; ++i) {
                    sum += kWeights[i] * (at(image, x + i * dx, y + i * dy) + at(image, x - i * dx, y - i * dy));
                }
                out[size_t(y) * kBloomWidth + x] = std::round(sum * 255.0f) / 255.0f; // an 8-bit target
            }
        }
        image = std::move(out);
    };
    std::vector<float> glow = bright;
    blur(glow, 1, 0);
    blur(glow, 0, 1);

    std::vector<uint8_t> rgb;
    ASSERT_TRUE(window->readRegion(0, 0, kWidth, kHeight, rgb));
    ASSERT_EQ(rgb.size(), size_t(kWidth) * kHeight * 3);
    float largest = 0.0f, brightest = 0.0f;
    int compared = 0, wrong = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        const uint32_t row = kHeight - 1 - y;
        for (uint32_t x = 0; x < kWidth; ++x) {
            if (scene[(size_t(row) * kWidth + x) * 4] != 0) {
                continue; // the white scene itself
            }
            // Pixel centres of the full-size picture fall a quarter texel off the bloom's.
            const float u = float(x) * 0.5f - 0.25f, v = float(row) * 0.5f - 0.25f;
            const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
            const float tx = u - float(x0), ty = v - float(y0);
            const float upsampled =
                (at(glow, x0, y0) * (1.0f - tx) + at(glow, x0 + 1, y0) * tx) * (1.0f - ty) +
                (at(glow, x0, y0 + 1) * (1.0f - tx) + at(glow, x0 + 1, y0 + 1) * tx) * ty;
            const float expected = 0.6f * 255.0f * upsampled;
            const uint8_t* shown = &rgb[(size_t(y) * kWidth + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const float difference = std::fabs(float(shown[c]) - expected);
                largest = std::max(largest, difference);
                if (difference > 3.0f && wrong++ < 8) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << int(shown[c])
                                  << " against " << expected;
                }
            }
            brightest = std::max(brightest, expected);
            ++compared;
        }
    }
    std::printf("glow against the nine-tap Gaussian: %d pixels, largest difference %.2f levels\n", compared, largest);
    EXPECT_EQ(wrong, 0) << "largest difference " << largest;
    EXPECT_GT(brightest, 50.0f) << "the pattern must glow well above the tolerance";
    EXPECT_GT(compared, int(kWidth * kHeight * 3 / 4));
}

// Flat fields through bright pass, blur and composite under the towns' grade and every preset. Two
// light colours must stay apart in luminance (a modal's header band and its title; a light grey and
// white), and white must stay white: the exposure rolls off into white instead of clipping everything
// above a level, and the bloom only takes what is nearly white.
TEST_F(PostRealFrameTest, FlatFieldsOfLightColoursStayApartAndWhiteStaysWhite)
{
    renderer->bloomEnabled = true;
    frame(); // creates the targets
    ASSERT_NE(renderer->gpu.sceneColorTarget, nullptr);
    const auto flatField = [&](const Rgb& colour) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<uint8_t>(colour.b); // BGRA
            pixels[i + 1] = static_cast<uint8_t>(colour.g);
            pixels[i + 2] = static_cast<uint8_t>(colour.r);
            pixels[i + 3] = 255;
        }
        device->updateTexture(renderer->gpu.sceneColorTarget.get(), pixels.data(), kWidth, kHeight);
        for (int i = 0; i < 3; ++i) {
            rhi::Texture* swapchain = device->acquireNextSwapchainTexture();
            EXPECT_NE(swapchain, nullptr);
            rhi::CommandBuffer* commands = device->createCommandBuffer();
            renderer->renderBloom(commands, swapchain);
            device->submitAndPresent(commands);
        }
        return pixel(kWidth / 2, kHeight / 2);
    };

    const Rgb headerBand{196.0f, 154.0f, 92.0f};
    const Rgb headerTitle{246.0f, 213.0f, 122.0f};
    const Rgb lightGrey{217.0f, 217.0f, 217.0f};
    const Rgb white{255.0f, 255.0f, 255.0f};
    struct Grade {
        const char* name;
        int preset; // -1: the override below
        renderer::ColorGradeParams params;
    };
    const Grade grades[] = {
        {"town grade", -1, renderer::kDefaultColorGradeParams},
        {"natural balanced", 0, {}},
        {"warm tropical", 1, {}},
        {"teal orange", 2, {}},
        {"muted vintage", 3, {}},
    };
    for (const Grade& grade : grades) {
        SCOPED_TRACE(grade.name);
        if (grade.preset < 0) {
            renderer->setColorGradeOverride(grade.params);
        } else {
            renderer->setColorGradeOverride(kNeutralGrade);
            renderer->setColorGradePreset(grade.preset);
        }
        const Rgb band = flatField(headerBand);
        const Rgb title = flatField(headerTitle);
        const Rgb grey = flatField(lightGrey);
        const Rgb top = flatField(white);
        std::printf("%-16s band %5.1f title %5.1f grey %5.1f white %5.1f (luminance)\n", grade.name, band.luminance(),
                    title.luminance(), grey.luminance(), top.luminance());
        EXPECT_GT(title.luminance() - band.luminance(), 20.0f) << "band " << band << ", title " << title;
        EXPECT_GT(top.luminance() - grey.luminance(), 8.0f) << "grey " << grey << ", white " << top;
        EXPECT_GT(top.luminance(), 235.0f) << "white " << top;
    }
}

// A white unlit quad drawn by the scene pass up and left of the picture's centre: with bloom on it
// gains a glow around it, and the picture's mirror points only gain the clear colour's faint glow.
TEST_F(PostRealFrameTest, BloomOfADrawnBrightQuadLiesOnTheQuadsSide)
{
    // Camera at the origin looking east (+x); +z is right on the screen, +y up.
    const ecs::Entity camera = registry.createEntity();
    registry.addComponent(camera, ecs::Camera{});
    registry.addComponent(camera, ecs::Transform{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    const ecs::Entity sun = registry.createEntity();
    registry.addComponent(sun, ecs::Light{{1, 1, 1}, 1.0f, 0, 10.0f});
    registry.addComponent(sun, ecs::Transform{{10, 10, 0}, {}, {1, 1, 1}});

    // A quad facing the camera, 0.7 m wide, centred at `centre`; drawn from both sides.
    const core::Vec3 centre{6.0f, 1.2f, -1.6f};
    constexpr float kHalf = 0.35f;
    std::vector<core::Vertex> vertices(4);
    const core::Vec3 corners[4] = {{0, -kHalf, -kHalf}, {0, -kHalf, kHalf}, {0, kHalf, kHalf}, {0, kHalf, -kHalf}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = corners[i];
        vertices[i].normal = {-1, 0, 0};
        vertices[i].uv = {i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f};
        vertices[i].tangent = {0, 0, 1};
    }
    const uint32_t indices[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    ecs::MeshRenderer mesh;
    mesh.vertexBuffer.reset(device->createBuffer(sizeof(core::Vertex) * 4, rhi::BufferUsage::Vertex));
    device->updateBuffer(mesh.vertexBuffer.get(), vertices.data(), sizeof(core::Vertex) * 4, 0);
    mesh.indexBuffer.reset(device->createBuffer(sizeof indices, rhi::BufferUsage::Index));
    device->updateBuffer(mesh.indexBuffer.get(), indices, sizeof indices, 0);
    mesh.uniformBuffer.reset(device->createBuffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform));
    mesh.indexCount = 12;
    mesh.material = std::make_shared<rhi::Material>();
    mesh.material->setTexture("diffuse", texture(255, 255, 255, 255));
    mesh.material->setTexture("normal", texture(128, 128, 255, 255));
    mesh.material->setTexture("roughness", texture(200, 200, 200, 255));
    mesh.unlit = true;
    mesh.blendMode = 1;
    mesh.castsShadow = false;
    mesh.boundingRadius = 0.6f;
    const ecs::Entity quad = registry.createEntity();
    registry.addComponent(quad, ecs::Transform{centre, {}, {1, 1, 1}});
    registry.addComponent(quad, std::move(mesh));

    renderer->setColorGradeOverride(kNeutralGrade);
    uint32_t cx = 0, cy = 0;
    project(centre, cx, cy);
    ASSERT_LT(cx, kWidth / 2);
    ASSERT_LT(cy, kHeight / 3) << "the quad must lie well above the middle row";

    // Points 0.12 m (about three pixels) outside each edge of the quad.
    struct Probe {
        const char* side = "";
        core::Vec3 offset;
        uint32_t x = 0, y = 0;
        Rgb without, with, mirrorWithout, mirrorWith;
    };
    constexpr float kOut = kHalf + 0.12f;
    Probe probes[4];
    probes[0].side = "above";
    probes[0].offset = {0, kOut, 0};
    probes[1].side = "below";
    probes[1].offset = {0, -kOut, 0};
    probes[2].side = "left";
    probes[2].offset = {0, 0, -kOut};
    probes[3].side = "right";
    probes[3].offset = {0, 0, kOut};
    for (Probe& probe : probes) {
        project(centre + probe.offset, probe.x, probe.y);
    }

    renderer->bloomEnabled = false;
    frames();
    EXPECT_GT(pixel(cx, cy).luminance(), 240.0f) << "the white quad is presented where it was projected";
    const Rgb backgroundWithout = pixel(kWidth - 5, kHeight / 2);
    for (Probe& probe : probes) {
        probe.without = pixel(probe.x, probe.y);
        probe.mirrorWithout = pixel(probe.x, kHeight - 1 - probe.y);
    }
    renderer->bloomEnabled = true;
    frames();
    const float backgroundGain = pixel(kWidth - 5, kHeight / 2).luminance() - backgroundWithout.luminance();
    for (Probe& probe : probes) {
        SCOPED_TRACE(probe.side);
        probe.with = pixel(probe.x, probe.y);
        probe.mirrorWith = pixel(probe.x, kHeight - 1 - probe.y);
        EXPECT_NEAR(probe.without.luminance(), kClear.luminance(), 6.0f) << "the probe lies outside the quad";
        EXPECT_GT(probe.with.luminance() - probe.without.luminance(), backgroundGain + 10.0f)
            << probe.without << " -> " << probe.with;
        EXPECT_LT(probe.mirrorWith.luminance() - probe.mirrorWithout.luminance(), backgroundGain + 3.0f)
            << "glow at the mirror point: " << probe.mirrorWithout << " -> " << probe.mirrorWith;
    }
}

} // namespace
} // namespace vendrel::test

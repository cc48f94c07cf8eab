// The overlay features end to end on the Vulkan device (lavapipe under the test's own Xvfb) with the
// real shader modules: the top-down map image, a UI quad on the presented window, a rendered icon.
// One device per process: volk's device entry points are process-wide.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/IconRenderer.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "tests/engine/rhi/support/TextureReadback.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::test {
namespace {

using rhi::VulkanBuffer;
using rhi::VulkanDevice;
using rhi::VulkanTexture;

// Both window dimensions, also passed to the device and to every render.
constexpr uint32_t kWindowSize = 128;

// Field order matches the bytes of a BGRA texel as read back.
struct Bgra {
    uint8_t b, g, r, a;
};

class OverlayDevice : public ::testing::Test {
protected:
    // Runs once for the suite. If no window opens, device stays null and each test's SetUp then
    // fails with a message.
    static void SetUpTestSuite()
    {
        // The renderers read "assets/shaders/<name>.spv" relative to the working directory.
        const char* assets = std::getenv("VENDREL_ASSETS_DIR");
        if (assets != nullptr) {
            previousDirectory = std::filesystem::current_path();
            // The working directory becomes the parent of the assets directory, so
            // "assets/shaders/..." resolves. The old directory is kept for restoring.
            std::filesystem::current_path(std::filesystem::path(assets).parent_path());
        }
        window = new XlibTestWindow(kWindowSize, kWindowSize);
        if (!window->isOpen()) {
            return;
        }
        device = new VulkanDevice();
        device->init(window->nativeHandle(), kWindowSize, kWindowSize, [] {});
        // A command pool on the device's queue family, kept for the read-backs in readTexture.
        VkCommandPoolCreateInfo poolInfo{};
        poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        poolInfo.queueFamilyIndex = device->vulkanCore()->queueFamilyIndex;
        vkCreateCommandPool(device->vulkanCore()->device, &poolInfo, nullptr, &pool);
    }

    static void TearDownTestSuite()
    {
        // The pool goes before the device that made it, the device before the window it presents
        // to, and the working directory is restored last.
        if (device != nullptr) {
            vkDestroyCommandPool(device->vulkanCore()->device, pool, nullptr);
        }
        delete device;
        device = nullptr;
        delete window;
        window = nullptr;
        if (!previousDirectory.empty()) {
            std::filesystem::current_path(previousDirectory);
        }
    }

    void SetUp() override
    {
        // Each test stops early when the suite could not bring up a device or the shaders are not
        // built.
        ASSERT_NE(device, nullptr) << "no X display or no Vulkan device";
        ASSERT_TRUE(std::filesystem::exists("assets/shaders/ui.spv")) << "VENDREL_ASSETS_DIR not set or not built";
        // A fresh log capture per test, so TearDown's validation check sees only that test's
        // messages.
        log.emplace();
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::SkinnedMesh>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
        registry.registerComponent<ecs::Camera>();
        registry.registerComponent<ecs::Light>();
    }

    void TearDown() override
    {
        // Any validation error logged during the test fails it.
        EXPECT_FALSE(log->hasError("Vulkan validation: ")) << "validation reported an error";
        log.reset();
    }

    // Wraps a new device buffer in shared ownership. With null data the buffer is created but not
    // written, as for uniform buffers the renderer fills itself.
    std::shared_ptr<rhi::Buffer> buffer(const void* data, uint64_t size, rhi::BufferUsage usage)
    {
        std::shared_ptr<rhi::Buffer> b(device->createBuffer(size, usage));
        if (data != nullptr) {
            device->updateBuffer(b.get(), data, size, 0);
        }
        return b;
    }

    std::shared_ptr<rhi::Texture> whiteTexture()
    {
        // A 1×1 opaque white RGBA texture.
        std::shared_ptr<rhi::Texture> t(device->createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
        const uint8_t white[4] = {255, 255, 255, 255};
        device->updateTexture(t.get(), white, 1, 1);
        return t;
    }

    std::shared_ptr<rhi::Material> whiteMaterial()
    {
        // One texture fills all three slots; the sprite test later swaps the roughness slot.
        auto material = std::make_shared<rhi::Material>();
        const std::shared_ptr<rhi::Texture> white = whiteTexture();
        material->setTexture("diffuse", white);
        material->setTexture("normal", white);
        material->setTexture("roughness", white);
        return material;
    }

    // A renderer drawing `vertices` as a quad from both sides. The corners are listed clockwise as
    // seen from the side the quad faces, so the reversed triangles are its front faces: they come
    // first, and the back faces drawn after them at the same depth lose the depth test.
    ecs::MeshRenderer quad(const std::vector<core::Vertex>& vertices)
    {
        const uint32_t indices[12] = {2, 1, 0, 0, 3, 2, 0, 1, 2, 2, 3, 0};
        ecs::MeshRenderer mesh;
        mesh.vertexBuffer = buffer(vertices.data(), vertices.size() * sizeof(core::Vertex), rhi::BufferUsage::Vertex);
        mesh.indexBuffer = buffer(indices, sizeof indices, rhi::BufferUsage::Index);
        mesh.uniformBuffer = buffer(nullptr, sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
        mesh.indexCount = 12;
        mesh.material = whiteMaterial();
        return mesh;
    }

    void frame(renderer::ForwardRenderer& r)
    {
        r.render(registry, device->acquireNextSwapchainTexture(), kWindowSize, kWindowSize, 1.0f, 0.5f, 0.0f, 0.0f);
    }

    // Level 0 of a single-sample colour texture, first row first, BGRA.
    static std::vector<Bgra> readTexture(rhi::Texture* handle)
    {
        // Submitting and then waiting for the queue to go idle lets every earlier submission
        // finish before the copy.
        device->submit(device->createCommandBuffer());
        vkQueueWaitIdle(device->vulkanCore()->queue);
        const std::vector<uint8_t> bytes =
            test::readBackTexture(*device, pool, *static_cast<VulkanTexture*>(handle));
        // Four bytes per pixel, so the byte count over four gives the pixel count.
        std::vector<Bgra> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    }

    // Static because one window, device and pool serve the whole suite, made and freed by the
    // suite hooks.
    static XlibTestWindow* window;
    static VulkanDevice* device;
    static VkCommandPool pool;
    static std::filesystem::path previousDirectory;
    std::optional<LogCapture> log;
    ecs::Registry registry;
};

XlibTestWindow* OverlayDevice::window = nullptr;
VulkanDevice* OverlayDevice::device = nullptr;
VkCommandPool OverlayDevice::pool = VK_NULL_HANDLE;
std::filesystem::path OverlayDevice::previousDirectory;

// Red must exceed 80 and be more than twice green and blue: (200, 60, 40) passes, (200, 120, 40)
// does not.
bool isRed(const Bgra& p) { return p.r > 80 && p.r > 2 * p.g && p.r > 2 * p.b; }

TEST_F(OverlayDevice, MapImageShowsAQuadNorthEastOfTheCentreInItsNorthEastQuadrant)
{
    // A 6 m red square centred at (+10, 0.4, -10): east of the centre and north of it (-Z).
    std::vector<core::Vertex> vertices(4);
    // The square is flat at y = 0.4 and spans x 7..13, z −13..−7.
    const core::Vec3 corners[4] = {{7, 0.4f, -13}, {13, 0.4f, -13}, {13, 0.4f, -7}, {7, 0.4f, -7}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = corners[i];
        vertices[i].normal = {0, 1, 0};
        vertices[i].color = {1, 0, 0};
    }
    const ecs::Entity square = registry.createEntity();
    registry.addComponent(square, quad(vertices));

    renderer::ForwardRenderer r(device, "");
    r.init();
    // A 40 m span centred on the origin, covering x and z from −20 to +20.
    r.setTopDownMapCaptureRegion({0.0f, 0.0f, 40.0f});
    // Capture can take several frames, so up to 40 frames are rendered until the flag is set.
    for (int i = 0; i < 40 && !r.topDownMapCaptured; ++i) {
        frame(r);
    }
    ASSERT_TRUE(r.topDownMapCaptured);
    // The info line reports the captured span.
    ASSERT_TRUE(log->hasInfo("ForwardRenderer: captured top-down map, span=40.000000m"));

    // The map is stored like every image the program loads: bottom row first. Its top half is north.
    const std::vector<Bgra> map = readTexture(r.topDownMapTexture.get());
    auto at = [&](uint32_t x, uint32_t rowFromTop) {
        // Flips the row so callers count from the top: rowFromTop 0 reads the last stored row.
        return map[size_t{renderer::kTopDownMapSize - 1 - rowFromTop} * renderer::kTopDownMapSize + x];
    };
    // The square covers x in [7, 13] and z in [-13, -7]: pixels 691..844 right, 179..332 from the top.
    EXPECT_TRUE(isRed(at(768, 256))) << int(at(768, 256).r) << "," << int(at(768, 256).g) << ","
                                     << int(at(768, 256).b);
    // One sample in each of the other three quadrants (north-west, south-west, south-east); none
    // may be red, and each must show blue over red.
    for (const auto& [x, y] : {std::pair{256u, 256u}, std::pair{256u, 768u}, std::pair{768u, 768u}}) {
        const Bgra p = at(x, y);
        EXPECT_FALSE(isRed(p)) << x << "," << y;
        EXPECT_GT(p.b, p.r) << "the water-blue clear colour at " << x << "," << y;
    }
}

TEST_F(OverlayDevice, UiQuadAtTheTopLeftPixelsShowsAtTheTopLeftOfTheWindow)
{
    // Pixels (0..32, 0..32) in the UI encoding: device coordinates with y up, z = 1 - alpha.
    std::vector<core::Vertex> vertices(4);
    const core::Vec2 pixels[4] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    const core::Vec2 local[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        // Pixel to device coordinates: x' = x/128·2 − 1 and y' = 1 − y/128·2, so pixel (32, 32)
        // becomes (−0.5, 0.5) and (0, 0) becomes (−1, 1).
        vertices[i].position = {pixels[i].x / kWindowSize * 2.0f - 1.0f, 1.0f - pixels[i].y / kWindowSize * 2.0f,
                                0.0f};
        vertices[i].normal = {local[i].x, local[i].y, 0.0f};
        vertices[i].uv = {0.999755859375f, 0.999755859375f};
        vertices[i].color = {0.1f, 1.0f, 0.1f};
        vertices[i].tangent = {32.0f, 32.0f, -0.0009765625f};
    }
    ecs::MeshRenderer layer = quad(vertices);
    layer.isUi = true;
    registry.addComponent(registry.createEntity(), layer);

    renderer::ForwardRenderer r(device, "");
    r.init();
    auto isGreen = [](const uint8_t rgb[3]) { return rgb[1] > 150 && rgb[1] > 2 * rgb[0] && rgb[1] > 2 * rgb[2]; };
    bool cornerGreen = false;
    uint8_t corner[3] = {0, 0, 0};
    // Frames are rendered until window pixel (8, 8), inside the quad, reads green, up to 30
    // attempts.
    for (int i = 0; i < 30 && !cornerGreen; ++i) {
        frame(r);
        cornerGreen = window->readPixel(8, 8, corner) && isGreen(corner);
    }
    EXPECT_TRUE(cornerGreen) << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2]);
    // Points below, to the right of and diagonally away from the quad must not be green.
    for (const auto& [x, y] : {std::pair{8u, 100u}, std::pair{100u, 8u}, std::pair{100u, 100u}}) {
        uint8_t rgb[3] = {0, 0, 0};
        ASSERT_TRUE(window->readPixel(x, y, rgb));
        EXPECT_FALSE(isGreen(rgb)) << x << "," << y;
    }
}

TEST_F(OverlayDevice, UiSpriteShowsTheImageOfTheRoughnessSlot)
{
    // A sprite quad at pixels (96..128, 0..32), its image a single blue texel in the "roughness" slot.
    std::vector<core::Vertex> vertices(4);
    // The window's top-right 32×32 pixels: device x from 0.5 to 1, device y from 1 to 0.5.
    const core::Vec2 pixels[4] = {{96, 0}, {128, 0}, {128, 32}, {96, 32}};
    const core::Vec2 spriteUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = {pixels[i].x / kWindowSize * 2.0f - 1.0f, 1.0f - pixels[i].y / kWindowSize * 2.0f,
                                0.0f};
        vertices[i].normal = {spriteUv[i].x, spriteUv[i].y, 0.0f};
        vertices[i].uv = {0.999755859375f, 0.999755859375f};
        vertices[i].tangent = {32.0f, 32.0f, -2000.0f};
    }
    ecs::MeshRenderer layer = quad(vertices);
    layer.isUi = true;
    std::shared_ptr<rhi::Texture> blue(device->createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
    // An RGBA texel whose blue channel of 250 passes isBlue's test of above 150 and more than
    // twice the others.
    const uint8_t texel[4] = {20, 40, 250, 255};
    device->updateTexture(blue.get(), texel, 1, 1);
    layer.material->setTexture("roughness", blue);
    registry.addComponent(registry.createEntity(), layer);

    renderer::ForwardRenderer r(device, "");
    r.init();
    auto isBlue = [](const uint8_t rgb[3]) { return rgb[2] > 150 && rgb[2] > 2 * rgb[0] && rgb[2] > 2 * rgb[1]; };
    bool cornerBlue = false;
    uint8_t corner[3] = {0, 0, 0};
    for (int i = 0; i < 30 && !cornerBlue; ++i) {
        frame(r);
        // Pixel (120, 8) lies inside the sprite; (8, 120), near the bottom-left, lies outside it.
        cornerBlue = window->readPixel(120, 8, corner) && isBlue(corner);
    }
    EXPECT_TRUE(cornerBlue) << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2]);
    uint8_t elsewhere[3] = {0, 0, 0};
    ASSERT_TRUE(window->readPixel(8, 120, elsewhere));
    EXPECT_FALSE(isBlue(elsewhere));
}

TEST_F(OverlayDevice, IconIsLitInTheMiddleAndTransparentInTheCorners)
{
    // A unit cube at the origin, one colour per face normal.
    core::MeshData cube;
    const core::Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const core::Vec3& n : normals) {
        // Picks an axis not parallel to n, x for the ±Y faces and y otherwise; b = n × a completes
        // the face's frame.
        const core::Vec3 a = std::abs(n.y) > 0.5f ? core::Vec3{1, 0, 0} : core::Vec3{0, 1, 0};
        const core::Vec3 b = core::cross(n, a);
        const uint32_t base = static_cast<uint32_t>(cube.vertices.size);
        for (const auto& [s, t] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{1.0f, 1.0f},
                                   std::pair{-1.0f, 1.0f}}) {
            core::Vertex v;
            // For n = (1,0,0): a = (0,1,0) and b = (0,0,1), so s = t = −1 gives (0.5, −0.5, −0.5).
            // The four corners span the face at x = 0.5.
            v.position = (n + a * s + b * t) * 0.5f;
            v.normal = n;
            cube.vertices.push_back(v);
        }
        // Both windings of each face are listed, so the face is drawn whichever way the pipeline
        // culls.
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u, 2u, 1u, 0u, 0u, 3u, 2u}) {
            cube.indices.push_back(base + i);
        }
    }
    renderer::IconRenderer icons(device, "");
    // A null pipeline here would mean the real icon shader was not found.
    ASSERT_NE(icons.pipeline, nullptr);
    icons.registerIconData("crate", cube);
    // One render at time 0 fills the icon's colour target before it is read back.
    icons.render(0.0f);

    const std::vector<Bgra> image = readTexture(icons.getIconTexture("crate").get());
    ASSERT_EQ(image.size(), size_t{128} * 128);
    // The four corner pixels must be fully transparent, the cleared background.
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{127u, 0u}, std::pair{0u, 127u}, std::pair{127u, 127u}}) {
        EXPECT_EQ(image[y * 128 + x].a, 0) << "corner " << x << "," << y;
    }
    // The centre must be opaque and lit, with red and green both above 100.
    const Bgra centre = image[64 * 128 + 64];
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.r, 100);
    EXPECT_GT(centre.g, 100);
}

} // namespace
} // namespace vendrel::test

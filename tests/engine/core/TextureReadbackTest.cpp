// Image files through the texture loader into real device textures (lavapipe under the test's own
// Xvfb), read back texel by texel.

#include "engine/core/TextureLoader.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "tests/engine/rhi/support/TextureReadback.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using vendrel::core::TextureLoader;
using vendrel::rhi::VulkanBuffer;
using vendrel::rhi::VulkanDevice;
using vendrel::rhi::VulkanTexture;

namespace {

// Builds a fixture path from VENDREL_TEST_DATA when it is set, else from the relative
// "tests/data", then "/textures/" and the name. For example, with the variable unset,
// fixture("grey8_2x1.png") gives "tests/data/textures/grey8_2x1.png".
std::string fixture(const char* name)
{
    const char* data = std::getenv("VENDREL_TEST_DATA");
    return std::string(data != nullptr ? data : "tests/data") + "/textures/" + name;
}

class TextureReadback : public ::testing::Test {
protected:
    // Runs once for the whole suite. If the X window cannot open, it returns early and leaves
    // device null, so SetUp fails every test with its message instead of crashing. The command
    // pool is made on the device's queue family and is shared by every readback.
    static void SetUpTestSuite()
    {
        window = new vendrel::test::XlibTestWindow(64, 64);
        if (!window->isOpen()) {
            return;
        }
        device = new VulkanDevice();
        device->init(window->nativeHandle(), 64, 64, [] {});
        VkCommandPoolCreateInfo poolInfo{};
        poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        poolInfo.queueFamilyIndex = device->vulkanCore()->queueFamilyIndex;
        vkCreateCommandPool(device->vulkanCore()->device, &poolInfo, nullptr, &pool);
    }

    static void TearDownTestSuite()
    {
        // The pool belongs to the device, so it is destroyed first and only when a device was
        // created. The window is deleted last.
        if (device != nullptr) {
            vkDestroyCommandPool(device->vulkanCore()->device, pool, nullptr);
        }
        delete device;
        device = nullptr;
        delete window;
        window = nullptr;
    }

    void SetUp() override { ASSERT_NE(device, nullptr) << "no X display or no Vulkan device"; }

    // Level 0 of a sampled texture, first row first, after the pending uploads have run.
    static std::vector<uint8_t> readLevel0(VulkanTexture* texture)
    {
        // Submitting a fresh command buffer and waiting for the queue to go idle happen before the
        // copy. This way the readback sees finished texels instead of racing the upload.
        device->submit(device->createCommandBuffer());
        vkQueueWaitIdle(device->vulkanCore()->queue);
        return vendrel::test::readBackTexture(*device, pool, *texture);
    }

    // The HUD loads its textures on worker threads; load these the same way.
    template <typename Load>
    static std::unique_ptr<VulkanTexture> loadOnWorker(Load load, const std::string& path)
    {
        // The worker writes texture through the reference capture, and join() both waits and
        // orders that write before the read below. The cast expects the device to hand back a
        // VulkanTexture. The unique_ptr takes ownership so each test frees its texture.
        vendrel::rhi::Texture* texture = nullptr;
        std::thread worker([&] { texture = load(device, path); });
        worker.join();
        return std::unique_ptr<VulkanTexture>(static_cast<VulkanTexture*>(texture));
    }

    static std::vector<uint8_t> texel(const std::vector<uint8_t>& texels, uint32_t width, uint32_t x, uint32_t y)
    {
        // Texels are 4 bytes each, packed row after row. With width 3, (x=2, y=1) gives (1*3+2)*4
        // = 20, so bytes 20..23. size_t{y} widens the value before the multiply.
        const size_t at = (size_t{y} * width + x) * 4;
        return {texels.begin() + static_cast<std::ptrdiff_t>(at), texels.begin() + static_cast<std::ptrdiff_t>(at + 4)};
    }

    static vendrel::test::XlibTestWindow* window;
    static VulkanDevice* device;
    static VkCommandPool pool;
};

vendrel::test::XlibTestWindow* TextureReadback::window = nullptr;
VulkanDevice* TextureReadback::device = nullptr;
VkCommandPool TextureReadback::pool = VK_NULL_HANDLE;

} // namespace

TEST_F(TextureReadback, ImageArrivesBottomRowFirstWithAFullMipChain)
{
    vendrel::test::LogCapture log;
    auto texture = loadOnWorker(&TextureLoader::loadTexture, fixture("rgba8_3x2.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 3u);
    EXPECT_EQ(texture->height, 2u);
    // A 3x2 image has floor(log2(3))+1 = 2 levels: 3x2, then 1x1.
    EXPECT_EQ(texture->mipLevels, 2u);
    const std::vector<uint8_t> texels = readLevel0(texture.get());
    EXPECT_EQ(texel(texels, 3, 0, 0), (std::vector<uint8_t>{10, 200, 30, 128}));
    EXPECT_EQ(texel(texels, 3, 2, 0), (std::vector<uint8_t>{250, 251, 252, 253}));
    EXPECT_EQ(texel(texels, 3, 0, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(texel(texels, 3, 2, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    // LogCapture collects log output for the length of the test, so any "Vulkan validation: "
    // error fails it.
    EXPECT_FALSE(log.hasError("Vulkan validation: "));
}

TEST_F(TextureReadback, MetallicRoughnessTexelsAreRemapped)
{
    vendrel::test::LogCapture log;
    auto texture = loadOnWorker(&TextureLoader::loadGltfMetallicRoughnessTexture, fixture("rgba8_3x2.png"));
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> texels = readLevel0(texture.get());
    // The first test reads texel (0,0) of the same file as {10,200,30,128}. Against that, the
    // remap moves blue 30 into red, keeps green 200, zeroes blue and forces alpha to 255.
    EXPECT_EQ(texel(texels, 3, 0, 0), (std::vector<uint8_t>{30, 200, 0, 255}));
    EXPECT_EQ(texel(texels, 3, 1, 0), (std::vector<uint8_t>{3, 2, 0, 255}));
    EXPECT_EQ(texel(texels, 3, 0, 1), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_FALSE(log.hasError("Vulkan validation: "));
}

TEST_F(TextureReadback, SixteenBitAndGreyImagesBecomeRgba8)
{
    // Both loads finish before either readback, and each readLevel0 flushes whatever uploads are
    // pending.
    auto wide = loadOnWorker(&TextureLoader::loadTexture, fixture("rgb16_2x2.png"));
    auto grey = loadOnWorker(&TextureLoader::loadTexture, fixture("grey8_2x1.png"));
    ASSERT_TRUE(wide && grey);
    const std::vector<uint8_t> wideTexels = readLevel0(wide.get());
    // The 16-bit RGB source ends up with 8 bits per channel and alpha filled to 255.
    EXPECT_EQ(texel(wideTexels, 2, 0, 0), (std::vector<uint8_t>{0x01, 0x02, 0x03, 255}));
    EXPECT_EQ(texel(wideTexels, 2, 1, 1), (std::vector<uint8_t>{0xFF, 0x00, 0x80, 255}));
    const std::vector<uint8_t> greyTexels = readLevel0(grey.get());
    // The single grey value is copied into red, green and blue, and alpha becomes 255.
    EXPECT_EQ(texel(greyTexels, 2, 0, 0), (std::vector<uint8_t>{7, 7, 7, 255}));
    EXPECT_EQ(texel(greyTexels, 2, 1, 0), (std::vector<uint8_t>{250, 250, 250, 255}));
}

// The HUD's start-up step: dozens of workers create and upload textures at the same moment; the
// device's lock keeps every upload whole and the validation layer quiet.
TEST_F(TextureReadback, ManyWorkersUploadAtOnce)
{
    vendrel::test::LogCapture log;
    constexpr size_t kWorkers = 24;
    const char* const files[] = {"rgba8_3x2.png", "grey8_2x1.png"};
    // Each thread writes only its own slot i, so the vector needs no lock. Every join happens
    // before any slot is read.
    std::vector<vendrel::rhi::Texture*> loaded(kWorkers, nullptr);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < kWorkers; ++i) {
        // Even workers load the RGBA file and odd ones the grey file. i is captured by value so
        // each thread keeps its own index.
        workers.emplace_back([&, i] { loaded[i] = TextureLoader::loadTexture(device, fixture(files[i % 2])); });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (size_t i = 0; i < kWorkers; ++i) {
        // Wrapping the pointer before the check means the texture is freed when this iteration
        // ends.
        std::unique_ptr<VulkanTexture> texture(static_cast<VulkanTexture*>(loaded[i]));
        ASSERT_NE(texture, nullptr) << i;
        const std::vector<uint8_t> texels = readLevel0(texture.get());
        const std::vector<uint8_t> first = i % 2 == 0 ? std::vector<uint8_t>{10, 200, 30, 128}
                                                      : std::vector<uint8_t>{7, 7, 7, 255};
        // The width comes from the texture because the two files differ in width (3 and 2).
        EXPECT_EQ(texel(texels, texture->width, 0, 0), first) << i;
    }
    EXPECT_FALSE(log.hasError("Vulkan validation: "));
}

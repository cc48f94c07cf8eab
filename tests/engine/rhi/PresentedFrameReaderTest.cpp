// Presented frames read back from the Vulkan device on a real X window (lavapipe under the test's own
// Xvfb): the reader sees each drawn frame once, during its own submitAndPresent, as packed BGRA rows with
// the top row first. One device per process: volk's device entry points are process-wide.

#include "engine/rhi/vulkan/VulkanCommandBuffer.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "engine/rhi/vulkan/VulkanPresentedFrames.h"
#include "tests/engine/rhi/support/HeadlessVulkan.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vendrel::rhi {
namespace {

using test::ScopedVulkanSpy;

// Size every test draws at and returns to; tests that resize restore it so later tests compare
// frames at this size.
constexpr uint32_t kWidth = 96;
constexpr uint32_t kHeight = 64;

// An owned copy of one delivered frame, kept in `captured` after the callback returns; `bytes`
// holds width*height*4 bytes, e.g. 96*64*4 = 24576.
struct Captured {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;
};

class PresentedFrameReaderTest : public ::testing::Test {
protected:
    // If no X display opens, `device` stays null, and each test's SetUp then fails its assert
    // rather than dereferencing it.
    static void SetUpTestSuite()
    {
        window = new test::XlibTestWindow(kWidth, kHeight);
        if (!window->isOpen()) {
            return;
        }
        device = new VulkanDevice();
        device->init(window->nativeHandle(), kWidth, kHeight, nullptr);
    }

    // The device goes before the window whose native handle it was initialised on.
    static void TearDownTestSuite()
    {
        delete device;
        device = nullptr;
        delete window;
        window = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(device, nullptr) << "no X display or no Vulkan device";
        // A fresh capture per test, so TearDown judges only this test's validation messages.
        log.emplace();
        captured.clear();
    }

    void TearDown() override
    {
        // Cleared first because the installed lambda captures this fixture's `this`, which is
        // destroyed after the test; a later present must not call into it.
        device->setPresentedFrameReader(nullptr);
        EXPECT_FALSE(log->hasError("Vulkan validation: ")) << "validation reported an error";
        log.reset();
    }

    // Returns what the device answers; false when the current swapchain images cannot be copied
    // from, as the transfer-source test shows.
    bool installReader()
    {
        return device->setPresentedFrameReader([this](const PresentedFramePixels& frame) {
            Captured copy;
            copy.width = frame.width;
            copy.height = frame.height;
            // Takes the rows as tightly packed with no padding: exactly width*height*4 bytes.
            copy.bytes.assign(frame.pixels, frame.pixels + size_t{frame.width} * frame.height * 4);
            captured.push_back(std::move(copy));
        });
    }

    // One frame cleared to `background` with the top-left quarter-by-quarter block in `corner`. Null when
    // no image was had.
    static Texture* drawFrame(std::array<float, 3> background, std::array<float, 3> corner)
    {
        // The command buffer is made and submitted even when no image was acquired, so a present
        // still happens; callers assert on the returned target.
        CommandBuffer* commands = device->createCommandBuffer();
        auto* target = static_cast<VulkanTexture*>(device->acquireNextSwapchainTexture());
        if (target != nullptr) {
            commands->beginRenderPass(target, nullptr, nullptr, background[0], background[1], background[2], 1.0f);
            VkClearAttachment clear{};
            clear.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
            clear.colorAttachment = 0;
            clear.clearValue.color = {{corner[0], corner[1], corner[2], 1.0f}};
            VkClearRect rect{};
            // Integer quarters: 96/4 = 24 and 64/4 = 16, so a 24x16 corner. This matches the `x <
            // width / 4 && y < height / 4` test in mismatches.
            rect.rect = {{0, 0}, {target->width / 4, target->height / 4}};
            rect.layerCount = 1;
            // Issued inside the render pass after its clear to `background`, so only this rect is
            // overwritten with `corner`.
            vkCmdClearAttachments(static_cast<VulkanCommandBuffer*>(commands)->commandBuffer, 1, &clear, 1, &rect);
            commands->endRenderPass();
        }
        device->submitAndPresent(commands);
        return target;
    }

    static test::XlibTestWindow* window;
    static VulkanDevice* device;
    std::optional<test::LogCapture> log;
    std::vector<Captured> captured;
};

test::XlibTestWindow* PresentedFrameReaderTest::window = nullptr;
VulkanDevice* PresentedFrameReaderTest::device = nullptr;

constexpr std::array<float, 3> kRed{1, 0, 0};
constexpr std::array<float, 3> kGreen{0, 1, 0};
constexpr std::array<float, 3> kBlue{0, 0, 1};

// BGRA bytes of a colour cleared to exact 0 / 1 channels.
std::array<uint8_t, 4> bgra(std::array<float, 3> rgb)
{
    // Swaps R and B into BGRA order. For example, kRed {1,0,0} gives {0,0,255,255}.
    return {static_cast<uint8_t>(rgb[2] * 255), static_cast<uint8_t>(rgb[1] * 255),
            static_cast<uint8_t>(rgb[0] * 255), 255};
}

// How many texels differ from `background` with the top-left block in `corner`; the first few are named.
int mismatches(const Captured& frame, std::array<float, 3> background, std::array<float, 3> corner,
               std::string& firstOnes)
{
    int count = 0;
    for (uint32_t y = 0; y < frame.height; ++y) {
        for (uint32_t x = 0; x < frame.width; ++x) {
            // Same integer quarter as drawFrame. At 120x40 the corner is x < 30 and y < 10.
            const bool inCorner = x < frame.width / 4 && y < frame.height / 4;
            const std::array<uint8_t, 4> want = bgra(inCorner ? corner : background);
            // Packed row-major index. At width 96, texel (2,1) starts at (1*96+2)*4 = 392.
            const uint8_t* got = &frame.bytes[(size_t{y} * frame.width + x) * 4];
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2] || got[3] != want[3]) {
                // Every mismatch is counted, but only the first three are appended to `firstOnes`
                // to keep the failure message short.
                if (++count <= 3) {
                    firstOnes += " (" + std::to_string(x) + "," + std::to_string(y) + ")=" + std::to_string(got[0]) +
                                 "," + std::to_string(got[1]) + "," + std::to_string(got[2]) + "," +
                                 std::to_string(got[3]);
                }
            }
        }
    }
    return count;
}

TEST_F(PresentedFrameReaderTest, TheReaderGetsTheFrameAsPackedBgraRowsTopRowFirst)
{
    ASSERT_TRUE(installReader());
    ASSERT_NE(drawFrame(kBlue, kRed), nullptr);
    ASSERT_EQ(captured.size(), 1u);
    const Captured& frame = captured[0];
    EXPECT_EQ(frame.width, kWidth);
    EXPECT_EQ(frame.height, kHeight);
    std::string where;
    EXPECT_EQ(mismatches(frame, kBlue, kRed, where), 0) << where;
}

TEST_F(PresentedFrameReaderTest, EachDrawnFrameReachesTheReaderOnceDuringItsOwnPresent)
{
    ASSERT_TRUE(installReader());
    // kGreen appears twice, yet no two consecutive backgrounds match, so a stale copy of the
    // previous frame would show up as mismatches.
    const std::array<std::array<float, 3>, 4> backgrounds{kRed, kGreen, kBlue, kGreen};
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        ASSERT_NE(drawFrame(backgrounds[i], kRed), nullptr);
        // Checked right after each drawFrame, so the frame must have arrived during that frame's
        // own submitAndPresent, not at a later one.
        ASSERT_EQ(captured.size(), i + 1) << "frame " << i;
        std::string where;
        EXPECT_EQ(mismatches(captured[i], backgrounds[i], kRed, where), 0) << "frame " << i << where;
    }
    // A frame that drew nothing into its image presents no picture of its own.
    device->submitAndPresent(nullptr);
    // Acquires an image but records nothing into it; the buffer submitted next is fresh and empty.
    device->acquireNextSwapchainTexture();
    device->submitAndPresent(device->createCommandBuffer());
    EXPECT_EQ(captured.size(), backgrounds.size());

    // Clearing the reader succeeds, and the frame drawn afterwards adds nothing to `captured`.
    ASSERT_TRUE(device->setPresentedFrameReader(nullptr));
    ASSERT_NE(drawFrame(kBlue, kRed), nullptr);
    EXPECT_EQ(captured.size(), backgrounds.size());
}

// Shared globals, because the counting wrappers are plain Vulkan function pointers with no context
// argument. Either kind of idle wait bumps the same counter.
int idleWaits = 0;
PFN_vkDeviceWaitIdle realDeviceWaitIdle = nullptr;
PFN_vkQueueWaitIdle realQueueWaitIdle = nullptr;

VKAPI_ATTR VkResult VKAPI_CALL countingDeviceWaitIdle(VkDevice device)
{
    ++idleWaits;
    return realDeviceWaitIdle(device);
}

VKAPI_ATTR VkResult VKAPI_CALL countingQueueWaitIdle(VkQueue queue)
{
    ++idleWaits;
    return realQueueWaitIdle(queue);
}

TEST_F(PresentedFrameReaderTest, ReadingBackWaitsOnlyForTheFramesOwnFence)
{
    ASSERT_TRUE(installReader());
    ASSERT_NE(drawFrame(kBlue, kRed), nullptr);  // the buffer exists, the swapchain is built
    // Reset after the warm-up frame so only the next three frames are counted. The real pointers
    // are saved before the spies swap in the counting wrappers, which call through to them.
    idleWaits = 0;
    realDeviceWaitIdle = vkDeviceWaitIdle;
    realQueueWaitIdle = vkQueueWaitIdle;
    ScopedVulkanSpy<PFN_vkDeviceWaitIdle> deviceSpy(vkDeviceWaitIdle, countingDeviceWaitIdle);
    ScopedVulkanSpy<PFN_vkQueueWaitIdle> queueSpy(vkQueueWaitIdle, countingQueueWaitIdle);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(drawFrame(kGreen, kBlue), nullptr);
    }
    // Four frames: the warm-up frame plus the three drawn while spied.
    EXPECT_EQ(captured.size(), 4u);
    // Readback must synchronise on something narrower than whole-device or whole-queue idle.
    EXPECT_EQ(idleWaits, 0);
}

PFN_vkGetPhysicalDeviceSurfaceCapabilitiesKHR realCapabilities = nullptr;

VKAPI_ATTR VkResult VKAPI_CALL capabilitiesWithoutTransferSource(VkPhysicalDevice gpu, VkSurfaceKHR surface,
                                                                  VkSurfaceCapabilitiesKHR* out)
{
    const VkResult result = realCapabilities(gpu, surface, out);
    // Removes only the transfer-source usage from what the surface reports, and passes the real
    // result code through.
    out->supportedUsageFlags &= ~static_cast<VkImageUsageFlags>(VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    return result;
}

TEST_F(PresentedFrameReaderTest, ASurfaceWhoseImagesCannotBeCopiedRefusesTheReaderAndSkipsTheCopy)
{
    ASSERT_TRUE(installReader());
    // Saved before the spy replaces the entry point, because the wrapper calls through to it.
    realCapabilities = vkGetPhysicalDeviceSurfaceCapabilitiesKHR;
    {
        ScopedVulkanSpy<PFN_vkGetPhysicalDeviceSurfaceCapabilitiesKHR> spy(vkGetPhysicalDeviceSurfaceCapabilitiesKHR,
                                                                          capabilitiesWithoutTransferSource);
        // Refused while the surface reports no transfer source. The reader installed before stays
        // in place, as the later capture without reinstalling shows.
        EXPECT_FALSE(device->setPresentedFrameReader([](const PresentedFramePixels&) {}));
        // A swapchain made now cannot be copied from: the reader installed before gets nothing.
        window->resize(80, 48);
        // The rebuild happens while the spy is active, so the new swapchain's images lack copy
        // support and the frame presents without a readback.
        device->resize(80, 48);
        ASSERT_NE(drawFrame(kBlue, kRed), nullptr);
        EXPECT_TRUE(captured.empty());
    }
    // The next rebuild makes copyable images again, at the new size.
    window->resize(kWidth, kHeight);
    device->resize(kWidth, kHeight);
    ASSERT_NE(drawFrame(kGreen, kRed), nullptr);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].width, kWidth);
    EXPECT_EQ(captured[0].height, kHeight);
    std::string where;
    EXPECT_EQ(mismatches(captured[0], kGreen, kRed, where), 0) << where;
}

TEST_F(PresentedFrameReaderTest, ARebuiltSwapchainIsStillReadAtItsNewSize)
{
    ASSERT_TRUE(installReader());
    // 120x40 has a different aspect than 96x64, so a wrong width or row stride would move the
    // green 30x10 corner and show as mismatches.
    window->resize(120, 40);
    device->resize(120, 40);
    ASSERT_NE(drawFrame(kRed, kGreen), nullptr);
    window->resize(kWidth, kHeight);
    device->resize(kWidth, kHeight);
    ASSERT_NE(drawFrame(kBlue, kGreen), nullptr);
    ASSERT_EQ(captured.size(), 2u);
    // The first frame reports the size of the swapchain it was drawn on, not the size the device
    // was returned to afterwards.
    EXPECT_EQ(captured[0].width, 120u);
    EXPECT_EQ(captured[0].height, 40u);
    std::string where;
    EXPECT_EQ(mismatches(captured[0], kRed, kGreen, where), 0) << where;
    EXPECT_EQ(mismatches(captured[1], kBlue, kGreen, where), 0) << where;
}

TEST(PresentedFrameFormatTest, OnlyEightBitFourChannelFormatsAreReadAndRgbaIsSwapped)
{
    struct Case {
        VkFormat format;
        bool readable;
        bool swapped;
    };
    for (const Case& c : {Case{VK_FORMAT_B8G8R8A8_UNORM, true, false}, Case{VK_FORMAT_B8G8R8A8_SRGB, true, false},
                          Case{VK_FORMAT_R8G8B8A8_UNORM, true, true}, Case{VK_FORMAT_R8G8B8A8_SRGB, true, true},
                          Case{VK_FORMAT_A2B10G10R10_UNORM_PACK32, false, false},
                          Case{VK_FORMAT_R16G16B16A16_SFLOAT, false, false}}) {
        // Starts as the opposite of the expected value, so the check proves
        // presentedFormatReadable writes `swapped` on every case, unreadable ones included.
        bool swapped = !c.swapped;
        EXPECT_EQ(presentedFormatReadable(c.format, swapped), c.readable) << c.format;
        EXPECT_EQ(swapped, c.swapped) << c.format;
    }
    // Two RGBA texels, each with distinct bytes, so any misplaced byte changes the result.
    const std::vector<uint8_t> rgba{1, 2, 3, 4, 10, 20, 30, 40};
    std::vector<uint8_t> out(rgba.size());
    rgbaToBgra(rgba.data(), out.data(), 2);
    // Bytes 0 and 2 of each texel trade places; G and A stay put.
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 2, 1, 4, 30, 20, 10, 40}));
}

} // namespace
} // namespace vendrel::rhi

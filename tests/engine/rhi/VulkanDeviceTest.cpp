// The Vulkan device on a real X window (lavapipe under the test's own Xvfb): start-up, frames,
// swapchain rebuilds, deferred releases, buffers and textures. One device per process: volk's device
// entry points are process-wide.

#include "engine/rhi/vulkan/VulkanCommandBuffer.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "tests/engine/rhi/support/HeadlessVulkan.h"
#include "tests/engine/rhi/support/TextureReadback.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vendrel::rhi {
namespace {

using test::ScopedVulkanSpy;

// Initial window and device size. The resize test returns to it so later tests find the original
// extent.
constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;

// One window, one device and one readback command pool serve the whole suite through static
// members. Teardown destroys the pool before the device and the device before the window.
class VulkanDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window = new test::XlibTestWindow(kWidth, kHeight);
        // Without a display the device stays null, and every test then stops at the assertion in
        // SetUp.
        if (!window->isOpen()) {
            return;
        }
        // This capture lives only across init, so initText holds just the start-up log for the
        // start-up test.
        test::LogCapture initLog;
        device = new VulkanDevice();
        // The ready callback records that it ran and how often. The start-up test expects exactly
        // one call, made before init returned.
        device->init(window->nativeHandle(), kWidth, kHeight, [] {
            readyCalls++;
            readyBeforeInitialized = true;
        });
        initText = initLog.all();
        // A pool on the device's queue family, used only to record the copies that readTexture
        // performs.
        VkCommandPoolCreateInfo poolInfo{};
        poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        poolInfo.queueFamilyIndex = device->vulkanCore()->queueFamilyIndex;
        vkCreateCommandPool(device->vulkanCore()->device, &poolInfo, nullptr, &readbackPool);
    }

    static void TearDownTestSuite()
    {
        if (device != nullptr) {
            // The pool belongs to the device and must go first. Without a device no pool was made.
            vkDestroyCommandPool(device->vulkanCore()->device, readbackPool, nullptr);
        }
        delete device;
        device = nullptr;
        delete window;
        window = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(device, nullptr) << "no X display or no Vulkan device";
        // A fresh capture for each test, so log lines from one test are never counted in another.
        log.emplace();
    }

    void TearDown() override
    {
        // Only messages with the validation prefix count here. The RHI's own error lines, which
        // several tests provoke on purpose, do not fail this check.
        EXPECT_FALSE(log->hasError("Vulkan validation: ")) << "validation reported an error";
        log.reset();
    }

    VulkanCore& core() { return *device->vulkanCore(); }

    // One whole frame: acquire, clear the swapchain image, present. The acquired texture (or null).
    Texture* clearFrame(float r, float g, float b) { return clearFrameStatic(r, g, b); }
    // Static so the death test's lambda, which has no fixture instance, can run frames too.
    // submitAndPresent runs even without a texture, so a failed acquisition still ends the frame.
    static Texture* clearFrameStatic(float r = 0, float g = 0, float b = 0)
    {
        CommandBuffer* commands = device->createCommandBuffer();
        Texture* target = device->acquireNextSwapchainTexture();
        if (target != nullptr) {
            commands->beginRenderPass(target, nullptr, nullptr, r, g, b, 1.0f);
            commands->endRenderPass();
        }
        device->submitAndPresent(commands);
        return target;
    }

    // Sends pending uploads and waits for the GPU.
    void flushUploads()
    {
        // An empty recording is enough: as the worker-thread test shows, pending uploads travel
        // ahead of it in the same submission.
        device->submit(device->createCommandBuffer());
        vkQueueWaitIdle(core().queue);
    }

    // The texels of one mip level, read from the texture's rest layout (so validation checks that the
    // texture really rests there).
    std::vector<uint8_t> readTexture(VulkanTexture* texture, uint32_t mip)
    {
        flushUploads();
        return test::readBackTexture(*device, readbackPool, *texture, mip);
    }

    static bool windowShows(uint8_t r, uint8_t g, uint8_t b)
    {
        // Polls the centre pixel up to 100 times, 20 ms apart (about two seconds), because
        // presentation reaches the window asynchronously.
        for (int attempt = 0; attempt < 100; ++attempt) {
            uint8_t rgb[3] = {0, 0, 0};
            if (window->readPixel(kWidth / 2, kHeight / 2, rgb) && rgb[0] == r && rgb[1] == g && rgb[2] == b) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static test::XlibTestWindow* window;
    static VulkanDevice* device;
    static VkCommandPool readbackPool;
    static std::string initText;
    static int readyCalls;
    static bool readyBeforeInitialized;
    // Optional so SetUp can start a new capture and TearDown can end it before the next test.
    std::optional<test::LogCapture> log;
};

test::XlibTestWindow* VulkanDeviceTest::window = nullptr;
VulkanDevice* VulkanDeviceTest::device = nullptr;
VkCommandPool VulkanDeviceTest::readbackPool = VK_NULL_HANDLE;
std::string VulkanDeviceTest::initText;
int VulkanDeviceTest::readyCalls = 0;
bool VulkanDeviceTest::readyBeforeInitialized = false;

// --- spies ---------------------------------------------------------------------------------------------

struct AcquireScript {
    // The real entry point, saved before the spy replaces the global pointer, so the script can
    // forward calls to it.
    PFN_vkAcquireNextImageKHR real = nullptr;
    std::vector<VkResult> results;  // consumed front first; empty: the real result
    int calls = 0;
};
AcquireScript acquireScript;

// A scripted failure returns without calling the driver, so no image is taken and nothing is
// signalled. VK_SUBOPTIMAL_KHR instead performs a real acquisition and only relabels a success, so
// the device gets a real image that it must still present.
VKAPI_ATTR VkResult VKAPI_CALL scriptedAcquire(VkDevice device, VkSwapchainKHR swapchain, uint64_t timeout,
                                               VkSemaphore semaphore, VkFence fence, uint32_t* index)
{
    ++acquireScript.calls;
    if (!acquireScript.results.empty()) {
        const VkResult scripted = acquireScript.results.front();
        // Erasing from the front keeps the results in script order.
        acquireScript.results.erase(acquireScript.results.begin());
        if (scripted == VK_SUBOPTIMAL_KHR) {
            const VkResult real = acquireScript.real(device, swapchain, timeout, semaphore, fence, index);
            return real == VK_SUCCESS ? VK_SUBOPTIMAL_KHR : real;
        }
        return scripted;  // failures signal nothing
    }
    return acquireScript.real(device, swapchain, timeout, semaphore, fence, index);
}

// Counters and real entry points for the counting spies. Tests reset the counters and set the real
// pointers before installing a spy that forwards to them.
struct CountedCalls {
    int swapchainCreations = 0;
    int presents = 0;
    PFN_vkCreateSwapchainKHR realCreateSwapchain = nullptr;
    PFN_vkQueuePresentKHR realPresent = nullptr;
};
CountedCalls counted;

VKAPI_ATTR VkResult VKAPI_CALL countingCreateSwapchain(VkDevice device, const VkSwapchainCreateInfoKHR* info,
                                                       const VkAllocationCallbacks* allocator, VkSwapchainKHR* out)
{
    ++counted.swapchainCreations;
    return counted.realCreateSwapchain(device, info, allocator, out);
}

// Refuses every swapchain creation, so the device has no swapchain until the spy goes out of
// scope.
VKAPI_ATTR VkResult VKAPI_CALL refusingCreateSwapchain(VkDevice, const VkSwapchainCreateInfoKHR*,
                                                       const VkAllocationCallbacks*, VkSwapchainKHR*)
{
    return VK_ERROR_INITIALIZATION_FAILED;
}

VKAPI_ATTR VkResult VKAPI_CALL countingPresent(VkQueue queue, const VkPresentInfoKHR* info)
{
    ++counted.presents;
    return counted.realPresent(queue, info);
}

// --- start-up and frames ---------------------------------------------------------------------------------

TEST_F(VulkanDeviceTest, InitLogsTheGpuThenInitializedAndCallsReadyBeforeReturning)
{
    // The ready callback must have run exactly once during init.
    EXPECT_EQ(readyCalls, 1);
    EXPECT_TRUE(readyBeforeInitialized);
    // Both lines are searched for in the captured start-up text, and the line naming the GPU must
    // come before the Initialized line.
    const size_t using_ = initText.find("Vulkan RHI: using llvmpipe (");
    const size_t initialized = initText.find("Vulkan RHI: Initialized");
    ASSERT_NE(using_, std::string::npos) << initText;
    ASSERT_NE(initialized, std::string::npos) << initText;
    EXPECT_LT(using_, initialized);
    // This suite runs with validation on, which is also what lets TearDown catch validation
    // errors.
    EXPECT_NE(initText.find("Vulkan RHI: validation layer enabled"), std::string::npos);
}

TEST_F(VulkanDeviceTest, AFrameClearedRedShowsRedInTheWindow)
{
    ASSERT_NE(clearFrame(1.0f, 0.0f, 0.0f), nullptr);
    // Waiting for the queue finishes the clear; windowShows then still polls until the present
    // reaches the window.
    vkQueueWaitIdle(core().queue);
    EXPECT_TRUE(windowShows(255, 0, 0));
    // A second colour shows the window really updates rather than keeping a stale red frame.
    ASSERT_NE(clearFrame(0.0f, 0.0f, 1.0f), nullptr);
    vkQueueWaitIdle(core().queue);
    EXPECT_TRUE(windowShows(0, 0, 255));
}

TEST_F(VulkanDeviceTest, TwoAcquisitionsInOneFrameGiveTheSameTextureFromOneAcquire)
{
    // The script is empty, so the spy only counts calls and forwards each one to the driver.
    acquireScript = {vkAcquireNextImageKHR, {}, 0};
    ScopedVulkanSpy<PFN_vkAcquireNextImageKHR> spy(vkAcquireNextImageKHR, scriptedAcquire);
    CommandBuffer* commands = device->createCommandBuffer();
    Texture* first = device->acquireNextSwapchainTexture();
    Texture* second = device->acquireNextSwapchainTexture();
    EXPECT_NE(first, nullptr);
    // The second acquisition in the same frame must hand back the texture already acquired without
    // calling the driver again.
    EXPECT_EQ(first, second);
    EXPECT_EQ(acquireScript.calls, 1);
    commands->beginRenderPass(first, nullptr, nullptr, 0, 0, 0, 1);
    commands->endRenderPass();
    device->submitAndPresent(commands);
}

TEST_F(VulkanDeviceTest, AFrameWithoutAcquisitionStillEndsWithoutPresenting)
{
    // countingPresent forwards to this pointer, so it must be set before the spy is installed.
    counted.realPresent = vkQueuePresentKHR;
    counted.presents = 0;
    ScopedVulkanSpy<PFN_vkQueuePresentKHR> spy(vkQueuePresentKHR, countingPresent);
    const uint64_t before = device->currentFrameNumber();
    // An empty frame: with no acquisition there is nothing to present, yet the frame number still
    // advances by one.
    device->submitAndPresent(device->createCommandBuffer());
    EXPECT_EQ(device->currentFrameNumber(), before + 1);
    EXPECT_EQ(counted.presents, 0);
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);  // its slot's fence was signalled: no hang
    EXPECT_EQ(counted.presents, 1);
}

TEST_F(VulkanDeviceTest, AResizedWindowGivesASwapchainTextureOfTheNewSize)
{
    // This first frame lets any pending rebuild happen before counting starts, so only rebuilds
    // caused by this test are counted.
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);  // the swapchain exists
    counted.realCreateSwapchain = vkCreateSwapchainKHR;
    counted.swapchainCreations = 0;
    ScopedVulkanSpy<PFN_vkCreateSwapchainKHR> spy(vkCreateSwapchainKHR, countingCreateSwapchain);
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    device->resize(kWidth, kHeight);  // unchanged: no rebuild
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    EXPECT_EQ(counted.swapchainCreations, 0);

    // The window is resized too because, as the extent table shows, a surface that reports its
    // current size decides the swapchain extent.
    window->resize(200, 150);
    device->resize(200, 150);
    auto* texture = static_cast<VulkanTexture*>(clearFrame(0, 1, 0));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 200u);
    EXPECT_EQ(texture->height, 150u);
    // Exactly one rebuild for the size change, and none on the next frame at the same size.
    EXPECT_EQ(counted.swapchainCreations, 1);
    ASSERT_NE(clearFrame(0, 1, 0), nullptr);
    EXPECT_EQ(counted.swapchainCreations, 1);

    // Restores the suite's size, because later tests read the centre pixel of a kWidth by kHeight
    // window.
    window->resize(kWidth, kHeight);
    device->resize(kWidth, kHeight);
    texture = static_cast<VulkanTexture*>(clearFrame(0, 0, 0));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, kWidth);
}

TEST_F(VulkanDeviceTest, OutOfDateOnceRebuildsAndAcquiresAgain)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    // One scripted out-of-date result is followed by real acquisitions. The device rebuilds once
    // and retries, giving two acquire calls and one swapchain creation.
    acquireScript = {vkAcquireNextImageKHR, {VK_ERROR_OUT_OF_DATE_KHR}, 0};
    counted.realCreateSwapchain = vkCreateSwapchainKHR;
    counted.swapchainCreations = 0;
    ScopedVulkanSpy<PFN_vkAcquireNextImageKHR> acquireSpy(vkAcquireNextImageKHR, scriptedAcquire);
    ScopedVulkanSpy<PFN_vkCreateSwapchainKHR> createSpy(vkCreateSwapchainKHR, countingCreateSwapchain);
    EXPECT_NE(clearFrame(0, 0, 0), nullptr);
    EXPECT_EQ(acquireScript.calls, 2);
    EXPECT_EQ(counted.swapchainCreations, 1);
}

TEST_F(VulkanDeviceTest, OutOfDateTwiceGivesNoTextureAndTheNextFrameRecovers)
{
    // Two out-of-date results in a row use up the retry, so the frame gets no texture after two
    // calls. Once the spy is gone, the next frame acquires normally.
    acquireScript = {vkAcquireNextImageKHR, {VK_ERROR_OUT_OF_DATE_KHR, VK_ERROR_OUT_OF_DATE_KHR}, 0};
    {
        ScopedVulkanSpy<PFN_vkAcquireNextImageKHR> spy(vkAcquireNextImageKHR, scriptedAcquire);
        EXPECT_EQ(clearFrame(0, 0, 0), nullptr);
        EXPECT_EQ(acquireScript.calls, 2);
    }
    EXPECT_NE(clearFrame(0, 0, 0), nullptr);
}

TEST_F(VulkanDeviceTest, SuboptimalIsPresentedAndRebuiltAtTheNextAcquisition)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    // Suboptimal performs a real acquisition, so the image is drawn and presented. The rebuild is
    // only flagged, and happens at the next acquisition.
    acquireScript = {vkAcquireNextImageKHR, {VK_SUBOPTIMAL_KHR}, 0};
    // Resetting counted clears the real pointers as well, so they are set again before the spies
    // forward to them.
    counted = {};
    counted.realCreateSwapchain = vkCreateSwapchainKHR;
    counted.realPresent = vkQueuePresentKHR;
    ScopedVulkanSpy<PFN_vkAcquireNextImageKHR> acquireSpy(vkAcquireNextImageKHR, scriptedAcquire);
    ScopedVulkanSpy<PFN_vkCreateSwapchainKHR> createSpy(vkCreateSwapchainKHR, countingCreateSwapchain);
    ScopedVulkanSpy<PFN_vkQueuePresentKHR> presentSpy(vkQueuePresentKHR, countingPresent);
    EXPECT_NE(clearFrame(1, 0, 0), nullptr);
    EXPECT_EQ(counted.presents, 1);
    EXPECT_EQ(counted.swapchainCreations, 0);
    EXPECT_TRUE(device->vulkanSwapchain().rebuildPending());
    EXPECT_NE(clearFrame(1, 0, 0), nullptr);
    EXPECT_EQ(counted.swapchainCreations, 1);
}

TEST_F(VulkanDeviceTest, ARefusedSwapchainLogsAndGivesNoTexture)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    // Forces a rebuild at the next acquisition so the refusing spy is actually reached.
    device->vulkanSwapchain().markForRebuild();
    {
        ScopedVulkanSpy<PFN_vkCreateSwapchainKHR> spy(vkCreateSwapchainKHR, refusingCreateSwapchain);
        EXPECT_EQ(clearFrame(0, 0, 0), nullptr);
        EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create the swapchain"));
        // After the refusal no swapchain handle remains. Once the spy leaves scope, the next frame
        // rebuilds successfully.
        EXPECT_EQ(device->vulkanSwapchain().swapchainHandle(), VK_NULL_HANDLE);
    }
    EXPECT_NE(clearFrame(0, 0, 0), nullptr);
}

// Returns VK_ERROR_OUT_OF_DEVICE_MEMORY, whose value -2 appears in the expected log line.
VKAPI_ATTR VkResult VKAPI_CALL failingSubmit(VkQueue, uint32_t, const VkSubmitInfo*, VkFence)
{
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

TEST_F(VulkanDeviceTest, AFailedSubmissionIsLoggedAndDoesNotHangTheNextFrames)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    {
        ScopedVulkanSpy<PFN_vkQueueSubmit> spy(vkQueueSubmit, failingSubmit);
        // The failed frame's result is not checked. What matters is that the failure is logged and
        // that each of the three following frames gets a texture instead of blocking.
        clearFrame(1, 1, 1);
    }
    EXPECT_TRUE(log->hasError("Vulkan RHI: queue submission failed (-2)"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(clearFrame(0, 0, 0), nullptr);
    }
}

// --- lost surface and lost device -------------------------------------------------------------------------

TEST_F(VulkanDeviceTest, ALostSurfaceIsMadeAnewAndTheFrameStillGetsAnImage)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    // Remembered so the test can show that a new surface replaces the lost one.
    const VkSurfaceKHR before = device->vulkanSwapchain().surfaceHandle();
    // One lost-surface result: the device makes a new surface and acquires again, and that second
    // call goes to the driver.
    acquireScript = {vkAcquireNextImageKHR, {VK_ERROR_SURFACE_LOST_KHR}, 0};
    {
        ScopedVulkanSpy<PFN_vkAcquireNextImageKHR> spy(vkAcquireNextImageKHR, scriptedAcquire);
        EXPECT_NE(clearFrame(0, 1, 0), nullptr);
        EXPECT_EQ(acquireScript.calls, 2);
    }
    EXPECT_TRUE(log->hasWarn("Vulkan RHI: the window surface was lost; making it anew"));
    EXPECT_NE(device->vulkanSwapchain().surfaceHandle(), before);
    EXPECT_FALSE(device->vulkanSwapchain().surfaceLost());
    // A blue frame on the new surface shows that presentation still reaches the window.
    vkQueueWaitIdle(core().queue);
    ASSERT_NE(clearFrame(0, 0, 1), nullptr);
    vkQueueWaitIdle(core().queue);
    EXPECT_TRUE(windowShows(0, 0, 255));
}

VKAPI_ATTR VkResult VKAPI_CALL surfaceLostPresent(VkQueue queue, const VkPresentInfoKHR* info)
{
    counted.realPresent(queue, info);  // the image goes back; the answer says the surface is gone
    return VK_ERROR_SURFACE_LOST_KHR;
}

TEST_F(VulkanDeviceTest, APresentThatLostTheSurfaceMakesItAnewForTheNextFrame)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    const VkSurfaceKHR before = device->vulkanSwapchain().surfaceHandle();
    counted.realPresent = vkQueuePresentKHR;
    {
        ScopedVulkanSpy<PFN_vkQueuePresentKHR> spy(vkQueuePresentKHR, surfaceLostPresent);
        // This frame still gets its image and presents it. The lost surface is replaced only for
        // the frame after, which must acquire successfully.
        ASSERT_NE(clearFrame(1, 0, 0), nullptr);
    }
    EXPECT_TRUE(log->hasWarn("Vulkan RHI: the window surface was lost; making it anew"));
    EXPECT_NE(device->vulkanSwapchain().surfaceHandle(), before);
    EXPECT_NE(clearFrame(0, 0, 0), nullptr);
}

TEST_F(VulkanDeviceTest, ASwapchainRefusedFrameAfterFrameIsLoggedOnceASecond)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    // Clears what repeatedErrors remembers from earlier tests, so the first refusal here is
    // logged.
    core().repeatedErrors.reset();
    device->vulkanSwapchain().markForRebuild();
    {
        ScopedVulkanSpy<PFN_vkCreateSwapchainKHR> spy(vkCreateSwapchainKHR, refusingCreateSwapchain);
        const auto start = std::chrono::steady_clock::now();
        // Thirty refused frames within one second must produce a single log line. After a sleep
        // past one second, the next refusal is logged again, making two.
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(clearFrame(0, 0, 0), nullptr);
        }
        // If the frames took a second or more, a second message would be allowed, so the test
        // stops rather than judge the count.
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "too slow to tell";
        EXPECT_EQ(log->count("Vulkan RHI: failed to create the swapchain"), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        EXPECT_EQ(clearFrame(0, 0, 0), nullptr);
        EXPECT_EQ(log->count("Vulkan RHI: failed to create the swapchain"), 2);
    }
    EXPECT_NE(clearFrame(0, 0, 0), nullptr);
}

// Each of these stubs reports device loss from one stage: acquisition, swapchain creation, or
// presentation after a real present has returned the image.
VKAPI_ATTR VkResult VKAPI_CALL deviceLostAcquire(VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore, VkFence, uint32_t*)
{
    return VK_ERROR_DEVICE_LOST;
}

VKAPI_ATTR VkResult VKAPI_CALL deviceLostCreateSwapchain(VkDevice, const VkSwapchainCreateInfoKHR*,
                                                         const VkAllocationCallbacks*, VkSwapchainKHR*)
{
    return VK_ERROR_DEVICE_LOST;
}

VKAPI_ATTR VkResult VKAPI_CALL deviceLostPresent(VkQueue queue, const VkPresentInfoKHR* info)
{
    counted.realPresent(queue, info);
    return VK_ERROR_DEVICE_LOST;
}

// Each case runs in a fresh process (the suite's window and device made anew); without a display the
// fatal box cannot wait for a click.
TEST_F(VulkanDeviceTest, ALostDeviceEndsTheProgramThroughTheFatalPath)
{
    // The threadsafe style re-executes the test binary for each death check, so the child builds
    // the suite's window and device again before lose runs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto lose = [](const char* where) {
        unsetenv("DISPLAY");
        counted.realPresent = vkQueuePresentKHR;
        if (std::strcmp(where, "acquire") == 0) {
            // Entry points are assigned directly, with no scoped spy, because the child process
            // ends here and never needs them restored.
            vkAcquireNextImageKHR = deviceLostAcquire;
        } else if (std::strcmp(where, "swapchain") == 0) {
            vkCreateSwapchainKHR = deviceLostCreateSwapchain;
            device->vulkanSwapchain().markForRebuild();
        } else {
            vkQueuePresentKHR = deviceLostPresent;
        }
        // Three frames give the loss time to surface at whichever stage is patched. Exit code 1
        // and the message must come from the fatal path.
        for (int i = 0; i < 3; ++i) {
            VulkanDeviceTest::clearFrameStatic();
        }
        std::exit(0);  // not reached when the loss is escalated
    };
    for (const char* where : {"acquire", "swapchain", "present"}) {
        // The message is matched as a regular expression, hence the escaped full stop.
        EXPECT_EXIT(lose(where), ::testing::ExitedWithCode(1), "The graphics card stopped responding\\.") << where;
    }
}

// --- deferred releases -----------------------------------------------------------------------------------

std::vector<VkImage> destroyedImages;
PFN_vkDestroyImage realDestroyImage = nullptr;

// Records each destroyed image in call order, then forwards to the real destroy.
VKAPI_ATTR void VKAPI_CALL recordingDestroyImage(VkDevice device, VkImage image, const VkAllocationCallbacks* allocator)
{
    destroyedImages.push_back(image);
    realDestroyImage(device, image, allocator);
}

TEST_F(VulkanDeviceTest, ATextureDestroyedInFrameNIsReleasedWhenFrameNPlus2Starts)
{
    destroyedImages.clear();
    realDestroyImage = vkDestroyImage;
    ScopedVulkanSpy<PFN_vkDestroyImage> spy(vkDestroyImage, recordingDestroyImage);
    auto* texture = static_cast<VulkanTexture*>(device->createTexture(8, 8, Format::RGBA8, TextureUsage::Sampled, 1));
    const VkImage image = texture->image;
    ASSERT_NE(image, VK_NULL_HANDLE);

    auto clearAcquired = [](Texture* target) {
        CommandBuffer* commands = device->createCommandBuffer();
        commands->beginRenderPass(target, nullptr, nullptr, 0, 0, 0, 1);
        commands->endRenderPass();
        device->submitAndPresent(commands);
    };
    // The texture is destroyed after frame N's acquisition, so its release belongs to frame N.
    // Frame N + 1 must leave it alone, and the image is expected to be destroyed only once
    // acquisition begins frame N + 2.
    Texture* target = device->acquireNextSwapchainTexture();  // frame N has begun
    ASSERT_NE(target, nullptr);
    device->destroyTexture(texture);
    clearAcquired(target);
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);  // frame N + 1
    EXPECT_TRUE(destroyedImages.empty());
    target = device->acquireNextSwapchainTexture();  // frame N + 2 starts
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(destroyedImages, std::vector<VkImage>{image});
    clearAcquired(target);
}

// --- buffers ---------------------------------------------------------------------------------------------

TEST_F(VulkanDeviceTest, AZeroByteBufferHasFourZeroBytes)
{
    // A zero size still yields a mapped allocation, which the test expects to be 4 bytes, all
    // zero.
    auto* buffer = static_cast<VulkanBuffer*>(device->createBuffer(0, BufferUsage::Uniform));
    ASSERT_NE(buffer->allocation.mapped, nullptr);
    EXPECT_EQ(buffer->size, 4u);
    EXPECT_EQ(std::memcmp(buffer->allocation.mapped, "\0\0\0\0", 4), 0);
    delete buffer;
}

TEST_F(VulkanDeviceTest, UpdateBufferIsCutAtTheEnd)
{
    auto* buffer = static_cast<VulkanBuffer*>(device->createBuffer(8, BufferUsage::Vertex));
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto* bytes = static_cast<const uint8_t*>(buffer->allocation.mapped);
    device->updateBuffer(buffer, data, 8, 8);  // offset at the size: nothing
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(8, 0));
    // Offset 5 with 8 bytes: only the 3 bytes that fit are written, so 1, 2, 3 land at bytes 5 to
    // 7 and the rest stay zero.
    device->updateBuffer(buffer, data, 8, 5);  // runs past the end: cut
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 2, 3}));
    // A null buffer must simply be ignored.
    device->updateBuffer(nullptr, data, 8, 0);
    delete buffer;
}

TEST_F(VulkanDeviceTest, ObjectIdsAreDistinctAndNeverZero)
{
    Buffer* a = device->createBuffer(16, BufferUsage::Index);
    Texture* b = device->createTexture(4, 4, Format::BGRA8, TextureUsage::Sampled, 1);
    Buffer* c = device->createBuffer(16, BufferUsage::Storage);
    const uint64_t ida = static_cast<VulkanBuffer*>(a)->id;
    const uint64_t idb = static_cast<VulkanTexture*>(b)->id;
    const uint64_t idc = static_cast<VulkanBuffer*>(c)->id;
    // Zero is never a valid id, and ids must differ across buffers and textures alike.
    EXPECT_NE(ida, 0u);
    EXPECT_NE(ida, idb);
    EXPECT_NE(idb, idc);
    EXPECT_NE(ida, idc);
    delete a;
    delete b;
    delete c;
}

std::vector<VkBuffer> boundVertexBuffers;
PFN_vkCmdBindVertexBuffers realBindVertexBuffers = nullptr;

// Records every handle bound as a vertex buffer, so the test can see which storage each frame
// read.
VKAPI_ATTR void VKAPI_CALL recordingBindVertexBuffers(VkCommandBuffer commands, uint32_t first, uint32_t count,
                                                      const VkBuffer* buffers, const VkDeviceSize* offsets)
{
    boundVertexBuffers.insert(boundVertexBuffers.end(), buffers, buffers + count);
    realBindVertexBuffers(commands, first, count, buffers, offsets);
}

// A buffer rewritten every frame (uniforms, light lists, UI vertices) while the previous frame may still
// be read by the GPU: the write of frame N never lands in the storage frame N - 1 bound, whether it comes
// before the frame's image is acquired or after, and the new storage carries every earlier write.
TEST_F(VulkanDeviceTest, ABufferWrittenInFrameNIsNeverTheStorageFrameNMinus1Bound)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    realBindVertexBuffers = vkCmdBindVertexBuffers;
    ScopedVulkanSpy<PFN_vkCmdBindVertexBuffers> spy(vkCmdBindVertexBuffers, recordingBindVertexBuffers);
    {
        boundVertexBuffers.clear();
        auto* buffer = static_cast<VulkanBuffer*>(device->createBuffer(16, BufferUsage::Vertex));
        std::vector<uint32_t> expected(4, 0);
        // Reads the four words from whichever of the buffer's two storages the handle belongs to;
        // spare holds the other storage once one has been made.
        const auto wordsOf = [&](VkBuffer handle) {
            const VulkanAllocation& memory =
                handle == buffer->buffer ? buffer->allocation : buffer->spare->allocation;
            const auto* words = static_cast<const uint32_t*>(memory.mapped);
            return std::vector<uint32_t>(words, words + 4);
        };
        std::vector<uint32_t> previousContents;
        std::vector<VkBuffer> bound;
        for (uint32_t frame = 1; frame <= 8; ++frame) {
            // Even frames write before acquisition and odd frames after it, so both orders are
            // covered.
            const bool writeFirst = frame % 2 == 0;  // before the acquisition, or after it
            const auto write = [&] {
                // Each frame writes its own number into word frame % 4, so frames 1 to 8 touch
                // every word twice. expected tracks what the current storage must hold.
                device->updateBuffer(buffer, &frame, 4, 4 * (frame % 4));
                expected[frame % 4] = frame;
            };
            if (writeFirst) {
                write();
            }
            CommandBuffer* commands = device->createCommandBuffer();
            Texture* target = device->acquireNextSwapchainTexture();
            ASSERT_NE(target, nullptr);
            if (!writeFirst) {
                write();
            }
            // From the second frame on, this frame's storage must differ from the one the previous
            // frame bound, and that older storage must still hold the previous frame's contents.
            if (!bound.empty()) {
                EXPECT_NE(buffer->buffer, bound.back()) << "frame " << frame << " writes what frame " << frame - 1
                                                        << " reads";
                EXPECT_EQ(wordsOf(bound.back()), previousContents) << "frame " << frame;
            }
            // The current storage must carry every write so far, not just this frame's.
            EXPECT_EQ(wordsOf(buffer->buffer), expected) << "frame " << frame;
            commands->beginRenderPass(target, nullptr, nullptr, 0, 0, 0, 1);
            commands->bindVertexBuffer(buffer, 0, 0);
            commands->endRenderPass();
            device->submitAndPresent(commands);
            ASSERT_FALSE(boundVertexBuffers.empty());
            // The last handle bound is the storage this frame actually read.
            bound.push_back(boundVertexBuffers.back());
            previousContents = expected;
        }
        // Frames alternate between storages, so frames 1 and 3 bind the same one.
        EXPECT_EQ(bound[0], bound[2]) << "two storages take turns";
        EXPECT_NE(bound[0], bound[1]);
        delete buffer;
    }
}

TEST_F(VulkanDeviceTest, ABufferOnlyWrittenBeforeItsFirstBindKeepsOneStorage)
{
    auto* buffer = static_cast<VulkanBuffer*>(device->createBuffer(16, BufferUsage::Vertex));
    const uint32_t value = 7;
    device->updateBuffer(buffer, &value, 4, 0);
    for (int frame = 0; frame < 3; ++frame) {
        CommandBuffer* commands = device->createCommandBuffer();
        Texture* target = device->acquireNextSwapchainTexture();
        ASSERT_NE(target, nullptr);
        device->updateBuffer(buffer, &value, 4, 4);  // bound only by finished frames or not yet
        commands->beginRenderPass(target, nullptr, nullptr, 0, 0, 0, 1);
        commands->bindVertexBuffer(buffer, 0, 0);
        commands->endRenderPass();
        device->submitAndPresent(commands);
        // Waiting for idle and running two more frames finishes every use of the storage before
        // the next write, so no second storage should ever be needed.
        vkQueueWaitIdle(core().queue);
        clearFrame(0, 0, 0);
        clearFrame(0, 0, 0);
    }
    // spare stays null because no write ever reached a storage that an unfinished frame was still
    // using.
    EXPECT_EQ(buffer->spare, nullptr);
    delete buffer;
}

// --- textures --------------------------------------------------------------------------------------------

TEST_F(VulkanDeviceTest, AnUploadLargerThanTheTextureCopiesTheTopLeftRegion)
{
    auto* texture = static_cast<VulkanTexture*>(
        device->createTexture(256, 256, Format::RGBA8, TextureUsage::Sampled | TextureUsage::NoMipmaps, 1));
    // A 300x200 source goes into a 256x256 texture. Each texel encodes its own position (x low
    // byte in red, y in green, x high byte in blue), so a misplaced copy shows up as mismatched
    // bytes.
    std::vector<uint8_t> source(300 * 200 * 4);
    for (uint32_t y = 0; y < 200; ++y) {
        for (uint32_t x = 0; x < 300; ++x) {
            uint8_t* texel = &source[(y * 300 + x) * 4];
            texel[0] = static_cast<uint8_t>(x);
            texel[1] = static_cast<uint8_t>(y);
            texel[2] = static_cast<uint8_t>(x >> 8);
            texel[3] = 255;
        }
    }
    // Only the overlap is expected to be copied: 256 columns by 200 rows, from the top-left of the
    // source.
    device->updateTexture(texture, source.data(), 300, 200);
    const std::vector<uint8_t> texels = readTexture(texture, 0);
    bool same = true;
    for (uint32_t y = 0; y < 200 && same; ++y) {
        // Rows are compared with different strides, 256 texels in the texture and 300 in the
        // source. The loop stops at the first bad row so one fault does not report 200 failures.
        same = std::memcmp(&texels[y * 256 * 4], &source[y * 300 * 4], 256 * 4) == 0;
        EXPECT_TRUE(same) << "row " << y;
    }
    delete texture;
}

struct BufferCreation {
    VkBufferUsageFlags usage;
    VkDeviceMemory memory;
};
std::vector<BufferCreation> createdBuffers;
PFN_vkCreateBuffer realCreateBuffer = nullptr;
PFN_vkBindBufferMemory realBindBufferMemory = nullptr;

// Records each created buffer's usage. Its memory is filled in by the bind that follows.
VKAPI_ATTR VkResult VKAPI_CALL recordingCreateBuffer(VkDevice device, const VkBufferCreateInfo* info,
                                                     const VkAllocationCallbacks* allocator, VkBuffer* buffer)
{
    createdBuffers.push_back({info->usage, VK_NULL_HANDLE});
    return realCreateBuffer(device, info, allocator, buffer);
}

VKAPI_ATTR VkResult VKAPI_CALL recordingBindBufferMemory(VkDevice device, VkBuffer buffer, VkDeviceMemory memory,
                                                         VkDeviceSize offset)
{
    // A bind is attributed to the most recently created buffer. A bind with nothing recorded is
    // forwarded untouched.
    if (!createdBuffers.empty()) {
        createdBuffers.back().memory = memory;
    }
    return realBindBufferMemory(device, buffer, memory, offset);
}

// Returns the live allocator block whose device memory matches, or null when no live block holds
// that memory.
const VulkanMemoryAllocator::Block* blockHolding(const VulkanMemoryAllocator& allocator, VkDeviceMemory memory)
{
    for (const auto& block : allocator.liveBlocks()) {
        if (block->memory == memory) {
            return block.get();
        }
    }
    return nullptr;
}

// An upload's staging buffer is an ordinary uniform buffer: it takes a range of a shared block of buffers.
TEST_F(VulkanDeviceTest, AnUploadStagesThroughAUniformBufferInASharedBufferBlock)
{
    auto* texture = static_cast<VulkanTexture*>(
        device->createTexture(64, 64, Format::RGBA8, TextureUsage::Sampled | TextureUsage::NoMipmaps, 1));
    const std::vector<uint8_t> texels(64 * 64 * 4, 200);
    createdBuffers.clear();
    realCreateBuffer = vkCreateBuffer;
    realBindBufferMemory = vkBindBufferMemory;
    {
        ScopedVulkanSpy<PFN_vkCreateBuffer> createSpy(vkCreateBuffer, recordingCreateBuffer);
        ScopedVulkanSpy<PFN_vkBindBufferMemory> bindSpy(vkBindBufferMemory, recordingBindBufferMemory);
        // Only the staging buffer may be created during this upload, since the texture already
        // exists.
        device->updateTexture(texture, texels.data(), 64, 64);
    }
    ASSERT_EQ(createdBuffers.size(), 1u);
    EXPECT_NE(createdBuffers[0].usage & VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, 0u);
    const VulkanMemoryAllocator::Block* block = blockHolding(core().memoryAllocator, createdBuffers[0].memory);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->content, VulkanMemoryContent::Buffers);
    // A block of the shared size, not one sized for a single allocation.
    EXPECT_EQ(block->size, VulkanMemoryAllocator::kSharedBlockSize);
    EXPECT_EQ(readTexture(texture, 0), texels);
    delete texture;
}

// Textures of up to 16 MiB, whatever their usage (a 2048 x 2048 font atlas, the map capture's targets),
// take ranges of shared 64 MiB blocks.
TEST_F(VulkanDeviceTest, TexturesOfUpToSixteenMiBShareTheImageBlocks)
{
    struct Case {
        uint32_t side;
        Format format;
        TextureUsage usage;
        uint32_t samples;
    };
    // 2048 x 2048 x 4 bytes is exactly 16 MiB, the top of the range. The other cases add colour
    // and depth targets, some with 4 samples.
    const Case cases[] = {
        {2048, Format::RGBA8, TextureUsage::Sampled | TextureUsage::NoMipmaps, 1},
        {1024, Format::BGRA8, TextureUsage::ColorTarget | TextureUsage::Sampled | TextureUsage::NoMipmaps, 1},
        {1024, Format::BGRA8, TextureUsage::ColorTarget, 4},
        {1024, Format::Depth32F, TextureUsage::DepthTarget, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "usage " << static_cast<uint32_t>(c.usage) << ", " << c.side);
        auto* texture = static_cast<VulkanTexture*>(device->createTexture(c.side, c.side, c.format, c.usage, c.samples));
        // The texture's memory must lie inside a live shared block reserved for images.
        const VulkanMemoryAllocator::Block* block = blockHolding(core().memoryAllocator, texture->allocation.memory);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->content, VulkanMemoryContent::Images);
        EXPECT_EQ(block->size, VulkanMemoryAllocator::kSharedBlockSize);
        delete texture;
    }
}

TEST_F(VulkanDeviceTest, MipsOfAFourByTwoUploadAverage)
{
    auto* texture = static_cast<VulkanTexture*>(device->createTexture(4, 2, Format::RGBA8, TextureUsage::Sampled, 1));
    // A 4x2 texture has three levels: 4x2, 2x1 and 1x1.
    ASSERT_EQ(texture->mipLevels, 3u);
    // Columns pairwise 0/200 and 100/100; rows 0 and 1 differ in the green channel.
    const uint8_t row0[16] = {0, 0, 0, 255, 200, 0, 0, 255, 100, 0, 0, 255, 100, 0, 0, 255};
    const uint8_t row1[16] = {0, 100, 0, 255, 200, 100, 0, 255, 100, 100, 0, 255, 100, 100, 0, 255};
    std::vector<uint8_t> pixels(row0, row0 + 16);
    pixels.insert(pixels.end(), row1, row1 + 16);
    device->updateTexture(texture, pixels.data(), 4, 2);

    // Level 1 averages each 2x2 square. Red is (0+200+0+200)/4 = 100 on the left and 100 on the
    // right, and green is (0+0+100+100)/4 = 50 on both; the tolerance of 1 allows for rounding.
    const std::vector<uint8_t> level1 = readTexture(texture, 1);  // 2 x 1
    ASSERT_EQ(level1.size(), 8u);
    EXPECT_NEAR(level1[0], 100, 1);
    EXPECT_NEAR(level1[1], 50, 1);
    EXPECT_NEAR(level1[4], 100, 1);
    EXPECT_NEAR(level1[5], 50, 1);
    // Level 2 averages the two level-1 texels, which gives 100 and 50 again. Alpha is 255
    // everywhere, so it stays exact.
    const std::vector<uint8_t> level2 = readTexture(texture, 2);  // 1 x 1
    ASSERT_EQ(level2.size(), 4u);
    EXPECT_NEAR(level2[0], 100, 1);
    EXPECT_NEAR(level2[1], 50, 1);
    EXPECT_EQ(level2[3], 255);
    delete texture;
}

TEST_F(VulkanDeviceTest, ATextureRestsInItsSampledLayoutBeforeAnyUpload)
{
    for (Format format : {Format::RGBA8, Format::BGRA8}) {
        auto* texture = static_cast<VulkanTexture*>(device->createTexture(16, 16, format, TextureUsage::Sampled, 1));
        readTexture(texture, 0);  // validation checks the layout it is read from
        delete texture;
    }
    auto* depth = static_cast<VulkanTexture*>(
        device->createTexture(16, 16, Format::Depth32F, TextureUsage::Sampled | TextureUsage::DepthTarget, 1));
    EXPECT_EQ(depth->mipLevels, 1u);
    // The depth texture is not read back. Flushing submits any pending work before the texture is
    // deleted.
    flushUploads();
    delete depth;
}

TEST_F(VulkanDeviceTest, TheFlatDetailNormalIsOneObjectWithAStraightUpTexel)
{
    VulkanTexture* flat = device->flatDetailNormalTexture();
    ASSERT_NE(flat, nullptr);
    // A second call returns the same object rather than creating another texture.
    EXPECT_EQ(device->flatDetailNormalTexture(), flat);
    EXPECT_EQ(flat->mipLevels, 1u);
    // One texel of 128, 128, 255, 255: x and y at the midpoint and z at full, encoding a normal
    // that points straight up.
    EXPECT_EQ(readTexture(flat, 0), (std::vector<uint8_t>{128, 128, 255, 255}));
}

TEST_F(VulkanDeviceTest, UploadsAreIgnoredForDepthUnsampledOrMissingInput)
{
    auto* depth = static_cast<VulkanTexture*>(device->createTexture(4, 4, Format::Depth32F, TextureUsage::DepthTarget, 1));
    auto* target = static_cast<VulkanTexture*>(device->createTexture(4, 4, Format::RGBA8, TextureUsage::ColorTarget, 1));
    auto* sampled = static_cast<VulkanTexture*>(device->createTexture(4, 4, Format::RGBA8, TextureUsage::Sampled, 1));
    const std::vector<uint8_t> pixels(64, 7);
    // Depth and non-sampled targets, a null source, a zero width and a null texture are all
    // expected to be ignored. TearDown's validation check catches any copy that was recorded
    // anyway.
    device->updateTexture(depth, pixels.data(), 4, 4);
    device->updateTexture(target, pixels.data(), 4, 4);
    device->updateTexture(sampled, nullptr, 4, 4);
    device->updateTexture(sampled, pixels.data(), 0, 4);
    device->updateTexture(nullptr, pixels.data(), 4, 4);
    flushUploads();
    device->destroyTexture(depth);
    device->destroyTexture(target);
    device->destroyTexture(sampled);
    // Destroying a null texture must do nothing.
    device->destroyTexture(nullptr);
}

TEST_F(VulkanDeviceTest, ATextureBeyondTheDeviceLimitIsRefusedWithItsSize)
{
    const uint32_t limit = core().limits.maxImageDimension2D;
    ASSERT_GT(limit, 0u);
    struct Case {
        uint32_t width, height;
        bool made;
    };
    // Either side one past maxImageDimension2D is refused, while exactly the limit by 1 is
    // created.
    for (const Case& c : {Case{limit + 1, 4, false}, Case{4, limit + 1, false}, Case{limit, 1, true}}) {
        // Cleared for each case, so only that case's error is looked for.
        log->clear();
        Texture* texture = device->createTexture(c.width, c.height, Format::RGBA8, TextureUsage::Sampled, 1);
        // The expected error names the requested size and the device limit.
        const std::string text = "Vulkan RHI: texture " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " exceeds the device limit of " + std::to_string(limit);
        EXPECT_EQ(texture != nullptr, c.made) << c.width << "x" << c.height;
        EXPECT_EQ(log->hasError(text), !c.made) << text;
        // delete on a null pointer is a no-op in C++, so refused cases need no special handling.
        delete texture;
    }
    flushUploads();
}

// --- refused memory ---------------------------------------------------------------------------------------

VKAPI_ATTR VkResult VKAPI_CALL refusingAllocateMemory(VkDevice, const VkMemoryAllocateInfo*,
                                                      const VkAllocationCallbacks*, VkDeviceMemory*)
{
    return VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

TEST_F(VulkanDeviceTest, RefusedMemoryGivesAnErrorAndAUsableObjectWithoutStorage)
{
    // Every device allocation is refused. The buffer below is 32 MiB, and the texture 4096 x 4096
    // x 4 = 64 MiB, so neither fits in a shared block.
    ScopedVulkanSpy<PFN_vkAllocateMemory> spy(vkAllocateMemory, refusingAllocateMemory);
    // Larger than a shared block's share: each needs a device allocation of its own.
    Buffer* buffer = device->createBuffer(32ull * 1024 * 1024, BufferUsage::Vertex);
    EXPECT_TRUE(log->hasError("Vulkan RHI: out of GPU memory allocating"));
    // The object is still returned, with no mapped storage, and writing to it must not fault.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(static_cast<VulkanBuffer*>(buffer)->allocation.mapped, nullptr);
    const uint8_t data[16] = {};
    device->updateBuffer(buffer, data, sizeof data, 0);

    log->clear();
    // The same rule for textures: a texture with no storage is still handed back after an error is
    // logged.
    Texture* texture = device->createTexture(4096, 4096, Format::RGBA8, TextureUsage::Sampled, 1);
    EXPECT_TRUE(log->hasError("Vulkan RHI: out of GPU memory allocating"));
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> pixels(16, 0);
    // An upload and a render pass on the texture without storage must still run through to a
    // submission.
    device->updateTexture(texture, pixels.data(), 2, 2);
    CommandBuffer* commands = device->createCommandBuffer();
    commands->beginRenderPass(texture, nullptr, nullptr, 0, 0, 0, 1);
    commands->endRenderPass();
    device->submit(commands);
    delete buffer;
    delete texture;
}

// --- threads -----------------------------------------------------------------------------------------------

struct SubmitRecord {
    uint32_t submitCount = 0;
    std::vector<VkCommandBuffer> batch;
};
std::vector<SubmitRecord> submits;
PFN_vkQueueSubmit realSubmit = nullptr;

// Records each vkQueueSubmit: the number of submit infos and, flattened in order, every command
// buffer across them.
VKAPI_ATTR VkResult VKAPI_CALL recordingSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo* infos, VkFence fence)
{
    SubmitRecord record;
    record.submitCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        record.batch.insert(record.batch.end(), infos[i].pCommandBuffers,
                            infos[i].pCommandBuffers + infos[i].commandBufferCount);
    }
    submits.push_back(record);
    return realSubmit(queue, count, infos, fence);
}

TEST_F(VulkanDeviceTest, UploadsFromWorkerThreadsTravelInFrontOfTheNextFrameInOneSubmission)
{
    ASSERT_NE(clearFrame(0, 0, 0), nullptr);
    submits.clear();
    realSubmit = vkQueueSubmit;
    ScopedVulkanSpy<PFN_vkQueueSubmit> spy(vkQueueSubmit, recordingSubmit);

    std::atomic<bool> stop{false};
    std::atomic<int> uploads{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        // Eight workers keep creating, uploading and dropping 32x32 textures until stopped. The
        // shared_ptr deletes each texture at the end of its iteration.
        workers.emplace_back([&, w] {
            std::vector<uint8_t> pixels(32 * 32 * 4, static_cast<uint8_t>(w * 30));
            while (!stop.load()) {
                std::shared_ptr<Texture> texture(device->createTexture(32, 32, Format::RGBA8, TextureUsage::Sampled, 1));
                device->updateTexture(texture.get(), pixels.data(), 32, 32);
                ++uploads;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    std::vector<VkCommandBuffer> frameRecordings;
    for (int frame = 0; frame < 20; ++frame) {
        CommandBuffer* commands = device->createCommandBuffer();
        // This frame's own recording, noted before submission so it can be found in the recorded
        // batches later.
        frameRecordings.push_back(static_cast<VulkanCommandBuffer*>(commands)->commandBuffer);
        Texture* target = device->acquireNextSwapchainTexture();
        if (target != nullptr) {
            commands->beginRenderPass(target, nullptr, nullptr, 0, 0.5f, 0, 1);
            commands->endRenderPass();
        }
        device->submitAndPresent(commands);
    }
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }

    // One submission per frame: uploads never get a submission of their own.
    ASSERT_EQ(submits.size(), frameRecordings.size());
    int withUploads = 0;
    for (size_t i = 0; i < submits.size(); ++i) {
        EXPECT_EQ(submits[i].submitCount, 1u);
        ASSERT_FALSE(submits[i].batch.empty());
        // At most two command buffers per submission, with the frame's own recording last and any
        // uploads ahead of it.
        ASSERT_LE(submits[i].batch.size(), 2u);
        EXPECT_EQ(submits[i].batch.back(), frameRecordings[i]) << "the frame's recording comes last";
        withUploads += submits[i].batch.size() == 2 ? 1 : 0;
    }
    EXPECT_GT(uploads.load(), 0);
    // At least one frame must have carried uploads, which shows the upload path actually ran.
    EXPECT_GT(withUploads, 0);
    // Sends uploads queued after the last frame, so they do not spill into the next test.
    flushUploads();
}

} // namespace
} // namespace vendrel::rhi

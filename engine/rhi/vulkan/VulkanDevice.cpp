/*
 * Brings up the Vulkan device for a native window and ends the process with a fatal dialog when
 * any required step fails. init creates the core, the surface and the device, then two command
 * pools and each frame slot's fence and semaphore. It then hands the core and surface to the
 * swapchain and finally calls ready. recoverFromSwapchainLoss treats a lost device as fatal and
 * replaces a lost window surface. The destructor waits for the GPU, then destroys owned objects,
 * and drains the release queue under the core mutex before the command pools go.
 */
#include "engine/rhi/vulkan/VulkanDevice.h"

#include "engine/core/Logger.h"
#include "engine/platform/Platform.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "engine/rhi/vulkan/VulkanSurfaceXlib.h"

#include <cstdlib>
#include <mutex>

namespace vendrel::rhi {

Device* createDevice()
{
    return new VulkanDevice();
}

void VulkanDevice::quitBecauseGraphicsCannotStart(const std::string& message)
{
    // std::exit does not return, so the steps in init after a failed check never run with null
    // handles.
    core::Logger::log(core::LogLevel::Error, "Vulkan RHI: " + message);
    platform::showFatalErrorDialog(message + kGraphicsDriverAdvice);
    std::exit(1);
}

void VulkanDevice::init(void* window, uint32_t width, uint32_t height, std::function<void()> ready)
{
    nativeWindow = window;
    // Shared ownership: the same core is handed to the swapchain below.
    core = std::make_shared<VulkanCore>();
    std::string error;
    if (!core->createInstance(vulkanSurfaceExtensionName(), error)) {
        quitBecauseGraphicsCannotStart(error);
    }
    VkSurfaceKHR surface = createVulkanSurfaceForWindow(core->instance, nativeWindow);
    if (surface == VK_NULL_HANDLE) {
        quitBecauseGraphicsCannotStart("The game window cannot be drawn with Vulkan.");
    }
    if (!core->createDeviceForSurface(surface, error)) {
        quitBecauseGraphicsCannotStart(error);
    }

    // A device without its pools, fences or semaphores could never draw a frame: the same refusal as a
    // device that does not start.
    const char* const kRefused = "The graphics card refused to start a Vulkan device.";
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // Lets command buffers from these pools be reset one by one rather than only the whole pool.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = core->queueFamilyIndex;
    if (vkCreateCommandPool(core->device, &poolInfo, nullptr, &framePool) != VK_SUCCESS ||
        vkCreateCommandPool(core->device, &poolInfo, nullptr, &uploadPool) != VK_SUCCESS) {
        quitBecauseGraphicsCannotStart(kRefused);
    }
    // No flags are set, so each slot's fence starts unsignalled.
    for (FrameSlot& slot : frameSlots) {
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        VkSemaphoreCreateInfo semaphoreInfo{};
        semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        if (vkCreateFence(core->device, &fenceInfo, nullptr, &slot.fence) != VK_SUCCESS ||
            vkCreateSemaphore(core->device, &semaphoreInfo, nullptr, &slot.imageAvailable) != VK_SUCCESS) {
            quitBecauseGraphicsCannotStart(kRefused);
        }
    }

    timestamps.create(*core);
    depthKeepingPasses.setDevice(core->device);
    // The surface is only a local here, so the device keeps no handle of its own to it.
    swapchain.init(core, surface);
    swapchain.requestExtent(width, height);
    core::Logger::log(core::LogLevel::Info, "Vulkan RHI: Initialized");
    // Runs only after every step above has succeeded.
    if (ready) {
        ready();
    }
}

bool VulkanDevice::recoverFromSwapchainLoss()
{
    // Device loss is checked first and always ends the process, whatever the surface state.
    if (swapchain.deviceLost()) {
        quitBecauseGraphicsCannotStart(kGraphicsStoppedResponding);
    }
    if (!swapchain.surfaceLost()) {
        return false;
    }
    // The warning is logged once per loss; failed retries report through repeatedErrors instead.
    if (!remakingSurface) {
        core::Logger::log(core::LogLevel::Warn, "Vulkan RHI: the window surface was lost; making it anew");
        remakingSurface = true;
    }
    VkSurfaceKHR fresh = createVulkanSurfaceForWindow(core->instance, nativeWindow);
    VkBool32 presentable = VK_FALSE;
    // A surface the queue family cannot present to is no better than none, and a failing query
    // counts as not presentable.
    if (fresh != VK_NULL_HANDLE && vkGetPhysicalDeviceSurfaceSupportKHR(core->physicalDevice, core->queueFamilyIndex,
                                                                        fresh, &presentable) != VK_SUCCESS) {
        presentable = VK_FALSE;
    }
    if (presentable != VK_TRUE) {
        if (fresh != VK_NULL_HANDLE) {
            // The rejected surface is destroyed here, so each retry does not leave one behind.
            vkDestroySurfaceKHR(core->instance, fresh, nullptr);
        }
        core->repeatedErrors.error("Vulkan RHI: the window surface cannot be made anew");
        // remakingSurface stays set, so a later attempt does not log the warning again.
        return false;
    }
    swapchain.replaceSurface(fresh);
    remakingSurface = false;
    return true;
}

void VulkanDevice::resize(uint32_t width, uint32_t height)
{
    swapchain.requestExtent(width, height);
}

VulkanDevice::~VulkanDevice()
{
    // init never got as far as a device, so there is nothing to wait for or destroy.
    if (!core || core->device == VK_NULL_HANDLE) {
        return;
    }
    // Waiting idle first ensures nothing destroyed below is still in use by the GPU.
    vkDeviceWaitIdle(core->device);
    delete flatDetailNormal;
    flatDetailNormal = nullptr;
    presentedFrames.destroy();
    timestamps.destroy(core->device);
    depthKeepingPasses.destroy();
    swapchain.destroy();
    for (FrameSlot& slot : frameSlots) {
        if (slot.fence != VK_NULL_HANDLE) {
            vkDestroyFence(core->device, slot.fence, nullptr);
        }
        if (slot.imageAvailable != VK_NULL_HANDLE) {
            vkDestroySemaphore(core->device, slot.imageAvailable, nullptr);
        }
        // Clearing the slot keeps the destroyed handles from being seen again.
        slot = FrameSlot{};
    }
    {
        // The pending upload buffer and the release queue are shared with callers that hold the
        // core mutex.
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        if (pendingUploads != VK_NULL_HANDLE) {
            vkFreeCommandBuffers(core->device, uploadPool, 1, &pendingUploads);  // never submitted
            pendingUploads = VK_NULL_HANDLE;
        }
        // Runs every queued release now, while the device and the upload pool still exist.
        core->releaseQueue.runAll();
    }
    // The pools go last, after the upload command buffer has been freed from uploadPool.
    if (framePool != VK_NULL_HANDLE) {
        vkDestroyCommandPool(core->device, framePool, nullptr);
    }
    if (uploadPool != VK_NULL_HANDLE) {
        vkDestroyCommandPool(core->device, uploadPool, nullptr);
    }
}

} // namespace vendrel::rhi

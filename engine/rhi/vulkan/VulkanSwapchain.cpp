/*
 * Keeps a presentation swapchain for one surface; free helpers choose its format, extent, image
 * count and alpha mode from what the surface reports. init only stores the core and the surface.
 * acquireNextImage builds the swapchain lazily whenever needsRebuild is set or no swapchain
 * exists, and that flag is set by requestExtent, by a suboptimal or out-of-date acquire and by any
 * failed present. Each rebuild waits for the device to go idle and drops the image wrappers, their
 * views and framebuffers, and the per-image render-finished semaphores. It then creates the new
 * swapchain and wraps its images again, while noteLoss latches device and surface loss.
 */
#include "engine/rhi/vulkan/VulkanSwapchain.h"

#include "engine/core/Logger.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace vendrel::rhi {

// BGRA8 UNORM wins over RGBA8 UNORM whatever order the surface lists them in, and in any color
// space. With neither present, the first listed format is taken; an empty list gives BGRA8 UNORM
// with sRGB nonlinear.
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats)
{
    if (formats.empty()) {
        return VkSurfaceFormatKHR{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    }
    for (VkFormat wanted : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
        for (const VkSurfaceFormatKHR& format : formats) {
            if (format.format == wanted) {
                return format;
            }
        }
    }
    return formats.front();
}

bool chooseExtent(const VkSurfaceCapabilitiesKHR& capabilities, uint32_t requestedWidth, uint32_t requestedHeight,
                  VkExtent2D& extent)
{
    extent = capabilities.currentExtent;
    // This currentExtent value is the Vulkan marker for a surface whose size the swapchain
    // decides, so the requested size is clamped into the allowed range: 5000 wide with a maximum
    // of 4096 gives 4096.
    if (extent.width == 0xFFFFFFFFu) {
        extent.width = std::clamp(requestedWidth, capabilities.minImageExtent.width, capabilities.maxImageExtent.width);
        extent.height =
            std::clamp(requestedHeight, capabilities.minImageExtent.height, capabilities.maxImageExtent.height);
    }
    // A zero side, as for a minimised window, reports failure even though extent is filled.
    return extent.width != 0 && extent.height != 0;
}

uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities)
{
    // One above the minimum, capped by maxImageCount unless that is 0 (no upper limit): min 2 and
    // max 8 give 3; min 3 and max 3 give 3.
    uint32_t count = capabilities.minImageCount + 1;
    if (capabilities.maxImageCount != 0 && capabilities.maxImageCount < count) {
        count = capabilities.maxImageCount;
    }
    return count;
}

VkCompositeAlphaFlagBitsKHR chooseCompositeAlpha(VkCompositeAlphaFlagsKHR supported)
{
    // Takes the first supported mode in this order; opaque is also returned when the mask names
    // none of them.
    for (VkCompositeAlphaFlagBitsKHR mode :
         {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
          VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR}) {
        if ((supported & mode) != 0) {
            return mode;
        }
    }
    return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

VulkanSwapchain::~VulkanSwapchain()
{
    destroy();
}

void VulkanSwapchain::init(std::shared_ptr<VulkanCore> newCore, VkSurfaceKHR newSurface)
{
    core = std::move(newCore);
    surface = newSurface;
}

bool VulkanSwapchain::noteLoss(VkResult result)
{
    // Both flags are sticky, and later successes do not clear them; only replaceSurface resets
    // lostSurface.
    lostDevice = lostDevice || result == VK_ERROR_DEVICE_LOST;
    lostSurface = lostSurface || result == VK_ERROR_SURFACE_LOST_KHR;
    return result == VK_ERROR_DEVICE_LOST || result == VK_ERROR_SURFACE_LOST_KHR;
}

void VulkanSwapchain::requestExtent(uint32_t newWidth, uint32_t newHeight)
{
    // An unchanged size does not force a rebuild; a changed size only marks one, and the swapchain
    // is rebuilt at the next acquisition.
    if (newWidth == requestedWidth && newHeight == requestedHeight) {
        return;
    }
    requestedWidth = newWidth;
    requestedHeight = newHeight;
    needsRebuild = true;
}

bool VulkanSwapchain::acquireNextImage(VkSemaphore signal, uint32_t& imageIndex)
{
    // Two attempts: an out-of-date result rebuilds and tries once more, and a second out-of-date
    // result gives up until the next call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A failed rebuild, a minimised window included, means there is no image this frame.
        if ((needsRebuild || handle == VK_NULL_HANDLE) && !rebuild()) {
            return false;
        }
        const VkResult result = vkAcquireNextImageKHR(core->device, handle, UINT64_MAX, signal, VK_NULL_HANDLE,
                                                      &imageIndex);
        if (result == VK_SUCCESS) {
            return true;
        }
        needsRebuild = true;
        if (result == VK_SUBOPTIMAL_KHR) {
            return true;  // use this image; the next acquisition rebuilds first
        }
        if (noteLoss(result)) {
            return false;
        }
        if (result != VK_ERROR_OUT_OF_DATE_KHR) {
            core->repeatedErrors.error("Vulkan RHI: failed to acquire a swapchain image (" +
                                       std::to_string(static_cast<int>(result)) + ")");
            return false;
        }
    }
    return false;
}

VkResult VulkanSwapchain::present(uint32_t imageIndex)
{
    // With no semaphore for this image, the present waits on nothing; a waitSemaphoreCount of 0
    // leaves the pointer unused.
    VkSemaphore wait = renderFinishedAt(imageIndex);
    VkPresentInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    info.waitSemaphoreCount = wait != VK_NULL_HANDLE ? 1 : 0;
    info.pWaitSemaphores = &wait;
    info.swapchainCount = 1;
    info.pSwapchains = &handle;
    info.pImageIndices = &imageIndex;
    const VkResult result = vkQueuePresentKHR(core->queue, &info);
    // Suboptimal and out-of-date results only mark a rebuild, losses are latched, and any other
    // code is logged through the repeated-error reporter.
    if (result != VK_SUCCESS) {
        needsRebuild = true;
        if (!noteLoss(result) && result != VK_SUBOPTIMAL_KHR && result != VK_ERROR_OUT_OF_DATE_KHR) {
            core->repeatedErrors.error("Vulkan RHI: presenting failed (" + std::to_string(static_cast<int>(result)) +
                                       ")");
        }
    }
    return result;
}

VkSurfaceFormatKHR VulkanSwapchain::chooseSurfaceFormat() const
{
    uint32_t count = 0;
    // Two-call enumeration; a failing second call counts as no formats, which falls back to the
    // default in the free chooser.
    vkGetPhysicalDeviceSurfaceFormatsKHR(core->physicalDevice, surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    if (count != 0 && vkGetPhysicalDeviceSurfaceFormatsKHR(core->physicalDevice, surface, &count, formats.data()) < 0) {
        count = 0;
    }
    formats.resize(count);
    return rhi::chooseSurfaceFormat(formats);
}

bool VulkanSwapchain::surfaceAllowsTransferSource() const
{
    // Tells whether readback is possible without building a swapchain; false when there is no core
    // or no surface.
    VkSurfaceCapabilitiesKHR capabilities{};
    return core && surface != VK_NULL_HANDLE &&
           vkGetPhysicalDeviceSurfaceCapabilitiesKHR(core->physicalDevice, surface, &capabilities) == VK_SUCCESS &&
           (capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
}

bool VulkanSwapchain::rebuild()
{
    if (!core || core->device == VK_NULL_HANDLE) {
        return false;
    }
    if (surface == VK_NULL_HANDLE) {
        return false;
    }
    VkSurfaceCapabilitiesKHR capabilities{};
    const VkResult queried = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(core->physicalDevice, surface, &capabilities);
    if (queried != VK_SUCCESS) {
        noteLoss(queried);
        return false;
    }
    VkExtent2D extent{};
    if (!chooseExtent(capabilities, requestedWidth, requestedHeight, extent)) {
        return false;  // minimised: keep whatever exists and try again at the next acquisition
    }

    // Waiting for idle before the views and semaphores go keeps in-flight frames from using
    // destroyed objects; a lost device stops the rebuild here.
    if (noteLoss(vkDeviceWaitIdle(core->device))) {
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        destroyImageResources();
    }

    const VkSurfaceFormatKHR format = chooseSurfaceFormat();
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = surface;
    info.minImageCount = chooseImageCount(capabilities);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    // Copyable wherever allowed, so that presented frames can be read back without a rebuild.
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                      (capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = capabilities.currentTransform;
    info.compositeAlpha = chooseCompositeAlpha(capabilities.supportedCompositeAlpha);
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    info.clipped = VK_TRUE;
    info.oldSwapchain = handle;
    VkSwapchainKHR created = VK_NULL_HANDLE;
    const VkResult result = vkCreateSwapchainKHR(core->device, &info, nullptr, &created);
    if (result != VK_SUCCESS) {
        created = VK_NULL_HANDLE;
    }
    // The old swapchain is destroyed whether or not creation succeeded; handle is then null, so
    // the next acquisition retries the rebuild.
    if (handle != VK_NULL_HANDLE) {
        vkDestroySwapchainKHR(core->device, handle, nullptr);
    }
    handle = created;
    if (handle == VK_NULL_HANDLE) {
        if (!noteLoss(result)) {
            // Tried again at every acquisition: once a second is enough to tell.
            core->repeatedErrors.error("Vulkan RHI: failed to create the swapchain");
        }
        return false;
    }

    width = extent.width;
    height = extent.height;
    // readable records whether TRANSFER_SRC made it into the usage, which is whether the surface
    // allowed it.
    readable = (info.imageUsage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
    uint32_t count = 0;
    vkGetSwapchainImagesKHR(core->device, handle, &count, nullptr);
    std::vector<VkImage> swapchainImages(count);
    if (count != 0 && vkGetSwapchainImagesKHR(core->device, handle, &count, swapchainImages.data()) < 0) {
        count = 0;
    }
    swapchainImages.resize(count);
    for (VkImage image : swapchainImages) {
        // Each image gets a presentable wrapper with a fresh object id; because it is presentable,
        // the wrapper's destructor leaves the image itself to the swapchain.
        auto* wrapper = new VulkanTexture();
        wrapper->core = core;
        wrapper->id = core->nextObjectId.fetch_add(1);
        wrapper->image = image;
        wrapper->format = format.format;
        wrapper->width = width;
        wrapper->height = height;
        wrapper->presentable = true;
        VkImageViewCreateInfo viewInfo{};
        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = image;
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = format.format;
        viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        // A failed view or semaphore is logged and stored as null rather than aborting the
        // rebuild, so images and renderFinished stay aligned with the swapchain's image indices.
        if (vkCreateImageView(core->device, &viewInfo, nullptr, &wrapper->view) != VK_SUCCESS) {
            wrapper->view = VK_NULL_HANDLE;
            core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create 'swapchain image view'");
        }
        images.push_back(wrapper);
        VkSemaphoreCreateInfo semaphoreInfo{};
        semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        VkSemaphore semaphore = VK_NULL_HANDLE;
        if (vkCreateSemaphore(core->device, &semaphoreInfo, nullptr, &semaphore) != VK_SUCCESS) {
            semaphore = VK_NULL_HANDLE;
            core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create 'render-finished semaphore'");
        }
        renderFinished.push_back(semaphore);
    }
    needsRebuild = false;
    return true;
}

void VulkanSwapchain::destroyImageResources()
{
    // Views and the framebuffers built on them are destroyed directly here instead of through the
    // release queue; every caller waits for the device to go idle first.
    for (VulkanTexture* wrapper : images) {
        if (wrapper->view != VK_NULL_HANDLE) {
            core->renderPasses.destroyFramebuffersUsingView(wrapper->view);
            vkDestroyImageView(core->device, wrapper->view, nullptr);
            wrapper->view = VK_NULL_HANDLE;
        }
        delete wrapper;  // with its view gone it queues nothing
    }
    images.clear();
    for (VkSemaphore semaphore : renderFinished) {
        if (semaphore != VK_NULL_HANDLE) {
            vkDestroySemaphore(core->device, semaphore, nullptr);
        }
    }
    renderFinished.clear();
}

// Everything tied to the old surface goes before the surface is destroyed; the new surface is
// owned from here on and is built on at the next acquisition.
void VulkanSwapchain::replaceSurface(VkSurfaceKHR newSurface)
{
    vkDeviceWaitIdle(core->device);
    {
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        destroyImageResources();
    }
    if (handle != VK_NULL_HANDLE) {
        vkDestroySwapchainKHR(core->device, handle, nullptr);
        handle = VK_NULL_HANDLE;
    }
    if (surface != VK_NULL_HANDLE) {
        vkDestroySurfaceKHR(core->instance, surface, nullptr);
    }
    surface = newSurface;
    lostSurface = false;
    needsRebuild = true;
}

void VulkanSwapchain::destroy()
{
    if (!core) {
        return;
    }
    // Images and the swapchain go before the surface they were made from.
    if (core->device != VK_NULL_HANDLE) {
        vkDeviceWaitIdle(core->device);
        {
            std::lock_guard<std::recursive_mutex> lock(core->mutex);
            destroyImageResources();
        }
        if (handle != VK_NULL_HANDLE) {
            vkDestroySwapchainKHR(core->device, handle, nullptr);
        }
    }
    if (surface != VK_NULL_HANDLE && core->instance != VK_NULL_HANDLE) {
        vkDestroySurfaceKHR(core->instance, surface, nullptr);
    }
    handle = VK_NULL_HANDLE;
    surface = VK_NULL_HANDLE;
    // Dropping core makes a second call, such as the destructor's after an explicit destroy,
    // return at once.
    core.reset();
}

} // namespace vendrel::rhi

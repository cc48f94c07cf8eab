#pragma once

// The window surface, its swapchain, one texture wrapper and one render-finished semaphore per image.
// Built lazily: at the first acquisition and at every acquisition after a size change, an out-of-date or
// suboptimal result or a failed present. A lost device or surface is only noted here: the device decides. Game thread only, except that the image resources are torn
// down under the device mutex (the render-pass cache and releases are shared).

#include "engine/rhi/vulkan/VulkanCore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vendrel::rhi {

class VulkanTexture;

// B8G8R8A8_UNORM, else R8G8B8A8_UNORM, else the first listed (with its own colour space); B8G8R8A8_UNORM
// sRGB-non-linear when the list is empty.
VkSurfaceFormatKHR chooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& formats);
// The surface's current extent, or (special width 0xFFFFFFFF) the requested size clamped per axis to
// the surface's limits. False for a zero width or height (a minimised window).
bool chooseExtent(const VkSurfaceCapabilitiesKHR& capabilities, uint32_t requestedWidth,
                  uint32_t requestedHeight, VkExtent2D& extent);
// Minimum + 1, lowered to the maximum when there is one (0: none).
uint32_t chooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities);
// The first supported of opaque, inherit, pre-multiplied, post-multiplied; opaque when none is.
VkCompositeAlphaFlagBitsKHR chooseCompositeAlpha(VkCompositeAlphaFlagsKHR supported);

class VulkanSwapchain {
public:
    VulkanSwapchain() = default;
    ~VulkanSwapchain();
    VulkanSwapchain(const VulkanSwapchain&) = delete;
    VulkanSwapchain& operator=(const VulkanSwapchain&) = delete;

    // Takes over both; creates nothing.
    void init(std::shared_ptr<VulkanCore> core, VkSurfaceKHR surface);
    // A different size marks the swapchain for rebuild; the same size does nothing.
    void requestExtent(uint32_t width, uint32_t height);
    // True when an image is held and `signal` will be signalled once it is ready.
    bool acquireNextImage(VkSemaphore signal, uint32_t& imageIndex);
    // Presents after the image's render-finished semaphore; anything but success marks a rebuild.
    VkResult present(uint32_t imageIndex);
    bool rebuild();
    VkSurfaceFormatKHR chooseSurfaceFormat() const;
    // Whether the surface lets its images be copied from (its swapchains are then made so).
    bool surfaceAllowsTransferSource() const;
    // Framebuffers, views, wrappers and semaphores; the caller holds the device mutex and the device is
    // idle.
    void destroyImageResources();
    // Everything, the surface included.
    void destroy();
    // Lets go of the swapchain and the old surface and takes `newSurface`; the next acquisition rebuilds.
    void replaceSurface(VkSurfaceKHR newSurface);

    // Set by any call that answered VK_ERROR_DEVICE_LOST / VK_ERROR_SURFACE_LOST_KHR; the device reacts
    // (VulkanDevice::recoverFromSwapchainLoss).
    bool deviceLost() const { return lostDevice; }
    bool surfaceLost() const { return lostSurface; }

    void markForRebuild() { needsRebuild = true; }
    bool rebuildPending() const { return needsRebuild; }
    VkSwapchainKHR swapchainHandle() const { return handle; }
    VkSurfaceKHR surfaceHandle() const { return surface; }
    VulkanTexture* imageAt(uint32_t index) const { return index < images.size() ? images[index] : nullptr; }
    VkSemaphore renderFinishedAt(uint32_t index) const
    {
        return index < renderFinished.size() ? renderFinished[index] : VK_NULL_HANDLE;
    }
    uint32_t currentWidth() const { return width; }
    uint32_t currentHeight() const { return height; }
    // The current images can be copied from.
    bool imagesReadable() const { return readable; }

private:
    std::shared_ptr<VulkanCore> core;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkSwapchainKHR handle = VK_NULL_HANDLE;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t requestedWidth = 0;
    uint32_t requestedHeight = 0;
    std::vector<VulkanTexture*> images;
    std::vector<VkSemaphore> renderFinished;
    bool needsRebuild = true;
    bool readable = false;
    bool lostDevice = false;
    bool lostSurface = false;

    // Notes a lost device or surface in `result`; true when it was one of them.
    bool noteLoss(VkResult result);
};

} // namespace vendrel::rhi

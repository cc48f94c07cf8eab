#pragma once

// Read-back of presented frames for a reader (the director's recording): the frame's own recording ends
// with a copy of the swapchain image into one mapped buffer, and once that frame's fence has signalled the
// reader gets the pixels as packed BGRA8 rows, top row first. One buffer is enough: each frame is handed
// over before the next one is recorded.

#include "engine/rhi/Device.h"
#include "engine/rhi/vulkan/VulkanCore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vendrel::rhi {

class VulkanTexture;

// Whether swapchain images of `format` can be handed over as BGRA8 bytes; `swapRedAndBlue` tells
// whether their bytes come in RGBA order. Only 8-bit four-channel formats qualify.
bool presentedFormatReadable(VkFormat format, bool& swapRedAndBlue);

// Writes `pixelCount` RGBA8 texels of `from` to `to` in BGRA8 order.
void rgbaToBgra(const uint8_t* from, uint8_t* to, size_t pixelCount);

class VulkanPresentedFrameReadback {
public:
    using Reader = std::function<void(const PresentedFramePixels&)>;

    VulkanPresentedFrameReadback() = default;
    ~VulkanPresentedFrameReadback();
    VulkanPresentedFrameReadback(const VulkanPresentedFrameReadback&) = delete;
    VulkanPresentedFrameReadback& operator=(const VulkanPresentedFrameReadback&) = delete;

    // Appends to `commands` the copy of `image`, which rests in the present layout after the frame's
    // pass. False (nothing recorded) when the image's format cannot be read or no buffer could be made.
    // The caller holds the device mutex.
    bool recordCopy(const std::shared_ptr<VulkanCore>& core, VkCommandBuffer commands, const VulkanTexture& image);
    // Waits for `fence` (the copied frame's) and calls `reader` with the pixels. False when the GPU did
    // not finish the frame (a lost device).
    bool deliver(VkFence fence, const Reader& reader);
    // Releases the buffer; the GPU must be idle.
    void destroy();

private:
    std::shared_ptr<VulkanCore> core;
    VkBuffer buffer = VK_NULL_HANDLE;
    VulkanAllocation allocation;
    uint64_t size = 0;
    // What the last recorded copy holds.
    uint32_t width = 0;
    uint32_t height = 0;
    bool swapRedAndBlue = false;
    std::vector<uint8_t> converted;  // BGRA bytes of an RGBA swapchain, kept between frames
};

} // namespace vendrel::rhi

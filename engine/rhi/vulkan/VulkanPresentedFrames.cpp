/*
 * Copies a presented swapchain image into host memory and hands it to a reader. recordCopy checks
 * the format and rebuilds a mapped buffer when the byte size changes. It then records a layout
 * change out of present, the image-to-buffer copy, and the barriers back to present and on to host
 * reads. Once the command buffer has been submitted with a fence, deliver waits on that fence,
 * swaps red and blue through `converted` if needed, and calls the reader. destroy releases the
 * buffer and memory under the core's mutex.
 */
#include "engine/rhi/vulkan/VulkanPresentedFrames.h"

#include "engine/core/Logger.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include <mutex>
#include <string>

namespace vendrel::rhi {

// swapRedAndBlue is written on every path, refusal included, so callers never read a stale value.
bool presentedFormatReadable(VkFormat format, bool& swapRedAndBlue)
{
    switch (format) {
    case VK_FORMAT_B8G8R8A8_UNORM:
    case VK_FORMAT_B8G8R8A8_SRGB:
        swapRedAndBlue = false;
        return true;
    case VK_FORMAT_R8G8B8A8_UNORM:
    case VK_FORMAT_R8G8B8A8_SRGB:
        swapRedAndBlue = true;
        return true;
    default:
        swapRedAndBlue = false;
        return false;
    }
}

void rgbaToBgra(const uint8_t* from, uint8_t* to, size_t pixelCount)
{
    // Swaps bytes 0 and 2 of each four-byte texel; for example, RGBA 10,20,30,255 becomes
    // 30,20,10,255.
    for (size_t i = 0; i < pixelCount * 4; i += 4) {
        to[i] = from[i + 2];
        to[i + 1] = from[i + 1];
        to[i + 2] = from[i];
        to[i + 3] = from[i + 3];
    }
}

VulkanPresentedFrameReadback::~VulkanPresentedFrameReadback()
{
    destroy();
}

bool VulkanPresentedFrameReadback::recordCopy(const std::shared_ptr<VulkanCore>& owner, VkCommandBuffer commands,
                                              const VulkanTexture& image)
{
    bool swap = false;
    if (commands == VK_NULL_HANDLE || !presentedFormatReadable(image.format, swap)) {
        return false;
    }
    // Computed in 64 bits; for example, 1920x1080 gives 8,294,400 bytes. The buffer is rebuilt
    // only when this byte count changes, so a 1080x1920 frame reuses a 1920x1080 buffer.
    const uint64_t needed = uint64_t{image.width} * image.height * 4;
    if (needed != size) {
        destroy();
        // destroy cleared core, so the owner is adopted again before any device call.
        core = owner;
        VkBufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        info.size = needed;
        info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        if (vkCreateBuffer(core->device, &info, nullptr, &buffer) != VK_SUCCESS) {
            buffer = VK_NULL_HANDLE;
            core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create 'presented frame buffer'");
            return false;
        }
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(core->device, buffer, &requirements);
        // The CPU reads every byte: cached memory where there is some.
        allocation = core->memoryAllocator.allocate(
            requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
            VK_MEMORY_PROPERTY_HOST_CACHED_BIT, VulkanMemoryContent::Buffers);
        // An allocation without a mapping is refused too, since deliver reads through
        // allocation.mapped.
        if (allocation.memory == VK_NULL_HANDLE || allocation.mapped == nullptr ||
            vkBindBufferMemory(core->device, buffer, allocation.memory, allocation.offset) != VK_SUCCESS) {
            destroy();  // the allocator has logged missing memory
            return false;
        }
        size = needed;
    }
    // Updated on every recorded copy, even when the buffer is reused, so deliver reports the
    // latest frame's dimensions.
    width = image.width;
    height = image.height;
    swapRedAndBlue = swap;

    VkImageMemoryBarrier toTransfer{};
    toTransfer.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    toTransfer.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    toTransfer.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    toTransfer.oldLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    toTransfer.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    toTransfer.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toTransfer.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toTransfer.image = image.image;
    toTransfer.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Waits for the pass's colour writes before the transfer reads the image.
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &toTransfer);

    // Row length 0: rows packed without padding, in image order (row 0 is the top of the window).
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {image.width, image.height, 1};
    vkCmdCopyImageToBuffer(commands, image.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &region);

    // Reuses the image, range and queue fields of the first barrier; only the access masks and
    // layouts differ.
    VkImageMemoryBarrier toPresent = toTransfer;
    toPresent.srcAccessMask = 0;  // only read: presentation waits on the frame's semaphore
    toPresent.dstAccessMask = 0;
    toPresent.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    toPresent.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    VkBufferMemoryBarrier toHost{};
    toHost.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
    toHost.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    toHost.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toHost.buffer = buffer;
    toHost.size = VK_WHOLE_SIZE;
    // A single call makes the copy's writes visible to host reads and returns the image to the
    // present layout.
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_HOST_BIT | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 1, &toHost,
                         1, &toPresent);
    return true;
}

bool VulkanPresentedFrameReadback::deliver(VkFence fence, const Reader& reader)
{
    // No buffer means no copy was ever recorded. The fence wait has no timeout.
    if (buffer == VK_NULL_HANDLE || vkWaitForFences(core->device, 1, &fence, VK_TRUE, UINT64_MAX) != VK_SUCCESS) {
        return false;
    }
    PresentedFramePixels frame;
    frame.width = width;
    frame.height = height;
    frame.pixels = static_cast<const uint8_t*>(allocation.mapped);
    if (swapRedAndBlue) {
        // size/4 texels; for example, 8,294,400 bytes are 2,073,600 texels.
        converted.resize(size);
        rgbaToBgra(frame.pixels, converted.data(), size / 4);
        frame.pixels = converted.data();
    }
    // A copy: the reader may replace itself while it runs.
    const Reader call = reader;
    call(frame);
    return true;
}

void VulkanPresentedFrameReadback::destroy()
{
    if (!core) {
        return;
    }
    // The mutex is recursive, so a caller that already holds it does not deadlock here.
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    if (buffer != VK_NULL_HANDLE) {
        vkDestroyBuffer(core->device, buffer, nullptr);
    }
    core->memoryAllocator.free(allocation);
    buffer = VK_NULL_HANDLE;
    allocation = VulkanAllocation{};
    size = 0;
    // Dropping core makes a second destroy, such as the destructor's, do nothing.
    core.reset();
}

} // namespace vendrel::rhi

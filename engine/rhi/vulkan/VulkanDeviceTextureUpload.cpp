/*
 * Records texture uploads into the device's upload command buffer. updateTexture copies pixels
 * through a temporary mapped buffer into mip 0, then generateMipmaps fills the lower levels by
 * repeated blits and leaves every level in the shader-read layout. Layout changes go through
 * transitionImageLayout, whose barriers take their access masks and stages from accessFor, so each
 * step waits only on the kind of work the previous layout implies. All three return without
 * recording when the texture has no image or no upload recording is available.
 */
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vendrel::rhi {

namespace {

struct LayoutAccess {
    VkAccessFlags access;
    VkPipelineStageFlags stage;
};

// Layouts not listed here, such as undefined, give no access and the top-of-pipe stage, so a
// barrier leaving them waits on nothing earlier. Depth read-only is handled like a sampled colour
// image.
LayoutAccess accessFor(VkImageLayout layout)
{
    switch (layout) {
    case VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL:
    case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
        return {VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
    case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL:
        return {VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT};
    case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
        return {VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT};
    default:
        return {0, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT};
    }
}

// Covers array layer 0 only and a run of mip levels; ignored queue families mean no ownership
// transfer between queues.
VkImageMemoryBarrier imageBarrier(VkImage image, VkImageAspectFlags aspect, uint32_t baseMip, uint32_t levelCount,
                                  VkImageLayout oldLayout, VkImageLayout newLayout)
{
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = accessFor(oldLayout).access;
    barrier.dstAccessMask = accessFor(newLayout).access;
    barrier.oldLayout = oldLayout;
    barrier.newLayout = newLayout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {aspect, baseMip, levelCount, 0, 1};
    return barrier;
}

} // namespace

void VulkanDevice::transitionImageLayout(VulkanTexture* texture, VkImageLayout oldLayout, VkImageLayout newLayout,
                                         uint32_t baseMip, uint32_t levelCount)
{
    if (texture == nullptr || texture->image == VK_NULL_HANDLE) {
        return;
    }
    VkCommandBuffer commands = uploadCommands();
    if (commands == VK_NULL_HANDLE) {
        return;
    }
    // Depth images are transitioned on the depth aspect alone.
    const VkImageAspectFlags aspect = texture->isDepth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    const VkImageMemoryBarrier barrier = imageBarrier(texture->image, aspect, baseMip, levelCount, oldLayout, newLayout);
    vkCmdPipelineBarrier(commands, accessFor(oldLayout).stage, accessFor(newLayout).stage, 0, 0, nullptr, 0, nullptr, 1,
                         &barrier);
}

void VulkanDevice::generateMipmaps(VulkanTexture* texture)
{
    if (texture == nullptr || texture->image == VK_NULL_HANDLE) {
        return;
    }
    VkCommandBuffer commands = uploadCommands();
    if (commands == VK_NULL_HANDLE) {
        return;
    }
    // Each side halves per level but never drops below 1: a width of 300 gives 150, 75, 37, 18, 9,
    // 4, 2, 1 at levels 1 to 8.
    const auto extent = [](uint32_t side, uint32_t level) { return static_cast<int32_t>(std::max(side >> level, 1u)); };
    // Expects every level in the transfer-destination layout on entry. Each pass turns the level
    // above into a transfer source and blits it, halved and linearly filtered, into this one.
    for (uint32_t level = 1; level < texture->mipLevels; ++level) {
        const VkImageMemoryBarrier barrier =
            imageBarrier(texture->image, VK_IMAGE_ASPECT_COLOR_BIT, level - 1, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                             0, nullptr, 1, &barrier);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level - 1, 0, 1};
        blit.srcOffsets[1] = {extent(texture->width, level - 1), extent(texture->height, level - 1), 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
        blit.dstOffsets[1] = {extent(texture->width, level), extent(texture->height, level), 1};
        vkCmdBlitImage(commands, texture->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, texture->image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
    }
    // After the loop every level but the last is a transfer source while the last is still a
    // transfer destination, so the two runs need separate barriers; with a single level only the
    // second call applies.
    if (texture->mipLevels > 1) {
        transitionImageLayout(texture, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0,
                              texture->mipLevels - 1);
    }
    transitionImageLayout(texture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                          texture->mipLevels - 1, 1);
}

void VulkanDevice::updateTexture(Texture* target, const void* pixels, uint32_t width, uint32_t height)
{
    auto* texture = static_cast<VulkanTexture*>(target);
    // Only sampled colour textures that have storage take pixel uploads.
    if (texture == nullptr || pixels == nullptr || texture->isDepth || !texture->sampled ||
        texture->image == VK_NULL_HANDLE || width == 0 || height == 0) {
        return;
    }
    // The core mutex is held from here to the end, covering the staging buffer and every recorded
    // command.
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    VkCommandBuffer commands = uploadCommands();
    if (commands == VK_NULL_HANDLE) {
        return;
    }
    // Staging holds the source tightly packed at 4 bytes per pixel: 300 by 200 gives 240000 bytes.
    auto* staging = static_cast<VulkanBuffer*>(
        createBuffer(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4, BufferUsage::Uniform));
    if (staging->buffer == VK_NULL_HANDLE) {
        delete staging;  // creation has logged why
        return;
    }
    std::memcpy(staging->allocation.mapped, pixels, staging->size);
    // Assumes every level currently rests in the shader-read layout; all levels become transfer
    // destinations because generateMipmaps rewrites them.
    transitionImageLayout(texture, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                          texture->mipLevels);
    VkBufferImageCopy region{};
    region.bufferOffset = 0;
    // Rows in the staging buffer are `width` texels apart even when the copy is clipped to a
    // smaller texture: 300 by 200 into 256 by 256 copies 256 by 200 texels, each row read at a
    // stride of 300.
    region.bufferRowLength = width;
    region.bufferImageHeight = height;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {0, 0, 0};
    region.imageExtent = {std::min(texture->width, width), std::min(texture->height, height), 1};
    vkCmdCopyBufferToImage(commands, staging->buffer, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    generateMipmaps(texture);
    delete staging;  // released once the frame that carries this upload is finished
}

} // namespace vendrel::rhi

/*
 * Copies one mip level of a colour texture into a host-readable buffer and returns its bytes. A
 * barrier moves the level from its between-pass layout to transfer source, the copy runs, and a
 * second barrier moves it back. The queue is drained before the mapped staging memory is read.
 */
#include "tests/engine/rhi/support/TextureReadback.h"

#include <algorithm>
#include <mutex>

namespace vendrel::test {

std::vector<uint8_t> readBackTexture(rhi::VulkanDevice& device, VkCommandPool pool, rhi::VulkanTexture& texture,
                                     uint32_t mip)
{
    rhi::VulkanCore& core = *device.vulkanCore();
    // Mip dimensions halve per level and never drop below 1: a 100-wide texture at mip 3 gives 12,
    // and a 2-wide one at mip 4 gives 0, clamped to 1.
    const uint32_t width = std::max(texture.width >> mip, 1u);
    const uint32_t height = std::max(texture.height >> mip, 1u);
    // Four bytes per texel, computed in 64 bits so large textures cannot wrap the product.
    const uint64_t size = uint64_t{width} * height * 4;
    auto* staging = static_cast<rhi::VulkanBuffer*>(device.createBuffer(size, rhi::BufferUsage::Storage));

    // Held across recording, submission and the idle wait, so no other user of the core's queue
    // interleaves with this readback.
    std::lock_guard<std::recursive_mutex> lock(core.mutex);
    VkCommandBuffer commands = device.allocateCommandBuffer(pool);
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    // Claims the layout the texture is supposed to rest in, so a texture left elsewhere shows up
    // as a validation error.
    barrier.oldLayout = texture.layoutBetweenRenderPasses();
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture.image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, mip, 1, 0, 1};
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, 0, 1};
    region.imageExtent = {width, height, 1};
    vkCmdCopyImageToBuffer(commands, texture.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging->buffer, 1, &region);
    // The reverse barrier returns the level to its resting layout, so later passes find it where
    // they expect.
    std::swap(barrier.oldLayout, barrier.newLayout);
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    vkEndCommandBuffer(commands);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    vkQueueSubmit(core.queue, 1, &submit, VK_NULL_HANDLE);
    // The wait makes the copy complete before the command buffer is freed and the mapped bytes are
    // read.
    vkQueueWaitIdle(core.queue);
    vkFreeCommandBuffers(core.device, pool, 1, &commands);

    const auto* bytes = static_cast<const uint8_t*>(staging->allocation.mapped);
    std::vector<uint8_t> texels(bytes, bytes + size);
    // The texels are already copied out, so the staging buffer can go.
    delete staging;
    return texels;
}

} // namespace vendrel::test

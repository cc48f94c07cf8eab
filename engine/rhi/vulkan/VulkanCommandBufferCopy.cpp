/*
 * Records a copy of one single-sample depth texture into another of the same size, outside any
 * render pass, with layout changes around it. In one barrier both images move from the layout they
 * keep between passes to the transfer layouts. The copy runs, then a second barrier returns both
 * to their between-pass layouts, so passes before and after find them as usual. When the buffer is
 * not recording, a pass is still open (endRenderPass must come first) or the textures do not
 * qualify, the method records nothing and returns false.
 */
#include "engine/rhi/vulkan/VulkanCommandBuffer.h"

#include "engine/rhi/vulkan/VulkanDeviceResources.h"

namespace vendrel::rhi {

namespace {

// Every stage that touches a depth texture in a pass: sampling in shaders, the depth tests.
constexpr VkPipelineStageFlags kDepthUseStages = VK_PIPELINE_STAGE_VERTEX_SHADER_BIT |
                                                 VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT |
                                                 VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                                                 VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
constexpr VkAccessFlags kDepthUseAccess = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                                          VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;

// Builds a barrier for the depth aspect of mip 0, layer 0 only, with no queue-family transfer, so
// stencil is never part of the transition.
VkImageMemoryBarrier depthBarrier(const VulkanTexture& texture, VkImageLayout from, VkImageLayout to,
                                  VkAccessFlags srcAccess, VkAccessFlags dstAccess)
{
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = srcAccess;
    barrier.dstAccessMask = dstAccess;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture.image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_DEPTH_BIT, 0, 1, 0, 1};
    return barrier;
}

// Rejects null, storage-less, non-depth, multisampled and presentable textures, so multisampled
// and swapchain images never take part in the copy.
bool copyableDepth(const VulkanTexture* texture)
{
    return texture != nullptr && texture->image != VK_NULL_HANDLE && texture->isDepth && texture->samples == 1 &&
           !texture->presentable;
}

} // namespace

bool VulkanCommandBuffer::copyDepthTexture(Texture* sourceTexture, Texture* destinationTexture)
{
    auto* source = static_cast<VulkanTexture*>(sourceTexture);
    auto* destination = static_cast<VulkanTexture*>(destinationTexture);
    // source == destination is refused because one image cannot be in both transfer layouts at
    // once. Sizes must match exactly because the copy region below uses the source's extent for
    // both images.
    if (commandBuffer == VK_NULL_HANDLE || renderPass != VK_NULL_HANDLE || source == destination ||
        !copyableDepth(source) || !copyableDepth(destination) || source->width != destination->width ||
        source->height != destination->height) {
        return false;
    }
    const VkImageLayout sourceRest = source->layoutBetweenRenderPasses();
    const VkImageLayout destinationRest = destination->layoutBetweenRenderPasses();

    // The destination's old contents are overwritten whole: its layout starts undefined.
    const VkImageMemoryBarrier before[2] = {
        depthBarrier(*source, sourceRest, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                     VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT),
        depthBarrier(*destination, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                     VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_WRITE_BIT),
    };
    // The source stage mask covers shader and depth-test stages, so the copy waits for earlier
    // depth writes and sampling to finish.
    vkCmdPipelineBarrier(commandBuffer, kDepthUseStages, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 2,
                         before);

    VkImageCopy region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_DEPTH_BIT, 0, 0, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_DEPTH_BIT, 0, 0, 1};
    // Depth 1 and a single layer make this a 2D copy of mip 0. For example, two 1024x768 textures
    // copy 1024x768 texels.
    region.extent = {source->width, source->height, 1};
    vkCmdCopyImage(commandBuffer, source->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, destination->image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);

    // The source was only read, so it needs no source access. The destination's transfer write
    // must become visible to later depth tests and shader reads before they use it.
    const VkImageMemoryBarrier after[2] = {
        depthBarrier(*source, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, sourceRest, 0, kDepthUseAccess),
        depthBarrier(*destination, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, destinationRest,
                     VK_ACCESS_TRANSFER_WRITE_BIT, kDepthUseAccess),
    };
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, kDepthUseStages, 0, 0, nullptr, 0, nullptr, 2,
                         after);
    return true;
}

} // namespace vendrel::rhi

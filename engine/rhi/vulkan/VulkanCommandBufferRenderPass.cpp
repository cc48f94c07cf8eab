/*
 * Opens and closes render passes on a recording command buffer. Both public begin calls lead into
 * beginPass. It checks the targets and builds a render-pass key and a framebuffer key from them.
 * It then fetches both objects from the core's caches under the device mutex, begins the pass and
 * sets a viewport and scissor covering the whole target. beginPass stores the open pass in
 * renderPass and the pass pipelines are built against in pipelinePass. endRenderPass clears
 * renderPass again, which copyDepthTexture requires before it will record.
 */
#include "engine/rhi/vulkan/VulkanCommandBuffer.h"

#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include <array>
#include <mutex>
#include <vector>

namespace vendrel::rhi {

VulkanCommandBuffer::VulkanCommandBuffer(std::shared_ptr<VulkanCore> core, VulkanDevice* ownerDevice,
                                         VkCommandBuffer commandBuffer)
    : core(std::move(core)), ownerDevice(ownerDevice), commandBuffer(commandBuffer)
{
}

void VulkanCommandBuffer::beginRenderPass(Texture* colourTarget, Texture* depthTarget, Texture* resolveTarget,
                                          float r, float g, float b, float a)
{
    beginPass(colourTarget, depthTarget, resolveTarget, {r, g, b, a}, false);
}

bool VulkanCommandBuffer::beginDepthRenderPassKeepingContents(Texture* depth)
{
    // With no colour target the clear colour goes unused. keepDepth selects the device's
    // depth-keeping pass instead of the clearing one. A null depth returns false without calling
    // beginPass.
    return depth != nullptr && beginPass(nullptr, depth, nullptr, {0.0f, 0.0f, 0.0f, 1.0f}, true);
}

bool VulkanCommandBuffer::beginPass(Texture* colourTarget, Texture* depthTarget, Texture* resolveTarget,
                                    std::array<float, 4> clearColour, bool keepDepth)
{
    const auto [r, g, b, a] = clearColour;
    // A recording the driver refused records nothing at all.
    if (commandBuffer == VK_NULL_HANDLE) {
        return false;
    }
    auto* colour = static_cast<VulkanTexture*>(colourTarget);
    auto* depth = static_cast<VulkanTexture*>(depthTarget);
    // A resolve target is ignored when there is no colour target, since there is nothing to
    // resolve from.
    auto* resolve = colour != nullptr ? static_cast<VulkanTexture*>(resolveTarget) : nullptr;
    // A target without storage cannot be drawn into: the pass is skipped as if it had none.
    if ((colour != nullptr && colour->view == VK_NULL_HANDLE) || (depth != nullptr && depth->view == VK_NULL_HANDLE) ||
        (resolve != nullptr && resolve->view == VK_NULL_HANDLE)) {
        return false;
    }
    // With both targets null there is nothing to render into, so no pass opens.
    if (colour == nullptr && depth == nullptr) {
        return false;
    }

    VulkanRenderPassKey key;
    VulkanFramebufferKey framebufferKey;
    std::vector<VkClearValue> clearValues;
    uint32_t width = 0;
    uint32_t height = 0;
    // The colour target sets the sample count and the size. When both targets are given, the depth
    // target's own size is not checked against it.
    if (colour != nullptr) {
        key.samples = static_cast<int32_t>(colour->samples);
        key.colorFormat = colour->format;
        // Final layouts are the ones each texture keeps between passes, so the pass leaves its
        // targets where copyDepthTexture and later passes expect them.
        key.colorFinalLayout = colour->layoutBetweenRenderPasses();
        framebufferKey.colorView = colour->view;
        VkClearValue clear{};
        clear.color = {{r, g, b, a}};
        clearValues.push_back(clear);
        width = colour->width;
        height = colour->height;
        if (resolve != nullptr) {
            key.resolveFormat = resolve->format;
            key.resolveFinalLayout = resolve->layoutBetweenRenderPasses();
            framebufferKey.resolveView = resolve->view;
            // The resolve attachment is not cleared but still takes a position, so an empty value
            // keeps the depth clear value after it: colour, resolve, depth.
            clearValues.push_back(VkClearValue{});
        }
    } else {
        key.samples = static_cast<int32_t>(depth->samples);
        width = depth->width;
        height = depth->height;
    }
    if (depth != nullptr) {
        key.depthFormat = depth->format;
        key.depthFinalLayout = depth->layoutBetweenRenderPasses();
        framebufferKey.depthView = depth->view;
        VkClearValue clear{};
        // Depth clears to 1.0, the far end of the 0 to 1 depth range the viewport below uses;
        // stencil clears to 0.
        clear.depthStencil = {1.0f, 0};
        clearValues.push_back(clear);
    }

    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkRenderPass pass = VK_NULL_HANDLE;
    {
        // Both caches are shared through the core, so they are read while the device mutex is
        // held.
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        // The framebuffer and the pipeline variants are always the clearing pass's: a depth-keeping pass
        // is compatible with it.
        framebufferKey.renderPass = core->renderPasses.renderPassFor(key);
        framebuffer = core->renderPasses.framebufferFor(framebufferKey, width, height);
        if (!keepDepth) {
            pass = framebufferKey.renderPass;
        } else if (ownerDevice != nullptr) {
            pass = ownerDevice->depthKeepingRenderPasses().renderPassFor(key);
        }
    }
    // If a cache could not supply the pass or the framebuffer, the buffer is left with no pass
    // open and nothing recorded.
    if (pass == VK_NULL_HANDLE || framebuffer == VK_NULL_HANDLE) {
        return false;
    }

    // renderPass marks the open pass for endRenderPass and copyDepthTexture. pipelinePass and
    // renderPassKey keep the description of this pass for later calls.
    renderPass = pass;
    pipelinePass = framebufferKey.renderPass;
    renderPassKey = key;
    VkRenderPassBeginInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    info.renderPass = pass;
    info.framebuffer = framebuffer;
    info.renderArea = {{0, 0}, {width, height}};
    info.clearValueCount = static_cast<uint32_t>(clearValues.size());
    info.pClearValues = clearValues.data();
    vkCmdBeginRenderPass(commandBuffer, &info, VK_SUBPASS_CONTENTS_INLINE);
    // This method only ever sets the flag. Once any pass in the recording draws to a presentable
    // colour or resolve image, it stays true here.
    drewSwapchainImage = drewSwapchainImage || (colour != nullptr && colour->presentable) ||
                         (resolve != nullptr && resolve->presentable);

    // Viewport and scissor cover the whole target with depth 0 to 1. For example, a 1920x1080
    // target gives both at 0,0 with size 1920x1080.
    VkViewport viewport{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f};
    vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
    VkRect2D scissor{{0, 0}, {width, height}};
    vkCmdSetScissor(commandBuffer, 0, 1, &scissor);
    // The pipeline and bound sets are forgotten, so nothing bound before this pass counts as bound
    // inside it.
    pipeline = nullptr;
    boundSets = {};
    return true;
}

void VulkanCommandBuffer::endRenderPass()
{
    // Ending with no pass open does nothing, so a pass that failed to begin can still be paired
    // with endRenderPass.
    if (renderPass == VK_NULL_HANDLE) {
        return;
    }
    vkCmdEndRenderPass(commandBuffer);
    renderPass = VK_NULL_HANDLE;
    pipeline = nullptr;
}

} // namespace vendrel::rhi

#pragma once

// The render passes of depth-only passes that start from what the depth texture holds instead of
// clearing it (the command buffer's beginDepthRenderPassKeepingContents). Kept apart from
// VulkanRenderPassCache, whose passes all clear their targets. Each is compatible with the clearing pass
// of the same key, so it draws into that pass's framebuffer with that pass's pipeline variants. The
// device owns it and destroys it in its teardown. No lock of its own: every caller holds the device mutex.

#include "engine/rhi/vulkan/VulkanApi.h"
#include "engine/rhi/vulkan/VulkanRenderPassCache.h"

#include <map>

namespace vendrel::rhi {

class VulkanDepthKeepingRenderPasses {
public:
    VulkanDepthKeepingRenderPasses() = default;
    ~VulkanDepthKeepingRenderPasses();
    VulkanDepthKeepingRenderPasses(const VulkanDepthKeepingRenderPasses&) = delete;
    VulkanDepthKeepingRenderPasses& operator=(const VulkanDepthKeepingRenderPasses&) = delete;

    void setDevice(VkDevice logicalDevice) { device = logicalDevice; }

    // Created on first use for a key with a depth target and no colour target: the depth attachment is
    // loaded from, and left in, `depthFinalLayout`. Null for any other key, and, with ERROR "Vulkan RHI:
    // failed to create render pass", when the driver refuses it (not cached).
    VkRenderPass renderPassFor(const VulkanRenderPassKey& key);
    // Destroys every pass; called by the device's teardown once the GPU is idle.
    void destroy();

    size_t renderPassCount() const { return passes.size(); }

private:
    VkDevice device = VK_NULL_HANDLE;
    std::map<VulkanRenderPassKey, VkRenderPass> passes;
};

} // namespace vendrel::rhi

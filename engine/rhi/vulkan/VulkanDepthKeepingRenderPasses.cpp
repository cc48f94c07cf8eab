/*
 * Caches one depth-keeping render pass per depth-only key, made on first request and reused
 * afterwards. destroy() frees every cached pass against the device handle set by setDevice, so
 * that handle must still be valid when it runs.
 */
#include "engine/rhi/vulkan/VulkanDepthKeepingRenderPasses.h"

#include "engine/core/Logger.h"

namespace vendrel::rhi {

VulkanDepthKeepingRenderPasses::~VulkanDepthKeepingRenderPasses()
{
    destroy();
}

VkRenderPass VulkanDepthKeepingRenderPasses::renderPassFor(const VulkanRenderPassKey& key)
{
    // Only keys with a depth target and no colour target qualify. A key with any colour format
    // gets null without touching the cache.
    if (key.depthFormat == 0 || key.colorFormat != 0) {
        return VK_NULL_HANDLE;
    }
    if (const auto cached = passes.find(key); cached != passes.end()) {
        return cached->second;
    }
    VkRenderPass pass = createVulkanRenderPass(device, key, true);
    // A failure is not stored, so the next call with the same key tries again.
    if (pass == VK_NULL_HANDLE) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create render pass");
        return VK_NULL_HANDLE;
    }
    passes.emplace(key, pass);
    return pass;
}

void VulkanDepthKeepingRenderPasses::destroy()
{
    // With no device nothing can be destroyed, but the map is still emptied so renderPassCount()
    // reads zero.
    if (device != VK_NULL_HANDLE) {
        for (const auto& [key, pass] : passes) {
            vkDestroyRenderPass(device, pass, nullptr);
        }
    }
    passes.clear();
}

} // namespace vendrel::rhi

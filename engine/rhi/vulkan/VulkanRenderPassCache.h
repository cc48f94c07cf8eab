#pragma once

// One render pass per distinct combination of target formats, rest layouts and sample count, and one
// framebuffer per render pass and target views, kept for the life of the device. No lock of its own:
// every caller holds the device mutex.

#include "engine/rhi/vulkan/VulkanApi.h"

#include <compare>
#include <cstdint>
#include <map>

namespace vendrel::rhi {

// A field of an absent target is 0. Final layouts are the layouts the targets rest in between passes.
// `samples` is the colour target's count, or the depth target's when there is no colour target.
struct VulkanRenderPassKey {
    int32_t colorFormat = 0;
    int32_t colorFinalLayout = 0;
    int32_t resolveFormat = 0;
    int32_t resolveFinalLayout = 0;
    int32_t depthFormat = 0;
    int32_t depthFinalLayout = 0;
    int32_t samples = 1;

    auto operator<=>(const VulkanRenderPassKey&) const = default;
};

// Null views for absent targets. The extent is not part of the key: a view's image never changes size.
struct VulkanFramebufferKey {
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkImageView colorView = VK_NULL_HANDLE;
    VkImageView resolveView = VK_NULL_HANDLE;
    VkImageView depthView = VK_NULL_HANDLE;

    bool operator<(const VulkanFramebufferKey& other) const;
    bool operator==(const VulkanFramebufferKey& other) const = default;
};

// Creates the render pass of `key`: attachments colour, resolve, depth (each present when its format is
// not 0), one subpass, and the two dependencies that order consecutive passes. With
// `depthLoadsContents` the depth attachment is loaded from `depthFinalLayout` instead of cleared, which
// keeps the pass compatible with the clearing one. Null when the driver refuses it; logs nothing.
VkRenderPass createVulkanRenderPass(VkDevice device, const VulkanRenderPassKey& key, bool depthLoadsContents);

class VulkanRenderPassCache {
public:
    VulkanRenderPassCache() = default;
    ~VulkanRenderPassCache();
    VulkanRenderPassCache(const VulkanRenderPassCache&) = delete;
    VulkanRenderPassCache& operator=(const VulkanRenderPassCache&) = delete;

    void setDevice(VkDevice logicalDevice) { device = logicalDevice; }

    // Created on first use: every target cleared at the start and left in its final layout; a multisampled
    // colour target with a resolve target is not stored. Null, with ERROR "Vulkan RHI: failed to create
    // render pass", when refused; refusals are not cached.
    VkRenderPass renderPassFor(const VulkanRenderPassKey& key);
    // Created on first use with the extent of the colour target (or of the depth target without one).
    // Null, with ERROR "Vulkan RHI: failed to create framebuffer", when refused (not cached); null
    // without a line when the key has no render pass.
    VkFramebuffer framebufferFor(const VulkanFramebufferKey& key, uint32_t width, uint32_t height);
    // Destroys at once, and forgets, every framebuffer that uses `view`: called before a view is destroyed
    // so that a later view with the same handle value never meets a stale framebuffer.
    void destroyFramebuffersUsingView(VkImageView view);
    void destroy();

    size_t renderPassCount() const { return passes.size(); }
    size_t framebufferCount() const { return framebuffers.size(); }

private:
    VkDevice device = VK_NULL_HANDLE;
    std::map<VulkanRenderPassKey, VkRenderPass> passes;
    std::map<VulkanFramebufferKey, VkFramebuffer> framebuffers;
};

} // namespace vendrel::rhi

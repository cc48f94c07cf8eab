/*
 * Builds and caches the render passes and framebuffers that graphics work renders into.
 * createVulkanRenderPass turns a VulkanRenderPassKey into a single-subpass pass whose attachments
 * come in the order colour, resolve, depth. renderPassFor caches passes by key, and framebufferFor
 * caches framebuffers by pass and views, passing the views in that same order. setDevice must come
 * before either call, since both use the stored device. destroyFramebuffersUsingView drops the
 * entries tied to one view, and destroy releases everything.
 */
#include "engine/rhi/vulkan/VulkanRenderPassCache.h"

#include "engine/core/Logger.h"

#include <tuple>
#include <vector>

namespace vendrel::rhi {

namespace {

// Fragment shader, early and late fragment tests, colour attachment output.
constexpr VkPipelineStageFlags kPassStages = 0x780;
// Shader read, colour attachment read and write, depth-stencil attachment read and write.
constexpr VkAccessFlags kPassAccess = 0x7A0;

template <typename Handle>
uint64_t handleValue(Handle handle)
{
    // Compares handles as plain integers, which gives the framebuffer map the ordering it needs.
    return reinterpret_cast<uint64_t>(handle);
}

VkAttachmentDescription attachment(int32_t format, int32_t samples, VkAttachmentLoadOp load,
                                   VkAttachmentStoreOp store, int32_t finalLayout)
{
    VkAttachmentDescription description{};
    description.format = static_cast<VkFormat>(format);
    description.samples = static_cast<VkSampleCountFlagBits>(samples);
    description.loadOp = load;
    description.storeOp = store;
    description.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    description.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // UNDEFINED discards prior contents, which suits the clear and don't-care load ops; a depth
    // attachment that loads its contents overrides this.
    description.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    description.finalLayout = static_cast<VkImageLayout>(finalLayout);
    return description;
}

} // namespace

bool VulkanFramebufferKey::operator<(const VulkanFramebufferKey& other) const
{
    // Lexicographic order over pass, then colour, resolve and depth views, so the depth view
    // decides only between keys that match in everything else.
    return std::make_tuple(handleValue(renderPass), handleValue(colorView), handleValue(resolveView),
                           handleValue(depthView)) < std::make_tuple(handleValue(other.renderPass),
                                                                     handleValue(other.colorView),
                                                                     handleValue(other.resolveView),
                                                                     handleValue(other.depthView));
}

VulkanRenderPassCache::~VulkanRenderPassCache()
{
    destroy();
}

VkRenderPass createVulkanRenderPass(VkDevice device, const VulkanRenderPassKey& key, bool depthLoadsContents)
{
    const bool hasColor = key.colorFormat != 0;
    const bool hasResolve = key.resolveFormat != 0;
    const bool hasDepth = key.depthFormat != 0;

    std::vector<VkAttachmentDescription> attachments;
    VkAttachmentReference colorReference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkAttachmentReference resolveReference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkAttachmentReference depthReference{0, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    if (hasColor) {
        // The multisampled colour is only read by the resolve, which happens inside the pass.
        const VkAttachmentStoreOp store = hasResolve ? VK_ATTACHMENT_STORE_OP_DONT_CARE : VK_ATTACHMENT_STORE_OP_STORE;
        // Indices follow push order: colour, resolve and depth give 0, 1 and 2, while depth alone
        // gives 0. framebufferFor supplies its views in the same order.
        colorReference.attachment = static_cast<uint32_t>(attachments.size());
        attachments.push_back(
            attachment(key.colorFormat, key.samples, VK_ATTACHMENT_LOAD_OP_CLEAR, store, key.colorFinalLayout));
    }
    if (hasResolve) {
        resolveReference.attachment = static_cast<uint32_t>(attachments.size());
        // The resolve overwrites every pixel of this attachment, so nothing needs loading.
        attachments.push_back(attachment(key.resolveFormat, VK_SAMPLE_COUNT_1_BIT, VK_ATTACHMENT_LOAD_OP_DONT_CARE,
                                         VK_ATTACHMENT_STORE_OP_STORE, key.resolveFinalLayout));
    }
    if (hasDepth) {
        depthReference.attachment = static_cast<uint32_t>(attachments.size());
        attachments.push_back(attachment(key.depthFormat, key.samples,
                                         depthLoadsContents ? VK_ATTACHMENT_LOAD_OP_LOAD : VK_ATTACHMENT_LOAD_OP_CLEAR,
                                         VK_ATTACHMENT_STORE_OP_STORE, key.depthFinalLayout));
        if (depthLoadsContents) {
            // Loaded contents must come from a defined layout: the one the texture rests in.
            attachments.back().initialLayout = static_cast<VkImageLayout>(key.depthFinalLayout);
        }
    }

    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    // The resolve is referenced only together with colour, since pResolveAttachments is indexed
    // per colour attachment.
    subpass.colorAttachmentCount = hasColor ? 1 : 0;
    subpass.pColorAttachments = hasColor ? &colorReference : nullptr;
    subpass.pResolveAttachments = hasColor && hasResolve ? &resolveReference : nullptr;
    subpass.pDepthStencilAttachment = hasDepth ? &depthReference : nullptr;

    VkSubpassDependency dependencies[2]{};
    // Both dependencies use the same stages and access, so this pass waits on the previous pass's
    // fragment work and the next pass waits on this one's.
    dependencies[0].srcSubpass = VK_SUBPASS_EXTERNAL;
    dependencies[0].dstSubpass = 0;
    dependencies[1].srcSubpass = 0;
    dependencies[1].dstSubpass = VK_SUBPASS_EXTERNAL;
    for (VkSubpassDependency& dependency : dependencies) {
        dependency.srcStageMask = kPassStages;
        dependency.dstStageMask = kPassStages;
        dependency.srcAccessMask = kPassAccess;
        dependency.dstAccessMask = kPassAccess;
    }

    VkRenderPassCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 2;
    info.pDependencies = dependencies;
    VkRenderPass pass = VK_NULL_HANDLE;
    if (vkCreateRenderPass(device, &info, nullptr, &pass) != VK_SUCCESS) {
        return VK_NULL_HANDLE;
    }
    return pass;
}

VkRenderPass VulkanRenderPassCache::renderPassFor(const VulkanRenderPassKey& key)
{
    if (const auto cached = passes.find(key); cached != passes.end()) {
        return cached->second;
    }
    // renderPassFor always asks for cleared depth; passes that load depth come only from calling
    // createVulkanRenderPass directly.
    const VkRenderPass pass = createVulkanRenderPass(device, key, false);
    if (pass == VK_NULL_HANDLE) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create render pass");
        return VK_NULL_HANDLE;
    }
    passes.emplace(key, pass);
    return pass;
}

VkFramebuffer VulkanRenderPassCache::framebufferFor(const VulkanFramebufferKey& key, uint32_t width, uint32_t height)
{
    // A pass that renderPassFor refused arrives here as null; its failure was already logged
    // there.
    if (key.renderPass == VK_NULL_HANDLE) {
        return VK_NULL_HANDLE;
    }
    if (const auto cached = framebuffers.find(key); cached != framebuffers.end()) {
        return cached->second;
    }
    std::vector<VkImageView> views;
    // Skipping null views keeps the view list aligned with the attachments createVulkanRenderPass
    // adds for non-zero formats.
    for (VkImageView view : {key.colorView, key.resolveView, key.depthView}) {
        if (view != VK_NULL_HANDLE) {
            views.push_back(view);
        }
    }
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = key.renderPass;
    info.attachmentCount = static_cast<uint32_t>(views.size());
    info.pAttachments = views.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (vkCreateFramebuffer(device, &info, nullptr, &framebuffer) != VK_SUCCESS || framebuffer == VK_NULL_HANDLE) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create framebuffer");
        return VK_NULL_HANDLE;
    }
    framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

void VulkanRenderPassCache::destroyFramebuffersUsingView(VkImageView view)
{
    // A null view would match every key that has an absent target, so it is ignored.
    if (view == VK_NULL_HANDLE) {
        return;
    }
    for (auto entry = framebuffers.begin(); entry != framebuffers.end();) {
        const VulkanFramebufferKey& key = entry->first;
        if (key.colorView == view || key.resolveView == view || key.depthView == view) {
            vkDestroyFramebuffer(device, entry->second, nullptr);
            // erase returns the next entry, which keeps the loop valid while it removes entries.
            entry = framebuffers.erase(entry);
        } else {
            ++entry;
        }
    }
}

void VulkanRenderPassCache::destroy()
{
    // Without a device the handles cannot be destroyed, but the maps are still cleared.
    if (device != VK_NULL_HANDLE) {
        for (const auto& [key, framebuffer] : framebuffers) {
            // Framebuffers are destroyed first because they refer to the passes.
            vkDestroyFramebuffer(device, framebuffer, nullptr);
        }
        for (const auto& [key, pass] : passes) {
            vkDestroyRenderPass(device, pass, nullptr);
        }
    }
    framebuffers.clear();
    passes.clear();
}

} // namespace vendrel::rhi

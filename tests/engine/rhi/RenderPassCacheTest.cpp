/*
 * Tests VulkanRenderPassCache on a headless device whose vkCreateRenderPass and
 * vkCreateFramebuffer entry points are swapped for spies. The spies count calls, record the last
 * render pass's attachments, first subpass and dependencies, and can be told to fail. Each test
 * starts with a fresh Recorded and a cache bound to core->device, and makes its own real image
 * views. TearDown puts the real entry points back before destroying the cache and those images. A
 * pass is keyed by formats, final layouts and sample count. A framebuffer is keyed by pass plus
 * colour, resolve and depth views, and should be created once until a view is forgotten or
 * creation is refused.
 */
#include "engine/rhi/vulkan/VulkanRenderPassCache.h"

#include "tests/engine/rhi/support/HeadlessVulkan.h"

#include <gtest/gtest.h>

#include <vector>

namespace vendrel::rhi {
namespace {

// What the last vkCreateRenderPass / vkCreateFramebuffer was asked for, and how often each ran.
struct Recorded {
    // Counts include refused calls, because each spy counts before it checks `refuse`.
    int renderPasses = 0;
    int framebuffers = 0;
    std::vector<VkAttachmentDescription> attachments;
    uint32_t colorCount = 0;
    bool hasResolve = false;
    bool hasDepth = false;
    // ~0u marks "no depth", kept distinct from index 0, which a depth-only pass uses.
    uint32_t depthAttachment = ~0u;
    std::vector<VkSubpassDependency> dependencies;
    // When set, both spies record the request, then return VK_ERROR_OUT_OF_HOST_MEMORY without
    // calling the driver.
    bool refuse = false;
    PFN_vkCreateRenderPass realCreateRenderPass = nullptr;
    PFN_vkCreateFramebuffer realCreateFramebuffer = nullptr;
};
// A global, because the spies are plain Vulkan function pointers with no user data.
Recorded recorded;

VkResult VKAPI_CALL spyCreateRenderPass(VkDevice device, const VkRenderPassCreateInfo* info,
                                        const VkAllocationCallbacks* allocator, VkRenderPass* pass)
{
    ++recorded.renderPasses;
    recorded.attachments.assign(info->pAttachments, info->pAttachments + info->attachmentCount);
    // Only the first subpass is recorded; attachment fields come from it.
    const VkSubpassDescription& subpass = info->pSubpasses[0];
    recorded.colorCount = subpass.colorAttachmentCount;
    recorded.hasResolve = subpass.pResolveAttachments != nullptr;
    recorded.hasDepth = subpass.pDepthStencilAttachment != nullptr;
    recorded.depthAttachment = recorded.hasDepth ? subpass.pDepthStencilAttachment->attachment : ~0u;
    recorded.dependencies.assign(info->pDependencies, info->pDependencies + info->dependencyCount);
    if (recorded.refuse) {
        return VK_ERROR_OUT_OF_HOST_MEMORY;
    }
    return recorded.realCreateRenderPass(device, info, allocator, pass);
}

VkResult VKAPI_CALL spyCreateFramebuffer(VkDevice device, const VkFramebufferCreateInfo* info,
                                         const VkAllocationCallbacks* allocator, VkFramebuffer* framebuffer)
{
    ++recorded.framebuffers;
    if (recorded.refuse) {
        return VK_ERROR_OUT_OF_HOST_MEMORY;
    }
    return recorded.realCreateFramebuffer(device, info, allocator, framebuffer);
}

// A real render target: image, memory and view.
struct TargetImage {
    VkImage image = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VulkanAllocation memory;
};

class RenderPassCache : public test::VulkanTest {
protected:
    void SetUp() override
    {
        test::VulkanTest::SetUp();
        if (!core) {
            return;
        }
        cache.setDevice(core->device);
        // Reset before saving the real pointers, since Recorded{} sets them back to null.
        recorded = Recorded{};
        recorded.realCreateRenderPass = vkCreateRenderPass;
        recorded.realCreateFramebuffer = vkCreateFramebuffer;
        vkCreateRenderPass = spyCreateRenderPass;
        vkCreateFramebuffer = spyCreateFramebuffer;
    }
    void TearDown() override
    {
        if (core) {
            // The real entry points are restored first so the replaced pointers do not outlive
            // this fixture. The cache is destroyed before the views and images its framebuffers
            // were built on.
            vkCreateRenderPass = recorded.realCreateRenderPass;
            vkCreateFramebuffer = recorded.realCreateFramebuffer;
            cache.destroy();
            for (TargetImage& target : targets) {
                vkDestroyImageView(core->device, target.view, nullptr);
                vkDestroyImage(core->device, target.image, nullptr);
                core->memoryAllocator.free(target.memory);
            }
        }
        test::VulkanTest::TearDown();
    }

    // Returns only the view. The image and memory go into `targets` for TearDown. Only
    // VK_FORMAT_D32_SFLOAT is treated as depth, picking both the usage and the view aspect.
    VkImageView target(VkFormat format, VkSampleCountFlagBits samples)
    {
        const bool depth = format == VK_FORMAT_D32_SFLOAT;
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = format;
        info.extent = {kSize, kSize, 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = samples;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        TargetImage made;
        EXPECT_EQ(vkCreateImage(core->device, &info, nullptr, &made.image), VK_SUCCESS);
        VkMemoryRequirements requirements{};
        vkGetImageMemoryRequirements(core->device, made.image, &requirements);
        made.memory = core->memoryAllocator.allocate(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0,
                                                     VulkanMemoryContent::Images);
        vkBindImageMemory(core->device, made.image, made.memory.memory, made.memory.offset);
        VkImageViewCreateInfo viewInfo{};
        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = made.image;
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = format;
        viewInfo.subresourceRange = {depth ? VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT)
                                           : VkImageAspectFlags(VK_IMAGE_ASPECT_COLOR_BIT),
                                     0, 1, 0, 1};
        EXPECT_EQ(vkCreateImageView(core->device, &viewInfo, nullptr, &made.view), VK_SUCCESS);
        targets.push_back(made);
        return made.view;
    }

    static constexpr uint32_t kSize = 16;
    VulkanRenderPassCache cache;
    std::vector<TargetImage> targets;
};

// Single-sample colour ending in shader-read layout; the zeros leave out resolve and depth.
const VulkanRenderPassKey kColorKey{VK_FORMAT_B8G8R8A8_UNORM, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0, 0, 0, 0, 1};

TEST_F(RenderPassCache, SameTargetsTwiceReuseOnePassAndOneFramebuffer)
{
    const VkImageView colour = target(VK_FORMAT_B8G8R8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);
    VkRenderPass passes[2];
    VkFramebuffer framebuffers[2];
    // Two begins with the same key and the same view must hit the cache the second time.
    for (int begin = 0; begin < 2; ++begin) {
        passes[begin] = cache.renderPassFor(kColorKey);
        framebuffers[begin] = cache.framebufferFor({passes[begin], colour, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize);
    }
    EXPECT_NE(passes[0], VK_NULL_HANDLE);
    EXPECT_NE(framebuffers[0], VK_NULL_HANDLE);
    EXPECT_EQ(passes[0], passes[1]);
    EXPECT_EQ(framebuffers[0], framebuffers[1]);
    EXPECT_EQ(recorded.renderPasses, 1);
    EXPECT_EQ(recorded.framebuffers, 1);
}

TEST_F(RenderPassCache, TwoTexturesOfOneFormatShareThePassButNotTheFramebuffer)
{
    const VkImageView first = target(VK_FORMAT_B8G8R8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);
    const VkImageView second = target(VK_FORMAT_B8G8R8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);
    const VkRenderPass pass = cache.renderPassFor(kColorKey);
    EXPECT_EQ(cache.renderPassFor(kColorKey), pass);
    // Same pass, but different views, so each view needs a framebuffer of its own.
    const VkFramebuffer a = cache.framebufferFor({pass, first, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize);
    const VkFramebuffer b = cache.framebufferFor({pass, second, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize);
    EXPECT_NE(a, b);
    EXPECT_EQ(recorded.renderPasses, 1);
    EXPECT_EQ(recorded.framebuffers, 2);
    EXPECT_EQ(cache.renderPassCount(), 1u);
    EXPECT_EQ(cache.framebufferCount(), 2u);
}

TEST_F(RenderPassCache, MultisampledColourIsResolvedNotStored)
{
    // A 4x colour target, a single-sample resolve target read by shaders afterwards, and a 4x
    // depth target.
    const VulkanRenderPassKey key{VK_FORMAT_B8G8R8A8_UNORM, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                                  VK_FORMAT_B8G8R8A8_UNORM, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                  VK_FORMAT_D32_SFLOAT,     VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL,
                                  4};
    const VkRenderPass pass = cache.renderPassFor(key);
    ASSERT_NE(pass, VK_NULL_HANDLE);
    // Attachments are ordered colour, resolve, depth, which puts depth at index 2.
    ASSERT_EQ(recorded.attachments.size(), 3u);
    const VkAttachmentDescription& colour = recorded.attachments[0];
    const VkAttachmentDescription& resolve = recorded.attachments[1];
    const VkAttachmentDescription& depth = recorded.attachments[2];
    EXPECT_EQ(colour.samples, VK_SAMPLE_COUNT_4_BIT);
    EXPECT_EQ(colour.loadOp, VK_ATTACHMENT_LOAD_OP_CLEAR);
    // The multisampled colour is discarded after resolving; only the resolve target keeps the
    // result.
    EXPECT_EQ(colour.storeOp, VK_ATTACHMENT_STORE_OP_DONT_CARE);
    EXPECT_EQ(resolve.samples, VK_SAMPLE_COUNT_1_BIT);
    EXPECT_EQ(resolve.loadOp, VK_ATTACHMENT_LOAD_OP_DONT_CARE);
    EXPECT_EQ(resolve.storeOp, VK_ATTACHMENT_STORE_OP_STORE);
    EXPECT_EQ(resolve.finalLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_EQ(depth.samples, VK_SAMPLE_COUNT_4_BIT);
    // Depth is stored, since its key asks for a final layout.
    EXPECT_EQ(depth.storeOp, VK_ATTACHMENT_STORE_OP_STORE);
    EXPECT_TRUE(recorded.hasResolve);
    EXPECT_EQ(recorded.depthAttachment, 2u);

    // The same pass takes real 4x targets.
    const VkFramebuffer framebuffer = cache.framebufferFor(
        {pass, target(VK_FORMAT_B8G8R8A8_UNORM, VK_SAMPLE_COUNT_4_BIT),
         target(VK_FORMAT_B8G8R8A8_UNORM, VK_SAMPLE_COUNT_1_BIT), target(VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_4_BIT)},
        kSize, kSize);
    EXPECT_NE(framebuffer, VK_NULL_HANDLE);
}

TEST_F(RenderPassCache, SingleSampleColourIsStoredAndPassesAreOrderedByDependencies)
{
    ASSERT_NE(cache.renderPassFor(kColorKey), VK_NULL_HANDLE);
    ASSERT_EQ(recorded.attachments.size(), 1u);
    EXPECT_EQ(recorded.attachments[0].storeOp, VK_ATTACHMENT_STORE_OP_STORE);
    EXPECT_EQ(recorded.attachments[0].initialLayout, VK_IMAGE_LAYOUT_UNDEFINED);
    EXPECT_EQ(recorded.attachments[0].finalLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    EXPECT_FALSE(recorded.hasResolve);
    EXPECT_FALSE(recorded.hasDepth);
    // Exactly two dependencies: one into the pass from outside, and one out of it.
    ASSERT_EQ(recorded.dependencies.size(), 2u);
    EXPECT_EQ(recorded.dependencies[0].srcSubpass, VK_SUBPASS_EXTERNAL);
    EXPECT_EQ(recorded.dependencies[1].dstSubpass, VK_SUBPASS_EXTERNAL);
    for (const VkSubpassDependency& dependency : recorded.dependencies) {
        // Both dependencies carry the same stage and access masks on both sides.
        EXPECT_EQ(dependency.srcStageMask, 0x780u);
        EXPECT_EQ(dependency.dstStageMask, 0x780u);
        EXPECT_EQ(dependency.srcAccessMask, 0x7A0u);
        EXPECT_EQ(dependency.dstAccessMask, 0x7A0u);
    }
}

TEST_F(RenderPassCache, DepthOnlyPassHasOneAttachment)
{
    // Zeros for colour and resolve leave a depth-only key.
    const VulkanRenderPassKey key{0, 0, 0, 0, VK_FORMAT_D32_SFLOAT, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL, 1};
    const VkRenderPass pass = cache.renderPassFor(key);
    ASSERT_NE(pass, VK_NULL_HANDLE);
    ASSERT_EQ(recorded.attachments.size(), 1u);
    EXPECT_EQ(recorded.attachments[0].format, VK_FORMAT_D32_SFLOAT);
    EXPECT_EQ(recorded.colorCount, 0u);
    EXPECT_EQ(recorded.depthAttachment, 0u);
    const VkImageView depth = target(VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_1_BIT);
    // A null colour view and a null resolve view are accepted for a depth-only pass.
    EXPECT_NE(cache.framebufferFor({pass, VK_NULL_HANDLE, VK_NULL_HANDLE, depth}, kSize, kSize), VK_NULL_HANDLE);
}

TEST_F(RenderPassCache, ForgettingAViewDropsExactlyItsFramebuffers)
{
    const VkImageView a = target(VK_FORMAT_B8G8R8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);
    const VkImageView b = target(VK_FORMAT_B8G8R8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);
    const VkImageView depth = target(VK_FORMAT_D32_SFLOAT, VK_SAMPLE_COUNT_1_BIT);
    const VkRenderPass colourOnly = cache.renderPassFor(kColorKey);
    const VkRenderPass withDepth = cache.renderPassFor(
        {VK_FORMAT_B8G8R8A8_UNORM, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 0, 0, VK_FORMAT_D32_SFLOAT,
         VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, 1});
    // Four framebuffers, one per pair of pass (colourOnly, withDepth) and view (a, b); the two
    // using depth share one depth view.
    cache.framebufferFor({colourOnly, a, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize);
    cache.framebufferFor({withDepth, a, VK_NULL_HANDLE, depth}, kSize, kSize);
    const VkFramebuffer keptB = cache.framebufferFor({colourOnly, b, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize);
    const VkFramebuffer keptDepth = cache.framebufferFor({withDepth, b, VK_NULL_HANDLE, depth}, kSize, kSize);
    ASSERT_EQ(recorded.framebuffers, 4);

    // Drops the two framebuffers that use `a`. The two using `b` come back as the same handles
    // with no new create.
    cache.destroyFramebuffersUsingView(a);
    EXPECT_EQ(cache.framebufferCount(), 2u);
    EXPECT_EQ(cache.framebufferFor({colourOnly, b, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize), keptB);
    EXPECT_EQ(cache.framebufferFor({withDepth, b, VK_NULL_HANDLE, depth}, kSize, kSize), keptDepth);
    EXPECT_EQ(recorded.framebuffers, 4);

    // Asking again for a forgotten framebuffer creates it anew: the fifth create, leaving three
    // cached.
    EXPECT_NE(cache.framebufferFor({colourOnly, a, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize), VK_NULL_HANDLE);
    EXPECT_EQ(recorded.framebuffers, 5);

    // The remaining framebuffers are colourOnly+b, withDepth+b and colourOnly+a. Only withDepth+b
    // uses `depth`, so three becomes two.
    cache.destroyFramebuffersUsingView(depth);  // a depth view counts too
    EXPECT_EQ(cache.framebufferCount(), 2u);
}

TEST_F(RenderPassCache, RefusalsAreReportedAndNotCached)
{
    recorded.refuse = true;
    // A refused pass returns null, logs an error, and is not stored.
    EXPECT_EQ(cache.renderPassFor(kColorKey), VK_NULL_HANDLE);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create render pass"));
    EXPECT_EQ(cache.renderPassCount(), 0u);

    const VkImageView colour = target(VK_FORMAT_B8G8R8A8_UNORM, VK_SAMPLE_COUNT_1_BIT);
    // No pass: no framebuffer is even attempted.
    EXPECT_EQ(cache.framebufferFor({VK_NULL_HANDLE, colour, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize),
              VK_NULL_HANDLE);
    EXPECT_EQ(recorded.framebuffers, 0);

    recorded.refuse = false;
    const VkRenderPass pass = cache.renderPassFor(kColorKey);
    ASSERT_NE(pass, VK_NULL_HANDLE);
    recorded.refuse = true;
    // A refused framebuffer likewise returns null, logs, and is not stored.
    EXPECT_EQ(cache.framebufferFor({pass, colour, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize), VK_NULL_HANDLE);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create framebuffer"));
    EXPECT_EQ(cache.framebufferCount(), 0u);

    recorded.refuse = false;
    EXPECT_NE(cache.framebufferFor({pass, colour, VK_NULL_HANDLE, VK_NULL_HANDLE}, kSize, kSize), VK_NULL_HANDLE);
    // Two of each: the refused attempt and the later successful one, because refusals were not
    // cached.
    EXPECT_EQ(recorded.renderPasses, 2);
    EXPECT_EQ(recorded.framebuffers, 2);
}

} // namespace
} // namespace vendrel::rhi

// Pure choices of the Vulkan device, on tables: GPU, extensions, validation, swapchain shape, mips.

#include "engine/rhi/vulkan/VulkanCore.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"
#include "engine/rhi/vulkan/VulkanSwapchain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vendrel::rhi {
namespace {

// A queue family must carry both bits for a GPU to qualify, as the "no compute" and split-family
// cases show.
constexpr VkQueueFlags kGraphicsCompute = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;

// Builds a candidate that passes every check by default: Vulkan 1.3, swapchain offered, and one
// family with graphics, compute and present support. Each test then changes a single property.
VulkanGpuCandidate gpu(VkPhysicalDeviceType type, std::vector<std::pair<VkQueueFlags, bool>> families = {{kGraphicsCompute, true}})
{
    VulkanGpuCandidate candidate;
    candidate.type = type;
    candidate.apiVersion = VK_API_VERSION_1_3;
    candidate.offersSwapchain = true;
    candidate.queueFamilies = std::move(families);
    return candidate;
}

TEST(VulkanGpuChoice, PicksByTypeAndKeepsTheFirstOnATie)
{
    struct Case {
        const char* name;
        std::vector<VulkanGpuCandidate> gpus;
        int expected;
    };
    // Expected values are indices into the list, or -1 when nothing qualifies. Discrete beats
    // integrated, virtual beats CPU, and the earlier index wins among equals. A higher-ranked GPU
    // that has graphics and compute only in separate families is skipped, not chosen.
    const std::vector<Case> cases = {
        {"two discrete: first", {gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU), gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU)}, 0},
        {"integrated then discrete", {gpu(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU), gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU)}, 1},
        {"discrete then integrated", {gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU), gpu(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU)}, 0},
        {"cpu then virtual", {gpu(VK_PHYSICAL_DEVICE_TYPE_CPU), gpu(VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU)}, 1},
        {"other type alone", {gpu(VK_PHYSICAL_DEVICE_TYPE_OTHER)}, 0},
        {"no compute", {gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {{VK_QUEUE_GRAPHICS_BIT, true}})}, -1},
        {"no present", {gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {{kGraphicsCompute, false}})}, -1},
        {"unsuitable discrete, usable cpu",
         {gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, {{VK_QUEUE_GRAPHICS_BIT, true}, {VK_QUEUE_COMPUTE_BIT, true}}),
          gpu(VK_PHYSICAL_DEVICE_TYPE_CPU)},
         1},
        {"none", {}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseGpu(c.gpus, VK_API_VERSION_1_3).gpu, c.expected) << c.name;
    }
}

TEST(VulkanGpuChoice, UsesTheFirstFamilyWithGraphicsComputeAndPresent)
{
    // Family 0 lacks graphics and compute, and family 1 cannot present. Family 2 is therefore the
    // first to qualify, even though family 3 matches the flags exactly; an extra transfer bit does
    // not disqualify it.
    const std::vector<VulkanGpuCandidate> gpus = {gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU,
                                                      {{VK_QUEUE_TRANSFER_BIT, true},
                                                       {kGraphicsCompute, false},
                                                       {kGraphicsCompute | VK_QUEUE_TRANSFER_BIT, true},
                                                       {kGraphicsCompute, true}})};
    const VulkanGpuChoice choice = chooseGpu(gpus, VK_API_VERSION_1_3);
    EXPECT_EQ(choice.gpu, 0);
    EXPECT_EQ(choice.queueFamily, 2u);
}

TEST(VulkanGpuChoice, WithoutTheSwapchainAGpuIsSkipped)
{
    // Identical to the default except for the swapchain, so the CPU candidate at index 1 wins
    // despite its lower rank.
    VulkanGpuCandidate noSwapchain = gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
    noSwapchain.offersSwapchain = false;
    EXPECT_EQ(chooseGpu({noSwapchain, gpu(VK_PHYSICAL_DEVICE_TYPE_CPU)}, VK_API_VERSION_1_3).gpu, 1);
}

TEST(VulkanGpuChoice, ALoaderOrGpuBelow11RequiresAndEnablesTheStorageBufferExtension)
{
    // The storage buffer storage class became core in Vulkan 1.1, so the extension matters when
    // either the loader or the GPU is at 1.0, as the four cases below show.
    const char* const kStorage = "VK_KHR_storage_buffer_storage_class";
    VulkanGpuCandidate plain = gpu(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU);
    VulkanGpuCandidate withStorage = plain;
    withStorage.offersStorageBufferStorageClass = true;
    VulkanGpuCandidate old = withStorage;
    old.apiVersion = VK_API_VERSION_1_0;
    VulkanGpuCandidate oldWithout = plain;
    oldWithout.apiVersion = VK_API_VERSION_1_0;

    // A 1.0 loader: only GPUs offering the extension qualify, and it is enabled.
    EXPECT_EQ(chooseGpu({plain, withStorage}, VK_API_VERSION_1_0).gpu, 1);
    // On a 1.0 loader, a GPU without the extension is rejected, leaving no choice at all.
    EXPECT_EQ(chooseGpu({plain}, VK_API_VERSION_1_0).gpu, -1);
    // A 1.0 GPU on a newer loader, likewise.
    EXPECT_EQ(chooseGpu({oldWithout}, VK_API_VERSION_1_3).gpu, -1);
    EXPECT_EQ(chooseGpu({old}, VK_API_VERSION_1_3).gpu, 0);

    // Converts the const char* list to strings so EXPECT_EQ compares text rather than pointer
    // values.
    auto names = [](const std::vector<const char*>& list) {
        std::vector<std::string> out(list.begin(), list.end());
        return out;
    };
    // In every case here the swapchain extension comes first. The storage extension follows only
    // when the loader or the GPU is at 1.0, so the same GPU on a 1.1 loader gets the swapchain
    // extension alone.
    EXPECT_EQ(names(vulkanDeviceExtensionList(withStorage, VK_API_VERSION_1_0)),
              (std::vector<std::string>{"VK_KHR_swapchain", kStorage}));
    EXPECT_EQ(names(vulkanDeviceExtensionList(old, VK_API_VERSION_1_3)),
              (std::vector<std::string>{"VK_KHR_swapchain", kStorage}));
    EXPECT_EQ(names(vulkanDeviceExtensionList(withStorage, VK_API_VERSION_1_1)),
              (std::vector<std::string>{"VK_KHR_swapchain"}));
    VulkanGpuCandidate portable = plain;
    portable.offersPortabilitySubset = true;
    // The portability subset extension is appended after the swapchain extension when the GPU
    // offers it.
    EXPECT_EQ(names(vulkanDeviceExtensionList(portable, VK_API_VERSION_1_3)),
              (std::vector<std::string>{"VK_KHR_swapchain", "VK_KHR_portability_subset"}));
}

TEST(VulkanInstanceExtensions, SurfaceFirstThenWhatTheLoaderOffers)
{
    // Builds loader extension properties from plain names. The struct is zero-initialised and
    // strncpy copies at most size minus one bytes, so each name stays terminated.
    auto offered = [](std::vector<const char*> names) {
        std::vector<VkExtensionProperties> list;
        for (const char* name : names) {
            VkExtensionProperties properties{};
            std::strncpy(properties.extensionName, name, VK_MAX_EXTENSION_NAME_SIZE - 1);
            list.push_back(properties);
        }
        return list;
    };
    // portability starts true so the first call can be seen to clear it when portability
    // enumeration is not offered.
    bool portability = true;
    // With nothing offered, the list holds only the generic surface extension followed by the
    // platform surface extension passed in.
    std::vector<const char*> list = vulkanInstanceExtensionList(offered({}), "VK_KHR_xlib_surface", portability);
    EXPECT_FALSE(portability);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0], "VK_KHR_surface");
    EXPECT_STREQ(list[1], "VK_KHR_xlib_surface");

    // Offered extensions are appended after the two surface extensions, with portability
    // enumeration placed ahead of properties2 even though the loader listed them the other way
    // round.
    list = vulkanInstanceExtensionList(
        offered({"VK_KHR_get_physical_device_properties2", "VK_KHR_portability_enumeration"}), "VK_KHR_xlib_surface",
        portability);
    EXPECT_TRUE(portability);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_STREQ(list[2], "VK_KHR_portability_enumeration");
    EXPECT_STREQ(list[3], "VK_KHR_get_physical_device_properties2");
}

TEST(VulkanValidation, RequestedOnlyByANonEmptyValueNotStartingWithZero)
{
    struct Case {
        const char* value;
        bool expected;
    };
    // Works on the raw string: null, empty and anything whose first character is '0' mean off,
    // while "1", "yes" and "sync" all turn validation on.
    for (const Case& c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"0.5", false},
                          Case{"1", true}, Case{"yes", true}, Case{"sync", true}}) {
        EXPECT_EQ(validationRequested(c.value), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(VulkanValidation, SynchronisationOnlyForSync)
{
    struct Case {
        const char* value;
        bool expected;
    };
    // Only the exact string "sync" enables synchronisation validation. A prefix ("syn"), a longer
    // word ("sync2") and plain "1" do not.
    for (const Case& c : {Case{nullptr, false}, Case{"1", false}, Case{"syn", false}, Case{"sync2", false},
                          Case{"sync", true}}) {
        EXPECT_EQ(synchronizationValidationRequested(c.value), c.expected) << (c.value ? c.value : "(unset)");
    }
}

// Fixed limits of 64x32 up to 1920x1080 and at least two images. A maxImageCount of 0 means the
// surface sets no upper limit on the image count.
VkSurfaceCapabilitiesKHR capabilities(uint32_t currentWidth, uint32_t currentHeight)
{
    VkSurfaceCapabilitiesKHR caps{};
    caps.currentExtent = {currentWidth, currentHeight};
    caps.minImageExtent = {64, 32};
    caps.maxImageExtent = {1920, 1080};
    caps.minImageCount = 2;
    caps.maxImageCount = 0;
    return caps;
}

TEST(VulkanSwapchainChoice, Extent)
{
    struct Case {
        uint32_t currentWidth, currentHeight, requestedWidth, requestedHeight;
        bool ok;
        uint32_t width, height;
    };
    // A current extent that is not 0xFFFFFFFF decides the size on its own. With 0xFFFFFFFF on both
    // axes the requested size is used, clamped per axis, so 4000x10 becomes 1920 (the maximum
    // width) by 32 (the minimum height). A zero on either axis is refused.
    const Case cases[] = {
        {800, 600, 1, 1, true, 800, 600},                    // the surface decides
        {0xFFFFFFFFu, 0xFFFFFFFFu, 640, 480, true, 640, 480}, // the requested size
        {0xFFFFFFFFu, 0xFFFFFFFFu, 4000, 10, true, 1920, 32}, // clamped per axis
        {0, 0, 640, 480, false, 0, 0},                        // minimised
        {800, 0, 640, 480, false, 0, 0},
    };
    for (const Case& c : cases) {
        VkExtent2D extent{};
        // extent is only compared when the call reports success; after a refusal its contents are
        // not checked.
        EXPECT_EQ(chooseExtent(capabilities(c.currentWidth, c.currentHeight), c.requestedWidth, c.requestedHeight,
                               extent),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(extent.width, c.width);
            EXPECT_EQ(extent.height, c.height);
        }
    }
}

TEST(VulkanSwapchainChoice, ImageCountIsMinimumPlusOneCappedByAnyMaximum)
{
    struct Case {
        uint32_t min, max, expected;
    };
    // Worked through: min 2 with no max gives 3; min 2 with max 2 is capped at 2; min 2 with max 8
    // gives 3; min 1 with no max gives 2.
    for (const Case& c : {Case{2, 0, 3}, Case{2, 2, 2}, Case{2, 8, 3}, Case{3, 3, 3}, Case{1, 0, 2}}) {
        VkSurfaceCapabilitiesKHR caps = capabilities(1, 1);
        caps.minImageCount = c.min;
        caps.maxImageCount = c.max;
        EXPECT_EQ(chooseImageCount(caps), c.expected) << c.min << ".." << c.max;
    }
}

TEST(VulkanSwapchainChoice, SurfaceFormatFallbackOrder)
{
    const VkSurfaceFormatKHR srgbB{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    const VkSurfaceFormatKHR unormB{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    // unormR carries an extended linear colour space, which shows that the chooser keeps the
    // colour space of the entry it picks.
    const VkSurfaceFormatKHR unormR{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT};
    const VkSurfaceFormatKHR other{VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_COLOR_SPACE_HDR10_ST2084_EXT};
    struct Case {
        std::vector<VkSurfaceFormatKHR> formats;
        VkSurfaceFormatKHR expected;
    };
    // Preference runs B8G8R8A8 UNORM, then R8G8B8A8 UNORM, then whatever is listed first, so a
    // listed sRGB format is passed over. An empty list yields B8G8R8A8 UNORM with the sRGB
    // nonlinear colour space.
    const std::vector<Case> cases = {
        {{srgbB, unormB}, unormB},           // what lavapipe lists
        {{other, unormR, unormB}, unormB},
        {{other, unormR}, unormR},           // keeps its own colour space
        {{other, srgbB}, other},
        {{}, {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}},
    };
    for (const Case& c : cases) {
        const VkSurfaceFormatKHR chosen = chooseSurfaceFormat(c.formats);
        EXPECT_EQ(chosen.format, c.expected.format);
        EXPECT_EQ(chosen.colorSpace, c.expected.colorSpace);
    }
}

TEST(VulkanSwapchainChoice, CompositeAlphaPreference)
{
    // Opaque wins when present, then inherit, then pre-multiplied over post-multiplied. An empty
    // mask still returns opaque.
    EXPECT_EQ(chooseCompositeAlpha(VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR),
              VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
    EXPECT_EQ(chooseCompositeAlpha(VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR | VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR),
              VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR);
    EXPECT_EQ(chooseCompositeAlpha(VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR | VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR),
              VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR);
    EXPECT_EQ(chooseCompositeAlpha(0), VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
}

TEST(VulkanTextureMips, LevelTable)
{
    struct Case {
        uint32_t width, height;
        Format format;
        TextureUsage usage;
        uint32_t samples;
        uint32_t expected;
    };
    // Mip count is floor(log2 of the larger side) plus one: 1024 gives 10 + 1 = 11, and 300 gives
    // 8 + 1 = 9. NoMipmaps, colour-target use, a depth format or more than one sample each force a
    // single level.
    const Case cases[] = {
        {1024, 512, Format::RGBA8, TextureUsage::Sampled, 1, 11},
        {512, 1024, Format::BGRA8, TextureUsage::Sampled, 1, 11},
        {300, 200, Format::RGBA8, TextureUsage::Sampled, 1, 9},
        {1, 1, Format::RGBA8, TextureUsage::Sampled, 1, 1},
        {1024, 512, Format::RGBA8, TextureUsage::Sampled | TextureUsage::NoMipmaps, 1, 1},  // usage 12
        {1024, 512, Format::RGBA8, TextureUsage::Sampled | TextureUsage::ColorTarget, 1, 1},
        {1024, 512, Format::Depth32F, TextureUsage::Sampled, 1, 1},
        {1024, 512, Format::RGBA8, TextureUsage::Sampled, 4, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textureMipLevels(c.width, c.height, c.format, c.usage, c.samples), c.expected)
            << c.width << "x" << c.height << " usage " << static_cast<uint32_t>(c.usage);
    }
}

TEST(VulkanTextureRecord, RestLayoutBetweenRenderPasses)
{
    struct Case {
        bool presentable, sampled, depth;
        VkImageLayout expected;
    };
    // Presentable images rest for presenting, sampled ones in a read-only layout, and all others
    // as attachments. The depth flag picks the depth variant of the read-only and attachment
    // layouts.
    const Case cases[] = {
        {false, true, false, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL},
        {false, true, true, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL},
        {false, false, false, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL},
        {false, false, true, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL},
        {true, false, false, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR},
    };
    for (const Case& c : cases) {
        VulkanTexture texture;  // no core: its destruction queues nothing
        texture.presentable = c.presentable;
        texture.sampled = c.sampled;
        texture.isDepth = c.depth;
        EXPECT_EQ(texture.layoutBetweenRenderPasses(), c.expected);
    }
}

TEST(VulkanDeferredReleases, RunWhenTheirFrameIsFinishedInQueueOrder)
{
    // Each push is stamped with currentFrame at the moment of the push, and runFinished(n) runs
    // the entries stamped n or earlier.
    VulkanDeferredReleaseQueue queue;
    std::vector<std::string> ran;
    queue.currentFrame = 3;
    queue.push([&] { ran.push_back("a3"); });
    queue.currentFrame = 4;
    queue.push([&] { ran.push_back("b4"); });
    queue.currentFrame = 3;  // an entry of an older frame queued later stays behind b4 in order
    queue.push([&] { ran.push_back("c3"); });

    // Frame 2 has nothing due. runFinished(3) then runs c3 even though b4, not yet due, sits ahead
    // of it, and b4 keeps its place until frame 4 finishes.
    queue.runFinished(2);
    EXPECT_TRUE(ran.empty());
    queue.runFinished(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"a3", "c3"}));
    EXPECT_EQ(queue.size(), 1u);
    queue.runFinished(4);
    EXPECT_EQ(ran, (std::vector<std::string>{"a3", "c3", "b4"}));
}

TEST(VulkanDeferredReleases, RunAllRunsReleasesQueuedByReleases)
{
    VulkanDeferredReleaseQueue queue;
    int ran = 0;
    queue.currentFrame = 100;
    // This release pushes another release while runAll is draining. runAll must run that one too,
    // so both are counted and the queue ends empty.
    queue.push([&] {
        ++ran;
        queue.push([&] { ++ran; });
    });
    queue.runAll();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(queue.size(), 0u);
}

} // namespace
} // namespace vendrel::rhi

/*
 * Implements the core's shared objects and two helpers: a throttled error log and a queue of
 * delayed GPU releases. createSharedObjects prepares the allocator, the descriptor-set and
 * render-pass caches, the pipeline cache and the two samplers once the logical device exists. The
 * destructor waits for the GPU and runs every pending release while those objects still exist. It
 * then destroys them, followed by the device, the messenger and the instance.
 */
#include "engine/rhi/vulkan/VulkanCore.h"

#include "engine/core/Logger.h"

#include <vector>

namespace vendrel::rhi {

namespace {

// Both samplers filter linearly within and across mips and repeat along every axis. `compare`
// makes the shadow variant, whose lookups return the result of a less-than comparison against the
// stored depth.
VkSampler createSampler(VkDevice device, bool compare)
{
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    info.mipLodBias = 0.0f;
    info.anisotropyEnable = VK_FALSE;
    info.compareEnable = compare ? VK_TRUE : VK_FALSE;
    info.compareOp = compare ? VK_COMPARE_OP_LESS : VK_COMPARE_OP_NEVER;
    info.minLod = 0.0f;
    // A maxLod of 1000 leaves the mip chain effectively unclamped.
    info.maxLod = 1000.0f;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    info.unnormalizedCoordinates = VK_FALSE;
    VkSampler sampler = VK_NULL_HANDLE;
    if (vkCreateSampler(device, &info, nullptr, &sampler) != VK_SUCCESS) {
        core::Logger::log(core::LogLevel::Error,
                          compare ? "Vulkan RHI: failed to create sampler 'shadow'" : "Vulkan RHI: failed to create sampler 'linear'");
        // Returning null leaves the core's sampler null, and the destructor skips null samplers.
        return VK_NULL_HANDLE;
    }
    return sampler;
}

} // namespace

void VulkanRepeatedErrorLog::log(core::LogLevel level, const std::string& message)
{
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto last = lastLogged.find(message);
        // Only a logged line updates the timestamp. A text repeated every 0.5 s is therefore
        // logged at 0 s, 1 s, 2 s and so on, not only once.
        if (last != lastLogged.end() && now - last->second < std::chrono::seconds(1)) {
            return;
        }
        lastLogged[message] = now;
    }
    // The logger is called after the lock is released, so a slow write does not hold up other
    // threads checking their own texts.
    core::Logger::log(level, message);
}

void VulkanRepeatedErrorLog::reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    lastLogged.clear();
}

void VulkanDeferredReleaseQueue::push(std::function<void()> release)
{
    // Tagged with the frame being recorded now; runFinished(n) runs it once n has reached that
    // frame.
    pending.push_back(PendingRelease{currentFrame, std::move(release)});
}

void VulkanDeferredReleaseQueue::runFinished(uint64_t finishedFrame)
{
    // Due releases are gathered, and pending is replaced, before any of them runs. A release that
    // queues another therefore only adds to the new list and is not run in this call.
    std::vector<std::function<void()>> due;
    std::deque<PendingRelease> kept;
    for (PendingRelease& entry : pending) {
        if (entry.frameNumber <= finishedFrame) {
            due.push_back(std::move(entry.release));
        } else {
            kept.push_back(std::move(entry));
        }
    }
    pending = std::move(kept);
    for (std::function<void()>& release : due) {
        release();
    }
}

void VulkanDeferredReleaseQueue::runAll()
{
    while (!pending.empty()) {
        // Moving the batch out first lets releases push new entries while it runs. Clearing
        // afterwards makes pending empty, because a moved-from deque's contents are not
        // guaranteed.
        std::deque<PendingRelease> batch = std::move(pending);
        pending.clear();
        for (PendingRelease& entry : batch) {
            entry.release();
        }
    }
}

void VulkanCore::createSharedObjects()
{
    // These three receive the device before anything else may use them.
    memoryAllocator.init(physicalDevice, device);
    descriptorSets.setDevice(device);
    renderPasses.setDevice(device);

    VkPipelineCacheCreateInfo cacheInfo{};

    cacheInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
    if (vkCreatePipelineCache(device, &cacheInfo, nullptr, &pipelineCache) != VK_SUCCESS) {
        pipelineCache = VK_NULL_HANDLE;  // pipelines are still created, just without a cache
    }
    linearSampler = createSampler(device, false);
    shadowSampler = createSampler(device, true);
}

VulkanCore::~VulkanCore()
{
    if (device != VK_NULL_HANDLE) {
        // Waiting for idle first means no frame still uses what the releases and destroys below
        // free.
        vkDeviceWaitIdle(device);
        // Releases run before the caches and allocator are destroyed, because their closures may
        // hand storage back to them.
        releaseQueue.runAll();
        if (linearSampler != VK_NULL_HANDLE) {
            vkDestroySampler(device, linearSampler, nullptr);
        }
        if (shadowSampler != VK_NULL_HANDLE) {
            vkDestroySampler(device, shadowSampler, nullptr);
        }
        if (pipelineCache != VK_NULL_HANDLE) {
            vkDestroyPipelineCache(device, pipelineCache, nullptr);
        }
        renderPasses.destroy();
        descriptorSets.destroy();
        memoryAllocator.destroy();
        vkDestroyDevice(device, nullptr);
        device = VK_NULL_HANDLE;
    }
    // The messenger needs the instance and its extension function, so it goes after the device and
    // before the instance.
    if (debugMessenger != VK_NULL_HANDLE && vkDestroyDebugUtilsMessengerEXT != nullptr) {
        vkDestroyDebugUtilsMessengerEXT(instance, debugMessenger, nullptr);
    }
    if (instance != VK_NULL_HANDLE) {
        vkDestroyInstance(instance, nullptr);
    }
}

} // namespace vendrel::rhi

#pragma once

// The one bundle of Vulkan objects every other Vulkan class shares, held by std::shared_ptr: it dies
// with its last holder. Start-up: createInstance, then createDeviceForSurface (GPU choice and logical
// device), which ends with createSharedObjects; a half-started core tears down whatever exists.

#include "engine/core/Logger.h"
#include "engine/rhi/vulkan/VulkanApi.h"
#include "engine/rhi/vulkan/VulkanDescriptorSets.h"
#include "engine/rhi/vulkan/VulkanMemoryAllocator.h"
#include "engine/rhi/vulkan/VulkanRenderPassCache.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vendrel::rhi {

// GPU objects whose owners are gone but which a frame still in flight may use. Each release is tagged
// with the frame during which it was queued and runs once the GPU has finished that frame. A closure
// holds everything it needs by value; it never touches the object it came from. Guarded by the device
// mutex.
class VulkanDeferredReleaseQueue {
public:
    struct PendingRelease {
        uint64_t frameNumber = 0;
        std::function<void()> release;
    };

    // Queued with `currentFrame`.
    void push(std::function<void()> release);
    // Takes out every entry of a frame at most `finishedFrame` (the others stay, in order) and runs them
    // in queue order.
    void runFinished(uint64_t finishedFrame);
    // Runs everything, again and again until nothing is left (a release may queue another).
    void runAll();
    size_t size() const { return pending.size(); }

    // The frame being recorded; the device advances it after every presenting submission.
    uint64_t currentFrame = 0;

private:
    std::deque<PendingRelease> pending;
};

// A line that would repeat every frame (a swapchain that cannot be made, a refused submission) is logged
// at most once a second per text.
class VulkanRepeatedErrorLog {
public:
    // Logs `message` as an ERROR unless the same text was logged less than a second ago.
    void error(const std::string& message) { log(core::LogLevel::Error, message); }
    void log(core::LogLevel level, const std::string& message);
    // Forgets every earlier line: the next of each text is logged.
    void reset();

private:
    std::mutex mutex;
    std::map<std::string, std::chrono::steady_clock::time_point> lastLogged;
};

class VulkanCore {
public:
    VulkanCore() = default;
    ~VulkanCore();
    VulkanCore(const VulkanCore&) = delete;
    VulkanCore& operator=(const VulkanCore&) = delete;

    // Loads the Vulkan loader through volk and creates the instance with "VK_KHR_surface" and
    // `surfaceExtension` (neither when it is null: a headless instance). Validation follows
    // VENDREL_VULKAN_VALIDATION. On false, `error` holds the text for the fatal message.
    bool createInstance(const char* surfaceExtension, std::string& error);

    // Chooses the GPU (see chooseGpu) that can present to `surface`, creates the logical device with
    // one queue and runs createSharedObjects. On false, `error` holds the text for the fatal message.
    bool createDeviceForSurface(VkSurfaceKHR surface, std::string& error);

    // After the logical device exists (and volkLoadDevice ran): memory allocator, descriptor sets,
    // render passes, pipeline cache and the two samplers.
    void createSharedObjects();

    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT debugMessenger = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;  // graphics, compute, transfer and present
    uint32_t queueFamilyIndex = 0;
    VkPhysicalDeviceLimits limits{};
    VkPipelineCache pipelineCache = VK_NULL_HANDLE;
    VkSampler linearSampler = VK_NULL_HANDLE;
    VkSampler shadowSampler = VK_NULL_HANDLE;  // comparison "less", for depth textures
    // Recursive: the device's own operations call each other while holding it.
    std::recursive_mutex mutex;
    VulkanMemoryAllocator memoryAllocator;
    VulkanDescriptorSetAllocator descriptorSets;
    VulkanRenderPassCache renderPasses;
    VulkanDeferredReleaseQueue releaseQueue;
    VulkanRepeatedErrorLog repeatedErrors;
    // Queue submissions so far, and the first frame that may still be running on the GPU (every earlier
    // one has finished). Guarded by the device mutex; buffers use them to tell when a write must not
    // touch the storage a frame in flight reads.
    uint64_t submissionCount = 0;
    uint64_t firstUnfinishedFrame = 0;
    // Ids of buffers, textures and swapchain images (descriptor-set cache keys); never 0, never reused.
    std::atomic<uint64_t> nextObjectId{1};
};

// Opens the system's Vulkan loader ("libvulkan.so.1", else "libvulkan.so") and hands its
// vkGetInstanceProcAddr to volk. False when no loader opens or the one that opens lacks that entry
// point (volkInitialize would crash on such a library).
bool loadVulkanLoader();

// What the GPU choice needs to know of one GPU.
struct VulkanGpuCandidate {
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    uint32_t apiVersion = VK_API_VERSION_1_0;
    bool offersSwapchain = false;
    bool offersStorageBufferStorageClass = false;
    bool offersPortabilitySubset = false;
    // Per queue family, in index order: its flags and whether it can present to the surface.
    std::vector<std::pair<VkQueueFlags, bool>> queueFamilies;
};

struct VulkanGpuChoice {
    int gpu = -1;  // index into the candidates; -1: none is suitable
    uint32_t queueFamily = 0;
};

// Score by type: discrete 4, integrated 3, virtual 2, CPU 1, other 0.
int gpuTypeScore(VkPhysicalDeviceType type);
// Before 1.1 (GPU or loader) storage buffers need "VK_KHR_storage_buffer_storage_class".
bool needsStorageBufferStorageClass(uint32_t gpuApiVersion, uint32_t instanceVersion);
// The best-scoring GPU that offers the swapchain (and, when needed, the storage-buffer extension) and
// has a queue family with graphics, compute and presentation; on a tie the one listed first.
VulkanGpuChoice chooseGpu(const std::vector<VulkanGpuCandidate>& gpus, uint32_t instanceVersion);
// The device extensions to enable on the chosen GPU.
std::vector<const char*> vulkanDeviceExtensionList(const VulkanGpuCandidate& gpu, uint32_t instanceVersion);
// The instance extensions to enable: "VK_KHR_surface" and `surfaceExtension` (neither when null), then
// portability enumeration and physical-device-properties-2 when offered. `portability` tells whether the
// enumerate-portability flag is needed.
std::vector<const char*> vulkanInstanceExtensionList(const std::vector<VkExtensionProperties>& offered,
                                                     const char* surfaceExtension, bool& portability);

// Whether a VENDREL_VULKAN_VALIDATION value asks for the validation layer: set, not empty, not starting
// with '0'.
bool validationRequested(const char* value);

// Whether VENDREL_VULKAN_VALIDATION asks for the validation layer: set, not empty, not starting with '0'.
bool vulkanValidationRequested();

// Whether a VENDREL_VULKAN_VALIDATION value also asks for synchronisation validation: exactly "sync".
bool synchronizationValidationRequested(const char* value);

// The GPU's device extensions.
std::vector<VkExtensionProperties> deviceExtensions(VkPhysicalDevice physicalDevice);

} // namespace vendrel::rhi

/*
 * Builds a VulkanCore without a window. It makes the instance, picks the first physical device
 * with a queue family offering both graphics and compute, and creates a one-queue logical device
 * on that family. It then loads the device's entry points through volk and makes the core's shared
 * objects. Each failure logs a line starting "Vulkan RHI: " and returns null, so the partly built
 * core is released with its shared pointer.
 */
#include "tests/engine/rhi/support/HeadlessVulkanCore.h"

#include "engine/core/Logger.h"

#include <string>
#include <vector>

namespace vendrel::test {

std::shared_ptr<rhi::VulkanCore> createHeadlessVulkanCore()
{
    auto result = std::make_shared<rhi::VulkanCore>();
    std::string error;
    if (!result->createInstance(nullptr, error)) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: " + error);
        return nullptr;
    }
    // Two-call enumeration: the first call only fills the count, and the second call is skipped
    // when there are no GPUs, which leaves the loop below empty.
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(result->instance, &count, nullptr);
    std::vector<VkPhysicalDevice> gpus(count);
    if (count != 0) {
        vkEnumeratePhysicalDevices(result->instance, &count, gpus.data());
    }
    for (VkPhysicalDevice gpu : gpus) {
        uint32_t familyCount = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(gpu, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vkGetPhysicalDeviceQueueFamilyProperties(gpu, &familyCount, families.data());
        for (uint32_t family = 0; family < familyCount; ++family) {
            const VkQueueFlags wanted = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
            // The null-handle check makes the first matching family of the first matching GPU win;
            // later matches are scanned but never overwrite it.
            if ((families[family].queueFlags & wanted) == wanted && result->physicalDevice == VK_NULL_HANDLE) {
                result->physicalDevice = gpu;
                result->queueFamilyIndex = family;
            }
        }
    }
    if (result->physicalDevice == VK_NULL_HANDLE) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: no GPU with a graphics and compute queue");
        return nullptr;
    }
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(result->physicalDevice, &properties);
    result->limits = properties.limits;

    // A single queue at full priority, as the one-element priority array requires.
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = result->queueFamilyIndex;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    if (vkCreateDevice(result->physicalDevice, &deviceInfo, nullptr, &result->device) != VK_SUCCESS) {
        // Clears anything a failed create may have written, so no handle from it stays in the
        // core.
        result->device = VK_NULL_HANDLE;
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: the test GPU refused to start a device");
        return nullptr;
    }
    // Device-level entry points go into volk's process-wide table here, so this must precede
    // vkGetDeviceQueue and every later device call.
    volkLoadDevice(result->device);
    vkGetDeviceQueue(result->device, result->queueFamilyIndex, 0, &result->queue);
    // Runs last because the shared objects need the device and the queue set above.
    result->createSharedObjects();
    return result;
}

} // namespace vendrel::test

/*
 * Starts Vulkan: opens the system loader, creates the instance with surface, portability and
 * optional validation extensions, then picks a GPU and creates the single-queue logical device.
 * The selection rules are plain functions over VulkanGpuCandidate records, so chooseGpu and the
 * extension lists can be worked through without a GPU. createDeviceForSurface fills those records
 * from the driver and passes them in. createInstance must run first, because loadVulkanLoader and
 * volkLoadInstanceOnly set the function pointers device creation uses. Each failure returns false
 * with a user-facing message in `error`.
 */
#include "engine/rhi/vulkan/VulkanCore.h"

#include "engine/core/Logger.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vendrel::rhi {

namespace {

// Exact, case-sensitive name match over an enumerated list; an empty list gives false.
bool offersExtension(const std::vector<VkExtensionProperties>& extensions, const char* name)
{
    for (const VkExtensionProperties& extension : extensions) {
        if (std::strcmp(extension.extensionName, name) == 0) {
            return true;
        }
    }
    return false;
}

// The instance extensions the loader offers, or those of one layer.
std::vector<VkExtensionProperties> instanceExtensions(const char* layer)
{
    // Two-call enumeration: the count first, then the data. An error (negative result) on the
    // second call yields an empty list. A positive result such as VK_INCOMPLETE keeps the count
    // actually written.
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(layer, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    if (count != 0 && vkEnumerateInstanceExtensionProperties(layer, &count, extensions.data()) < 0) {
        count = 0;
    }
    extensions.resize(count);
    return extensions;
}

// Returns VK_FALSE so that the reported call goes on.
VKAPI_ATTR VkBool32 VKAPI_CALL logValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                    VkDebugUtilsMessageTypeFlagsEXT /*types*/,
                                                    const VkDebugUtilsMessengerCallbackDataEXT* callbackData,
                                                    void* /*userData*/)
{
    // A missing message still logs the prefix alone.
    std::string message = "Vulkan validation: ";
    if (callbackData != nullptr && callbackData->pMessage != nullptr) {
        message += callbackData->pMessage;
    }
    // Severity bits rise with importance from verbose through info and warning to error, so >=
    // catches errors. Everything else is logged as a warning.
    const bool isError = severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    core::Logger::log(isError ? core::LogLevel::Error : core::LogLevel::Warn, message);
    return VK_FALSE;
}

} // namespace

bool validationRequested(const char* value)
{
    // For example, "1", "yes" and "sync" ask for validation; null, "" and anything starting with
    // "0" do not.
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

bool vulkanValidationRequested()
{
    return validationRequested(std::getenv("VENDREL_VULKAN_VALIDATION"));
}

bool synchronizationValidationRequested(const char* value)
{
    // Whole-string and case-sensitive: "sync" matches, "Sync" and "sync1" do not. Any value that
    // matches also passes validationRequested.
    return value != nullptr && std::strcmp(value, "sync") == 0;
}

bool loadVulkanLoader()
{
    // The library stays open for the life of the process, as volk's own loading would keep it.
    static void* library = nullptr;
    // Cached with the library. After a successful open, later calls skip dlopen and only run
    // volkInitializeCustom again. If the opened library lacks the symbol, every later call returns
    // false without trying the other name.
    static PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
    if (library == nullptr) {
        // The versioned name is tried first, then the plain name as a fallback.
        library = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            library = dlopen("libvulkan.so", RTLD_NOW | RTLD_LOCAL);
        }
        if (library == nullptr) {
            return false;
        }
        getInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
    }
    if (getInstanceProcAddr == nullptr) {
        return false;
    }
    volkInitializeCustom(getInstanceProcAddr);
    return true;
}

int gpuTypeScore(VkPhysicalDeviceType type)
{
    switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
        return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
        return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
        return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
        return 1;
    default:
        return 0;
    }
}

bool needsStorageBufferStorageClass(uint32_t gpuApiVersion, uint32_t instanceVersion)
{
    // Either side below 1.1 needs the extension. For example, a 1.3 GPU under a 1.0 loader needs
    // it; a 1.1 GPU under a 1.3 loader does not.
    return gpuApiVersion < VK_API_VERSION_1_1 || instanceVersion < VK_API_VERSION_1_1;
}

VulkanGpuChoice chooseGpu(const std::vector<VulkanGpuCandidate>& gpus, uint32_t instanceVersion)
{
    VulkanGpuChoice choice;
    // Starting at -1 lets even a GPU of type "other" (score 0) be chosen over none.
    int bestScore = -1;
    for (size_t i = 0; i < gpus.size(); ++i) {
        const VulkanGpuCandidate& gpu = gpus[i];
        if (!gpu.offersSwapchain) {
            continue;
        }
        if (needsStorageBufferStorageClass(gpu.apiVersion, instanceVersion) && !gpu.offersStorageBufferStorageClass) {
            continue;
        }
        int family = -1;
        // Graphics and compute must be in one family that can also present, because the device
        // creates a single queue for all work. The lowest such family index is taken.
        const VkQueueFlags wanted = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
        for (size_t f = 0; f < gpu.queueFamilies.size() && family < 0; ++f) {
            if ((gpu.queueFamilies[f].first & wanted) == wanted && gpu.queueFamilies[f].second) {
                family = static_cast<int>(f);
            }
        }
        if (family < 0) {
            continue;
        }
        const int score = gpuTypeScore(gpu.type);
        // Strict >, so on equal scores the earlier GPU stays. For example, [integrated, discrete,
        // discrete] chooses index 1.
        if (score > bestScore) {
            bestScore = score;
            choice.gpu = static_cast<int>(i);
            choice.queueFamily = static_cast<uint32_t>(family);
        }
    }
    return choice;
}

std::vector<const char*> vulkanDeviceExtensionList(const VulkanGpuCandidate& gpu, uint32_t instanceVersion)
{
    std::vector<const char*> extensions{VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    // Vulkan requires a device that offers the portability subset to enable it.
    if (gpu.offersPortabilitySubset) {
        extensions.push_back("VK_KHR_portability_subset");
    }
    if (needsStorageBufferStorageClass(gpu.apiVersion, instanceVersion)) {
        extensions.push_back(VK_KHR_STORAGE_BUFFER_STORAGE_CLASS_EXTENSION_NAME);
    }
    return extensions;
}

std::vector<const char*> vulkanInstanceExtensionList(const std::vector<VkExtensionProperties>& offered,
                                                     const char* surfaceExtension, bool& portability)
{
    std::vector<const char*> extensions;
    // A null surfaceExtension makes a headless instance with no surface extensions at all.
    if (surfaceExtension != nullptr) {
        extensions.push_back(VK_KHR_SURFACE_EXTENSION_NAME);
        extensions.push_back(surfaceExtension);
    }
    // This extension has to be paired with VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR by the
    // caller, hence the out-parameter.
    portability = offersExtension(offered, VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME);
    if (portability) {
        extensions.push_back(VK_KHR_PORTABILITY_ENUMERATION_EXTENSION_NAME);
    }
    if (offersExtension(offered, VK_KHR_GET_PHYSICAL_DEVICE_PROPERTIES_2_EXTENSION_NAME)) {
        extensions.push_back(VK_KHR_GET_PHYSICAL_DEVICE_PROPERTIES_2_EXTENSION_NAME);
    }
    return extensions;
}

std::vector<VkExtensionProperties> deviceExtensions(VkPhysicalDevice physicalDevice)
{
    uint32_t count = 0;
    // Same two-call pattern as instanceExtensions. An error on the second call gives an empty
    // list, which then offers nothing.
    vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    if (count != 0 && vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, extensions.data()) < 0) {
        count = 0;
    }
    extensions.resize(count);
    return extensions;
}

bool VulkanCore::createInstance(const char* surfaceExtension, std::string& error)
{
    // The loader has to be in place before any other vk call here, since volk fills the function
    // pointers from it.
    if (!loadVulkanLoader()) {
        error = "No Vulkan driver was found on this computer.";
        return false;
    }

    const std::vector<VkExtensionProperties> offered = instanceExtensions(nullptr);

    bool portability = false;
    std::vector<const char*> extensions = vulkanInstanceExtensionList(offered, surfaceExtension, portability);
    const VkInstanceCreateFlags flags = portability ? VK_INSTANCE_CREATE_ENUMERATE_PORTABILITY_BIT_KHR : 0;

    static const char* const kValidationLayer = "VK_LAYER_KHRONOS_validation";
    bool validation = false;
    // Validation needs both the layer and the debug-utils extension. Without the layer a warning
    // is logged; without the extension validation stays off. Either way the instance still starts.
    if (vulkanValidationRequested()) {
        uint32_t layerCount = 0;
        vkEnumerateInstanceLayerProperties(&layerCount, nullptr);
        std::vector<VkLayerProperties> layers(layerCount);
        if (layerCount != 0 && vkEnumerateInstanceLayerProperties(&layerCount, layers.data()) < 0) {
            layerCount = 0;
        }
        layers.resize(layerCount);
        bool layerPresent = false;
        for (const VkLayerProperties& layer : layers) {
            layerPresent = layerPresent || std::strcmp(layer.layerName, kValidationLayer) == 0;
        }
        if (!layerPresent) {
            core::Logger::log(core::LogLevel::Warn,
                              "Vulkan RHI: validation requested but VK_LAYER_KHRONOS_validation is missing");
        } else if (offersExtension(offered, VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) {
            extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
            validation = true;
        }
    }
    // Hazards between commands (a write while an earlier read may still run) are only checked on request.
    bool synchronization = false;
    // The environment is read again: only the exact value "sync" adds synchronisation validation,
    // and only if plain validation was turned on above.
    if (validation && synchronizationValidationRequested(std::getenv("VENDREL_VULKAN_VALIDATION"))) {
        // The validation-features extension is looked up among the layer's own extensions, not in
        // the loader's list `offered`.
        if (offersExtension(instanceExtensions(kValidationLayer), VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME)) {
            extensions.push_back(VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME);
            synchronization = true;
        } else {
            core::Logger::log(core::LogLevel::Warn,
                              "Vulkan RHI: synchronisation validation requested but the layer cannot enable it");
        }
    }
    // Built every time, but chained into pNext only when synchronization is true.
    const VkValidationFeatureEnableEXT enabledFeatures[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
    VkValidationFeaturesEXT features{};
    features.sType = VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT;
    features.enabledValidationFeatureCount = 1;
    features.pEnabledValidationFeatures = enabledFeatures;

    VkApplicationInfo application{};

    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pEngineName = "Vendrel";
    // Asks for 1.1 when the loader supports it, else 1.0; chooseGpu later checks GPUs against the
    // same loader version.
    application.apiVersion = volkGetInstanceVersion() >= VK_API_VERSION_1_1 ? VK_API_VERSION_1_1 : VK_API_VERSION_1_0;

    VkInstanceCreateInfo info{};

    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pNext = synchronization ? &features : nullptr;
    info.flags = flags;
    info.pApplicationInfo = &application;
    info.enabledLayerCount = validation ? 1 : 0;
    // The layer pointer refers to the static name, so it stays valid through vkCreateInstance.
    info.ppEnabledLayerNames = validation ? &kValidationLayer : nullptr;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    // On failure instance is reset to null so the destructor does not destroy it.
    if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS) {
        instance = VK_NULL_HANDLE;
        error = "The Vulkan driver could not start (vkCreateInstance failed).";
        return false;
    }
    // Loads instance-level functions only; device-level ones come from volkLoadDevice once the
    // device exists.
    volkLoadInstanceOnly(instance);

    if (validation) {
        VkDebugUtilsMessengerCreateInfoEXT messenger{};
        messenger.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
        // Only warnings and errors, of the general and validation kinds, reach
        // logValidationMessage.
        messenger.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        messenger.messageType =
            VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
        messenger.pfnUserCallback = logValidationMessage;
        vkCreateDebugUtilsMessengerEXT(instance, &messenger, nullptr, &debugMessenger);
        core::Logger::log(core::LogLevel::Info, "Vulkan RHI: validation layer enabled");
        if (synchronization) {
            core::Logger::log(core::LogLevel::Info, "Vulkan RHI: synchronisation validation enabled");
        }
    }
    return true;
}

bool VulkanCore::createDeviceForSurface(VkSurfaceKHR surface, std::string& error)
{
    // The loader's version, together with each GPU's own version, decides whether a GPU needs the
    // storage-buffer extension.
    const uint32_t instanceVersion = volkGetInstanceVersion();
    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    std::vector<VkPhysicalDevice> gpus(count);
    if (count != 0 && vkEnumeratePhysicalDevices(instance, &count, gpus.data()) < 0) {
        count = 0;
    }
    gpus.resize(count);

    std::vector<VulkanGpuCandidate> candidates;
    // Candidates are built in the same order as `gpus`, so the index chooseGpu returns selects
    // from both lists.
    for (VkPhysicalDevice gpu : gpus) {
        VulkanGpuCandidate candidate;
        VkPhysicalDeviceProperties properties{};
        vkGetPhysicalDeviceProperties(gpu, &properties);
        candidate.type = properties.deviceType;
        candidate.apiVersion = properties.apiVersion;
        const std::vector<VkExtensionProperties> extensions = deviceExtensions(gpu);
        candidate.offersSwapchain = offersExtension(extensions, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
        candidate.offersStorageBufferStorageClass =
            offersExtension(extensions, VK_KHR_STORAGE_BUFFER_STORAGE_CLASS_EXTENSION_NAME);
        candidate.offersPortabilitySubset = offersExtension(extensions, "VK_KHR_portability_subset");
        uint32_t familyCount = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(gpu, &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        vkGetPhysicalDeviceQueueFamilyProperties(gpu, &familyCount, families.data());
        for (uint32_t family = 0; family < familyCount; ++family) {
            VkBool32 present = VK_FALSE;
            // A failed presentation query counts as no presentation, so that family cannot be
            // chosen.
            if (vkGetPhysicalDeviceSurfaceSupportKHR(gpu, family, surface, &present) != VK_SUCCESS) {
                present = VK_FALSE;
            }
            candidate.queueFamilies.emplace_back(families[family].queueFlags, present == VK_TRUE);
        }
        candidates.push_back(std::move(candidate));
    }

    const VulkanGpuChoice choice = chooseGpu(candidates, instanceVersion);
    if (choice.gpu < 0) {
        error = "No graphics card on this computer can draw the game with Vulkan.";
        return false;
    }
    physicalDevice = gpus[static_cast<size_t>(choice.gpu)];
    queueFamilyIndex = choice.queueFamily;
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    // The chosen GPU's limits are copied into the core.
    limits = properties.limits;

    const std::vector<const char*> extensions =
        vulkanDeviceExtensionList(candidates[static_cast<size_t>(choice.gpu)], instanceVersion);
    // One queue at priority 1.0 from the chosen family, matching the single queue fetched at index
    // 0 below.
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = queueFamilyIndex;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    deviceInfo.ppEnabledExtensionNames = extensions.data();
    // On failure device is reset to null, so the destructor skips device teardown and only
    // destroys the messenger and the instance.
    if (vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &device) != VK_SUCCESS) {
        device = VK_NULL_HANDLE;
        error = "The graphics card refused to start a Vulkan device.";
        return false;
    }
    // volkLoadDevice must come before vkGetDeviceQueue and createSharedObjects, which call through
    // device-level function pointers.
    volkLoadDevice(device);
    vkGetDeviceQueue(device, queueFamilyIndex, 0, &queue);
    createSharedObjects();
    // The logged name comes from the properties read again for the chosen GPU.
    core::Logger::log(core::LogLevel::Info, std::string("Vulkan RHI: using ") + properties.deviceName);
    return true;
}

} // namespace vendrel::rhi

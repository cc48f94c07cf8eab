/*
 * Creates a Vulkan surface for an X11 window, resolving vkCreateXlibSurfaceKHR through the
 * instance at run time.
 */
#include "engine/rhi/vulkan/VulkanSurfaceXlib.h"

#include "engine/platform/linux/NativeWindowX11.h"

#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>

namespace vendrel::rhi {

const char* vulkanSurfaceExtensionName()
{
    return "VK_KHR_xlib_surface";
}

VkSurfaceKHR createVulkanSurfaceForWindow(VkInstance instance, void* nativeWindow)
{
    const auto* window = static_cast<const platform::NativeWindowX11*>(nativeWindow);
    if (instance == VK_NULL_HANDLE || window == nullptr || window->display == nullptr || window->window == 0) {
        return VK_NULL_HANDLE;
    }
    // Looked up from the instance rather than linked, so a missing entry point only yields a null
    // surface.
    const auto createSurface =
        reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateXlibSurfaceKHR"));
    if (createSurface == nullptr) {
        return VK_NULL_HANDLE;
    }
    VkXlibSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    // The window description holds the display and the window id in its own types; here they are
    // cast to the Xlib types.
    info.dpy = reinterpret_cast<Display*>(window->display);
    info.window = static_cast<::Window>(window->window);
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    if (createSurface(instance, &info, nullptr, &surface) != VK_SUCCESS) {
        return VK_NULL_HANDLE;
    }
    return surface;
}

} // namespace vendrel::rhi

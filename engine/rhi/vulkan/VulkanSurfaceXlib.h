#pragma once

// The window surface on Linux: an Xlib window (VK_KHR_xlib_surface). Only VulkanSurfaceXlib.cpp sees
// the X11 headers; their macros clash with ordinary names.

#include "engine/rhi/vulkan/VulkanApi.h"

namespace vendrel::rhi {

// "VK_KHR_xlib_surface": the instance extension the surface needs.
const char* vulkanSurfaceExtensionName();

// The surface of the window that `nativeWindow` describes (a vendrel::platform::NativeWindowX11*). Null
// when the window is null or incomplete, when the instance lacks "vkCreateXlibSurfaceKHR", or when the
// driver refuses.
VkSurfaceKHR createVulkanSurfaceForWindow(VkInstance instance, void* nativeWindow);

} // namespace vendrel::rhi

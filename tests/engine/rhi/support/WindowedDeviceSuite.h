#pragma once

// One X window with one Vulkan device on it for a whole test suite, made before its first test and
// destroyed after its last (volk's device entry points are process-wide: an executable holds one device
// at a time). Without a display or a device both stay null.

#include "engine/rhi/vulkan/VulkanDevice.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vendrel::test {

template <uint32_t Width, uint32_t Height>
class WindowedDeviceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        window = new XlibTestWindow(Width, Height);
        if (!window->isOpen()) {
            return;
        }
        device = new rhi::VulkanDevice();
        device->init(window->nativeHandle(), Width, Height, nullptr);
    }

    static void TearDownTestSuite()
    {
        delete device;
        device = nullptr;
        delete window;
        window = nullptr;
    }

    static inline XlibTestWindow* window = nullptr;
    static inline rhi::VulkanDevice* device = nullptr;
};

} // namespace vendrel::test

#pragma once

// One X window and one Vulkan device shared by every test of a suite: volk's device entry points are
// process-wide, so a test process runs one device at a time. Suites that reach into the Vulkan device
// name it as DeviceType (createDevice makes nothing else).

#include "engine/rhi/Device.h"
#include "tests/engine/rhi/support/XlibTestWindow.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vendrel::test {

template <uint32_t Width, uint32_t Height, typename DeviceType = rhi::Device>
class RealDeviceSuite : public ::testing::Test {
protected:
    static constexpr uint32_t kWidth = Width;
    static constexpr uint32_t kHeight = Height;

    static void SetUpTestSuite()
    {
        window = new XlibTestWindow(kWidth, kHeight);
        if (!window->isOpen()) {
            return;
        }
        LogCapture initLog;
        device = static_cast<DeviceType*>(rhi::createDevice());
        device->init(window->nativeHandle(), kWidth, kHeight, [] {});
        initText = initLog.all();
    }

    static void TearDownTestSuite()
    {
        delete device;
        device = nullptr;
        delete window;
        window = nullptr;
    }

    static inline XlibTestWindow* window = nullptr;
    static inline DeviceType* device = nullptr;
    static inline std::string initText; // what the device logged while starting
};

} // namespace vendrel::test

#pragma once

// A real device that says it has no compute shaders, so a renderer on it takes the CPU paths
// while drawing through the same Vulkan device as one that does not.

#include "tests/engine/rhi/ForwardingDevice.h"

#include <functional>

namespace vendrel::test {

class NoComputeDevice final : public ForwardingDevice {
public:
    using ForwardingDevice::ForwardingDevice;

    // The inner device is already running.
    void init(void*, uint32_t, uint32_t, std::function<void()> ready) override { ready(); }
    bool supportsComputeShaders() const override { return false; }
};

} // namespace vendrel::test

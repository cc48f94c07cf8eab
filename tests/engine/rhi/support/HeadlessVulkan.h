#pragma once

// The headless Vulkan core for gtest suites. Validation messages reach the log as
// "Vulkan validation: ..."; VulkanTest fails any test during which one of them is an ERROR.

#include "engine/rhi/vulkan/VulkanCore.h"
#include "tests/engine/rhi/support/HeadlessVulkanCore.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vendrel::test {

// One core per test binary (volk's device entry points are process-wide), a captured log per test.
class VulkanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::shared_ptr<rhi::VulkanCore> core;
    std::optional<LogCapture> log;
};

// Puts `replacement` in place of one volk entry point for the life of the object.
template <typename Pfn>
class ScopedVulkanSpy {
public:
    ScopedVulkanSpy(Pfn& entry, Pfn replacement) : entry(entry), original(entry) { entry = replacement; }
    ~ScopedVulkanSpy() { entry = original; }
    ScopedVulkanSpy(const ScopedVulkanSpy&) = delete;
    ScopedVulkanSpy& operator=(const ScopedVulkanSpy&) = delete;

private:
    Pfn& entry;
    Pfn original;
};

} // namespace vendrel::test

/*
 * Tests the environment switch that turns Vulkan validation on, and checks that an instance and a
 * headless device send validation output to the log. ScopedValidationVariable saves the variable's
 * prior value when constructed and puts it back when destroyed, so each table case or loop pass
 * sees only its own setting. The routing tests use the shared headless fixture and read its core
 * and log capture. The test that provokes a validation error clears the log itself.
 */
#include "engine/rhi/vulkan/VulkanCore.h"

#include "tests/engine/rhi/support/HeadlessVulkan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vendrel::rhi {
namespace {

// Sets or clears VENDREL_VULKAN_VALIDATION for one scope, restoring the test environment afterwards.
class ScopedValidationVariable {
public:
    explicit ScopedValidationVariable(const char* value)
    {
        // The old value is copied into a std::string before setenv runs, because the pointer
        // getenv returned may be overwritten once the environment changes.
        if (const char* old = std::getenv(kName)) {
            previous = old;
        }
        if (value != nullptr) {
            setenv(kName, value, 1);
        } else {
            unsetenv(kName);
        }
    }
    // Restores the state seen at construction: a variable that was absent is removed rather than
    // left set to an empty string.
    ~ScopedValidationVariable()
    {
        if (previous) {
            setenv(kName, previous->c_str(), 1);
        } else {
            unsetenv(kName);
        }
    }

private:
    static constexpr const char* kName = "VENDREL_VULKAN_VALIDATION";
    std::optional<std::string> previous;
};

TEST(VulkanValidationSwitch, Table)
{
    struct Case {
        const char* value;
        bool expected;
    };
    // Unset, empty and any value starting with '0' (so "0.5" too) mean off. Any other non-empty
    // value means on.
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"0.5", false}, {"1", true}, {"yes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        // Declared inside the loop so each case's setting is undone before the next case sets its
        // own.
        ScopedValidationVariable variable(c.value);
        EXPECT_EQ(vulkanValidationRequested(), c.expected);
    }
}

TEST(VulkanInstance, ValidationLayerIsAnnouncedOnlyWhenRequested)
{
    // Each pass builds a fresh core, so the instance reads the variable exactly as that pass set
    // it.
    for (const char* value : {"1", "0"}) {
        SCOPED_TRACE(value);
        ScopedValidationVariable variable(value);
        test::LogCapture log;
        VulkanCore core;
        std::string error;
        // On failure the error text that createInstance filled in is printed.
        ASSERT_TRUE(core.createInstance(nullptr, error)) << error;
        const bool on = value[0] == '1';
        EXPECT_EQ(log.hasInfo("Vulkan RHI: validation layer enabled"), on);
        // The debug messenger handle is expected to exist exactly when validation is on, matching
        // the log line.
        EXPECT_EQ(core.debugMessenger != VK_NULL_HANDLE, on);
        // Neither pass may warn about a validation request that could not be met.
        EXPECT_FALSE(log.hasWarn("Vulkan RHI: validation requested"));
    }
}

using VulkanValidationRouting = test::VulkanTest;

TEST_F(VulkanValidationRouting, AValidationErrorReachesTheLogAsAnError)
{
    // maxSets 0 breaks a valid-usage rule that the driver itself tolerates.
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1};
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    info.maxSets = 0;
    info.poolSizeCount = 1;
    info.pPoolSizes = &size;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    // The result is deliberately not checked, because the validation message is what the test
    // looks for. A pool that did get created is destroyed so it does not outlive the test.
    vkCreateDescriptorPool(core->device, &info, nullptr, &pool);
    if (pool != VK_NULL_HANDLE) {
        vkDestroyDescriptorPool(core->device, pool, nullptr);
    }
    // Only the prefix is matched, so any message that reaches the log at error level passes.
    EXPECT_TRUE(log->hasError("Vulkan validation: "));
    log->clear();  // expected here; any other test fails on it
}

TEST_F(VulkanValidationRouting, SharedObjectsExist)
{
    // Each shared object must already exist once the fixture's core is up.
    EXPECT_NE(core->linearSampler, VK_NULL_HANDLE);
    EXPECT_NE(core->shadowSampler, VK_NULL_HANDLE);
    EXPECT_NE(core->pipelineCache, VK_NULL_HANDLE);
    EXPECT_NE(core->queue, VK_NULL_HANDLE);
}

} // namespace
} // namespace vendrel::rhi

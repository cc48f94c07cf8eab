/*
 * Gives each VulkanTest suite a headless core, created before the suite when none exists and
 * dropped after it. Each test gets a fresh log capture and fails if validation logged an error
 * during it.
 */
#include "tests/engine/rhi/support/HeadlessVulkan.h"

namespace vendrel::test {

std::shared_ptr<rhi::VulkanCore> VulkanTest::core;

void VulkanTest::SetUpTestSuite()
{
    if (!core) {
        core = createHeadlessVulkanCore();
    }
}

void VulkanTest::TearDownTestSuite()
{
    core.reset();
}

void VulkanTest::SetUp()
{
    log.emplace();
    ASSERT_NE(core, nullptr) << "no headless Vulkan device";
}

void VulkanTest::TearDown()
{
    EXPECT_FALSE(log->hasError("Vulkan validation: ")) << "validation reported an error";
    log.reset();
}

} // namespace vendrel::test

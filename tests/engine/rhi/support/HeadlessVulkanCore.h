#pragma once

// A headless Vulkan core (no surface, no X) for tests and benchmarks: the instance through
// VulkanCore::createInstance with validation as VENDREL_VULKAN_VALIDATION says, the first GPU with a
// graphics+compute queue family, and the shared objects. Free of the test framework so that benchmarks
// link it when the tests are not built.

#include "engine/rhi/vulkan/VulkanCore.h"

#include <memory>

namespace vendrel::test {

// Null (with the reason on the log) when no Vulkan device can be had.
std::shared_ptr<rhi::VulkanCore> createHeadlessVulkanCore();

} // namespace vendrel::test

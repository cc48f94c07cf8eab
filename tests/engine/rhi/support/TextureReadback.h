#pragma once

#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include <cstdint>
#include <vector>

namespace vendrel::test {

// The texels of mip level `mip` of a colour texture, first row first, 4 bytes each, copied out of the
// layout the texture rests in between passes (so validation checks that it really rests there).
// Records on `pool` under the device mutex and waits for the queue; flushing pending uploads first
// is the caller's choice.
std::vector<uint8_t> readBackTexture(rhi::VulkanDevice& device, VkCommandPool pool, rhi::VulkanTexture& texture,
                                     uint32_t mip = 0);

} // namespace vendrel::test

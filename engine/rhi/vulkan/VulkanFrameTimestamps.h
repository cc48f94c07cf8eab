#pragma once

// Timestamp query pools, one per frame slot. A presenting submission whose recording wrote timestamps
// resets its slot's pool in front of it; the slot's results are read once its fence has signalled.

#include "engine/rhi/DeviceExtensions.h"
#include "engine/rhi/vulkan/VulkanCore.h"

#include <array>
#include <cstdint>

namespace vendrel::rhi {

class VulkanFrameTimestamps {
public:
    static constexpr uint32_t kFrameSlots = 2;

    // No pools (and every later call does nothing) when the queue keeps no timestamps.
    void create(VulkanCore& core);
    void destroy(VkDevice device);
    bool available() const { return pools[0] != VK_NULL_HANDLE; }

    // Records the write of `slot` into the pool of `frameSlot`.
    void recordWrite(VkCommandBuffer commands, uint32_t frameSlot, uint32_t slot) const;
    // Records the reset of the pool of `frameSlot`; `written` slots are read once the frame has finished.
    void recordReset(VkCommandBuffer commands, uint32_t frameSlot, uint64_t written);
    // After the fence of `frameSlot` has signalled: keeps its times as the latest finished frame's.
    void collect(VkDevice device, uint32_t frameSlot);

    FrameTimestamps latest;
    bool latestValid = false;

private:
    std::array<VkQueryPool, kFrameSlots> pools{};
    std::array<uint64_t, kFrameSlots> pendingMasks{};
    double nanosecondsPerTick = 1.0;
    uint64_t validBitsMask = ~uint64_t{0};
};

} // namespace vendrel::rhi

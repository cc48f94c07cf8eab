/*
 * Manages GPU timestamp query pools for frame profiling. create checks that the queue can keep
 * timestamps and makes one pool per frame slot. recordWrite and recordReset place commands into a
 * frame's recording, and collect later turns the finished slot's raw ticks into nanoseconds. The
 * mask passed to recordReset is what tells collect which queries to read for that slot.
 */
#include "engine/rhi/vulkan/VulkanFrameTimestamps.h"

#include "engine/core/Logger.h"

#include <vector>

namespace vendrel::rhi {

void VulkanFrameTimestamps::create(VulkanCore& core)
{
    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(core.physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(core.physicalDevice, &familyCount, families.data());
    // Queue family properties are read twice, first the count and then the contents; an index
    // outside the list counts as no timestamp support.
    const uint32_t validBits = core.queueFamilyIndex < familyCount ? families[core.queueFamilyIndex].timestampValidBits : 0;
    if (validBits == 0 || core.limits.timestampPeriod <= 0.0f) {
        core::Logger::log(core::LogLevel::Info, "Vulkan RHI: the queue keeps no timestamps; frame profiling is off");
        return;
    }
    // Only the low validBits bits of a result are meaningful: 36 gives a mask of the low 36 bits.
    // 64 is handled apart because shifting by 64 is undefined.
    validBitsMask = validBits >= 64 ? ~uint64_t{0} : (uint64_t{1} << validBits) - 1;
    nanosecondsPerTick = core.limits.timestampPeriod;
    VkQueryPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = kTimestampSlots;
    for (VkQueryPool& pool : pools) {
        if (vkCreateQueryPool(core.device, &info, nullptr, &pool) != VK_SUCCESS) {
            core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create query pool 'frame timestamps'");
            // Destroying every pool after any failure leaves pools[0] null, so available() reports
            // false and later calls do nothing.
            destroy(core.device);
            return;
        }
    }
}

void VulkanFrameTimestamps::destroy(VkDevice device)
{
    for (VkQueryPool& pool : pools) {
        if (pool != VK_NULL_HANDLE) {
            vkDestroyQueryPool(device, pool, nullptr);
        }
        pool = VK_NULL_HANDLE;
    }
    // Cleared so that a collect after destroy finds nothing pending.
    pendingMasks = {};
}

void VulkanFrameTimestamps::recordWrite(VkCommandBuffer commands, uint32_t frameSlot, uint32_t slot) const
{
    if (!available() || commands == VK_NULL_HANDLE || slot >= kTimestampSlots) {
        return;
    }
    // Bottom of pipe: the software rasteriser finishes the work binned so far before it reads its clock.
    vkCmdWriteTimestamp(commands, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, pools[frameSlot % kFrameSlots], slot);
}

void VulkanFrameTimestamps::recordReset(VkCommandBuffer commands, uint32_t frameSlot, uint64_t written)
{
    if (!available() || commands == VK_NULL_HANDLE) {
        return;
    }
    // Resets all slots of the pool, not only those that were written, ahead of this submission's
    // writes.
    vkCmdResetQueryPool(commands, pools[frameSlot % kFrameSlots], 0, kTimestampSlots);
    pendingMasks[frameSlot % kFrameSlots] = written;
}

void VulkanFrameTimestamps::collect(VkDevice device, uint32_t frameSlot)
{
    const uint32_t index = frameSlot % kFrameSlots;
    const uint64_t written = pendingMasks[index];
    if (!available() || written == 0) {
        return;
    }
    // Cleared before reading so each frame's results are taken at most once.
    pendingMasks[index] = 0;
    // Value and availability per query; a query the frame did not write stays unavailable.
    std::array<uint64_t, kTimestampSlots * 2> results{};
    const VkResult result = vkGetQueryPoolResults(device, pools[index], 0, kTimestampSlots, sizeof results,
                                                  results.data(), 2 * sizeof(uint64_t),
                                                  VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WITH_AVAILABILITY_BIT);
    // Not-ready is accepted because slots that are still unavailable are skipped below rather than
    // failed.
    if (result != VK_SUCCESS && result != VK_NOT_READY) {
        return;
    }
    FrameTimestamps times;
    for (uint32_t slot = 0; slot < kTimestampSlots; ++slot) {
        // A slot counts only if the frame marked it written and the driver reports it available.
        if ((written >> slot & 1) == 0 || results[slot * 2 + 1] == 0) {
            continue;
        }
        // Masked ticks times the period: 1000 ticks at 1.5 nanoseconds per tick give 1500.
        times.nanoseconds[slot] =
            static_cast<uint64_t>(static_cast<double>(results[slot * 2] & validBitsMask) * nanosecondsPerTick);
        times.writtenMask |= uint64_t{1} << slot;
    }
    // Replaced even when no slot came through; latestValid then marks it unusable.
    latest = times;
    latestValid = times.writtenMask != 0;
}

} // namespace vendrel::rhi

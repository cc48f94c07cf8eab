#pragma once

// What the Vulkan and recording devices offer beyond the device interface: GPU timestamps for the frame
// profiler, and depth kept between frames for the shadow map. Callers reach them through the free
// functions below, which answer as a device without them when the object does not offer them.

#include "engine/rhi/Device.h"

#include <array>
#include <cstdint>

namespace vendrel::rhi {

// GPU times a frame's recording wrote with writeTimestamp, in nanoseconds on the device's clock (only
// differences mean anything). Bit i of `writtenMask` is set when slot i holds a time.
inline constexpr uint32_t kTimestampSlots = 64;
struct FrameTimestamps {
    std::array<uint64_t, kTimestampSlots> nanoseconds{};
    uint64_t writtenMask = 0;
};

class DeviceExtensions {
public:
    virtual ~DeviceExtensions() = default;

    // The timestamps of the latest presented frame the GPU has finished; false (and `out` untouched)
    // when the device keeps none or no such frame wrote any.
    virtual bool finishedFrameTimestamps(FrameTimestamps& out) const = 0;
};

class CommandBufferExtensions {
public:
    virtual ~CommandBufferExtensions() = default;

    // A depth-only pass into `depth` that starts from what the texture holds instead of clearing it.
    // False, recording nothing, on a device that cannot keep depth or a missing target; the caller then
    // draws everything in a clearing pass.
    virtual bool beginDepthRenderPassKeepingContents(Texture* depth) = 0;
    // Copies all of `source` into `destination`: single-sample depth textures of one size, outside any
    // pass. False, recording nothing, when they do not qualify or the device cannot copy.
    virtual bool copyDepthTexture(Texture* source, Texture* destination) = 0;
    // The GPU time at which every command recorded before it has finished, into `slot` (below
    // kTimestampSlots) of this frame's timestamps; a slot written twice keeps the later time.
    virtual void writeTimestamp(uint32_t slot) = 0;
};

inline bool finishedFrameTimestamps(const Device& device, FrameTimestamps& out)
{
    const auto* extensions = dynamic_cast<const DeviceExtensions*>(&device);
    return extensions != nullptr && extensions->finishedFrameTimestamps(out);
}

inline bool beginDepthRenderPassKeepingContents(CommandBuffer* commandBuffer, Texture* depth)
{
    auto* extensions = dynamic_cast<CommandBufferExtensions*>(commandBuffer);
    return extensions != nullptr && extensions->beginDepthRenderPassKeepingContents(depth);
}

inline bool copyDepthTexture(CommandBuffer* commandBuffer, Texture* source, Texture* destination)
{
    auto* extensions = dynamic_cast<CommandBufferExtensions*>(commandBuffer);
    return extensions != nullptr && extensions->copyDepthTexture(source, destination);
}

// Nothing on a command buffer whose device keeps no timestamps.
inline void writeTimestamp(CommandBuffer* commandBuffer, uint32_t slot)
{
    if (auto* extensions = dynamic_cast<CommandBufferExtensions*>(commandBuffer)) {
        extensions->writeTimestamp(slot);
    }
}

} // namespace vendrel::rhi

#pragma once

// GPU time of each pass of the frame, from device timestamps written around the pass: slot 2p at the
// start of pass p, slot 2p + 1 at its end. Off unless switched on: every timestamp makes the software
// rasteriser finish the work binned so far, which costs a little.
//
// On the software rasteriser a timestamp inside a render pass lands in the next binned scene, so a
// pass's own span holds little of its shading: its rasterisation shows up as the gap before the next
// pass's start. Read the spans of the scene passes as an order, and measure a pass's cost by the frame
// time with and without it.

#include "engine/rhi/Device.h"
#include "engine/rhi/DeviceExtensions.h"

#include <array>
#include <cstdint>

namespace vendrel::renderer {

enum class ProfiledPass : uint32_t {
    ClusterCompute = 0,
    Shadow,
    Sky,
    Opaque,
    Vegetation,
    Transparent,
    TextAndUi, // world text, UI layers, sprites and cursor; holds the model previews
    UiModelPreview,
    BloomBright,
    BloomBlur, // horizontal and vertical
    Composite,
    TopDownMapCapture,
    Count,
};

inline constexpr uint32_t kProfiledPassCount = static_cast<uint32_t>(ProfiledPass::Count);
static_assert(kProfiledPassCount * 2 <= rhi::kTimestampSlots);

inline constexpr std::array<const char*, kProfiledPassCount> kProfiledPassNames = {
    "cluster", "shadow",      "sky",          "opaque",     "vegetation", "transparent",
    "text+ui", "ui preview",  "bloom bright", "bloom blur", "composite",  "topdown map",
};

// Milliseconds per pass; a negative time means the pass did not run in that frame.
struct FramePassTimes {
    std::array<double, kProfiledPassCount> milliseconds{};
};

// The pass times held in `timestamps`; returns how many passes were measured (both ends written).
uint32_t passTimesFromTimestamps(FramePassTimes& out, const rhi::FrameTimestamps& timestamps);

class FrameProfiler {
public:
    void begin(rhi::CommandBuffer* commandBuffer, ProfiledPass pass) const
    {
        if (enabled) {
            rhi::writeTimestamp(commandBuffer, static_cast<uint32_t>(pass) * 2);
        }
    }
    void end(rhi::CommandBuffer* commandBuffer, ProfiledPass pass) const
    {
        if (enabled) {
            rhi::writeTimestamp(commandBuffer, static_cast<uint32_t>(pass) * 2 + 1);
        }
    }

    bool enabled = false;
};

} // namespace vendrel::renderer

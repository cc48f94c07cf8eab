#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Motion blur from sub-frames: frames are summed in linear light and resolved back to sRGB bytes,
// the way a film shutter integrates light. Every byte of a BGRA frame (alpha too) is treated alike.
namespace vendrel::quoravel::director {

// Sums of this many full-white sub-frames still fit a u32 (65537 x 65535 = 2^32 - 1).
inline constexpr uint32_t kMaxBlendedSubframes = 65537;

struct ShutterBlend {
    std::array<uint16_t, 256> toLinear{}; // sRGB byte -> linear light in 65535ths
    std::vector<uint8_t> toSrgb;          // linear light in 65535ths -> sRGB byte (65536 entries)
    std::vector<uint32_t> sum;            // per byte: linear values added since the last resolve
    uint32_t count = 0;                   // sub-frames added since the last resolve; the caller counts

    // Builds both tables (IEC 61966-2-1 transfer functions in single precision).
    ShutterBlend();

    // Adds the frame's linear values to `sum`. When the frame's size differs from `sum`, the sums are
    // first resized to it, zeroed, and `count` restarts at 0. Returns false (and logs) for a null frame
    // or when `count` has reached kMaxBlendedSubframes; nothing is added then.
    bool add(const uint8_t* frame, uint64_t size);

    // out[i] = toSrgb[sum[i] / count] and every sum back to 0; `out` is sized to the sums. Returns
    // false (and logs, `out` untouched) when nothing was added (`count` 0).
    bool resolveInto(std::vector<uint8_t>& out);
};

// Darkens a frame for fades: out[i] = (in[i] x level) >> 8, level = trunc(brightness x 256) with the
// brightness clamped to [0, 1] (NaN counts as 0). `out` is sized to `size`.
void dimFrameInto(std::vector<uint8_t>& out, const uint8_t* in, uint64_t size, float brightness);

} // namespace vendrel::quoravel::director

/*
 * Accumulates BGRA sub-frames in linear light and turns their average back into sRGB bytes, and
 * also dims whole frames for fades. The constructor fills both lookup tables once; add() sums each
 * byte's linear value, and resolveInto() divides by the caller-kept count, maps the result through
 * toSrgb and zeroes the sums for the next output frame. Each per-byte loop is split into slices
 * that run in parallel, and each slice touches only its own index range.
 */
#include "game/director/ShutterBlend.h"

#include "engine/core/Logger.h"
#include "game/director/ParallelSlices.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vendrel::quoravel::director {

using core::Logger;
using core::LogLevel;

ShutterBlend::ShutterBlend()
{
    for (int i = 0; i < 256; ++i) {
        const float c = static_cast<float>(i) / 255.0f;
        // Piecewise sRGB decode: byte 0 gives 0 and byte 255 gives 65535, so linear values use the
        // full u16 range that the sums are sized for.
        const float linear = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        toLinear[static_cast<size_t>(i)] = static_cast<uint16_t>(std::lroundf(linear * 65535.0f));
    }
    toSrgb.resize(65536);
    for (int i = 0; i < 65536; ++i) {
        const float l = static_cast<float>(i) / 65535.0f;
        const float s = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
        // The clamp keeps float round-off near l = 1 from leaving the byte range.
        toSrgb[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(std::lroundf(s * 255.0f), 0l, 255l));
    }
}

bool ShutterBlend::add(const uint8_t* frame, uint64_t size)
{
    if (frame == nullptr && size > 0) {
        Logger::log(LogLevel::Error, "ShutterBlend: no sub-frame data to add");
        return false;
    }
    // A null frame of size 0 passes the check above and empties the sums. add() never raises count
    // itself; the caller must count each accepted sub-frame before it resolves.
    if (sum.size() != size) {
        sum.assign(static_cast<size_t>(size), 0u);
        count = 0;
    }
    if (count >= kMaxBlendedSubframes) {
        Logger::log(LogLevel::Error, "ShutterBlend: more than " + std::to_string(kMaxBlendedSubframes) +
                                         " sub-frames in one output frame; sub-frame dropped");
        return false;
    }
    uint32_t* sums = sum.data();
    const uint16_t* table = toLinear.data();
    forEachSliceInParallel(size, [=](uint64_t begin, uint64_t end) {
        for (uint64_t i = begin; i < end; ++i) {
            sums[i] += table[frame[i]];
        }
    });
    return true;
}

bool ShutterBlend::resolveInto(std::vector<uint8_t>& out)
{
    if (count == 0) {
        Logger::log(LogLevel::Error, "ShutterBlend: resolve with no sub-frame added");
        return false;
    }
    out.resize(sum.size());
    uint32_t* sums = sum.data();
    uint8_t* bytes = out.data();
    const uint8_t* table = toSrgb.data();
    const uint32_t divisor = count;
    forEachSliceInParallel(sum.size(), [=](uint64_t begin, uint64_t end) {
        for (uint64_t i = begin; i < end; ++i) {
            // The minimum only matters when `count` was raised beyond the frames actually added.
            bytes[i] = table[std::min<uint32_t>(sums[i] / divisor, 65535u)];
            // The sums restart at zero here, but resetting count is left to the caller.
            sums[i] = 0;
        }
    });
    return true;
}

void dimFrameInto(std::vector<uint8_t>& out, const uint8_t* in, uint64_t size, float brightness)
{
    if (in == nullptr) {
        // A null input gives an empty out, and no byte is read.
        size = 0;
    }
    out.resize(static_cast<size_t>(size));
    // Above 1 a byte would wrap; NaN fails both comparisons and gives black.
    const uint32_t level = brightness >= 1.0f  ? 256u
                           : brightness > 0.0f ? static_cast<uint32_t>(brightness * 256.0f)
                                               : 0u;
    // Example: brightness 0.5 gives level 128, so byte 200 becomes (200 x 128) >> 8 = 100; level
    // 256 leaves 255 at 255.
    uint8_t* bytes = out.data();
    forEachSliceInParallel(size, [=](uint64_t begin, uint64_t end) {
        for (uint64_t i = begin; i < end; ++i) {
            bytes[i] = static_cast<uint8_t>((in[i] * level) >> 8);
        }
    });
}

} // namespace vendrel::quoravel::director

/*
 * Turns a frame's device timestamps into milliseconds per pass, reading slots 2p and 2p + 1 for
 * pass p.
 */
#include "engine/renderer/FrameProfile.h"

namespace vendrel::renderer {

uint32_t passTimesFromTimestamps(FramePassTimes& out, const rhi::FrameTimestamps& timestamps)
{
    uint32_t measured = 0;
    for (uint32_t pass = 0; pass < kProfiledPassCount; ++pass) {
        const uint32_t first = pass * 2;
        // Pass 3 needs mask bits 6 and 7 both set.
        const bool both = (timestamps.writtenMask >> first & 3) == 3;
        const uint64_t start = timestamps.nanoseconds[first];
        const uint64_t end = timestamps.nanoseconds[first + 1];
        if (!both || end < start) {
            out.milliseconds[pass] = -1.0;
            continue;
        }
        // 2,500,000 ns becomes 2.5 ms.
        out.milliseconds[pass] = static_cast<double>(end - start) * 1e-6;
        ++measured;
    }
    return measured;
}

} // namespace vendrel::renderer

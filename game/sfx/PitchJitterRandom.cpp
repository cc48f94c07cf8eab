#include "game/sfx/PitchJitterRandom.h"

namespace vendrel::quoravel::sfx {

namespace {

constexpr uint64_t kModulus = 2147483647u;
constexpr uint64_t kMultiplier = 48271u;

} // namespace

float drawPitchJitterFraction(uint32_t& state)
{
    // 0 and multiples of the modulus are fixed points that would return 0 forever.
    if (state % kModulus == 0) {
        state = 1;
    }
    for (;;) {
        state = static_cast<uint32_t>((uint64_t{state} * kMultiplier) % kModulus);
        // (s - 1) / 127 spans slightly more than 2^24 values; the overflowing top is drawn again.
        const uint32_t bits = (state - 1) / 127;
        if (bits < (1u << 24)) {
            return static_cast<float>(bits) * (1.0f / 16777216.0f);
        }
    }
}

} // namespace vendrel::quoravel::sfx

/*
 * Turns integer lattice coordinates and a seed into hashed values in [0, 1], and blends the four
 * corners around a point with quintic weights to give smooth noise. Floats reach the hash through
 * latticeCoordinate, so negative cells wrap the same way as int32 casts.
 */
#include "game/world/ValueNoise.h"

#include <cmath>

namespace vendrel::quoravel::groundcover {

namespace {

// The single-precision value nearest 1/16777215.
constexpr float kUnitFrom24Bits = 5.960465e-8f;

float fade(float t)
{
    // 6t^5 - 15t^4 + 10t^3: it gives 0 at 0, 1 at 1 and 0.5 at 0.5, with a flat slope at both
    // ends.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Whole float to the 32-bit pattern the hash reads (two's complement, wrapped). Beyond 2^63 the
// coordinate only needs to be stable, not exact.
uint32_t latticeCoordinate(float whole)
{
    constexpr float kLimit = 9.2233715e18f; // below 2^63
    if (whole >= kLimit)
        return 0xFFFFFFFFu;
    if (whole <= -kLimit)
        return 0u;
    // Going through int64 keeps the low 32 bits, so -1.0 becomes 0xFFFFFFFF, matching
    // latticeValue's cast of int32 -1.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(whole)));
}

float latticeValueBits(uint32_t a, uint32_t b, uint32_t seed)
{
    return hashToUnit((a * 73856093u) ^ (b * 19349663u) ^ (seed * 83492791u));
}

} // namespace

float hashToUnit(uint32_t n)
{
    n = (n ^ (n >> 16)) * 73244475u;
    n = (n ^ (n >> 16)) * 73244475u;
    n = n ^ (n >> 16);
    // The low 24 bits times the scale: 0xFFFFFF maps to about 1.
    return static_cast<float>(n & 0xFFFFFFu) * kUnitFrom24Bits;
}

float latticeValue(int32_t a, int32_t b, uint32_t seed)
{
    return latticeValueBits(static_cast<uint32_t>(a), static_cast<uint32_t>(b), seed);
}

float smoothValueNoise(float x, float z, uint32_t seed)
{
    if (!std::isfinite(x))
        x = 0.0f;
    if (!std::isfinite(z))
        z = 0.0f;
    const float wholeX = std::floor(x);
    const float wholeZ = std::floor(z);
    const float ux = fade(x - wholeX);
    const float uz = fade(z - wholeZ);
    const uint32_t a = latticeCoordinate(wholeX);
    const uint32_t b = latticeCoordinate(wholeZ);

    const float v00 = latticeValueBits(a, b, seed);
    const float v10 = latticeValueBits(a + 1u, b, seed);
    const float v01 = latticeValueBits(a, b + 1u, seed);
    const float v11 = latticeValueBits(a + 1u, b + 1u, seed);
    const float p = v00 + (v10 - v00) * ux;
    const float q = v01 + (v11 - v01) * ux;
    return p + (q - p) * uz;
}

} // namespace vendrel::quoravel::groundcover

/*
 * Builds a seamless roughness texture on the CPU by sampling periodic value noise at the centre of
 * every texel. fillProceduralRoughnessMap calls periodicValueNoiseSum once per texel. That
 * function sums halving-weight octaves from octaveValue. Each octave smoothly blends four lattice
 * values from core::tileableNoiseLatticeValue, with lattice indices wrapped at that octave's
 * period, so opposite edges of the texture meet without a seam.
 */
#include "game/render/ProceduralRoughnessMap.h"

#include "engine/core/TileableNormalMap.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel {

namespace {

// Positive modulo. C++ % keeps the sign of the dividend, so the extra + period maps, for example,
// cell -1 with period 8 to 7 instead of -1.
int32_t wrapLattice(int64_t cell, int64_t period)
{
    return static_cast<int32_t>(((cell % period) + period) % period);
}

float octaveValue(float u, float v, int64_t period, uint32_t seed)
{
    const float periodF = static_cast<float>(period);
    const float x = u * periodF;
    const float y = v * periodF;
    // For u and v in [0, 1), x and y are non-negative, and trunc then acts as floor.
    const float cellX = std::trunc(x);
    const float cellY = std::trunc(y);
    const int64_t ix = static_cast<int64_t>(cellX);
    const int64_t iy = static_cast<int64_t>(cellY);
    const float fx = x - cellX;
    const float fy = y - cellY;
    // Smoothstep weight 3f^2 - 2f^3 is 0 at f = 0 and 1 at f = 1, with zero slope at both ends, so
    // cell borders show no creases. For example, f = 0.5 gives 0.5.
    const float sx = (3.0f - 2.0f * fx) * fx * fx;
    const float sy = (3.0f - 2.0f * fy) * fy * fy;

    const int32_t x0 = wrapLattice(ix, period);
    const int32_t x1 = wrapLattice(ix + 1, period);
    const int32_t y0 = wrapLattice(iy, period);
    const int32_t y1 = wrapLattice(iy + 1, period);
    const float l00 = core::tileableNoiseLatticeValue(x0, y0, seed);
    const float l10 = core::tileableNoiseLatticeValue(x1, y0, seed);
    const float l01 = core::tileableNoiseLatticeValue(x0, y1, seed);
    const float l11 = core::tileableNoiseLatticeValue(x1, y1, seed);
    // Bilinear blend written out in full: sx = sy = 0 returns l00, and sx = sy = 1 returns l11.
    return l00 + (l10 - l00) * sx + (l01 - l00) * sy + (l00 - l10 - l01 + l11) * sx * sy;
}

} // namespace

float periodicValueNoiseSum(float u, float v, int cells, int octaves, uint32_t seed)
{
    if (cells <= 0 || octaves <= 0) {
        return 0.0f;
    }
    float sum = 0.0f;
    float weightSum = 0.0f;
    // Weights run 0.5, 0.25, 0.125 and so on. Dividing by their sum makes the result a weighted
    // average of the octave values; for example, three octaves weigh 0.875 in all.
    float weight = 0.5f;
    int64_t period = cells;
    for (int k = 0; k < octaves; ++k) {
        // Each octave index shifts the seed by 97, wrapping as unsigned, so every octave reads its
        // own lattice.
        sum += weight * octaveValue(u, v, period, seed + 97u * static_cast<uint32_t>(k));
        weightSum += weight;
        weight *= 0.5f;
        // Past this the float lattice coordinates cannot tell cells apart anyway.
        if (period <= (int64_t{1} << 40)) {
            period *= 2;
        }
    }
    // weightSum is positive here because octaves is at least 1.
    return sum / weightSum;
}

size_t fillProceduralRoughnessMap(std::span<uint8_t> out, int size, int cells, int octaves, uint32_t seed,
                                  float low, float high)
{
    if (size <= 0) {
        return 0;
    }
    // Four bytes per RGBA8 texel; size 256 needs 262144 bytes.
    const size_t side = static_cast<size_t>(size);
    const size_t bytes = side * side * 4;
    if (out.size() < bytes) {
        return 0;
    }
    const float range = high - low;
    const float sizeF = static_cast<float>(size);
    for (size_t y = 0; y < side; ++y) {
        // Texel centres: with size 4, v runs 0.125, 0.375, 0.625, 0.875 and never reaches 1.
        const float v = (static_cast<float>(y) + 0.5f) / sizeF;
        for (size_t x = 0; x < side; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / sizeF;
            const float n = periodicValueNoiseSum(u, v, cells, octaves, seed);
            // The clamp keeps the byte conversion within 0..255 even when low or high lie outside
            // [0, 1].
            const float roughness = std::clamp(low + range * n, 0.0f, 1.0f);
            uint8_t* texel = &out[(y * side + x) * 4];
            texel[0] = 0;
            // The cast truncates: 0.999 gives 254, and only exactly 1 gives 255.
            texel[1] = static_cast<uint8_t>(roughness * 255.0f);
            texel[2] = 0;
            texel[3] = 255;
        }
    }
    return bytes;
}

} // namespace vendrel::quoravel

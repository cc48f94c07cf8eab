/*
 * Builds a height field from octaves of value noise whose lattice wraps at each octave's period,
 * then turns its wrapped central-difference slopes into encoded unit normals. Each octave doubles
 * the period, halves the weight and shifts the seed, and the total is divided by the weight sum.
 */
#include "engine/core/TileableNormalMap.h"

#include <cmath>

namespace vendrel::core {

// Hashes cell and seed into 32 bits with multiply and xor-shift steps, then divides the low 24
// bits by their maximum, so the result lies in [0, 1].
float tileableNoiseLatticeValue(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h = h ^ (h >> 16);
    return static_cast<float>(h & 0xFFFFFFu) / 16777215.0f;
}

namespace {

// C++ % keeps the dividend's sign, so adding period and taking % again maps negatives into range:
// cell -1, period 4 gives ((-1 % 4) + 4) % 4 = 3.
int wrapCell(int64_t cell, int period)
{
    return static_cast<int>(((cell % period) + period) % period);
}

float periodicValueNoise(int x, int y, int size, int period, uint32_t seed)
{
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
    const float fx = u * static_cast<float>(period);
    const float fy = v * static_cast<float>(period);
    const float flx = std::floor(fx);
    const float fly = std::floor(fy);
    const int64_t x0 = static_cast<int64_t>(flx);
    const int64_t y0 = static_cast<int64_t>(fly);
    const float tx = fx - flx;
    const float ty = fy - fly;

    const int x0w = wrapCell(x0, period);
    const int x1w = wrapCell(x0 + 1, period);
    const int y0w = wrapCell(y0, period);
    const int y1w = wrapCell(y0 + 1, period);

    // Smoothstep weights give the blend zero slope at cell edges, so neighbouring cells join
    // without creases.
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);

    const float a = tileableNoiseLatticeValue(x0w, y0w, seed);
    const float b = tileableNoiseLatticeValue(x1w, y0w, seed);
    const float c = tileableNoiseLatticeValue(x0w, y1w, seed);
    const float d = tileableNoiseLatticeValue(x1w, y1w, seed);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

uint8_t encodeComponent(float c)
{
    return static_cast<uint8_t>(static_cast<int>((c * 0.5f + 0.5f) * 255.0f));
}

} // namespace

std::vector<uint8_t> generateTileableNormalMap(int size, int cells, int octaves, float strength, uint32_t seed)
{
    if (size <= 0 || cells <= 0 || octaves <= 0) {
        return {};
    }
    const size_t texels = static_cast<size_t>(size) * static_cast<size_t>(size);
    std::vector<float> heights(texels, 0.0f);

    float weightSum = 0.0f;
    // Uses the same halving weights as the sampling loop: 3 octaves sum to 0.5 + 0.25 + 0.125 =
    // 0.875, so dividing by it keeps heights in [0, 1].
    float weight = 0.5f;
    for (int k = 0; k < octaves; ++k) {
        weightSum += weight;
        weight *= 0.5f;
    }

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float sum = 0.0f;
            float w = 0.5f;
            // Periods past the int range cannot be told apart anyway; clamp rather than overflow.
            int64_t period = cells;
            for (int k = 0; k < octaves; ++k) {
                const int p = static_cast<int>(period);
                // Offsetting the seed by 97 per octave makes each octave read a different lattice.
                sum += w * periodicValueNoise(x, y, size, p, seed + 97u * static_cast<uint32_t>(k));
                w *= 0.5f;
                if (period <= (INT32_MAX / 2)) {
                    period *= 2;
                }
            }
            heights[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = sum / weightSum;
        }
    }

    std::vector<uint8_t> out(texels * 4);
    const auto height = [&](int x, int y) {
        // Adding size before % only handles offsets of one texel past an edge, which is all the
        // slope pass asks for.
        const int wx = (x + size) % size;
        const int wy = (y + size) % size;
        return heights[static_cast<size_t>(wy) * static_cast<size_t>(size) + static_cast<size_t>(wx)];
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (height(x + 1, y) - height(x - 1, y)) * strength;
            const float dy = (height(x, y + 1) - height(x, y - 1)) * strength;
            // The normal (-dx, -dy, 1) divided by its length is unit: flat ground (dx = dy = 0)
            // encodes as (127, 127, 255).
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            uint8_t* texel = &out[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            texel[0] = encodeComponent(-dx / len);
            texel[1] = encodeComponent(-dy / len);
            texel[2] = encodeComponent(1.0f / len);
            texel[3] = 255;
        }
    }
    return out;
}

} // namespace vendrel::core

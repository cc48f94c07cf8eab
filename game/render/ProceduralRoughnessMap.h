#pragma once

// Seamless roughness maps from the same periodic value noise as the engine's tileable normal maps.
// Pure CPU: no device, no files.

#include <cstdint>
#include <span>

namespace vendrel::quoravel {

// The weighted octave sum of periodic value noise at (u, v) in [0, 1): `cells` lattice cells across
// in the first octave, doubling per octave, each octave seeded with seed + 97 k and wrapped at its
// period, so the sum tiles. Normalised by the weight sum: the result lies in [0, 1].
// 0 when cells or octaves is not positive.
float periodicValueNoiseSum(float u, float v, int cells, int octaves, uint32_t seed);

// Fills `out` with size x size RGBA8 texels, row 0 first: red (metallic) 0, green the roughness
// low + (high - low) * noise as a byte, blue 0, alpha 255. Returns the number of bytes written:
// size * size * 4, or 0 (nothing written) when `out` is too small or size is not positive.
size_t fillProceduralRoughnessMap(std::span<uint8_t> out, int size, int cells, int octaves, uint32_t seed,
                                  float low, float high);

} // namespace vendrel::quoravel

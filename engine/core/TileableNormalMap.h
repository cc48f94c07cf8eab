#pragma once

// Seamless procedural normal maps from periodic value noise; pure CPU, no files, no device.

#include <cstdint>
#include <vector>

namespace vendrel::core {

// size x size RGBA8 texels, row 0 first, alpha 255. `cells` noise cells across the image in the first
// octave, doubling per octave; every octave wraps at the image edge, so the map tiles in both
// directions. `strength` scales the height slopes. Equal arguments give equal bytes.
// Empty when size, cells or octaves is not positive.
std::vector<uint8_t> generateTileableNormalMap(int size, int cells, int octaves, float strength, uint32_t seed);

// The noise lattice value of integer cell (x, y) for `seed`: a float in [0, 1].
float tileableNoiseLatticeValue(int32_t x, int32_t y, uint32_t seed);

} // namespace vendrel::core

/*
 * Checks the tileable normal-map generator and its noise lattice. It covers exact 24-bit lattice
 * values, identical bytes for identical arguments, different bytes for a new seed, blue at or
 * above 127 with opaque alpha, continuity across the wrap edge, flat output when heights cannot
 * vary, and empty output for non-positive arguments. Maps are RGBA8, size*size*4 bytes, read
 * through channelAt. MapArgs carries the generator's five arguments in call order.
 */
#include "engine/core/TileableNormalMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using vendrel::core::generateTileableNormalMap;
using vendrel::core::tileableNoiseLatticeValue;

namespace {

struct MapArgs {
    int size;
    int cells;
    int octaves;
    float strength;
    uint32_t seed;
};

// The procedural materials' four maps.
const MapArgs kGameMaps[] = {
    {128, 8, 3, 4.0f, 2000},
    {128, 10, 3, 5.0f, 3000},
    {128, 6, 2, 2.0f, 4000},
    {128, 12, 2, 1.5f, 5000},
};

std::vector<uint8_t> generate(const MapArgs& a)
{
    return generateTileableNormalMap(a.size, a.cells, a.octaves, a.strength, a.seed);
}

// The byte index is (y*size + x)*4 + channel. For example, size 128, x=1, y=2, blue gives
// (2*128+1)*4+2 = 1030.
int channelAt(const std::vector<uint8_t>& map, int size, int x, int y, int channel)
{
    return map[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4 +
               static_cast<size_t>(channel)];
}

} // namespace

TEST(TileableNoiseLattice, KnownAnswers)
{
    // 24-bit lattice values computed independently from the hash definition.
    struct Case {
        int32_t x;
        int32_t y;
        uint32_t seed;
        uint32_t bits;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0, 0, 1339862},
        {0, 1, 0, 11379749},
        {0, 0, 1, 13842010},
        {3, 5, 2000, 6526145},
        {7, 7, 2097, 10979621},
        {-1, 2, 42, 10425337},
        {11, 0, 5194, 16339802},
    };
    for (const Case& c : cases) {
        const float value = tileableNoiseLatticeValue(c.x, c.y, c.seed);
        // The expected value divides the 24-bit integer by 16777215 (2^24−1), so the largest
        // 24-bit value maps to 1.0.
        EXPECT_FLOAT_EQ(value, static_cast<float>(c.bits) / 16777215.0f) << c.x << "," << c.y << " seed " << c.seed;
        // The float comparison allows a few ulps of slack. Rounding back to an integer pins the
        // exact 24-bit value.
        EXPECT_EQ(std::lround(static_cast<double>(value) * 16777215.0), static_cast<long>(c.bits));
    }
}

TEST(TileableNormalMap, DeterministicAndSeeded)
{
    for (const MapArgs& a : kGameMaps) {
        const std::vector<uint8_t> first = generate(a);
        // For size 128 that is 128*128*4 = 65536 bytes.
        ASSERT_EQ(first.size(), static_cast<size_t>(a.size) * static_cast<size_t>(a.size) * 4);
        EXPECT_EQ(first, generate(a)) << "seed " << a.seed;
        MapArgs other = a;
        // Only the seed changes, and only by one, so any difference comes from seeding.
        other.seed += 1;
        EXPECT_NE(first, generate(other)) << "seed " << a.seed;
    }
}

TEST(TileableNormalMap, BlueAndAlphaRange)
{
    for (const MapArgs& a : kGameMaps) {
        const std::vector<uint8_t> map = generate(a);
        int minBlue = 255;
        bool anyTilt = false;
        for (size_t i = 0; i < map.size(); i += 4) {
            minBlue = std::min<int>(minBlue, map[i + 2]);
            EXPECT_EQ(map[i + 3], 255);
            anyTilt = anyTilt || map[i] != 127 || map[i + 1] != 127;
        }
        // No normal points into the surface: blue stays at or above 127, which encodes zero.
        EXPECT_GE(minBlue, 127) << "seed " << a.seed;
        // At least one texel has red or green away from 127, so the nonzero strength did produce a
        // slope.
        EXPECT_TRUE(anyTilt) << "seed " << a.seed;
    }
}

// Across the tile edge the normals change no more than between any two neighbouring interior texels.
TEST(TileableNormalMap, ContinuesAcrossTileEdges)
{
    for (const MapArgs& a : kGameMaps) {
        const std::vector<uint8_t> map = generate(a);
        const int n = a.size;
        int interiorX = 0;
        int interiorY = 0;
        int edgeX = 0;
        int edgeY = 0;
        for (int i = 0; i < n; ++i) {
            for (int channel = 0; channel < 3; ++channel) {
                for (int j = 0; j + 1 < n; ++j) {
                    interiorX = std::max(interiorX, std::abs(channelAt(map, n, j + 1, i, channel) -
                                                             channelAt(map, n, j, i, channel)));
                    interiorY = std::max(interiorY, std::abs(channelAt(map, n, i, j + 1, channel) -
                                                             channelAt(map, n, i, j, channel)));
                }
                // When the tile repeats, column 0 and column n-1 are neighbours, as are row 0 and
                // row n-1 on the next line. The check runs for red, green and blue.
                edgeX = std::max(edgeX, std::abs(channelAt(map, n, 0, i, channel) - channelAt(map, n, n - 1, i, channel)));
                edgeY = std::max(edgeY, std::abs(channelAt(map, n, i, 0, channel) - channelAt(map, n, i, n - 1, channel)));
            }
        }
        EXPECT_LE(edgeX, interiorX) << "seed " << a.seed;
        EXPECT_LE(edgeY, interiorY) << "seed " << a.seed;
    }
}

TEST(TileableNormalMap, FlatFieldEncodesStraightUp)
{
    for (const MapArgs& a : kGameMaps) {
        // Strength 0 makes every slope zero whatever the noise.
        const std::vector<uint8_t> map = generateTileableNormalMap(a.size, a.cells, a.octaves, 0.0f, a.seed);
        for (size_t i = 0; i < map.size(); i += 4) {
            ASSERT_EQ(map[i + 0], 127);
            ASSERT_EQ(map[i + 1], 127);
            ASSERT_EQ(map[i + 2], 255);
            ASSERT_EQ(map[i + 3], 255);
        }
    }
    // One cell across the image: every corner is the same lattice point, so the heights are flat too.
    const std::vector<uint8_t> single = generateTileableNormalMap(16, 1, 1, 10.0f, 7);
    // The counter i is mutable state inside the lambda. all_of visits the bytes in order, so i % 4
    // is each byte's channel.
    EXPECT_TRUE(std::all_of(single.begin(), single.end(), [i = 0](uint8_t v) mutable {
        const int channel = i++ % 4;
        return v == (channel < 2 ? 127 : 255);
    }));
}

TEST(TileableNormalMap, NonPositiveArgumentsGiveNoImage)
{
    // Each call zeroes or negates one argument in turn: size 0, cells 0, octaves 0, then size -4.
    EXPECT_TRUE(generateTileableNormalMap(0, 8, 3, 4.0f, 1).empty());
    EXPECT_TRUE(generateTileableNormalMap(128, 0, 3, 4.0f, 1).empty());
    EXPECT_TRUE(generateTileableNormalMap(128, 8, 0, 4.0f, 1).empty());
    EXPECT_TRUE(generateTileableNormalMap(-4, 8, 3, 4.0f, 1).empty());
}

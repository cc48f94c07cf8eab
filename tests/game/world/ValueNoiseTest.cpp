/*
 * Pins hashCell and smoothValueNoise to reference values. It also checks that the noise returns
 * the lattice value at whole coordinates, stays within 0 to 1, gives the same result for the same
 * input, and stays defined for huge, infinite and NaN input.
 */
#include "game/world/ValueNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vendrel::quoravel::groundcover {
namespace {

// Negative and extreme coordinates are treated as unsigned 32-bit, and the pair (INT32_MAX,
// INT32_MIN) is expected to hash to the same value as (-1, 0).
TEST(HashCell, WrapsNegativeCoordinatesAsUnsigned32Bit)
{
    struct Case {
        int32_t x, z;
        uint32_t expected;
    };
    // Reference values from an independent 32-bit reimplementation.
    const Case cases[] = {
        {0, 0, 0u},
        {1, 0, 73856093u},
        {0, 1, 19349663u},
        {-1, 0, 4221111203u},
        {0, -1, 4275617633u},
        {-1, -1, 88192194u},
        {-31, 30, 1427241503u},
        {INT32_MAX, INT32_MIN, 4221111203u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashCell(c.x, c.z), c.expected) << c.x << ", " << c.z;
    // The static_assert needs a compile-time result, so hashCell must stay constexpr.
    static_assert(hashCell(-1, -1) == 88192194u, "usable in constant tables");
}

TEST(SmoothValueNoise, MatchesReferenceValues)
{
    struct Case {
        float x, z;
        uint32_t seed;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0.0f}, // the lattice hash of the origin is 0
        {1.0f, 0.0f, 0, 0.74918485f},
        {0.0f, 1.0f, 0, 0.51465493f},
        {1.0f, 1.0f, 0, 0.2282975f},
        {0.5f, 0.5f, 0, 0.37303433f},
        {1.25f, -3.75f, 7919, 0.6898472f},
        {-2.5f, -7.25f, 6203, 0.46331823f},
        {123.456f, -78.9f, 11743, 0.39736956f},
        {-0.1f, 0.3f, 5101, 0.1791793f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(smoothValueNoise(c.x, c.z, c.seed), c.expected) << c.x << ", " << c.z << " seed " << c.seed;
}

TEST(SmoothValueNoise, IntegerInputsReturnTheLatticeValue)
{
    for (int32_t a = -3; a <= 3; ++a) {
        for (int32_t b = -3; b <= 3; ++b) {
            // At whole coordinates the fraction is zero, so the result must equal latticeValue
            // exactly, not only approximately.
            EXPECT_EQ(smoothValueNoise(static_cast<float>(a), static_cast<float>(b), 8419),
                      latticeValue(a, b, 8419))
                << a << ", " << b;
        }
    }
}

TEST(SmoothValueNoise, StaysInUnitRangeAndRepeats)
{
    for (int i = -200; i <= 200; ++i) {
        const float x = static_cast<float>(i) * 0.37f;
        const float z = static_cast<float>(i) * -0.61f + 3.3f;
        const float value = smoothValueNoise(x, z, 10631);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        // The same input must give a bit-identical result.
        EXPECT_EQ(value, smoothValueNoise(x, z, 10631));
    }
}

TEST(SmoothValueNoise, HugeAndNonFiniteInputsStayDefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // From 2^23 on a float is already whole, so the fraction is 0 and the corner value comes back.
    EXPECT_EQ(smoothValueNoise(8388608.0f, 0.0f, 3), latticeValue(8388608, 0, 3));
    // All of these are far beyond 2^23, yet the result must still lie within 0 to 1.
    for (float x : {1e30f, -1e30f, 3e9f, -3e9f}) {
        const float value = smoothValueNoise(x, -x, 3);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
    // NaN and infinite coordinates must give the same value as the origin.
    EXPECT_EQ(smoothValueNoise(nan, 0.0f, 3), smoothValueNoise(0.0f, 0.0f, 3));
    EXPECT_EQ(smoothValueNoise(inf, -inf, 3), smoothValueNoise(0.0f, 0.0f, 3));
}

} // namespace
} // namespace vendrel::quoravel::groundcover

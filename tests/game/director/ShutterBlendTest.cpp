/*
 * Checks the director's ShutterBlend, which sums frames in linear light and resolves their average
 * back to sRGB bytes, and also checks dimFrameInto. The two lookup tables are checked at fixed
 * points and by a full byte round trip. The tests drive add, count and resolveInto directly and
 * raise count by hand after each add. A new frame size resets the sums and the count, and a
 * resolve clears the sums. Refused calls must return false and log an error.
 */
#include "game/director/ShutterBlend.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace director = vendrel::quoravel::director;
using director::ShutterBlend;

namespace {

// Shared by every test: building the 64 K table is the slow part of a ShutterBlend.
const ShutterBlend& tables()
{
    static const ShutterBlend blend;
    return blend;
}

// Copying the shared tables gives each call empty sums. add does not raise count, as the
// single-frame case shows: a count of two would change the result.
std::vector<uint8_t> resolveOf(std::initializer_list<std::vector<uint8_t>> frames)
{
    ShutterBlend blend = tables();
    for (const auto& frame : frames) {
        EXPECT_TRUE(blend.add(frame.data(), frame.size()));
        ++blend.count;
    }
    std::vector<uint8_t> out;
    EXPECT_TRUE(blend.resolveInto(out));
    return out;
}

} // namespace

TEST(ShutterBlend, LinearTableAtKnownPoints)
{
    // Values of the sRGB decoding curve worked out in double precision.
    const struct {
        int byte;
        uint16_t linear;
    } cases[] = {{0, 0}, {1, 20}, {10, 199}, {11, 219}, {64, 3360}, {128, 14146}, {188, 32957},
                 {200, 37852}, {254, 64952}, {255, 65535}};
    for (const auto& c : cases) {
        EXPECT_EQ(tables().toLinear[static_cast<size_t>(c.byte)], c.linear) << "byte " << c.byte;
    }
}

TEST(ShutterBlend, SrgbTableAtKnownPoints)
{
    const struct {
        int linear;
        uint8_t byte;
    } cases[] = {{0, 0}, {1, 0}, {3000, 60}, {14146, 128}, {32767, 188}, {65535, 255}};
    // One entry for each 16-bit linear value.
    ASSERT_EQ(tables().toSrgb.size(), 65536u);
    for (const auto& c : cases) {
        EXPECT_EQ(tables().toSrgb[static_cast<size_t>(c.linear)], c.byte) << "linear " << c.linear;
    }
}

TEST(ShutterBlend, EveryByteSurvivesTheRoundTrip)
{
    // Each of the 256 bytes must map to linear and back unchanged, which the single-frame resolve
    // below depends on.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(tables().toSrgb[tables().toLinear[static_cast<size_t>(i)]], i);
    }
}

TEST(ShutterBlend, SingleSubFrameResolvesToItself)
{
    std::vector<uint8_t> frame(1000);
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint8_t>(i * 7);
    }
    EXPECT_EQ(resolveOf({frame}), frame);
}

TEST(ShutterBlend, AveragesInLinearLight)
{
    // Black and white meet at linear 32767, which is sRGB 188, not the byte average 128.
    EXPECT_EQ(resolveOf({{0, 0, 255, 0}, {255, 255, 255, 0}}), (std::vector<uint8_t>{188, 188, 255, 0}));
    // Two equal frames and a black one: (2 x 14146) / 3 = 9430.
    const uint8_t third = tables().toSrgb[9430];
    EXPECT_EQ(resolveOf({{128}, {128}, {0}}), (std::vector<uint8_t>{third}));
}

TEST(ShutterBlend, ResolveClearsTheSums)
{
    // Once resolved the sums are zero, so adding black then gives black, where left-over white
    // would have lifted it.
    ShutterBlend blend = tables();
    const std::vector<uint8_t> white(64, 255), black(64, 0);
    blend.add(white.data(), white.size());
    blend.count = 1;
    std::vector<uint8_t> out;
    ASSERT_TRUE(blend.resolveInto(out));
    blend.count = 0;
    blend.add(black.data(), black.size());
    blend.count = 1;
    ASSERT_TRUE(blend.resolveInto(out));
    EXPECT_EQ(out, black);
}

TEST(ShutterBlend, NewFrameSizeRestartsTheSums)
{
    // A frame of a new length drops the earlier sums and puts count back to 0, so the old white
    // cannot leak into the 16-byte result.
    ShutterBlend blend = tables();
    const std::vector<uint8_t> small(8, 255), large(16, 0);
    blend.add(small.data(), small.size());
    blend.count = 1;
    ASSERT_TRUE(blend.add(large.data(), large.size()));
    EXPECT_EQ(blend.sum.size(), 16u);
    EXPECT_EQ(blend.count, 0u);
    blend.count = 1;
    std::vector<uint8_t> out;
    ASSERT_TRUE(blend.resolveInto(out));
    EXPECT_EQ(out, large);
}

TEST(ShutterBlend, ResolveWithNothingAddedFails)
{
    vendrel::test::LogCapture log;
    ShutterBlend blend = tables();
    // out must keep its earlier contents when the resolve fails.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(blend.resolveInto(out));
    EXPECT_TRUE(log.hasError("ShutterBlend: resolve with no sub-frame added"));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ShutterBlend, RefusesMissingDataAndOverflowingCounts)
{
    vendrel::test::LogCapture log;
    ShutterBlend blend = tables();
    EXPECT_FALSE(blend.add(nullptr, 4));
    EXPECT_TRUE(log.hasError("ShutterBlend: no sub-frame data"));

    const std::vector<uint8_t> white(4, 255);
    blend.add(white.data(), white.size());
    // With count at the limit, one more add is refused, so count cannot pass kMaxBlendedSubframes.
    blend.count = director::kMaxBlendedSubframes;
    EXPECT_FALSE(blend.add(white.data(), white.size()));
    EXPECT_TRUE(log.hasError("ShutterBlend: more than 65537 sub-frames"));
}

TEST(ShutterBlend, CountRaisedBeyondTheAddsStaysInTheTable)
{
    ShutterBlend blend = tables();
    const std::vector<uint8_t> white(4, 255);
    blend.add(white.data(), white.size());
    blend.count = 1;
    blend.sum[0] = 0xFFFFFFFFu; // as if far more had been added than counted
    std::vector<uint8_t> out;
    // An average above 65535 is clamped to the top of toSrgb and gives 255.
    ASSERT_TRUE(blend.resolveInto(out));
    EXPECT_EQ(out[0], 255);
}

TEST(FrameDimming, LevelsFromBrightness)
{
    // The expectations equal byte x level / 256 rounded down, with the level being brightness x
    // 256 truncated. For example 255 x 128 / 256 = 127.5 gives 127, and 0.999 gives level 255.
    // Zero, negative and NaN brightness give black.
    const std::vector<uint8_t> in{0, 1, 100, 128, 200, 255};
    const struct {
        float brightness;
        std::vector<uint8_t> expected;
    } cases[] = {
        {0.5f, {0, 0, 50, 64, 100, 127}},        // level 128
        {0.25f, {0, 0, 25, 32, 50, 63}},         // level 64
        {0.999f, {0, 0, 99, 127, 199, 254}},     // level 255
        {0.0f, {0, 0, 0, 0, 0, 0}},
        {-2.0f, {0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0, 0, 0}},
        {1.0f, in},                              // level 256: unchanged
        {3.0f, in},                              // never brighter than the source
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out;
        director::dimFrameInto(out, in.data(), in.size(), c.brightness);
        EXPECT_EQ(out, c.expected) << "brightness " << c.brightness;
    }
}

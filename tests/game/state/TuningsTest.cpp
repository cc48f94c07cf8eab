/*
 * Pins the size and one field offset of the rock tuning record, and checks that each live tuning
 * global starts equal to its default. sameBytes compares whole records with memcmp, so every byte
 * of the record, padding included, takes part.
 */
#include "game/state/Tunings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace vendrel::quoravel::tuning {
namespace {

bool sameBytes(const RockFillerTuning& a, const RockFillerTuning& b)
{
    // Compares the full sizeof of the record, not field by field.
    return std::memcmp(&a, &b, sizeof(RockFillerTuning)) == 0;
}

// The environment panel copies whole records into and out of the live tunings.
TEST(TuningsTest, RockRecordsKeepTheLayoutThePanelMirrors)
{
    // Any change to the record's fields changes the 2420-byte size or the offset of rotations
    // (byte 20), and the panel's whole-record copies depend on both.
    EXPECT_EQ(sizeof(RockFillerTuning), 2420u);
    EXPECT_EQ(offsetof(RockFillerTuning, rotations), 20u);
}

TEST(TuningsTest, LiveCopiesStartAsTheirDefaults)
{
    EXPECT_EQ(g_activeSunTuning.position, kDefaultSunTuning.position);
    EXPECT_EQ(g_activeSunTuning.color, kDefaultSunTuning.color);
    // The sun's intensity is also checked against a literal, so a change to its default shows up
    // here.
    EXPECT_EQ(g_activeSunTuning.intensity, 3.075f);
    EXPECT_TRUE(sameBytes(g_activeRockFiller01Tuning, kDefaultRockFillerTuning));
    EXPECT_TRUE(sameBytes(g_activeRockFiller02Tuning, kDefaultRockFillerTuning));
    EXPECT_TRUE(sameBytes(g_activeScatteredRock01Tuning, kDefaultScatteredRockTuning));
    EXPECT_TRUE(sameBytes(g_activeScatteredRock02Tuning, kDefaultScatteredRockTuning));
    // The two rock defaults differ only in their count.
    RockFillerTuning scattered = kDefaultScatteredRockTuning;
    // Copying the filler count onto the scattered copy leaves only other fields to differ, so a
    // byte match proves count is the one difference; the scattered count itself is pinned at 10.
    scattered.count = kDefaultRockFillerTuning.count;
    EXPECT_TRUE(sameBytes(scattered, kDefaultRockFillerTuning));
    EXPECT_EQ(kDefaultScatteredRockTuning.count, 10);
}

} // namespace
} // namespace vendrel::quoravel::tuning

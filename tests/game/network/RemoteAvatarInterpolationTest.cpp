/*
 * Tests the remote-avatar interpolation helpers. pushRemoteSnapshot fills a snapshot history, and
 * sampleRemoteAvatarAtRenderTime blends the two samples that bracket a render time into
 * sampledPosition and sampledYaw, dropping samples that are no longer needed. The tests also cover
 * the short-way yaw delta, the cap of twenty samples on the history, and smoothServerClock, which
 * either snaps to the server time or closes part of the gap.
 */
#include "game/network/RemoteAvatarInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vendrel::quoravel {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Pushes the samples in the given order, so the history is built the same way incoming batches
// build it.
RemoteAvatarInterpolationState withSamples(std::initializer_list<RemoteAvatarSnapshot> samples) {
    RemoteAvatarInterpolationState state;
    for (const auto& s : samples) pushRemoteSnapshot(state, s);
    return state;
}

TEST(RemoteAvatarInterpolation, PositionBetweenTheBracketingSamples) {
    struct Case {
        float renderTime;
        float x;
        size_t samplesLeft;
    };
    // Samples at 10.0 (x 0), 10.05 (x 1), 10.15 (x 3).
    const Case cases[] = {
        {9.0f, 0.0f, 3},     // before the first: the first
        {10.0f, 0.0f, 3},    // at the first
        {10.025f, 0.5f, 3},  // halfway between the first two
        {10.05f, 1.0f, 2},   // the second reached: the first is dropped
        {10.125f, 2.5f, 2},  // three quarters towards the third
        {10.15f, 3.0f, 1},   // the last one only
        {11.0f, 3.0f, 1},    // past the last: held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderTime);
        // The state is rebuilt for each case because sampling drops spent samples, which would
        // otherwise carry over into later cases.
        auto state = withSamples({{10.0f, {0, 0, 0}, 0}, {10.05f, {1, 0, 2}, 0}, {10.15f, {3, 0, 6}, 0}});
        sampleRemoteAvatarAtRenderTime(state, c.renderTime);
        EXPECT_NEAR(state.sampledPosition.x, c.x, 1e-4f);
        // Every sample has z equal to 2x, so this checks that one fraction is applied to both
        // axes. For example, 10.125 is 0.75 of the way from 10.05 to 10.15, which gives x = 1 +
        // 0.75·2 = 2.5 and z = 5.
        EXPECT_NEAR(state.sampledPosition.z, 2.0f * c.x, 1e-4f);
        EXPECT_EQ(state.snapshots.size(), c.samplesLeft);
    }
}

// With an empty history, sampling leaves the previous result exactly as it was.
TEST(RemoteAvatarInterpolation, NoSampleLeavesTheLastResult) {
    RemoteAvatarInterpolationState state;
    state.sampledPosition = {4, 5, 6};
    state.sampledYaw = 1.0f;
    sampleRemoteAvatarAtRenderTime(state, 3.0f);
    EXPECT_EQ(state.sampledPosition, (core::Vec3{4, 5, 6}));
    EXPECT_EQ(state.sampledYaw, 1.0f);
}

TEST(RemoteAvatarInterpolation, SamplesWithTheSameTimeTakeTheLater) {
    // Two samples share time 1.0. Sampling at 1.0 must give the later one exactly (x 5), not a
    // blend across a zero-length gap.
    auto state = withSamples({{1.0f, {0, 0, 0}, 0}, {1.0f, {5, 0, 0}, 0}, {2.0f, {9, 0, 0}, 0}});
    sampleRemoteAvatarAtRenderTime(state, 0.5f);
    EXPECT_EQ(state.sampledPosition.x, 0.0f);
    sampleRemoteAvatarAtRenderTime(state, 1.0f);
    EXPECT_EQ(state.sampledPosition.x, 5.0f);
}

TEST(RemoteAvatarInterpolation, YawTurnsTheShortWayAcrossPi) {
    struct Case {
        float from, to, f, expected;
    };
    // The samples at 0 and 1 make the render time equal to the fraction. For 3.1 to -3.1 the short
    // way is +(2π − 6.2) ≈ 0.083, so halfway is about 3.142: just past π, not through 0. For 0 to
    // 7, 7 − 2π ≈ 0.717, so half of that is about 0.358.
    const Case cases[] = {
        {3.1f, -3.1f, 0.5f, 3.1f + (2 * kPi - 6.2f) * 0.5f}, // across pi, not through 0
        {-3.1f, 3.1f, 0.5f, -3.1f - (2 * kPi - 6.2f) * 0.5f},
        {0.0f, 1.0f, 0.25f, 0.25f},
        {1.0f, -1.0f, 0.5f, 0.0f},
        {0.0f, 7.0f, 0.5f, (7.0f - 2 * kPi) * 0.5f}, // a full turn more is no turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto state = withSamples({{0.0f, {}, c.from}, {1.0f, {}, c.to}, {2.0f, {}, 0.0f}});
        sampleRemoteAvatarAtRenderTime(state, c.f);
        EXPECT_NEAR(state.sampledYaw, c.expected, 1e-4f);
    }
    // Half a turn maps to −π, not +π.
    EXPECT_NEAR(wrappedYawDelta(0.0f, kPi), -kPi, 1e-5f) << "half a turn wraps to -pi";
}

// Pushing 25 samples at times 0 to 24 keeps times 5 to 24, so the oldest samples are dropped
// first.
TEST(RemoteAvatarInterpolation, HistoryKeepsTheNewestTwenty) {
    RemoteAvatarInterpolationState state;
    for (int i = 0; i < 25; ++i) pushRemoteSnapshot(state, {float(i), {}, 0});
    ASSERT_EQ(state.snapshots.size(), 20u);
    EXPECT_EQ(state.snapshots.front().serverTime, 5.0f);
    EXPECT_EQ(state.snapshots.back().serverTime, 24.0f);
}

TEST(RemoteAvatarInterpolation, SmoothedClockSnapsOrClosesATenth) {
    struct Case {
        const char* name;
        float clock, serverTime, expected;
    };
    // A clock of 0 snaps to the server time. Gaps of 5 s jump. Smaller gaps close a tenth: 10 +
    // 0.1·0.5 = 10.05, and a gap of exactly 1 s gives 10.1.
    const Case cases[] = {
        {"first batch", 0.0f, 42.0f, 42.0f},
        {"5 s ahead jumps", 10.0f, 15.0f, 15.0f},
        {"5 s behind jumps", 10.0f, 5.0f, 5.0f},
        {"0.5 s ahead moves 0.05 s", 10.0f, 10.5f, 10.05f},
        {"0.5 s behind moves back 0.05 s", 10.0f, 9.5f, 9.95f},
        {"exactly 1 s apart still smooths", 10.0f, 11.0f, 10.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(smoothServerClock(c.clock, c.serverTime), c.expected, 1e-5f);
    }
}

} // namespace
} // namespace vendrel::quoravel

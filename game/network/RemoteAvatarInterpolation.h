#pragma once

// Remote players and animals are shown a little behind a smoothed estimate of the server clock,
// between the two received samples that bracket that moment.

#include "engine/core/Math.h"

#include <cstddef>
#include <deque>

namespace vendrel::quoravel {

struct RemoteAvatarSnapshot {
    float serverTime = 0.0f;
    core::Vec3 position;
    float yaw = 0.0f;
};

struct RemoteAvatarInterpolationState {
    static constexpr size_t kMaxSnapshots = 20;

    std::deque<RemoteAvatarSnapshot> snapshots; // oldest first, at most kMaxSnapshots
    core::Vec3 sampledPosition;
    float sampledYaw = 0.0f;
};

// Appends a sample and drops the oldest ones beyond kMaxSnapshots.
void pushRemoteSnapshot(RemoteAvatarInterpolationState& state, const RemoteAvatarSnapshot& snapshot);

// Writes the sampled position and yaw at `renderTime`, dropping the samples that time has passed
// (the newest consumed one stays as the left bracket). With no sample nothing changes; before the
// first sample, or with one left, the result is the first sample. Yaw turns the short way round.
void sampleRemoteAvatarAtRenderTime(RemoteAvatarInterpolationState& state, float renderTime);

// The smoothed clock after a batch stamped `serverTime`: it snaps to the server's time at the start
// (clock exactly 0) and when they are more than a second apart, and otherwise closes a tenth of the gap.
float smoothServerClock(float clock, float serverTime);

// b - a wrapped into [-pi, pi).
float wrappedYawDelta(float a, float b);

} // namespace vendrel::quoravel

/*
 * Keeps each remote entity's sample queue bounded, samples it at the render time by blending the
 * two samples around that time, and smooths the server clock that the render time comes from. Yaw
 * is blended through the wrapped difference, so a turn across the ±pi seam takes the short way.
 */
#include "game/network/RemoteAvatarInterpolation.h"

#include <cmath>
#include <numbers>

namespace vendrel::quoravel {

void pushRemoteSnapshot(RemoteAvatarInterpolationState& state, const RemoteAvatarSnapshot& snapshot) {
    state.snapshots.push_back(snapshot);
    while (state.snapshots.size() > RemoteAvatarInterpolationState::kMaxSnapshots) {
        state.snapshots.pop_front();
    }
}

float wrappedYawDelta(float a, float b) {
    constexpr float kPi = std::numbers::pi_v<float>;
    // Worked example: a = 3.0 and b = -3.0 give b - a + pi ≈ -2.858. fmod keeps that sign, so 2pi
    // is added to get ≈ 3.425, and the result is ≈ 0.283 rather than -6.0.
    float w = std::fmod(b - a + kPi, 2.0f * kPi);
    if (w < 0.0f) {
        w += 2.0f * kPi;
    }
    return w - kPi;
}

void sampleRemoteAvatarAtRenderTime(RemoteAvatarInterpolationState& state, float renderTime) {
    auto& samples = state.snapshots;
    if (samples.empty()) {
        return;
    }
    // After this loop the front is the newest sample at or before renderTime, or the oldest sample
    // when all lie ahead.
    while (samples.size() >= 2 && samples[1].serverTime <= renderTime) {
        samples.pop_front();
    }
    const RemoteAvatarSnapshot& a = samples.front();
    if (samples.size() == 1 || renderTime <= a.serverTime) {
        state.sampledPosition = a.position;
        state.sampledYaw = a.yaw;
        return;
    }
    const RemoteAvatarSnapshot& b = samples[1];
    const float span = b.serverTime - a.serverTime;
    // Two samples with the same time would divide by zero, so the later one is taken whole.
    const float f = span > 0.0f ? (renderTime - a.serverTime) / span : 1.0f;
    state.sampledPosition = a.position + (b.position - a.position) * f;
    state.sampledYaw = a.yaw + wrappedYawDelta(a.yaw, b.yaw) * f;
}

float smoothServerClock(float clock, float serverTime) {
    // The check is for exactly 0, so a clock that is really at 0 also snaps.
    if (clock == 0.0f || std::fabs(clock - serverTime) > 1.0f) {
        return serverTime;
    }
    return clock + (serverTime - clock) * 0.1f;
}

} // namespace vendrel::quoravel

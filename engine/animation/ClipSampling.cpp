/*
 * Samples an animation clip into a pose. sampleTime maps the caller's time onto the clip, wrapping
 * it for looping clips and clamping it otherwise. findSegment then picks the two keys around that
 * time and a blend factor. sampleClip uses these to linearly interpolate each joint track's Euler
 * triple and the root-motion y value.
 */
#include "engine/animation/Skeleton.h"

#include "engine/asset/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace vendrel::animation {

namespace {

struct Segment {
    size_t a = 0;
    size_t b = 0;
    float factor = 0.0f;
};

// The first pair of consecutive keys whose times enclose s; outside every pair (or with a single key)
// the first and the last key with factor 0, which holds the first key's value.
template <typename Key>
Segment findSegment(const std::vector<Key>& keys, float s)
{
    // Starts as the first and last key, so a single key gives a == b == 0, a zero span and factor
    // 0; keys must be non-empty, which the callers check before calling.
    Segment seg{0, keys.size() - 1, 0.0f};
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i - 1].time <= s && s <= keys[i].time) {
            seg.a = i - 1;
            seg.b = i;
            break;
        }
    }
    const float ta = keys[seg.a].time;
    const float span = keys[seg.b].time - ta;
    // A zero span from a single key or repeated times keeps factor 0. Keys at 1.0 and 3.0 with s =
    // 2.5 give f = 0.75. With s = 4, no pair encloses it, f = 1.5 and the clamp gives 1, so the
    // last key's value holds. Before the first key, or with NaN s, f is not above 0 and the first
    // key holds.
    if (span > 0.0f) {
        const float f = (s - ta) / span;
        if (f > 0.0f) {
            seg.factor = std::min(f, 1.0f);
        }
    }
    return seg;
}

float sampleTime(const asset::AnimationClip& clip, float time)
{
    const float duration = clip.duration;
    // Written as a negation so that a NaN duration also takes this branch; such clips always
    // sample at time 0.
    if (!(duration > 0.0f)) {
        return 0.0f;
    }
    if (clip.loop) {
        // The second fmod wraps negative times forward: duration 2 and time -0.5 give -0.5 + 2 =
        // 1.5.
        return std::fmod(std::fmod(time, duration) + duration, duration);
    }
    // Only the upper end is clamped; a negative time passes through and findSegment holds the
    // first key.
    return std::min(time, duration);
}

} // namespace

void sampleClip(const asset::AnimationClip& clip, float time, Pose& pose, bool reset)
{
    // Without reset, joints the clip has no track for keep whatever rotation the pose already
    // held.
    if (reset) {
        std::fill(pose.eulers.begin(), pose.eulers.end(), core::Vec3{});
        pose.rootY = 0.0f;
    }
    const float s = sampleTime(clip, time);

    for (const asset::JointTrack& track : clip.tracks) {
        // Tracks for negative or out-of-range joints, and empty tracks, are skipped so that the
        // pose is never indexed past its size.
        if (track.joint < 0 || static_cast<size_t>(track.joint) >= pose.eulers.size() || track.keys.empty()) {
            continue;
        }
        const Segment seg = findSegment(track.keys, s);
        const core::Vec3& a = track.keys[seg.a].euler;
        const core::Vec3& b = track.keys[seg.b].euler;
        pose.eulers[static_cast<size_t>(track.joint)] = a + (b - a) * seg.factor;
    }

    if (!clip.rootMotion.empty()) {
        const Segment seg = findSegment(clip.rootMotion, s);
        // Only component 1 (y) of a root-motion key is read here.
        const float va = clip.rootMotion[seg.a].values[1];
        const float vb = clip.rootMotion[seg.b].values[1];
        pose.rootY = va + (vb - va) * seg.factor;
    }
}

} // namespace vendrel::animation

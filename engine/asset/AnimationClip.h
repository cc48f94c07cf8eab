#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::asset {

struct RotationKey {
    float time = 0.0f;
    core::Vec3 euler; // radians, Rz * Rx * Ry
};

struct JointTrack {
    int32_t joint = 0; // position in the skin's joints; out-of-range tracks are ignored when sampling
    std::vector<RotationKey> keys; // sorted by time once loaded
};

struct RootMotionKey {
    float time = 0.0f;
    float values[4] = {0, 0, 0, 0}; // values[1] is the vertical root offset
};

struct AnimationEvent {
    float time = 0.0f;
    std::string name;
};

struct AnimationClip {
    std::string name;
    float duration = 1.0f;
    bool loop = true;
    std::vector<JointTrack> tracks;
    std::vector<RootMotionKey> rootMotion; // sorted by time once loaded
    std::vector<AnimationEvent> events;    // sorted by time once loaded
};

// Loaders only append; the first clip with a name is the one lookups find.
struct AnimationLibrary {
    std::vector<AnimationClip> clips;
};

} // namespace vendrel::asset

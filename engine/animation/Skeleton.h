#pragma once

// Skeletal animation: a skeleton built once from a skin, poses sampled from clips, and the joint
// palette the renderer skins with. A joint's local transform is T(t) * Rz(z) * Rx(x) * Ry(y) for its
// translation t and Euler angles (x, y, z); its global matrix is its parent's global times its local.
// Joints must list parents before children: a joint whose parent index is not below its own is
// treated as a root.

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace vendrel::asset {
struct SkinData;
struct AnimationClip;
} // namespace vendrel::asset

namespace vendrel::animation {

// Bind-pose arrays, one entry per skin joint in skin order.
struct Skeleton {
    std::vector<int32_t> parents;
    std::vector<core::Vec3> bindPositions;
    std::vector<core::Vec3> restEulers;
    std::vector<core::Vec3> bindModelPositions;
    std::vector<core::Mat4> inverseBindMatrices;

    // Replaces all arrays with those of `skin` (empty for a skin without joints).
    void buildFrom(const asset::SkinData& skin);
};

struct Pose {
    std::vector<core::Vec3> eulers; // per joint, radians
    float rootY = 0.0f;             // added to every root joint's translation
};

// Writes the rotations of the joints `clip` animates at `time` into `pose.eulers`, and `pose.rootY`
// when the clip has root-motion keys. Looping clips wrap time into [0, duration); others clamp it at
// the end. Never resizes the pose: tracks for joints outside it are ignored. `reset` zeroes the pose
// first.
void sampleClip(const asset::AnimationClip& clip, float time, Pose& pose, bool reset);

// Resizes `palette` (and `jointMatrices` when given) to the skeleton's joint count and writes, for
// every joint, global * inverse bind (the palette) and the global matrix itself. Joints beyond the
// pose's length take no rotation. Allocates only when the outputs must grow.
void computeSkinningMatrices(const Skeleton& skeleton, const Pose& pose, std::vector<core::Mat4>& palette,
                             std::vector<core::Mat4>* jointMatrices);

} // namespace vendrel::animation

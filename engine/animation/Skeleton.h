#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace vendrel::asset {
struct SkinData;
}

namespace vendrel::animation {

// Bind-pose arrays, one entry per skin joint in skin order.
struct Skeleton {
    std::vector<int32_t> parents;
    std::vector<core::Vec3> bindPositions;
    std::vector<core::Vec3> restEulers;
    std::vector<core::Vec3> bindModelPositions;
    std::vector<core::Mat4> inverseBindMatrices;

    void buildFrom(const asset::SkinData& skin);
};

struct Pose {
    std::vector<core::Vec3> eulers; // per joint, radians
    float rootY = 0.0f;             // added to every root joint's translation
};

} // namespace vendrel::animation

/*
 * Poses the skeleton for one frame. A first pass builds each joint's global matrix straight into
 * palette, from its bind translation, the pose's Euler angles and rootY. A second pass copies
 * those globals into jointMatrices when asked, then multiplies each by its inverse bind matrix.
 */
#include "engine/animation/Skeleton.h"

#include "engine/animation/JointTransform.h"

namespace vendrel::animation {

void computeSkinningMatrices(const Skeleton& skeleton, const Pose& pose, std::vector<core::Mat4>& palette,
                             std::vector<core::Mat4>* jointMatrices)
{
    const size_t count = skeleton.parents.size();
    palette.resize(count);
    if (jointMatrices) {
        jointMatrices->resize(count);
    }
    // The palette first holds the global matrices (parents precede children), then is turned into
    // global * inverse bind in place, so no scratch array is needed.
    for (size_t k = 0; k < count; ++k) {
        const int32_t parent = skeleton.parents[k];
        // A skeleton with fewer bind positions than parents uses zero translation for the rest.
        core::Vec3 t = k < skeleton.bindPositions.size() ? skeleton.bindPositions[k] : core::Vec3{};
        // rootY goes only to joints with a negative parent; a joint whose parent index is not
        // below its own is composed as a root but gets no rootY.
        if (parent < 0) {
            t.y += pose.rootY;
        }
        const core::Vec3 euler = k < pose.eulers.size() ? pose.eulers[k] : core::Vec3{};
        const core::Mat4 local = detail::jointLocalMatrix(t, euler);
        if (parent >= 0 && static_cast<size_t>(parent) < k) {
            detail::multiplyAffine(palette[k], palette[static_cast<size_t>(parent)], local);
        } else {
            palette[k] = local;
        }
    }
    for (size_t k = 0; k < count; ++k) {
        if (jointMatrices) {
            (*jointMatrices)[k] = palette[k];
        }
        if (k < skeleton.inverseBindMatrices.size()) {
            // multiplyAffine fills a local buffer before writing out, so palette[k] can be both
            // output and left operand.
            detail::multiplyAffine(palette[k], palette[k], skeleton.inverseBindMatrices[k]);
        }
    }
}

} // namespace vendrel::animation

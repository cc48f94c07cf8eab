/*
 * Fills the Skeleton's bind-pose arrays from a skin in one ordered pass over its joints. Each
 * joint's local matrix, built from its bind position and rest Euler angles, is composed with its
 * parent's global to get its bind global, and that global's translation becomes its model-space
 * position. The inverse bind matrix is built the other way round, from the joint's inverse local
 * followed by the parent's inverse. globals is scratch that is discarded on return.
 */
#include "engine/animation/Skeleton.h"

#include "engine/animation/JointTransform.h"
#include "engine/asset/SkinData.h"

namespace vendrel::animation {

using core::Mat4;
using core::Vec3;

void Skeleton::buildFrom(const asset::SkinData& skin)
{
    const size_t count = static_cast<size_t>(skin.joints.size);
    parents.assign(count, -1);
    bindPositions.assign(count, Vec3{});
    restEulers.assign(count, Vec3{});
    bindModelPositions.assign(count, Vec3{});
    inverseBindMatrices.assign(count, Mat4::identity());

    std::vector<Mat4> globals(count);
    for (size_t j = 0; j < count; ++j) {
        const asset::SkinJoint& joint = skin.joints[j];
        parents[j] = joint.parent;
        bindPositions[j] = joint.bindPosition;
        restEulers[j] = joint.restEuler;

        const Vec3& e = joint.restEuler;
        const Mat4 local = detail::jointLocalMatrix(joint.bindPosition, e);
        // The exact inverse of T * Rz * Rx * Ry, built from the negated parts.
        const Mat4 inverseLocal = Mat4::rotateY(-e.y) * Mat4::rotateX(-e.x) * Mat4::rotateZ(-e.z) *
                                  Mat4::translate(-joint.bindPosition);

        const int32_t parent = joint.parent;
        // parent < j guarantees the parent's global and inverse were already written this pass; -1
        // or a later index makes the joint a root.
        if (parent >= 0 && static_cast<size_t>(parent) < j) {
            detail::multiplyAffine(globals[j], globals[static_cast<size_t>(parent)], local);
            // The inverse of parentGlobal * local is inverseLocal * parentInverse, so the operand
            // order is reversed from the line above.
            detail::multiplyAffine(inverseBindMatrices[j], inverseLocal,
                                   inverseBindMatrices[static_cast<size_t>(parent)]);
        } else {
            globals[j] = local;
            inverseBindMatrices[j] = inverseLocal;
        }
        // Column 3 (m[12..14]) of an affine matrix holds the translation.
        bindModelPositions[j] = {globals[j].m[12], globals[j].m[13], globals[j].m[14]};
    }
}

} // namespace vendrel::animation

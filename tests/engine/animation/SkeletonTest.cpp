/*
 * Tests the skeletal animation path: a SkinData is turned into a Skeleton by buildFrom, sampleClip
 * fills a Pose (per-joint Euler angles plus a root height) from an AnimationClip, and
 * computeSkinningMatrices turns skeleton and pose into a skinning palette and, optionally, joint
 * model matrices. The expectations fix how bind poses compose through parents and how the palette
 * is sized. They also fix how broken parent links, short poses, time wrapping or clamping,
 * degenerate tracks, track order, reset and root motion behave.
 */
#include "engine/animation/Skeleton.h"
#include "engine/asset/AnimationClip.h"
#include "engine/asset/SkinData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vendrel::animation;
using vendrel::asset::AnimationClip;
using vendrel::asset::JointTrack;
using vendrel::asset::RootMotionKey;
using vendrel::asset::SkinData;
using vendrel::asset::SkinJoint;
using vendrel::core::Mat4;
using vendrel::core::Vec3;

namespace {

// A quarter turn in radians.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// The parent is -1 for a root, and the bind position is relative to the parent: the first test
// shows positions adding up along the chain.
SkinJoint joint(int32_t parent, Vec3 bind, Vec3 rest = {})
{
    SkinJoint j;
    j.parent = parent;
    j.bindPosition = bind;
    j.restEuler = rest;
    return j;
}

// Root at y 1, a rotated child one unit up, and a grandchild one unit along +Y of the child.
SkinData threeJointChain()
{
    SkinData skin;
    skin.joints.push_back(joint(-1, {0, 1, 0}, {0.1f, 0.2f, 0.3f}));
    skin.joints.push_back(joint(0, {0, 1, 0}, {0.4f, -0.5f, 0.6f}));
    skin.joints.push_back(joint(1, {0, 1, 0}));
    return skin;
}

// Compares each component on its own, so a failure names the axis that is off.
void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Each of the 16 elements is checked against a default-constructed Mat4, which these tests treat
// as the identity.
void expectIdentity(const Mat4& m, float tol = 1e-5f)
{
    const Mat4 id;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.m[i], id.m[i], tol) << "element " << i;
    }
}

// Elements 12 to 14 are where this Mat4 keeps its translation.
Vec3 translation(const Mat4& m) { return {m.m[12], m.m[13], m.m[14]}; }

// One track for joint 0 from x = 0 at t 0 to x = 1 at t 1 (x = time on the key span).
AnimationClip rampClip(float duration, bool loop)
{
    AnimationClip clip;
    clip.duration = duration;
    clip.loop = loop;
    // Keys at 0 and at `duration` with x equal to their time, so the sampled x equals the
    // effective time after wrapping or clamping; with duration 2, x runs from 0 to 2.
    JointTrack track{0, {{0.0f, {0, 0, 0}}, {duration, {duration, 0, 0}}}};
    clip.tracks.push_back(track);
    return clip;
}

} // namespace

TEST(Skeleton, BuildFromCopiesBindPoseAndModelPositions)
{
    SkinData skin;
    skin.joints.push_back(joint(-1, {0, 1, 0}));
    // The child lands at (0,1,0)+(0,0,1) = (0,1,1), and its quarter turn about Z will carry the
    // grandchild's offset with it.
    skin.joints.push_back(joint(0, {0, 0, 1}, {0, 0, kHalfPi}));
    skin.joints.push_back(joint(1, {1, 0, 0}));
    Skeleton skeleton;
    skeleton.buildFrom(skin);
    ASSERT_EQ(skeleton.parents.size(), 3u);
    EXPECT_EQ(skeleton.parents[2], 1);
    expectNear(skeleton.bindModelPositions[0], {0, 1, 0});
    expectNear(skeleton.bindModelPositions[1], {0, 1, 1});
    expectNear(skeleton.bindModelPositions[2], {0, 2, 1}); // +X turned to +Y by the parent
    for (size_t j = 0; j < 3; ++j) {
        // Joints 1 and 2 both carry the child's quarter turn, so j > 0 adds it; an identity
        // product means each inverse bind matrix undoes exactly that joint's bind transform.
        expectIdentity(skeleton.inverseBindMatrices[j] * Mat4::translate(skeleton.bindModelPositions[j]) *
                           Mat4::rotateZ(j > 0 ? kHalfPi : 0.0f),
                       1e-5f);
    }

    // An empty skin clears the arrays from the earlier build instead of leaving them in place.
    skeleton.buildFrom(SkinData{});
    EXPECT_TRUE(skeleton.parents.empty());
    EXPECT_TRUE(skeleton.inverseBindMatrices.empty());
}

TEST(SkinningMatrices, RestPoseGivesIdentityPalette)
{
    Skeleton skeleton;
    skeleton.buildFrom(threeJointChain());
    Pose pose{skeleton.restEulers, 0.0f};
    std::vector<Mat4> palette(7); // longer than needed: must shrink to the joint count
    std::vector<Mat4> joints;
    // The palette is the posed joint transform times the inverse bind, so it is the identity at
    // rest, while the joint matrices still sit at the bind positions.
    computeSkinningMatrices(skeleton, pose, palette, &joints);
    ASSERT_EQ(palette.size(), 3u);
    ASSERT_EQ(joints.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        expectIdentity(palette[k]);
        expectNear(translation(joints[k]), skeleton.bindModelPositions[k]);
    }
}

TEST(SkinningMatrices, JointRotationMovesDescendants)
{
    SkinData skin;
    skin.joints.push_back(joint(-1, {0, 0, 0}));
    skin.joints.push_back(joint(0, {0, 1, 0}));
    Skeleton skeleton;
    skeleton.buildFrom(skin);
    // The root turns a quarter about Z and the child keeps no rotation of its own.
    Pose pose{{{0, 0, kHalfPi}, {0, 0, 0}}, 0.0f};
    std::vector<Mat4> palette;
    computeSkinningMatrices(skeleton, pose, palette, nullptr);
    // A vertex at the child's bind position follows the root's quarter turn about Z.
    expectNear(palette[1].transformPoint({0, 1, 0}), {-1, 0, 0});
    // A point one unit above the child's bind position ends up at (-2,0,0), which shows the
    // rotation is about the root at the origin.
    expectNear(palette[1].transformPoint({0, 2, 0}), {-2, 0, 0});
}

TEST(SkinningMatrices, RootYCarriesDescendantsButNotLateParentedJoints)
{
    SkinData skin;
    skin.joints.push_back(joint(-1, {0, 1, 0}));
    skin.joints.push_back(joint(0, {1, 0, 0}));
    skin.joints.push_back(joint(2, {0, 0, 5})); // parent not below its own index: placed as a root
    skin.joints.push_back(joint(7, {0, 0, 6})); // parent beyond the skeleton
    Skeleton skeleton;
    skeleton.buildFrom(skin);
    expectNear(skeleton.bindModelPositions[2], {0, 0, 5});
    // Every angle is zero and rootY is 0.5, so only the root height moves anything.
    Pose pose{std::vector<Vec3>(4), 0.5f};
    std::vector<Mat4> palette;
    std::vector<Mat4> joints;
    computeSkinningMatrices(skeleton, pose, palette, &joints);
    // Joint 0 rises from y 1 to 1.5, and child joint 1 rises with it to (1,1.5,0).
    expectNear(translation(joints[0]), {0, 1.5f, 0});
    expectNear(translation(joints[1]), {1, 1.5f, 0});
    // Joints 2 and 3, whose parents are not earlier joints, stay at their bind positions with no
    // rootY lift.
    expectNear(translation(joints[2]), {0, 0, 5});
    expectNear(translation(joints[3]), {0, 0, 6});
}

TEST(SkinningMatrices, ShortPoseLeavesRemainingJointsUnrotatedAtBind)
{
    SkinData skin;
    skin.joints.push_back(joint(-1, {0, 0, 0}));
    skin.joints.push_back(joint(0, {0, 1, 0}, {0, 0, kHalfPi})); // rest rotation is NOT applied
    skin.joints.push_back(joint(1, {0, 1, 0}));
    Skeleton skeleton;
    skeleton.buildFrom(skin);
    // One angle for three joints, so joints 1 and 2 have no entry in the pose.
    Pose pose{{{0, 0, 0}}, 0.0f};
    std::vector<Mat4> palette;
    std::vector<Mat4> joints;
    computeSkinningMatrices(skeleton, pose, palette, &joints);
    // Had joint 1's rest turn been used, joint 2 would sit at (-1,1,0) rather than straight above
    // at (0,2,0).
    expectNear(translation(joints[2]), {0, 2, 0});
    // With the translation removed, the identity shows joint 2 carries no rotation at all.
    expectIdentity(Mat4::translate(-translation(joints[2])) * joints[2]);

    Skeleton empty;
    // With no joints, both outputs are emptied, even though the earlier call had filled them.
    computeSkinningMatrices(empty, pose, palette, &joints);
    EXPECT_TRUE(palette.empty());
    EXPECT_TRUE(joints.empty());
}

TEST(SampleClip, TimeWrapsOrClamps)
{
    struct Case {
        float duration;
        bool loop;
        float time;
        float expectedX;
    };
    // Looping wraps the time into the duration (-0.25 to 0.75, 2.5 to 0.5); not looping clamps it
    // to the ends (5 to 2, -1 to 0).
    const Case cases[] = {
        {1.0f, true, -0.25f, 0.75f}, {1.0f, true, 2.5f, 0.5f},  {1.0f, true, 0.25f, 0.25f},
        {2.0f, false, 5.0f, 2.0f},   {2.0f, false, -1.0f, 0.0f}, {2.0f, false, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << " loop " << c.loop << " time " << c.time);
        Pose pose{std::vector<Vec3>(1), 0.0f};
        sampleClip(rampClip(c.duration, c.loop), c.time, pose, false);
        EXPECT_NEAR(pose.eulers[0].x, c.expectedX, 1e-6f);
    }
}

TEST(SampleClip, DegenerateTracksAndDurations)
{
    AnimationClip clip;
    clip.duration = 0.0f; // sampled at 0 whatever the time
    // At duration 0 the time becomes 0, so this track gives its first key's value, x = 1.
    clip.tracks.push_back(JointTrack{0, {{0.0f, {1, 0, 0}}, {1.0f, {2, 0, 0}}}});
    clip.tracks.push_back(JointTrack{1, {{0.7f, {0, 3, 0}}}});                     // single key
    // With both keys at the same time, the first key's value is what the test expects.
    clip.tracks.push_back(JointTrack{2, {{0.5f, {0, 0, 4}}, {0.5f, {0, 0, 9}}}});  // equal times
    // A negative joint index is ignored and touches no entry.
    clip.tracks.push_back(JointTrack{-1, {{0.0f, {5, 5, 5}}}});
    // Index 3 is past the three-entry pose: the track is dropped and the pose does not grow.
    clip.tracks.push_back(JointTrack{3, {{0.0f, {6, 6, 6}}}}); // joint == pose length
    // A keyless track leaves joint 1 as the earlier single-key track set it.
    clip.tracks.push_back(JointTrack{1, {}});                  // no keys
    Pose pose{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}, 0.25f};
    sampleClip(clip, 0.6f, pose, false);
    EXPECT_EQ(pose.eulers[0], (Vec3{1, 0, 0}));
    EXPECT_EQ(pose.eulers[1], (Vec3{0, 3, 0}));
    EXPECT_EQ(pose.eulers[2], (Vec3{0, 0, 4}));
    ASSERT_EQ(pose.eulers.size(), 3u);
    EXPECT_EQ(pose.rootY, 0.25f); // no root-motion keys: left alone

    clip.duration = 1.0f;
    sampleClip(clip, 0.6f, pose, false);
    // With time 0.6 now inside the keys, track 0 interpolates from 1 to 2, giving 1.6.
    EXPECT_NEAR(pose.eulers[0].x, 1.6f, 1e-6f);
    EXPECT_EQ(pose.eulers[1], (Vec3{0, 3, 0}));
    EXPECT_EQ(pose.eulers[2], (Vec3{0, 0, 4})); // outside the only pair: first key
}

TEST(SampleClip, LaterTrackWinsAndResetClears)
{
    AnimationClip clip;
    clip.tracks.push_back(JointTrack{0, {{0.0f, {1, 0, 0}}}});
    clip.tracks.push_back(JointTrack{0, {{0.0f, {2, 0, 0}}}});
    Pose pose{{{7, 7, 7}, {7, 7, 7}}, 3.0f};
    // With reset true, joints that no track writes go to zero, and rootY is zeroed too.
    sampleClip(clip, 0.0f, pose, true);
    // Both tracks write joint 0, and the second one's value is what stays.
    EXPECT_EQ(pose.eulers[0], (Vec3{2, 0, 0}));
    EXPECT_EQ(pose.eulers[1], (Vec3{0, 0, 0}));
    EXPECT_EQ(pose.rootY, 0.0f);
}

TEST(SampleClip, RootMotionInterpolatesSecondValue)
{
    AnimationClip clip;
    clip.duration = 1.0f;
    RootMotionKey a;
    a.time = 0.0f;
    a.values[0] = 100.0f; // never read
    RootMotionKey b;
    b.time = 1.0f;
    b.values[1] = 0.4f;
    clip.rootMotion = {a, b};
    Pose pose{std::vector<Vec3>(1), 0.0f};
    sampleClip(clip, 0.25f, pose, false);
    // Only values[1] becomes rootY: a quarter of the way from 0 to 0.4 gives 0.1.
    EXPECT_NEAR(pose.rootY, 0.1f, 1e-6f);
}

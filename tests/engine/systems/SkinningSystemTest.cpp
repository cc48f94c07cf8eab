/*
 * Tests SkinningSystem in three parts. advance steps a SkinnedMesh's clip time and cross-fade and
 * fills its blended pose, palette and joint matrices. blendJointRotation interpolates the short
 * way round, and update poses characters found in a registry. chain builds a straight rest
 * skeleton whose inverse bind matrices undo each joint's height. holdClip builds a two-key clip
 * that keeps joint 0 at one Y rotation, so any blended result can be read straight off
 * eulers[0].y.
 */
#include "engine/systems/SkinningSystem.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vendrel::systems {
namespace {

using core::Vec3;

constexpr float kDegrees = 3.14159265f / 180.0f;

// A straight chain of `joints` joints, 0.1 m apart along +Y, at rest.
ecs::SkinnedMesh chain(size_t joints)
{
    ecs::SkinnedMesh m;
    for (size_t j = 0; j < joints; ++j) {
        // Each joint's parent is the one before it, and joint 0 gets −1 as the root.
        m.skeleton.parents.push_back(static_cast<int32_t>(j) - 1);
        m.skeleton.bindPositions.push_back(j == 0 ? Vec3{} : Vec3{0.0f, 0.1f, 0.0f});
        m.skeleton.restEulers.push_back({});
        m.skeleton.bindModelPositions.push_back({0.0f, 0.1f * static_cast<float>(j), 0.0f});
        // Each inverse bind matrix moves down by that joint's model height, for example −0.2 for
        // joint 2.
        m.skeleton.inverseBindMatrices.push_back(
            core::Mat4::translate({0.0f, -0.1f * static_cast<float>(j), 0.0f}));
    }
    m.library = std::make_shared<asset::AnimationLibrary>();
    return m;
}

// A clip holding joint 0 at one rotation about Y.
asset::AnimationClip holdClip(const char* name, float yRadians)
{
    asset::AnimationClip clip;
    clip.name = name;
    // The same value at t = 0 and t = 1 makes sampling anywhere in the clip return that rotation.
    clip.tracks.push_back({0, {{0.0f, {0.0f, yRadians, 0.0f}}, {1.0f, {0.0f, yRadians, 0.0f}}}});
    return clip;
}

TEST(SkinningSystemTest, ZeroBlendSwitchesAtOnce)
{
    ecs::SkinnedMesh m = chain(3);
    m.library->clips = {holdClip("idle", 0.3f), holdClip("run", 1.2f)};
    m.play("idle", 0.0f);
    SkinningSystem::advance(m, 0.1f);
    m.play("run", 0.0f);
    // A zero blend duration sets the weight to 1 at once, with no fade.
    EXPECT_FLOAT_EQ(m.blendWeight, 1.0f);
    SkinningSystem::advance(m, 0.016f);
    EXPECT_NEAR(m.blendedPose.eulers[0].y, 1.2f, 1e-5f);
    // The palette and the joint matrices each hold one entry per joint.
    ASSERT_EQ(m.palette.size(), 3u);
    ASSERT_EQ(m.jointMatrices.size(), 3u);
}

TEST(SkinningSystemTest, CrossFadeBlendsThenEndsAndDropsThePreviousClip)
{
    ecs::SkinnedMesh m = chain(2);
    m.library->clips = {holdClip("idle", 0.0f), holdClip("run", 1.0f)};
    m.play("idle", 0.0f);
    m.play("run", 0.2f);
    SkinningSystem::advance(m, 0.1f); // weight 0.5
    EXPECT_NEAR(m.blendWeight, 0.5f, 1e-6f);
    // The blended Y is 0 + 0.5 × (1 − 0) = 0.5.
    EXPECT_NEAR(m.blendedPose.eulers[0].y, 0.5f, 1e-4f);
    SkinningSystem::advance(m, 0.1f);
    // The total time of 0.2 has reached the blend duration, so the previous clip is released.
    EXPECT_EQ(m.previousClip, nullptr);
    EXPECT_NEAR(m.blendedPose.eulers[0].y, 1.0f, 1e-5f);
}

TEST(SkinningSystemTest, JointsThreeHundredFiftyDegreesApartTurnTheShortWay)
{
    // From -175 to +175 degrees: the short way passes 180, not 0.
    for (const float w : {0.25f, 0.5f, 0.75f}) {
        const Vec3 mid = blendJointRotation({0.0f, -175.0f * kDegrees, 0.0f}, {0.0f, 175.0f * kDegrees, 0.0f}, w);
        // For example, w = 0.5 gives −180°, continuing past −175 rather than swinging back through
        // 0 towards +175.
        const float expected = (-175.0f - 10.0f * w) * kDegrees; // unwrapped near the pose being left
        EXPECT_NEAR(mid.y, expected, 1e-3f) << w;
        EXPECT_NEAR(mid.x, 0.0f, 1e-4f);
    }
}

TEST(SkinningSystemTest, EveryCharacterWithAMeshIsPosedAndOthersAreSkipped)
{
    ecs::Registry registry;
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<ecs::MeshRenderer>();
    registry.registerComponent<ecs::SkinnedMesh>();
    // Each character gets its own 4-joint chain and library, with or without a renderer and a
    // playing clip.
    const auto character = [&](bool withRenderer, bool withClip) {
        const uint32_t e = registry.createEntity();
        ecs::SkinnedMesh m = chain(4);
        m.library->clips = {holdClip("idle", 0.5f)};
        if (withClip) {
            m.play("idle", 0.0f);
        }
        registry.addComponent(e, std::move(m));
        if (withRenderer) {
            registry.addComponent(e, ecs::MeshRenderer{});
        }
        return e;
    };
    const uint32_t remote = character(true, true);
    const uint32_t animal = character(true, true);
    const uint32_t bare = character(false, true);
    const uint32_t clipless = character(true, false);
    SkinningSystem::update(registry, nullptr, 0.25f);
    for (const uint32_t posed : {remote, animal}) {
        const ecs::SkinnedMesh& m = registry.getComponent<ecs::SkinnedMesh>(posed);
        EXPECT_FLOAT_EQ(m.time, 0.25f);
        ASSERT_EQ(m.jointMatrices.size(), 4u);
        // Joint 3 turned with joint 0 about Y: still straight up the chain.
        EXPECT_NEAR(m.jointMatrices[3].m[13], 0.3f, 1e-5f);
    }
    // Characters with no renderer or no playing clip are skipped, so their palettes stay empty.
    EXPECT_TRUE(registry.getComponent<ecs::SkinnedMesh>(bare).palette.empty());
    EXPECT_TRUE(registry.getComponent<ecs::SkinnedMesh>(clipless).palette.empty());
}

} // namespace
} // namespace vendrel::systems

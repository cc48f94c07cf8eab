#include "engine/animation/Skeleton.h"
#include "engine/asset/AnimLoader.h"
#include "engine/asset/SkinLoader.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace vendrel;
using core::Mat4;
using core::Vec3;

namespace {

std::string data(const std::string& name) { return std::string(std::getenv("VENDREL_TEST_DATA")) + "/" + name; }

// Linear blend skinning on the CPU, as the skinned vertex shader does it.
Vec3 skinVertex(const core::Vertex& v, const std::vector<Mat4>& palette)
{
    Vec3 out;
    for (int k = 0; k < 4; ++k) {
        if (v.weights[k] != 0.0f) {
            out += palette[static_cast<size_t>(v.jointIndices[k])].transformPoint(v.position) * v.weights[k];
        }
    }
    return out;
}

} // namespace

// The strip of quad.skin bends at its second joint (y = 1) as bend.anim turns that joint about Z:
// the tip vertices (y = 2) swing on a circle of radius 1 around the joint, the base stays.
TEST(SkinnedRig, TipVerticesFollowTheJointRotation)
{
    test::LogCapture log;
    asset::SkinData skin;
    ASSERT_TRUE(asset::SkinLoader::loadSKIN(data("skins/quad.skin"), skin));
    asset::AnimationLibrary library;
    ASSERT_TRUE(asset::AnimLoader::loadANIM(data("anims/bend.anim"), library));
    ASSERT_EQ(library.clips.size(), 1u);
    EXPECT_FALSE(log.hasError(""));

    animation::Skeleton skeleton;
    skeleton.buildFrom(skin);
    animation::Pose pose;
    std::vector<Mat4> palette;
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "t " << t);
        pose.eulers = skeleton.restEulers;
        pose.rootY = 0.0f;
        animation::sampleClip(library.clips[0], t, pose, false);
        animation::computeSkinningMatrices(skeleton, pose, palette, nullptr);

        const float angle = std::numbers::pi_v<float> / 2 * std::min(t, 1.0f);
        for (const core::Vertex& v : skin.mesh.vertices) {
            const Vec3 p = skinVertex(v, palette);
            if (v.position.y > 1.5f) {
                // Offset (x, 1) from the joint, turned by `angle` about Z.
                const float x = v.position.x;
                EXPECT_NEAR(p.x, x * std::cos(angle) - std::sin(angle), 1e-5f);
                EXPECT_NEAR(p.y, 1.0f + x * std::sin(angle) + std::cos(angle), 1e-5f);
            } else {
                EXPECT_NEAR(p.x, v.position.x, 1e-6f);
                EXPECT_NEAR(p.y, v.position.y, 1e-6f);
            }
            EXPECT_NEAR(p.z, 0.0f, 1e-6f);
        }
    }
}

/*
 * Pins the behaviour of the ECS component types through their public fields and the core Mat4
 * helpers. It checks the order in which Transform composes its matrix and how SkinnedMesh::play
 * switches clips and sets up cross-fades. It also checks the default values of several components.
 */
#include "engine/ecs/Components.h"

#include <gtest/gtest.h>

using namespace vendrel::ecs;
using vendrel::core::Mat4;

namespace {

Mat4 scaleOf(const vendrel::core::Vec3& s) { return Mat4::scale(s); }

// Returns the largest absolute difference over all 16 elements, used as the tolerance for matrix
// comparisons.
float maxDifference(const Mat4& a, const Mat4& b)
{
    float d = 0;
    for (int i = 0; i < 16; ++i) {
        d = std::max(d, std::abs(a.m[i] - b.m[i]));
    }
    return d;
}

} // namespace

TEST(Transform, MatrixIsTranslationThenZThenXThenYThenScale)
{
    Transform t;
    t.position = {1.5f, -2.0f, 3.25f};
    t.rotation = {0.3f, 0.7f, -1.1f};
    t.scale = {2.0f, 0.5f, 1.5f};
    const Mat4 T = Mat4::translate(t.position);
    const Mat4 S = scaleOf(t.scale);
    const Mat4 Rx = Mat4::rotateX(0.3f), Ry = Mat4::rotateY(0.7f), Rz = Mat4::rotateZ(-1.1f);

    // The expected order matches within 1e-5, while two other rotation orders differ by more than
    // 1e-2, so these angles tell the orders apart.
    EXPECT_LT(maxDifference(t.getMatrix(), T * Rz * Rx * Ry * S), 1e-5f);
    EXPECT_GT(maxDifference(t.getMatrix(), T * Rz * Ry * Rx * S), 1e-2f);
    EXPECT_GT(maxDifference(t.getMatrix(), T * Ry * Rx * Rz * S), 1e-2f);

    Transform plain;
    plain.position = {4, 5, 6};
    plain.scale = {2, 3, 4};
    // With zero rotation, the scale lies on the diagonal (elements 0, 5, 10) and the translation
    // in elements 12, 13 and 14.
    const Mat4 m = plain.getMatrix();
    EXPECT_EQ(m.m[0], 2);
    EXPECT_EQ(m.m[5], 3);
    EXPECT_EQ(m.m[10], 4);
    EXPECT_EQ(m.m[12], 4);
    EXPECT_EQ(m.m[13], 5);
    EXPECT_EQ(m.m[14], 6);
}

TEST(SkinnedMesh, PlaySwitchesClipsByName)
{
    auto library = std::make_shared<vendrel::asset::AnimationLibrary>();
    library->clips.resize(3);
    library->clips[0].name = "idle";
    library->clips[1].name = "run";
    library->clips[2].name = "run"; // duplicate: the first one wins
    const auto* idle = &library->clips[0];
    const auto* run = &library->clips[1];

    struct Step {
        const char* name;
        float blend;
        const vendrel::asset::AnimationClip* current;
        const vendrel::asset::AnimationClip* previous;
        float blendWeight;
        float blendDuration;
        float timeAfter;
    };
    // Before each step the clip time is advanced to 0.4 s.
    const Step steps[] = {
        {"idle", 0.3f, idle, nullptr, 1.0f, 0.0f, 0.0f},   // first play switches at once
        {"idle", 0.3f, idle, nullptr, 1.0f, 0.0f, 0.4f},   // same name keeps running
        {"swim", 0.3f, idle, nullptr, 1.0f, 0.0f, 0.4f},   // unknown name changes nothing
        {"run", 0.3f, run, idle, 0.0f, 0.3f, 0.0f},        // cross-fade
        {"idle", 0.0f, idle, run, 1.0f, 0.0f, 0.0f},       // immediate switch
    };
    SkinnedMesh mesh;
    mesh.library = library;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Time is reset to 0.4 before every play. The expected time then shows whether the call
        // restarted the clip (0) or left it running (0.4).
        mesh.time = 0.4f;
        mesh.play(s.name, s.blend);
        EXPECT_EQ(mesh.currentClip, s.current);
        EXPECT_EQ(mesh.previousClip, s.previous);
        EXPECT_FLOAT_EQ(mesh.blendWeight, s.blendWeight);
        EXPECT_FLOAT_EQ(mesh.blendDuration, s.blendDuration);
        EXPECT_FLOAT_EQ(mesh.time, s.timeAfter);
        if (s.previous) {
            // On a switch, the outgoing clip's time of 0.4 is kept as previousTime.
            EXPECT_FLOAT_EQ(mesh.previousTime, 0.4f);
        }
    }

    SkinnedMesh noLibrary;
    // With no library, play finds no clip, so currentClip stays null and clipName stays empty.
    noLibrary.play("idle", 0.3f);
    EXPECT_EQ(noLibrary.currentClip, nullptr);
    EXPECT_EQ(noLibrary.clipName, "");
}

TEST(Components, Defaults)
{
    // These expectations fix the defaults that other code reads when a field is never set.
    const MeshRenderer renderer;
    EXPECT_FLOAT_EQ(renderer.boundingRadius, 1.5f);
    EXPECT_TRUE(renderer.castsShadow);
    EXPECT_TRUE(renderer.showOnMap);
    EXPECT_EQ(renderer.uniformBuffer, nullptr);
    EXPECT_EQ(renderer.blendMode, 0u);

    const Light light;
    EXPECT_EQ(light.color, (vendrel::core::Vec3{1, 1, 1}));
    EXPECT_EQ(light.type, 0u);
    EXPECT_FLOAT_EQ(light.intensity, 1.0f);
    EXPECT_FLOAT_EQ(light.range, 10.0f);

    const Health health;
    EXPECT_FLOAT_EQ(health.current, 100.0f);
    EXPECT_FLOAT_EQ(health.max, 100.0f);

    const Camera camera;
    EXPECT_FLOAT_EQ(camera.fovRadians, 1.047f);
    EXPECT_FLOAT_EQ(camera.nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(camera.farPlane, 100.0f);

    const CameraControllerComponent controller;
    EXPECT_FLOAT_EQ(controller.yawDegrees, -90.0f);
    EXPECT_FLOAT_EQ(controller.radius, 12.0f);
    EXPECT_FALSE(controller.freeCam);

    const InstancedVegetationBatch batch;
    EXPECT_EQ(batch.lodCount, 1);
    EXPECT_TRUE(batch.castsShadow);

    const Transform transform;
    EXPECT_EQ(transform.scale, (vendrel::core::Vec3{1, 1, 1}));

    const SkinnedMesh skinned;
    EXPECT_FLOAT_EQ(skinned.blendWeight, 1.0f);
    EXPECT_FLOAT_EQ(skinned.speed, 1.0f);
}

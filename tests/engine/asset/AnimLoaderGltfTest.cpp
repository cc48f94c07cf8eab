/*
 * Tests reading animation from glTF. RigFixture builds a small skinned rig document, each test
 * adds animation channels to it, and the document is written as .glb or .gltf into a TempDir. It
 * is then read into an AnimationLibrary through AnimLoader::loadANIM or loadAnimFromGltf, and
 * LogCapture checks the messages. The cases cover clip naming, root translation turned into root
 * motion, mapping nodes to joint positions, channels on a node outside the skin, unwrapping of
 * rotation keys, malformed channels, a missing file and, when a gltfpack tool is set, a compressed
 * round trip.
 */
#include "engine/animation/Skeleton.h"
#include "engine/asset/AnimLoader.h"
#include "engine/asset/AnimLoaderGltf.h"
#include "engine/asset/SkinLoaderGltf.h"
#include "tests/engine/asset/RigFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace vendrel::asset;
using vendrel::core::Vec3;
using vendrel::test::LogCapture;
using vendrel::test::RigFixture;
using vendrel::test::TempDir;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Quaternions (x, y, z, w) of turns about Z by the given angles.
std::vector<float> turnsAboutZ(const std::vector<float>& angles)
{
    // Each angle a becomes (0, 0, sin(a/2), cos(a/2)), four floats per key, flattened to suit a
    // VEC4 accessor.
    std::vector<float> out;
    for (float a : angles) {
        out.insert(out.end(), {0, 0, std::sin(a / 2), std::cos(a / 2)});
    }
    return out;
}

} // namespace

TEST(AnimGltf, ClipNamesAndRootMotion)
{
    TempDir dir("anim_gltf_names");
    RigFixture rig;
    // The first argument groups channels into animations. Root y goes 1.0 then 0.8, which gives
    // 0.1 and -0.1 against the rest height checked below.
    rig.addChannel(0, RigFixture::kRoot, "translation", {0.0f, 0.5f}, {0, 1.0f, 0, 0, 0.8f, 0}, "VEC3", 3);
    // This channel runs to time 2, yet the clip lasts 0.5 below, so a skipped channel does not
    // lengthen the clip.
    rig.addChannel(0, RigFixture::kChild, "translation", {0.0f, 2.0f}, {0, 5, 0, 0, 6, 0}, "VEC3", 3);
    // A scale channel is read into nothing, but its clip is still added with duration 0.
    rig.addChannel(1, RigFixture::kRoot, "scale", {0.0f, 3.0f}, {1, 1, 1, 2, 2, 2}, "VEC3", 3);
    // A turn from 0 to 0.5 rad about Z over 1.25 s, in an animation with its own name.
    rig.addChannel(2, RigFixture::kChild, "rotation", {0.0f, 1.25f}, turnsAboutZ({0.0f, 0.5f}), "VEC4", 4, "walk");
    const std::string path = dir.file("rig.glb");
    ASSERT_TRUE(rig.gltf.writeGlb(path));

    LogCapture log;
    AnimationLibrary lib;
    // One earlier clip is present, so three loaded clips give four in all, and the log reports the
    // library total.
    lib.clips.push_back(AnimationClip{}); // earlier clips stay and count
    ASSERT_TRUE(AnimLoader::loadANIM(path, lib));
    EXPECT_TRUE(log.hasInfo("Loaded GLTF Anim: " + path + " (Clips: 4)"));
    ASSERT_EQ(lib.clips.size(), 4u);
    const AnimationClip& move = lib.clips[1];
    const AnimationClip& scale = lib.clips[2];
    const AnimationClip& walk = lib.clips[3];
    // Unnamed animations get "Anim" followed by their index in the document.
    EXPECT_EQ(move.name, "Anim0");
    EXPECT_EQ(scale.name, "Anim1");
    EXPECT_EQ(walk.name, "walk");

    // Root translation relative to the rest y 0.9; the child's translation is skipped.
    EXPECT_TRUE(move.loop);
    EXPECT_TRUE(move.tracks.empty());
    ASSERT_EQ(move.rootMotion.size(), 2u);
    EXPECT_NEAR(move.rootMotion[0].values[1], 0.1f, 1e-6f);
    EXPECT_NEAR(move.rootMotion[1].values[1], -0.1f, 1e-6f);
    for (const RootMotionKey& k : move.rootMotion) {
        EXPECT_EQ(k.values[0], 0.0f);
        EXPECT_EQ(k.values[2], 0.0f);
        EXPECT_EQ(k.values[3], 0.0f);
    }
    EXPECT_FLOAT_EQ(move.duration, 0.5f);

    EXPECT_EQ(scale.duration, 0.0f);
    EXPECT_TRUE(scale.tracks.empty());
    EXPECT_TRUE(scale.rootMotion.empty());

    ASSERT_EQ(walk.tracks.size(), 1u);
    EXPECT_EQ(walk.tracks[0].joint, 1); // position in the skin's joint list, not the node index
    EXPECT_FLOAT_EQ(walk.duration, 1.25f);
    // The quaternion for a 0.5 rad turn about Z comes back as Euler z 0.5.
    EXPECT_NEAR(walk.tracks[0].keys[1].euler.z, 0.5f, 1e-5f);
}

TEST(AnimGltf, ArmatureChannelsNeedNoSkin)
{
    TempDir dir("anim_gltf_armature");
    for (bool withSkin : {true, false}) {
        SCOPED_TRACE(withSkin ? "with skin" : "without skin");
        RigFixture rig;
        if (!withSkin) {
            // Removes the skins array and the skin reference on node 3, leaving no skin at all.
            rig.gltf.root.erase("skins");
            rig.gltf.root["nodes"][3].erase("skin");
        }
        rig.addChannel(0, RigFixture::kArmature, "rotation", {0.0f, 1.0f}, turnsAboutZ({0.0f, 0.3f}), "VEC4", 4);
        const std::string path = dir.file(withSkin ? "skin.gltf" : "noskin.gltf");
        ASSERT_TRUE(rig.gltf.writeGltf(path, ""));
        AnimationLibrary lib;
        ASSERT_TRUE(loadAnimFromGltf(path, lib));
        ASSERT_EQ(lib.clips.size(), 1u);
        // With a skin, the armature node is not one of its joints, so its channel is dropped and
        // the clip has no length. Without a skin, the track keeps the node index as its joint.
        if (withSkin) {
            EXPECT_TRUE(lib.clips[0].tracks.empty());
            EXPECT_EQ(lib.clips[0].duration, 0.0f);
        } else {
            ASSERT_EQ(lib.clips[0].tracks.size(), 1u);
            EXPECT_EQ(lib.clips[0].tracks[0].joint, RigFixture::kArmature);
        }
    }
}

TEST(AnimGltf, RotationKeysUnwrapAcrossPi)
{
    TempDir dir("anim_gltf_unwrap");
    RigFixture rig;
    std::vector<float> times;
    std::vector<float> angles;
    for (int i = 0; i <= 8; ++i) {
        times.push_back(0.1f * static_cast<float>(i));
        // Nine keys 0.1 s apart; each step of 0.4 pi is below pi, so the intended path is never
        // ambiguous.
        angles.push_back(0.4f * kPi * static_cast<float>(i)); // 0 .. 3.2 pi
    }
    std::vector<float> quats = turnsAboutZ(angles);
    for (size_t i = 4; i < 8; ++i) {
        // Indices 4 to 7 are the four components of the second key, which makes that quaternion
        // three times unit length.
        quats[i] *= 3.0f; // keys are normalised before conversion
    }
    rig.addChannel(0, RigFixture::kRoot, "rotation", times, quats, "VEC4", 4);
    const std::string path = dir.file("spin.glb");
    ASSERT_TRUE(rig.gltf.writeGlb(path));
    AnimationLibrary lib;
    ASSERT_TRUE(loadAnimFromGltf(path, lib));
    const JointTrack& track = lib.clips[0].tracks[0];
    ASSERT_EQ(track.keys.size(), angles.size());
    for (size_t i = 0; i < angles.size(); ++i) {
        // The expected angles run past pi up to 3.2 pi, so each key's Euler z must continue from
        // the one before rather than fall back into a single turn.
        EXPECT_NEAR(track.keys[i].euler.z, angles[i], 1e-4f) << "key " << i;
    }
}

TEST(AnimGltf, MalformedChannelsAreClampedOrSkipped)
{
    TempDir dir("anim_gltf_malformed");
    RigFixture rig;
    // Three times but two rotations: only two keys are read.
    rig.addChannel(0, RigFixture::kRoot, "rotation", {0.0f, 0.5f, 1.0f}, turnsAboutZ({0.0f, 0.2f}), "VEC4", 4);
    // Rotations stored as VEC3: not quaternions, skipped with a warning.
    rig.addChannel(0, RigFixture::kChild, "rotation", {0.0f, 2.0f}, {0, 0, 0, 1, 1, 1}, "VEC3", 3);
    const std::string path = dir.file("bad.glb");
    ASSERT_TRUE(rig.gltf.writeGlb(path));
    LogCapture log;
    AnimationLibrary lib;
    ASSERT_TRUE(loadAnimFromGltf(path, lib));
    ASSERT_EQ(lib.clips[0].tracks.size(), 1u);
    // The duration of 0.5 below also shows the unmatched third time is dropped.
    EXPECT_EQ(lib.clips[0].tracks[0].keys.size(), 2u);
    EXPECT_FLOAT_EQ(lib.clips[0].duration, 0.5f);
    // Channels are counted from 0 in the document, so the VEC3 rotation is channel 1.
    EXPECT_TRUE(log.hasWarn("GLTF Anim: skipping channel 1"));
}

TEST(AnimGltf, MissingFileReportsTheDocumentLoaderOnly)
{
    TempDir dir("anim_gltf_missing");
    LogCapture log;
    AnimationLibrary lib;
    const std::string path = dir.file("nothing.glb");
    // The .glb path fails with the glTF message alone and leaves the library empty.
    EXPECT_FALSE(AnimLoader::loadANIM(path, lib));
    EXPECT_TRUE(log.hasError("Failed to parse GLTF Anim: " + path));
    EXPECT_FALSE(log.has("Failed to open ANIM file"));
    EXPECT_TRUE(lib.clips.empty());
}

#ifdef VENDREL_GLTFPACK
// A clip compressed with gltfpack (meshopt buffers, quantised and resampled keys) samples like the
// original.
TEST(AnimGltf, GltfpackCompressedClipSamplesLikeTheOriginal)
{
    TempDir dir("anim_gltf_pack");
    RigFixture rig;
    // A sway about Y: half angles 0.4, 0 and -0.3 give turns of 0.8 rad, none and -0.6 rad.
    rig.addChannel(0, RigFixture::kRoot, "rotation", {0.0f, 0.5f, 1.0f},
                   {0, std::sin(0.4f), 0, std::cos(0.4f), 0, 0, 0, 1, 0, std::sin(-0.3f), 0, std::cos(-0.3f)},
                   "VEC4", 4, "sway");
    rig.addChannel(0, RigFixture::kChild, "rotation", {0.0f, 1.0f}, turnsAboutZ({-1.0f, 1.2f}), "VEC4", 4);
    const std::string original = dir.file("rig.glb");
    const std::string packed = dir.file("rig_packed.glb");
    ASSERT_TRUE(rig.gltf.writeGlb(original));
    const std::string command = std::string(VENDREL_GLTFPACK) + " -cc -noq -i " + original + " -o " + packed + " > /dev/null 2>&1";
    // All output is discarded, so only a zero exit status marks success.
    ASSERT_EQ(std::system(command.c_str()), 0);

    // The skin survives compression with the same joints (quantisation, which -noq turns off, would
    // move a scale onto the mesh node).
    SkinData skinA;
    SkinData skinB;
    ASSERT_TRUE(loadSkinFromGltf(original, skinA));
    ASSERT_TRUE(loadSkinFromGltf(packed, skinB));
    ASSERT_EQ(skinB.joints.size, skinA.joints.size);
    for (uint64_t j = 0; j < skinA.joints.size; ++j) {
        EXPECT_EQ(skinB.joints[j].parent, skinA.joints[j].parent);
        // Bind heights are compared within 1e-4, which leaves room for rounding after compression.
        EXPECT_NEAR(skinB.joints[j].bindPosition.y, skinA.joints[j].bindPosition.y, 1e-4f);
    }
    EXPECT_EQ(skinB.mesh.indices.size, skinA.mesh.indices.size);

    AnimationLibrary a;
    AnimationLibrary b;
    ASSERT_TRUE(loadAnimFromGltf(original, a));
    ASSERT_TRUE(loadAnimFromGltf(packed, b));
    ASSERT_EQ(b.clips.size(), 1u);
    EXPECT_EQ(b.clips[0].name, "sway");
    EXPECT_NEAR(b.clips[0].duration, 1.0f, 1e-3f);
    // Both clips are sampled every 0.05 s, and every Euler component must agree within 0.01 rad.
    for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
        vendrel::animation::Pose pa{std::vector<Vec3>(2), 0.0f};
        vendrel::animation::Pose pb{std::vector<Vec3>(2), 0.0f};
        vendrel::animation::sampleClip(a.clips[0], t, pa, false);
        vendrel::animation::sampleClip(b.clips[0], t, pb, false);
        for (size_t j = 0; j < 2; ++j) {
            EXPECT_NEAR(pa.eulers[j].x, pb.eulers[j].x, 1e-2f) << "t " << t << " joint " << j;
            EXPECT_NEAR(pa.eulers[j].y, pb.eulers[j].y, 1e-2f) << "t " << t << " joint " << j;
            EXPECT_NEAR(pa.eulers[j].z, pb.eulers[j].z, 1e-2f) << "t " << t << " joint " << j;
        }
    }
}
#endif

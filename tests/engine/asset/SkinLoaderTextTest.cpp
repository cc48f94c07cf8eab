/*
 * Exercises the text form of SkinLoader::loadSKIN by writing small skin files into a temporary
 * folder and checking the parsed SkinData. It covers per-vertex joint weights, joint records, a
 * material fixture, line endings, failure logging, the choice of reader by extension, and
 * applyRootYOffset. Each test writes or names a file, calls the loader, then inspects
 * skin.vertexWeights together with the matching fields copied into skin.mesh.vertices. LogCapture
 * records log output so that exact messages and their counts can be asserted.
 */
#include "engine/asset/SkinLoader.h"
#include "tests/engine/asset/RigFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace vendrel::asset;
using vendrel::core::Vec3;
using vendrel::test::LogCapture;
using vendrel::test::TempDir;

namespace {

// Fixture path under the folder named by VENDREL_TEST_DATA, e.g. "quad.skin" becomes
// "<data>/skins/quad.skin".
std::string skinFixture(const std::string& name) { return std::string(std::getenv("VENDREL_TEST_DATA")) + "/skins/" + name; }

std::string write(const TempDir& dir, const std::string& name, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the file; binary mode keeps "\r\n" bytes exactly as written.
    std::ofstream(dir.file(name), std::ios::binary) << text;
    return dir.file(name);
}

} // namespace

TEST(SkinText, WeightLines)
{
    // pairs is the text after "vw", alternating joint index and raw weight; joints and weights are
    // what every vertex is expected to hold after normalising.
    struct Case {
        const char* pairs;
        uint32_t joints[4];
        float weights[4];
    };
    // Worked case "2 3 5 1": joint 2 with weight 3 and joint 5 with weight 1 sum to 4, so the
    // weights become 3/4 and 1/4. When no pair is read the vertex gets joint 0 with weight 1. When
    // the sum is zero or negative only the first weight is forced to 1 and the rest keep their raw
    // values, as "1 -1 2 -2" shows.
    const Case cases[] = {
        {"2 3 5 1", {2, 5, 0, 0}, {0.75f, 0.25f, 0, 0}},
        {"1 0", {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"", {0, 0, 0, 0}, {1, 0, 0, 0}},
        {"1 1 2 1 3 1 4 1 5 4", {1, 2, 3, 4}, {0.25f, 0.25f, 0.25f, 0.25f}}, // a fifth pair is ignored
        {"1 -1 2 -2", {1, 2, 0, 0}, {1, -2, 0, 0}},                      // sum <= 0: first weight 1
        {"3 1 7", {3, 0, 0, 0}, {1, 0, 0, 0}},                           // incomplete pair dropped
        {"4 2 x 9", {4, 0, 0, 0}, {1, 0, 0, 0}},                         // unreadable pair ends the line
    };
    TempDir dir("skin_text_weights");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairs);
        SkinData skin;
        // One "v" followed by "f 1 1 1" yields three corners, each carrying the weights of vertex
        // 1, hence three entries.
        ASSERT_TRUE(SkinLoader::loadSKIN(write(dir, "w.skin", std::string("v 0 0 0\nvw ") + c.pairs + "\nf 1 1 1\n"), skin));
        ASSERT_EQ(skin.vertexWeights.size, 3u);
        for (uint64_t v = 0; v < 3; ++v) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(skin.vertexWeights[v].jointIndices[k], c.joints[k]);
                EXPECT_FLOAT_EQ(skin.vertexWeights[v].weights[k], c.weights[k]);
                // The mesh vertex stores joint indices as floats, so the expected integer is
                // converted before comparing.
                EXPECT_EQ(skin.mesh.vertices[v].jointIndices[k], static_cast<float>(c.joints[k]));
                EXPECT_FLOAT_EQ(skin.mesh.vertices[v].weights[k], c.weights[k]);
            }
        }
    }
}

TEST(SkinText, VerticesWithoutWeightsBindToRootWithOneError)
{
    TempDir dir("skin_text_unweighted");
    LogCapture log;
    SkinData skin;
    // Only the first vertex has a "vw" line; vertices 2 and 3 are unweighted and appear in four of
    // the six corners, yet the message must be logged exactly once for the file.
    const std::string path = write(dir, "u.skin", "v 0 0 0\nvw 3 1\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 2 3 1\n");
    ASSERT_TRUE(SkinLoader::loadSKIN(path, skin));
    EXPECT_EQ(log.count("SKIN file '" + path + "': vertex has no 'vw' weights, binding to root"), 1);
    // Two triangles give six corners, one weight entry per corner.
    ASSERT_EQ(skin.vertexWeights.size, 6u);
    const uint32_t expectedJoint[6] = {3, 0, 0, 0, 0, 3}; // corners by position: 1 2 3 2 3 1
    for (uint64_t v = 0; v < 6; ++v) {
        EXPECT_EQ(skin.vertexWeights[v].jointIndices[0], expectedJoint[v]) << v;
        EXPECT_EQ(skin.vertexWeights[v].weights[0], 1.0f) << v;
    }
}

TEST(SkinText, JointsKeepFileOrderAndTheirOwnIndex)
{
    TempDir dir("skin_text_joints");
    LogCapture log;
    SkinData skin;
    // Line format is "j index parent name x y z". The first joint declares index 3 although it is
    // stored first, and the third joint's line breaks at "x". The trailing "vw" has no vertex
    // before it and produces no entry.
    const std::string path = write(dir, "j.skin", "j 3 -1 Hips 0 1 0\nj 0 0 Spine 0 0.5 0\nj 7 0 Bad x 5\nvw 0 1\n");
    ASSERT_TRUE(SkinLoader::loadSKIN(path, skin));
    EXPECT_TRUE(log.hasInfo("Loaded SKIN: " + path + " (Joints: 3, Vertices: 0)"));
    ASSERT_EQ(skin.joints.size, 3u);
    // The joint keeps the index written in the file rather than its position in the list.
    EXPECT_EQ(skin.joints[0].index, 3);
    EXPECT_EQ(skin.joints[0].parent, -1);
    EXPECT_EQ(skin.joints[0].name, "Hips");
    EXPECT_EQ(skin.joints[0].bindPosition, (Vec3{0, 1, 0}));
    EXPECT_EQ(skin.joints[1].parent, 0);
    EXPECT_EQ(skin.joints[2].bindPosition, (Vec3{0, 0, 0})); // "x" reads 0 and ends the line
    // Once the line stops at "x" the fields after it are never read, so the rest rotation stays
    // zero as well.
    EXPECT_EQ(skin.joints[2].restEuler, (Vec3{0, 0, 0}));
    EXPECT_EQ(skin.mesh.vertices.size, 0u);
    EXPECT_EQ(skin.vertexWeights.size, 0u);
}

TEST(SkinText, FixtureWithMaterialLibrary)
{
    LogCapture log;
    SkinData skin;
    // quad.skin is read from the shared test data folder, not written here; it holds 2 joints and
    // 4 vertices and references a material library.
    const std::string path = skinFixture("quad.skin");
    ASSERT_TRUE(SkinLoader::loadSKIN(path, skin));
    EXPECT_TRUE(log.hasInfo("Loaded SKIN: " + path + " (Joints: 2, Vertices: 4)"));
    EXPECT_FALSE(log.hasError(""));
    EXPECT_EQ(skin.name, "strip");
    EXPECT_FALSE(skin.usesGltfMetallicRoughness);
    ASSERT_EQ(skin.mesh.subMeshRanges.size, 1u);
    EXPECT_NE(skin.mesh.subMeshRanges[0].diffuseTexturePath.find("strip_diffuse.png"), std::string::npos);
    EXPECT_EQ(skin.mesh.indices.size, 6u);
    for (uint64_t v = 0; v < 4; ++v) {
        // Expected binding is derived from height: vertices above y = 1 are bound to joint 1, the
        // rest to joint 0.
        const float expectedJoint = skin.mesh.vertices[v].position.y > 1.0f ? 1.0f : 0.0f;
        EXPECT_EQ(skin.mesh.vertices[v].jointIndices[0], expectedJoint);
        EXPECT_EQ(skin.mesh.vertices[v].tangent, (Vec3{0, 0, 0})); // no tangent generation
    }
}

TEST(SkinText, CrLfReadsLikeLf)
{
    TempDir dir("skin_text_crlf");
    SkinData skin;
    // The last line has no line ending at all, so the final face must still be read.
    ASSERT_TRUE(SkinLoader::loadSKIN(write(dir, "c.skin", "name crlf\r\nj 0 -1 Root 0 1 0\r\nv 0 0 0\r\nvw 0 1\r\nf 1 1 1"), skin));
    // The name must not carry the trailing '\r'.
    EXPECT_EQ(skin.name, "crlf");
    EXPECT_EQ(skin.joints[0].name, "Root");
    EXPECT_EQ(skin.mesh.vertices.size, 3u);
}

TEST(SkinText, FailuresReportAndKeepWhatWasRead)
{
    TempDir dir("skin_text_fail");
    LogCapture log;
    SkinData missing;
    const std::string none = dir.file("none.skin");
    EXPECT_FALSE(SkinLoader::loadSKIN(none, missing));
    EXPECT_TRUE(log.hasError("Failed to open SKIN file: " + none));
    EXPECT_EQ(missing.joints.size, 0u);

    SkinData broken;
    // "1/x" makes the face line unreadable, while the joint line before it has already been stored
    // and must survive the failure.
    const std::string bad = write(dir, "bad.skin", "j 0 -1 Root 0 0 0\nv 0 0 0\nf 1/x 1 1\n");
    EXPECT_FALSE(SkinLoader::loadSKIN(bad, broken));
    EXPECT_TRUE(log.hasError("SKIN file '" + bad + "': failed to parse mesh body"));
    EXPECT_EQ(broken.joints.size, 1u);
}

TEST(SkinText, ReaderChosenByCaseSensitiveExtension)
{
    TempDir dir("skin_text_ext");
    LogCapture log;
    const std::string text = "j 0 -1 Root 0 0 0\n";
    SkinData upper;
    // The extension check is case sensitive: ".GLB" does not select the GLTF reader, so the text
    // reader parses the joint line and succeeds.
    EXPECT_TRUE(SkinLoader::loadSKIN(write(dir, "rig.GLB", text), upper));
    EXPECT_EQ(upper.joints.size, 1u);
    // Lower-case ".glb" and ".gltf" go to the GLTF reader, which rejects plain text and leaves no
    // joints.
    for (const char* name : {"rig.glb", "rig.gltf"}) {
        SkinData skin;
        EXPECT_FALSE(SkinLoader::loadSKIN(write(dir, name, text), skin)) << name;
        EXPECT_TRUE(log.hasError("Failed to parse GLTF Skin: " + dir.file(name)));
        EXPECT_EQ(skin.joints.size, 0u);
    }
    // None of the three files may produce a text-reader message, so the failures come only from
    // the GLTF path.
    EXPECT_FALSE(log.has("SKIN file"));
}

TEST(SkinText, ApplyRootYOffsetMovesRootsAndVerticesOnly)
{
    SkinData skin;
    ASSERT_TRUE(SkinLoader::loadSKIN(skinFixture("quad.skin"), skin));
    std::vector<float> ys;
    for (const auto& v : skin.mesh.vertices) {
        ys.push_back(v.position.y);
    }
    const Vec3 normal = skin.mesh.vertices[0].normal;
    // Offset -1: the test expects joint 0 to move from y 0 to -1 while joint 1 stays at y 1, every
    // vertex y to drop by 1, and normals to stay untouched.
    SkinLoader::applyRootYOffset(skin, -1.0f);
    EXPECT_EQ(skin.joints[0].bindPosition, (Vec3{0, -1, 0}));
    EXPECT_EQ(skin.joints[1].bindPosition, (Vec3{0, 1, 0}));
    for (uint64_t v = 0; v < skin.mesh.vertices.size; ++v) {
        EXPECT_FLOAT_EQ(skin.mesh.vertices[v].position.y, ys[v] - 1.0f);
    }
    EXPECT_EQ(skin.mesh.vertices[0].normal, normal);
}

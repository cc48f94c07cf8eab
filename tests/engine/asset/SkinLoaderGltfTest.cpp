/*
 * Tests the glTF skin importer through SkinLoader::loadSKIN and through loadSkinFromGltf, using
 * the RigFixture rig saved into a TempDir as .glb or as .gltf. The tests pin that joints come from
 * the first skin, with parents limited to joints and bind positions and rest rotations taken from
 * node transforms. They also cover how the JOINTS and WEIGHTS accessors become per-vertex joint
 * indices and weights, and which nodes and primitives add vertices. Further cases check how
 * embedded images are cached as files beside the model and what a document without a skin returns.
 */
#include "engine/asset/AnimLoader.h"
#include "engine/asset/SkinLoader.h"
#include "engine/asset/SkinLoaderGltf.h"
#include "tests/engine/asset/RigFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace vendrel::asset;
using vendrel::core::Vec3;
using vendrel::test::GltfTestWriter;
using vendrel::test::LogCapture;
using vendrel::test::RigFixture;
using vendrel::test::TempDir;
using Json = GltfTestWriter::Json;

namespace {

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A second mesh (one triangle) on a new node; returns the node index.
int addTriangleNode(RigFixture& rig, int skin)
{
    // The triangle has only positions, with no indices and no joint or weight attributes; a skin
    // below 0 leaves the node unskinned, and the index push returns becomes the node index.
    const int pos = rig.gltf.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int mesh = rig.gltf.push("meshes", Json{{"primitives", Json::array({Json{{"attributes", {{"POSITION", pos}}}}})}});
    Json node{{"mesh", mesh}};
    if (skin >= 0) {
        node["skin"] = skin;
    }
    return rig.gltf.push("nodes", node);
}

} // namespace

TEST(SkinGltf, ImportsJointsMeshAndWeights)
{
    TempDir dir("skin_gltf_basic");
    RigFixture rig(5.0f); // the armature's translation is not part of the joints
    const float s = std::sin(0.3f);
    const float c = std::cos(0.3f);
    // This is the quaternion of a 0.6 radian turn about X (half angle 0.3), which is why
    // restEuler.x is expected to be 0.6.
    rig.gltf.root["nodes"][RigFixture::kChild]["rotation"] = {s, 0, 0, c};
    rig.gltf.root["nodes"][RigFixture::kChild]["scale"] = {2, 2, 2}; // not read
    const std::string path = dir.file("rig.glb");
    ASSERT_TRUE(rig.gltf.writeGlb(path));

    LogCapture log;
    SkinData skin;
    ASSERT_TRUE(SkinLoader::loadSKIN(path, skin));
    // The info line carries the joint and vertex counts, and the skin's name is the path it was
    // loaded from.
    EXPECT_TRUE(log.hasInfo("Loaded GLTF Skin: " + path + " (Joints: 2, Vertices: 4)"));
    EXPECT_EQ(skin.name, path);
    EXPECT_TRUE(skin.usesGltfMetallicRoughness);

    ASSERT_EQ(skin.joints.size, 2u);
    EXPECT_EQ(skin.joints[0].name, "Root");
    EXPECT_EQ(skin.joints[0].parent, -1); // parent is the armature, not a joint
    EXPECT_EQ(skin.joints[0].bindPosition, (Vec3{0, 0.9f, 0}));
    // The child joint node has no name, so it is named "Joint" followed by its joint index.
    EXPECT_EQ(skin.joints[1].name, "Joint1");
    EXPECT_EQ(skin.joints[1].index, 1);
    EXPECT_EQ(skin.joints[1].parent, 0);
    EXPECT_EQ(skin.joints[1].bindPosition, (Vec3{0, 1, 0}));
    EXPECT_NEAR(skin.joints[1].restEuler.x, 0.6f, 1e-6f);
    EXPECT_EQ(skin.joints[1].restEuler, quaternionToEuler({s, 0, 0, c}));

    ASSERT_EQ(skin.mesh.vertices.size, 4u);
    ASSERT_EQ(skin.vertexWeights.size, 4u);
    EXPECT_EQ(skin.mesh.indices.size, 6u);
    ASSERT_EQ(skin.mesh.subMeshRanges.size, 1u);
    EXPECT_EQ(skin.mesh.subMeshRanges[0].indexCount, 6u);
    // Following the fixture's JOINTS data, vertices 0 and 1 (bottom row) sit on joint 0 and
    // vertices 2 and 3 on joint 1, each with full weight. The mesh vertex also keeps the joint
    // index, as a float.
    for (uint64_t v = 0; v < 4; ++v) {
        const uint32_t joint = v < 2 ? 0 : 1;
        EXPECT_EQ(skin.vertexWeights[v].jointIndices[0], joint);
        EXPECT_EQ(skin.mesh.vertices[v].jointIndices[0], static_cast<float>(joint));
        EXPECT_EQ(skin.vertexWeights[v].weights[0], 1.0f);
        // Generated, since the file has none.
        EXPECT_GT(skin.mesh.vertices[v].normal.length(), 0.5f);
        EXPECT_GT(skin.mesh.vertices[v].tangent.length(), 0.5f);
    }
}

// Vertex 0 has joints 1 and 0 with weights 0.25 each, and the expected sum of 0.5 shows the
// weights are not normalised to 1. Vertex 3 names joint 300 of a two-joint skin, and it is clamped
// to joint 1 with a warning giving the count.
TEST(SkinGltf, JointsAsShortsWeightsKeptAsStoredAndOutOfRangeClamped)
{
    TempDir dir("skin_gltf_u16");
    RigFixture rig;
    // Replace the primitive's JOINTS and WEIGHTS: u16 joints, one of them past the two joints.
    const std::vector<uint16_t> joints = {1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 300, 0, 0, 0};
    // The view length is in bytes: 16 entries of two bytes each, so 32.
    const int jv = rig.gltf.addView(joints.data(), joints.size() * 2);
    const int ja = rig.gltf.addAccessor(jv, 5123, 4, "VEC4");
    const int wa = rig.gltf.addFloats({0.25f, 0.25f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    Json& attrs = rig.gltf.root["meshes"][0]["primitives"][0]["attributes"];
    attrs["JOINTS_0"] = ja;
    attrs["WEIGHTS_0"] = wa;
    const std::string path = dir.file("u16.gltf");
    ASSERT_TRUE(rig.gltf.writeGltf(path, "u16.bin"));

    LogCapture log;
    SkinData skin;
    ASSERT_TRUE(loadSkinFromGltf(path, skin));
    EXPECT_EQ(skin.vertexWeights[0].jointIndices[0], 1u);
    EXPECT_EQ(skin.vertexWeights[1].jointIndices[1], 1u);
    EXPECT_FLOAT_EQ(skin.vertexWeights[0].weights[0] + skin.vertexWeights[0].weights[1], 0.5f);
    EXPECT_FLOAT_EQ(skin.mesh.vertices[0].weights[1], 0.25f);
    EXPECT_EQ(skin.vertexWeights[3].jointIndices[0], 1u); // 300 clamped to the last joint
    EXPECT_EQ(skin.mesh.vertices[3].jointIndices[0], 1.0f);
    EXPECT_TRUE(log.hasWarn("GLTF Skin: joint indices beyond the skin's 2 joints clamped"));
}

// The joints always come from the first skin. An unskinned triangle adds nothing, and so does a
// triangle on a second skin with a different joint list. A second skin whose list equals the
// first's is imported too, giving 4 + 3 = 7 vertices. When no mesh node uses the first skin, the
// first mesh node in node order (Body) is taken.
TEST(SkinGltf, NodeSelection)
{
    TempDir dir("skin_gltf_nodes");
    struct Case {
        const char* name;
        int extraSkinJoints; // -1: no second skin; 0: second skin with the first's joints; 1: a different list
        bool bodyOnSecondSkin;
        bool unskinnedTriangle;
        uint64_t vertices;
    };
    const Case cases[] = {
        {"unskinned mesh node skipped", -1, false, true, 4},
        {"second skin with other joints skipped", 1, false, false, 4},
        {"second skin with the same joints imported", 0, false, false, 7},
        {"no node on the first skin: first mesh node", 1, true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigFixture rig;
        if (c.extraSkinJoints >= 0) {
            // Joint list 0 copies the first skin's list exactly; any other setting uses a list
            // holding only the child joint.
            const Json joints = c.extraSkinJoints == 0 ? Json{RigFixture::kRoot, RigFixture::kChild} : Json{RigFixture::kChild};
            rig.gltf.push("skins", Json{{"joints", joints}});
            if (c.bodyOnSecondSkin) {
                rig.gltf.root["nodes"][RigFixture::kMesh]["skin"] = 1;
            } else {
                addTriangleNode(rig, 1);
            }
        }
        if (c.unskinnedTriangle) {
            addTriangleNode(rig, -1);
        }
        const std::string path = dir.file("nodes.glb");
        ASSERT_TRUE(rig.gltf.writeGlb(path));
        SkinData skin;
        ASSERT_TRUE(loadSkinFromGltf(path, skin));
        EXPECT_EQ(skin.joints.size, 2u); // always the first skin
        EXPECT_EQ(skin.mesh.vertices.size, c.vertices);
        EXPECT_EQ(skin.vertexWeights.size, c.vertices);
    }
}

// Primitive 1 draws points, primitive 2 indexes vertex 9 of a four-vertex mesh, and primitive 3
// has only a forged attribute. None of them adds vertices or a submesh range, so only the original
// four vertices and one range remain. The warnings number primitives from 0, and the mesh has no
// name, hence ''.
TEST(SkinGltf, PointPrimitivesAndBrokenPrimitivesAddNothing)
{
    TempDir dir("skin_gltf_prims");
    RigFixture rig;
    Json prim = rig.gltf.root["meshes"][0]["primitives"][0];
    Json points = prim;
    points["mode"] = 0;
    Json badIndex = prim;
    badIndex["indices"] = rig.gltf.addIndices(std::vector<uint16_t>{0, 1, 9});
    // An attribute the importer does not read, claiming 5e10 elements: its count must not size anything.
    const int forged = rig.gltf.addAccessor(-1, 5126, 50000000000ull, "VEC3");
    Json forgedCount = {{"attributes", {{"A_FORGED", forged}}}};
    rig.gltf.root["meshes"][0]["primitives"].push_back(points);
    rig.gltf.root["meshes"][0]["primitives"].push_back(badIndex);
    rig.gltf.root["meshes"][0]["primitives"].push_back(forgedCount);
    const std::string path = dir.file("prims.glb");
    ASSERT_TRUE(rig.gltf.writeGlb(path));
    LogCapture log;
    SkinData skin;
    ASSERT_TRUE(loadSkinFromGltf(path, skin));
    EXPECT_EQ(skin.mesh.vertices.size, 4u);
    EXPECT_EQ(skin.mesh.subMeshRanges.size, 1u);
    EXPECT_TRUE(log.hasWarn("GLTF Skin: skipping primitive 2"));
    EXPECT_TRUE(log.hasWarn("GLTF Skin: skipping primitive 3 of mesh '' because attribute A_FORGED is unreadable"));
}

TEST(SkinGltf, EmbeddedImageWrittenOnceBesideTheModel)
{
    TempDir dir("skin_gltf_image");
    RigFixture rig;
    const std::vector<uint8_t> pngBytes = vendrel::test::GltfTestWriter::tinyPng(1);
    const std::string png(pngBytes.begin(), pngBytes.end());
    const int view = rig.gltf.addView(png.data(), png.size());
    rig.gltf.push("images", Json{{"bufferView", view}, {"mimeType", "image/png"}});
    rig.gltf.push("images", Json{{"uri", "textures/normal.png"}});
    rig.gltf.push("textures", Json{{"source", 0}});
    rig.gltf.push("textures", Json{{"source", 1}});
    rig.gltf.push("materials", Json{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}},
                                                                {"baseColorFactor", {0.5, 0.25, 1, 1}}}},
                                    {"normalTexture", {{"index", 1}}}});
    rig.gltf.root["meshes"][0]["primitives"][0]["material"] = 0;
    const std::string path = dir.file("hero.glb");
    ASSERT_TRUE(rig.gltf.writeGlb(path));

    // The embedded image's file is named from the model's stem plus "_img" and the image index,
    // and is placed in the model's directory.
    const std::string image = dir.file("hero_img0.png");
    SkinData first;
    ASSERT_TRUE(loadSkinFromGltf(path, first));
    EXPECT_EQ(first.mesh.diffuseTexturePath, image);
    EXPECT_EQ(first.mesh.subMeshRanges[0].diffuseTexturePath, image);
    // An image given by uri is resolved relative to the model's directory, and no roughness
    // texture leaves that path empty.
    EXPECT_EQ(first.mesh.normalTexturePath, (dir.path / "textures/normal.png").string());
    EXPECT_EQ(first.mesh.roughnessTexturePath, "");
    EXPECT_EQ(readAll(image), png);
    // The material's base color factor becomes the vertex color, since the first three factor
    // components match it.
    EXPECT_EQ(first.mesh.vertices[0].color, (Vec3{0.5f, 0.25f, 1.0f}));

    const std::vector<uint8_t> editedBytes = vendrel::test::GltfTestWriter::tinyPng(9);
    const std::string edited(editedBytes.begin(), editedBytes.end());
    // Overwriting the cached file with different image bytes shows that a later load reuses the
    // existing file rather than rewriting it.
    std::ofstream(image, std::ios::binary | std::ios::trunc) << edited;
    SkinData second;
    ASSERT_TRUE(loadSkinFromGltf(path, second));
    EXPECT_EQ(second.mesh.diffuseTexturePath, image);
    EXPECT_EQ(readAll(image), edited); // an existing image is used as it is

    // A failed earlier write left a truncated file: ignored with a WARN and written again whole.
    std::ofstream(image, std::ios::binary | std::ios::trunc) << png.substr(0, 12);
    LogCapture log;
    SkinData third;
    ASSERT_TRUE(loadSkinFromGltf(path, third));
    EXPECT_EQ(third.mesh.diffuseTexturePath, image);
    EXPECT_EQ(readAll(image), png);
    EXPECT_TRUE(log.hasWarn("GLTF: ignoring cached image " + image + " (truncated or corrupt PNG chunk)"));
}

// With no skins the load fails, yet the name and usesGltfMetallicRoughness are already set, so
// those fields are filled before the skin check and no vertices are read.
TEST(SkinGltf, DocumentWithoutSkin)
{
    TempDir dir("skin_gltf_noskin");
    RigFixture rig;
    rig.gltf.root.erase("skins");
    rig.gltf.root["nodes"][RigFixture::kMesh].erase("skin");
    const std::string path = dir.file("static.glb");
    ASSERT_TRUE(rig.gltf.writeGlb(path));
    LogCapture log;
    SkinData skin;
    EXPECT_FALSE(loadSkinFromGltf(path, skin));
    EXPECT_TRUE(log.hasError("GLTF Skin has no skins: " + path));
    EXPECT_EQ(skin.name, path);
    EXPECT_TRUE(skin.usesGltfMetallicRoughness);
    EXPECT_EQ(skin.mesh.vertices.size, 0u);
}

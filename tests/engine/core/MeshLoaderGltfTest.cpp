/*
 * Tests MeshLoader::loadGLTF and its glTF helpers. Each test builds a small document with
 * GltfTestWriter, writes it into a temporary directory for that test, loads it, and checks the
 * resulting MeshData: vertices, indices, sub-mesh ranges, texture paths and log lines. The
 * GltfMeshTest fixture creates and removes that directory around every test. Its load helper
 * writes a .glb and then calls the loader, so each test assembles its JSON and buffers completely
 * before loading. Later tests cover the image cache for embedded images, vertex and index bounds
 * checked before any data is read, dropped primitives, and EXT_meshopt_compression views,
 * including files made by an external gltfpack binary when the build names one.
 */
#include "engine/core/GltfDocumentLoading.h"
#include "engine/core/GltfMeshoptDecoding.h"
#include "engine/core/MeshLoader.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vendrel::core {
namespace {

namespace fs = std::filesystem;
using test::GltfTestWriter;
using Json = GltfTestWriter::Json;

// Reads the whole file into a byte vector. A file that cannot be opened gives an empty vector,
// because the stream iterator then starts equal to the end iterator.
std::vector<uint8_t> readAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class GltfMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name joins the process id and the current test's name, so concurrent runs and
        // separate tests get separate folders. remove_all first clears anything left by an earlier
        // run that did not reach TearDown.
        dir = fs::temp_directory_path() / ("gltfmesh_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    // Writes the document as binary glTF under name in the test directory, then loads it. A failed
    // write is recorded as a test failure, but the load still runs, so the return value reports
    // only the loader's result.
    bool load(const GltfTestWriter& w, MeshData& mesh, const std::string& name = "m.glb")
    {
        EXPECT_TRUE(w.writeGlb(file(name)));
        return MeshLoader::loadGLTF(file(name), mesh);
    }

    fs::path dir;
};

// Adds a triangle primitive (three vertices in the XZ plane) and returns its JSON.
Json trianglePrimitive(GltfTestWriter& w, Json extraAttributes = Json::object(), int material = -1)
{
    // The three corners are (0,0,0), (1,0,0) and (0,0,1), in that order. Tests below rely on this
    // order when they pick a vertex by index.
    const int positions = w.addFloats({0, 0, 0, 1, 0, 0, 0, 0, 1}, "VEC3", 3);
    Json attributes = {{"POSITION", positions}};
    // Extra attributes are copied over the POSITION entry, so a caller can add to it or replace
    // it.
    for (auto it = extraAttributes.begin(); it != extraAttributes.end(); ++it) {
        attributes[it.key()] = it.value();
    }
    Json primitive = {{"attributes", attributes}};
    // A negative material leaves the key out, which gives a primitive with no material.
    if (material >= 0) {
        primitive["material"] = material;
    }
    return primitive;
}

TEST_F(GltfMeshTest, MeshSharedByTwoNodesIsImportedTwice)
{
    GltfTestWriter w;
    const std::vector<uint16_t> indices = {0, 1, 2};
    // The first primitive is indexed and the second is not. Both must end up with indices base +
    // 0..2, which the loop below checks.
    const int index = w.addIndices(indices);
    Json p0 = trianglePrimitive(w);
    p0["indices"] = index;
    Json p1 = trianglePrimitive(w);
    w.push("meshes", {{"primitives", {p0, p1}}});
    w.push("nodes", {{"mesh", 0}});
    // Each of the two nodes places both primitives: 2 nodes x 2 primitives x 3 vertices = 12
    // vertices in four ranges. Ranges 0-1 come from the first node and ranges 2-3 from the
    // translated second node.
    w.push("nodes", {{"mesh", 0}, {"translation", {0, 5, 0}}});
    MeshData mesh;
    test::LogCapture log;
    ASSERT_TRUE(load(w, mesh));
    EXPECT_TRUE(log.hasInfo("Loaded GLTF: " + file("m.glb") + " (Vertices: 12)"));
    ASSERT_EQ(mesh.vertices.size, 12u);
    ASSERT_EQ(mesh.subMeshRanges.size, 4u);
    for (uint32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(mesh.subMeshRanges[r].firstIndex, 3 * r);
        EXPECT_EQ(mesh.subMeshRanges[r].indexCount, 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(mesh.indices[3 * r + i], 3 * r + i); // base + index, indexed or not
        }
    }
    // Vertex 7 is corner 1, (1,0,0), of range 2. That range belongs to the second node, so it is
    // shifted by (0,5,0) to give (1,5,0).
    EXPECT_EQ(mesh.vertices[7].position, (Vec3{1, 5, 0}));
    // Generated normal and tangent fill the gaps the file leaves.
    EXPECT_EQ(mesh.vertices[0].normal, (Vec3{0, -1, 0}));
    // The file has no normals, and the triangle's edges (1,0,0) and (0,0,1) have cross product
    // (0,-1,0), which matches the expected normal above. The tangent is checked only for unit
    // length.
    EXPECT_NEAR(mesh.vertices[0].tangent.length(), 1.0f, 1e-6f);
}

TEST_F(GltfMeshTest, ParentChainAndNonUniformScale)
{
    GltfTestWriter w;
    // All three normals are (0.6, 0.8, 0), so any vertex shows the effect of the transform.
    const int normals = w.addFloats({0.6f, 0.8f, 0, 0.6f, 0.8f, 0, 0.6f, 0.8f, 0}, "VEC3", 3);
    w.push("meshes", {{"primitives", {trianglePrimitive(w, {{"NORMAL", normals}})}}});
    // Node 0 is the parent of node 1. Its scale 2 and translation (1,2,3) apply after the child's
    // own scale (1,4,1) and translation (0,1,0).
    w.push("nodes", {{"children", {1}}, {"translation", {1, 2, 3}}, {"scale", {2, 2, 2}}});
    w.push("nodes", {{"mesh", 0}, {"scale", {1, 4, 1}}, {"translation", {0, 1, 0}}});
    MeshData mesh;
    ASSERT_TRUE(load(w, mesh));
    ASSERT_EQ(mesh.vertices.size, 3u);
    // (1,0,0) -> child (1,1,0) -> parent (2,2,0) + (1,2,3)
    EXPECT_EQ(mesh.vertices[1].position, (Vec3{3, 4, 3}));
    // Normal through the same 3x3 block (scale 2,8,2), then normalised: (1.2, 6.4, 0) / |.|
    const float length = std::sqrt(1.2f * 1.2f + 6.4f * 6.4f);
    // Only x and y are checked; the source normal has no z component.
    EXPECT_NEAR(mesh.vertices[0].normal.x, 1.2f / length, 1e-6f);
    EXPECT_NEAR(mesh.vertices[0].normal.y, 6.4f / length, 1e-6f);
}

TEST_F(GltfMeshTest, OnlyTriangleListsAreImported)
{
    GltfTestWriter w;
    Json points = trianglePrimitive(w);
    // In glTF, mode 0 is POINTS and mode 5 is TRIANGLE_STRIP. Both are skipped, and so is a
    // primitive with no POSITION, so the load succeeds with nothing imported.
    points["mode"] = 0;
    Json strip = trianglePrimitive(w);
    strip["mode"] = 5;
    Json noAttributes = {{"attributes", Json::object()}};
    w.push("meshes", {{"primitives", {points, strip, noAttributes}}});
    w.push("nodes", {{"mesh", 0}});
    MeshData mesh;
    ASSERT_TRUE(load(w, mesh));
    EXPECT_EQ(mesh.vertices.size, 0u);
    EXPECT_EQ(mesh.subMeshRanges.size, 0u);
}

TEST_F(GltfMeshTest, NonIndexedPrimitiveCountsFromBase)
{
    GltfTestWriter w;
    const int positions = w.addFloats({0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1}, "VEC3", 3);
    w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}}}}});
    w.push("nodes", {{"mesh", 0}});
    MeshData mesh;
    // The mesh already holds four vertices, so loading appends. The six generated indices 0..5 of
    // this two-triangle primitive are therefore stored as 4..9.
    mesh.vertices.resize(4);
    ASSERT_TRUE(load(w, mesh));
    ASSERT_EQ(mesh.indices.size, 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.indices[i], 4 + i);
    }
}

TEST_F(GltfMeshTest, TextureCoordinatesFlipAndTransform)
{
    struct Case {
        bool hasTexcoord;
        Json transform; // null: none
        Vec2 expected;  // of vertex 0, whose texcoord is (0.25, 0.25)
    };
    const float pi = 3.14159265f;
    // Each expected value is the transform applied to the stored (0.25, 0.25), followed by v
    // becoming 1 - v. The offset gives (0.75, 0.375) and then (0.75, 0.625). The scale (2, 4)
    // gives (0.5, 1) and then (0.5, 0). Without TEXCOORD_0 the result is (0, 1), the flip of (0,
    // 0).
    const Case cases[] = {
        {false, nullptr, {0, 1}},
        {true, nullptr, {0.25f, 0.75f}},
        {true, {{"offset", {0.5, 0.125}}}, {0.75f, 0.625f}},
        {true, {{"scale", {2, 4}}}, {0.5f, 0.0f}},
        {true, {{"rotation", pi / 2}}, {0.25f, 1.25f}}, // sin 1, cos 0: u' = v, v' = 1 + u
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        // A fresh writer for each case, because each case needs its own material and attribute
        // set.
        GltfTestWriter w;
        w.push("images", {{"uri", "a.png"}});
        w.push("textures", {{"source", 0}});
        Json info = {{"index", 0}};
        if (!c.transform.is_null()) {
            info["extensions"] = {{"KHR_texture_transform", c.transform}};
        }
        w.push("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", info}}}});
        Json extra = Json::object();
        if (c.hasTexcoord) {
            extra["TEXCOORD_0"] = w.addFloats({0.25f, 0.25f, 0, 0, 0, 0}, "VEC2", 2);
        }
        w.push("meshes", {{"primitives", {trianglePrimitive(w, extra, 0)}}});
        w.push("nodes", {{"mesh", 0}});
        MeshData mesh;
        ASSERT_TRUE(load(w, mesh));
        const Vec2 expected = c.expected;
        EXPECT_NEAR(mesh.vertices[0].uv.x, expected.x, 1e-6f) << k;
        EXPECT_NEAR(mesh.vertices[0].uv.y, expected.y, 1e-6f) << k;
        // The image uri is resolved against the directory of the model file.
        EXPECT_EQ(mesh.subMeshRanges[0].diffuseTexturePath, file("a.png"));
    }
}

TEST_F(GltfMeshTest, ColourComesFromColor0TimesBaseColourFactor)
{
    GltfTestWriter w;
    w.push("materials", {{"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.5, 0.5, 1}}}}});
    // The bytes are three RGBA colours. They are read through accessor component type 5121, which
    // is glTF's unsigned byte, with normalised set, so 255 reads as 1.
    const std::vector<uint8_t> colours = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    const int view = w.addView(colours.data(), colours.size());
    const int colour = w.addAccessor(view, 5121, 3, "VEC4", true);
    // Both primitives use material 0. Only the second has COLOR_0, so its vertices (3 to 5) get
    // COLOR_0 times the factor.
    w.push("meshes", {{"primitives", {trianglePrimitive(w, {}, 0), trianglePrimitive(w, {{"COLOR_0", colour}}, 0)}}});
    w.push("nodes", {{"mesh", 0}});
    MeshData mesh;
    ASSERT_TRUE(load(w, mesh));
    // With no COLOR_0, the colour is the RGB of baseColorFactor alone. The factor's alpha has no
    // place in the three-component colour.
    EXPECT_EQ(mesh.vertices[0].color, (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(mesh.vertices[3].color, (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(mesh.vertices[4].color, (Vec3{0, 0.5f, 0}));
}

TEST_F(GltfMeshTest, MeshLevelPathsComeFromTheFirstPrimitiveWithOne)
{
    GltfTestWriter w;
    w.push("images", {{"uri", "base.png"}});
    w.push("images", {{"uri", "normal.png"}});
    w.push("textures", {{"source", 0}});
    w.push("textures", {{"source", 1}});
    // Material 0 has no textures, so the range for primitive 0 keeps empty paths. The mesh-level
    // paths are taken from primitive 1's material.
    w.push("materials", {{"name", "plain"}});
    w.push("materials", {{"normalTexture", {{"index", 1}}},
                         {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}},
                                                   {"metallicRoughnessTexture", {{"index", 0}}}}}});
    w.push("meshes", {{"primitives", {trianglePrimitive(w, {}, 0), trianglePrimitive(w, {}, 1)}}});
    w.push("nodes", {{"mesh", 0}});
    MeshData mesh;
    ASSERT_TRUE(load(w, mesh));
    ASSERT_EQ(mesh.subMeshRanges.size, 2u);
    EXPECT_EQ(mesh.subMeshRanges[0].diffuseTexturePath, "");
    EXPECT_EQ(mesh.diffuseTexturePath, file("base.png"));
    EXPECT_EQ(mesh.roughnessTexturePath, file("base.png"));
    EXPECT_EQ(mesh.normalTexturePath, file("normal.png"));
}

TEST(GltfHashTest, Fnv1a64KnownAnswers)
{
    EXPECT_EQ(fnv1a64({}), 0xcbf29ce484222325ull);
    const uint8_t a = 'a';
    EXPECT_EQ(fnv1a64({&a, 1}), 0xaf63dc4c8601ec8cull);
    // The embedded image name is a fixed prefix, the 64-bit hash as 16 lowercase hex digits, and
    // .png: 14 + 16 + 4 = 34 characters, the length the next test checks.
    EXPECT_EQ(gltfEmbeddedImageFileName({}), "gltf_embedded_cbf29ce484222325.png");
}

TEST_F(GltfMeshTest, EmbeddedImagesUseTheFileBesideOrAContentNamedCache)
{
    GltfTestWriter w;
    const std::vector<uint8_t> image = GltfTestWriter::tinyPng(1);
    w.push("images", {{"bufferView", w.addView(image.data(), image.size())}, {"mimeType", "image/png"}});
    w.push("textures", {{"source", 0}});
    w.push("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    w.push("meshes", {{"primitives", {trianglePrimitive(w, {}, 0)}}});
    w.push("nodes", {{"mesh", 0}});

    // A file named after the model and the image index, placed beside the model, takes precedence.
    // The loader points at that file and writes nothing, so the directory holds only it and
    // tree.glb.
    GltfTestWriter::writeBytes(file("tree_img0.png"), GltfTestWriter::tinyPng(2));
    MeshData beside;
    ASSERT_TRUE(load(w, beside, "tree.glb"));
    EXPECT_EQ(beside.diffuseTexturePath, file("tree_img0.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2); // nothing written

    // Once the beside file is gone, the embedded bytes are written to a cache file whose name
    // comes from their hash.
    fs::remove(dir / "tree_img0.png");
    const std::string cached = file(gltfEmbeddedImageFileName(image));
    MeshData first;
    ASSERT_TRUE(load(w, first, "tree.glb"));
    EXPECT_EQ(first.diffuseTexturePath, cached);
    EXPECT_EQ(fs::path(cached).filename().string().size(), 34u);
    EXPECT_EQ(readAll(cached), image);
    GltfTestWriter::writeBytes(cached, GltfTestWriter::tinyPng(7)); // a marker the next load must not overwrite
    MeshData second;
    ASSERT_TRUE(load(w, second, "tree.glb"));
    EXPECT_EQ(second.diffuseTexturePath, cached);
    // The second load reuses the existing cache file as it is and does not rewrite it from the
    // embedded bytes.
    EXPECT_EQ(readAll(cached), GltfTestWriter::tinyPng(7));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2); // no temporary left
}

TEST_F(GltfMeshTest, DamagedImageFilesAreIgnoredAndNeverWritten)
{
    GltfTestWriter w;
    const std::vector<uint8_t> image = GltfTestWriter::tinyPng(1);
    w.push("images", {{"bufferView", w.addView(image.data(), image.size())}, {"mimeType", "image/png"}});
    // This view claims 100000 bytes, far past the buffer's end, so image 1 has no bytes that can
    // be read.
    w.push("bufferViews", {{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 100000}}); // outside its buffer
    w.push("images", {{"bufferView", 1}, {"mimeType", "image/png"}});
    w.push("textures", {{"source", 0}});
    w.push("textures", {{"source", 1}});
    w.push("materials", {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}},
                         {"normalTexture", {{"index", 1}}}});
    w.push("meshes", {{"primitives", {trianglePrimitive(w, {}, 0)}}});
    w.push("nodes", {{"mesh", 0}});

    // A zero-byte file beside the model and a truncated cache file: both ignored with a WARN, the
    // cache rewritten whole.
    GltfTestWriter::writeBytes(file("tree_img0.png"), {});
    const std::string cached = file(gltfEmbeddedImageFileName(image));
    std::vector<uint8_t> truncated = image;
    // Cut to 20 bytes, so the cache file begins like the image but ends part way through, matching
    // the warning checked below.
    truncated.resize(20);
    GltfTestWriter::writeBytes(cached, truncated);
    MeshData mesh;
    test::LogCapture log;
    ASSERT_TRUE(load(w, mesh, "tree.glb"));
    EXPECT_EQ(mesh.diffuseTexturePath, cached);
    EXPECT_EQ(readAll(cached), image);
    EXPECT_TRUE(log.hasWarn("GLTF: ignoring image " + file("tree_img0.png") + " (not a PNG or JPEG image)"));
    EXPECT_TRUE(log.hasWarn("GLTF: ignoring cached image " + cached + " (truncated or corrupt PNG chunk)"));
    EXPECT_EQ(mesh.normalTexturePath, ""); // no bytes to write: no file
    EXPECT_FALSE(fs::exists(dir / "tree_img1.png"));
    // Three files: tree.glb, the empty beside file, and the rewritten cache. There is none for
    // image 1.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

// Processor time used by the calling thread, in seconds, read from the POSIX per-thread CPU clock.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One indexed 3,000-vertex mesh (1,000 triangles) placed by `nodes` nodes in a row.
GltfTestWriter meshPlacedByNodes(int nodes)
{
    GltfTestWriter w;
    std::vector<float> positions;
    // Positions alternate between x = 0 and x = 1 while z grows every two vertices. For example,
    // vertex 5 is (5 % 2, 0, 5 / 2) = (1, 0, 2).
    for (int i = 0; i < 3000; ++i) {
        positions.insert(positions.end(), {float(i % 2), 0.0f, float(i / 2)});
    }
    std::vector<uint16_t> indices;
    // 3000 indices fit in uint16_t, and each one names its own vertex.
    for (uint16_t i = 0; i < 3000; ++i) {
        indices.push_back(i);
    }
    Json primitive = {{"attributes", {{"POSITION", w.addFloats(positions, "VEC3", 3)}}},
                      {"indices", w.addIndices(indices)}};
    w.push("meshes", {{"primitives", {primitive}}});
    for (int n = 0; n < nodes; ++n) {
        // Node n moves its copy by 2n along x, so node 399 adds 798.
        w.push("nodes", {{"mesh", 0}, {"translation", {2.0f * float(n), 0, 0}}});
    }
    return w;
}

TEST_F(GltfMeshTest, OneMeshPlacedByManyNodesLoadsInLinearTime)
{
    const GltfTestWriter w = meshPlacedByNodes(400);
    ASSERT_TRUE(w.writeGlb(file("m.glb")));
    MeshData mesh;
    // Processor time of this thread: other work on a loaded machine does not count.
    const double start = threadSeconds();
    ASSERT_TRUE(MeshLoader::loadGLTF(file("m.glb"), mesh));
    const double seconds = threadSeconds() - start;
    // The file stores the mesh once, so it stays small while placement multiplies the counts: 400
    // x 3000 = 1,200,000 vertices and indices.
    EXPECT_LT(fs::file_size(file("m.glb")), 60000u);
    EXPECT_EQ(mesh.vertices.size, 1200000u);
    EXPECT_EQ(mesh.indices.size, 1200000u);
    EXPECT_EQ(mesh.subMeshRanges.size, 400u);
    // The copy for node 399 starts at vertex 3000 x 399. Its vertex 5, at (1,0,2), is shifted by
    // 798 in x.
    EXPECT_EQ(mesh.vertices[3000 * 399 + 5].position, (Vec3{1.0f + 798.0f, 0.0f, 2.0f}));
    // Growing by each primitive's exact size copied every earlier vertex again (21 GB): over a minute.
    EXPECT_LT(seconds, 10.0) << "a sanitizer build takes about two seconds";
    std::printf("400 placements of a 3,000-vertex mesh: %.3f s of processor time\n", seconds);
}

TEST_F(GltfMeshTest, FilesPlacingTooManyVerticesOrIndicesAreRefusedBeforeReading)
{
    // 1,400 placements of 3,000 vertices pass the vertex bound (2^22).
    const GltfTestWriter many = meshPlacedByNodes(1400);
    // Index accessors without a buffer view read as zeros: a few bytes may declare any count.
    GltfTestWriter manyIndices;
    const int fewPositions = manyIndices.addFloats({0, 0, 0, 1, 0, 0, 0, 0, 1}, "VEC3", 3);
    // 5125 is glTF's unsigned int component type. The 3,000,000,000 indices far exceed the index
    // bound quoted below.
    const int manyZeros = manyIndices.addAccessor(-1, 5125, 3000000000ull, "SCALAR");
    manyIndices.push("meshes",
                     {{"primitives", {{{"attributes", {{"POSITION", fewPositions}}}, {"indices", manyZeros}}}}});
    manyIndices.push("nodes", {{"mesh", 0}});

    // Each case pairs a writer with the counts that the refusal message must quote.
    const struct {
        const GltfTestWriter* writer;
        const char* placed;
    } cases[] = {
        {&many, "4200000 vertices and 4200000 indices"},
        {&manyIndices, "3 vertices and 3000000000 indices"},
    };
    for (const auto& c : cases) {
        MeshData mesh;
        test::LogCapture log;
        // The bounds in the message are 4194304 (2^22) vertices and 16777216 (2^24) indices. 1400
        // x 3000 = 4,200,000 vertices is just over the first bound.
        EXPECT_FALSE(load(*c.writer, mesh)) << c.placed;
        EXPECT_TRUE(log.hasError("GLTF " + file("m.glb") + ": refused, its nodes place " + c.placed +
                                 " (at most 4194304 and 16777216)"))
            << log.all();
        EXPECT_EQ(mesh.vertices.size, 0u);
        // Zero capacity shows that the refusal comes before any vertex storage is reserved.
        EXPECT_EQ(mesh.vertices.capacity, 0u);
    }
}

TEST_F(GltfMeshTest, InconsistentPrimitivesAreSkipped)
{
    GltfTestWriter w;
    // Two normals for a three-vertex triangle, so the element counts disagree.
    const int twoNormals = w.addFloats({0, 1, 0, 0, 1, 0}, "VEC3", 3);
    // Index 3 points one past the last of the triangle's three vertices.
    const std::vector<uint32_t> pastEnd = {0, 1, 3};
    const int badIndices = w.addIndices(pastEnd);
    const std::vector<float> one = {1, 2, 3};
    // The 12-byte view holds one float VEC3, but the accessor (5126 is glTF's float type) asks for
    // three, which is 36 bytes.
    const int shortView = w.addView(one.data(), 12);
    const int outside = w.addAccessor(shortView, 5126, 3, "VEC3"); // reaches past its view
    Json countsDiffer = trianglePrimitive(w, {{"NORMAL", twoNormals}});
    Json indexPastVertices = trianglePrimitive(w);
    indexPastVertices["indices"] = badIndices;
    Json invalidData = trianglePrimitive(w, {{"TEXCOORD_0", outside}});
    // _CUSTOM is not an attribute the imported vertex uses, yet its unreadable accessor still
    // drops the primitive.
    Json invalidUnreadData = trianglePrimitive(w, {{"_CUSTOM", outside}});
    // The second position has an infinite x, which the loader rejects as not finite.
    const int infinite = w.addFloats({0, 0, 0, INFINITY, 0, 0, 0, 0, 1}, "VEC3", 3);
    Json nonFinite = {{"attributes", {{"POSITION", infinite}}}};
    w.push("meshes", {{"primitives", {countsDiffer, indexPastVertices, invalidData, invalidUnreadData, nonFinite,
                                      trianglePrimitive(w)}}});
    w.push("nodes", {{"mesh", 0}});
    MeshData mesh;
    test::LogCapture log;
    ASSERT_TRUE(load(w, mesh));
    EXPECT_EQ(mesh.vertices.size, 3u);
    ASSERT_EQ(mesh.subMeshRanges.size, 1u);
    // Only the last, valid primitive remains, so its indices start at 0 and end at 2.
    EXPECT_EQ(mesh.indices[2], 2u);
    const std::string prefix = "GLTF " + file("m.glb") + ": dropped primitive ";
    EXPECT_TRUE(log.hasWarn(prefix + "0 of mesh 0 (attribute NORMAL has 2 elements, not 3)"));
    EXPECT_TRUE(log.hasWarn(prefix + "1 of mesh 0 (index 3 points past its 3 vertices)"));
    EXPECT_TRUE(log.hasWarn(prefix + "2 of mesh 0 (attribute TEXCOORD_0 is unreadable)"));
    EXPECT_TRUE(log.hasWarn(prefix + "3 of mesh 0 (attribute _CUSTOM is unreadable)"));
    EXPECT_TRUE(log.hasWarn(prefix + "4 of mesh 0 (a position is not finite)"));
    // Exactly five drop warnings, one for each bad primitive; the valid one logs none.
    EXPECT_EQ(log.count(prefix), 5);
}

TEST_F(GltfMeshTest, IncompleteLastTriangleIsDropped)
{
    GltfTestWriter w;
    const int positions = w.addFloats({0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1}, "VEC3", 3);
    // Seven indices form two whole triangles plus a leftover index 0. The leftover is dropped,
    // leaving 6.
    const std::vector<uint16_t> sevenIndices = {0, 1, 2, 1, 3, 2, 0};
    const int indices = w.addIndices(sevenIndices);
    const int fourPositions = w.addFloats({0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1}, "VEC3", 3);
    w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"indices", indices}},
                                      {{"attributes", {{"POSITION", fourPositions}}}}}}});
    w.push("nodes", {{"mesh", 0}});
    MeshData mesh;
    ASSERT_TRUE(load(w, mesh));
    ASSERT_EQ(mesh.subMeshRanges.size, 2u);
    EXPECT_EQ(mesh.subMeshRanges[0].indexCount, 6u);
    // Four non-indexed vertices make one triangle; the fourth vertex starts a triangle that never
    // completes.
    EXPECT_EQ(mesh.subMeshRanges[1].indexCount, 3u);
    EXPECT_EQ(mesh.subMeshRanges[1].firstIndex, 6u); // the second primitive's triangles are not shifted
}

// Compressed views built by hand: the checks that come before the decoder runs.
TEST_F(GltfMeshTest, BadCompressedViewsFailTheDocument)
{
    struct Case {
        const char* what;
        Json extension;
        uint64_t viewLength;
    };
    // In the overflow case, 0x4000000000000001 x 4 wraps in 64 bits to exactly 4, the stated
    // byteLength, so only an explicit overflow check can reject it. In the outside case, offset 2
    // plus length 40 reaches byte 42 of a 40-byte source buffer.
    const Case cases[] = {
        {"unknown mode", {{"buffer", 0}, {"byteLength", 4}, {"byteStride", 4}, {"count", 1}, {"mode", "BOGUS"}}, 4},
        {"count x stride differs", {{"buffer", 0}, {"byteLength", 4}, {"byteStride", 4}, {"count", 2}, {"mode", "ATTRIBUTES"}}, 4},
        {"count x stride overflows",
         {{"buffer", 0}, {"byteLength", 4}, {"byteStride", 4}, {"count", 0x4000000000000001ull}, {"mode", "ATTRIBUTES"}}, 4},
        {"source outside buffer",
         {{"buffer", 0}, {"byteOffset", 2}, {"byteLength", 40}, {"byteStride", 4}, {"count", 1}, {"mode", "ATTRIBUTES"}}, 4},
        {"stride the mode forbids", {{"buffer", 0}, {"byteLength", 4}, {"byteStride", 3}, {"count", 1}, {"mode", "INDICES"}}, 3},
        {"filter on indices", {{"buffer", 0}, {"byteLength", 4}, {"byteStride", 4}, {"count", 3}, {"mode", "TRIANGLES"},
                               {"filter", "OCTAHEDRAL"}}, 12},
        {"fallback buffer source", {{"buffer", 1}, {"byteLength", 4}, {"byteStride", 4}, {"count", 1}, {"mode", "ATTRIBUTES"}}, 4},
    };
    for (const Case& c : cases) {
        GltfTestWriter w;
        // The 40 filler bytes become view 0 in buffer 0, which is the source buffer the extension
        // names.
        const std::vector<uint8_t> junk(40, 0xa0);
        w.addView(junk.data(), junk.size());
        // View 1 lives in buffer 1 and carries the extension. viewLength is its decoded size,
        // which equals count x stride in the cases whose only flaw lies elsewhere: 3 x 4 = 12 and
        // 1 x 3 = 3.
        w.push("bufferViews", {{"buffer", 1}, {"byteLength", c.viewLength},
                               {"extensions", {{"EXT_meshopt_compression", c.extension}}}});
        test::LogCapture log;
        // Buffer 1 is a uri-less fallback buffer, as gltfpack writes it.
        Json text = w.root;
        // The document is saved as .gltf text. Buffer 0 is embedded as a base64 data uri, and
        // buffer 1 has only a byteLength, so it has no bytes of its own.
        text["buffers"] = {{{"byteLength", w.bin.size()}, {"uri", "data:application/octet-stream;base64," + GltfTestWriter::base64(w.bin)}},
                           {{"byteLength", 1000}}};
        const std::string dump = text.dump();
        GltfTestWriter::writeBytes(file("c.gltf"), std::vector<uint8_t>(dump.begin(), dump.end()));
        MeshData mesh;
        EXPECT_FALSE(MeshLoader::loadGLTF(file("c.gltf"), mesh)) << c.what;
        EXPECT_TRUE(log.hasError("Failed to decode meshopt-compressed GLTF file: " + file("c.gltf"))) << c.what;
    }
}

TEST_F(GltfMeshTest, AlreadyDecodedViewsAreLeftAlone)
{
    GltfDocument doc;
    doc.buffers.push_back({});
    GltfBufferView& view = doc.bufferViews.emplace_back();
    view.buffer = 0;
    view.byteLength = 4;
    view.hasMeshopt = true; // mode Invalid: would fail if decoded
    view.meshopt.buffer = 0;
    // A non-null decoded pointer marks the view as done, so the call succeeds without looking at
    // its mode.
    view.decoded.reset(static_cast<uint8_t*>(std::malloc(4)));
    view.decodedSize = 4;
    EXPECT_TRUE(decodeGltfMeshoptCompressedBufferViews(doc));
    view.decoded.reset();
    // After decoded is cleared, the same view is decoded for real, and its default mode makes the
    // call fail.
    EXPECT_FALSE(decodeGltfMeshoptCompressedBufferViews(doc));
}

// ---- Files compressed by gltfpack ----

class GltfpackTest : public GltfMeshTest {
protected:
    // A 9 x 9 grid with a bumpy height, normals, tangents and uvs; written as source.gltf.
    void writeSource()
    {
        // 9 x 9 = 81 vertices with spacing 0.25, spanning -1 to 1 in x and z.
        GltfTestWriter w;
        std::vector<float> positions, normals, tangents, uvs;
        for (int z = 0; z < 9; ++z) {
            for (int x = 0; x < 9; ++x) {
                const float y = 0.3f * std::sin(float(x)) * std::cos(float(z));
                positions.insert(positions.end(), {float(x) * 0.25f - 1.0f, y, float(z) * 0.25f - 1.0f});
                const float nx = -0.3f * std::cos(float(x)), nz = 0.3f * std::sin(float(x)) * std::sin(float(z));
                const float len = std::sqrt(nx * nx + 1 + nz * nz);
                // Dividing by len makes every source normal unit length.
                normals.insert(normals.end(), {nx / len, 1 / len, nz / len});
                tangents.insert(tangents.end(), {1, 0, 0, 1});
                uvs.insert(uvs.end(), {float(x) / 8.0f, float(z) / 8.0f});
            }
        }
        std::vector<uint16_t> indices;
        for (uint16_t z = 0; z < 8; ++z) {
            for (uint16_t x = 0; x < 8; ++x) {
                const uint16_t i = uint16_t(z * 9 + x);
                // Each grid cell with corners i, i+1, i+9 and i+10 becomes two triangles, so 8 x 8
                // cells give 384 indices over the 81 vertices.
                indices.insert(indices.end(), {i, uint16_t(i + 9), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 9),
                                               uint16_t(i + 10)});
            }
        }
        const int p = w.addFloats(positions, "VEC3", 3);
        const int n = w.addFloats(normals, "VEC3", 3);
        const int t = w.addFloats(tangents, "VEC4", 4);
        const int uv = w.addFloats(uvs, "VEC2", 2);
        const int index = w.addIndices(indices);
        w.push("materials", {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}}}});
        w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"TANGENT", t}, {"TEXCOORD_0", uv}}},
                                           {"indices", index}, {"material", 0}}}}});
        w.push("nodes", {{"mesh", 0}});
        ASSERT_TRUE(w.writeGltf(file("source.gltf"), "source.bin"));
        // Kept so that later tests can match loaded vertices back to the source values.
        sourcePositions = positions;
        sourceNormals = normals;
    }

    bool pack(const std::string& output, const std::string& options)
    {
        // VENDREL_GLTFPACK is the path to the gltfpack binary. Its output is discarded, and only
        // the exit status of the shell command counts.
        const std::string command = std::string(VENDREL_GLTFPACK) + " -i " + file("source.gltf") + " -o " + file(output) +
                                    " " + options + " > /dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    void SetUp() override
    {
        GltfMeshTest::SetUp();
        // An empty path means no gltfpack is configured. GTEST_SKIP in SetUp skips the test body,
        // and writeSource never runs.
        if (std::string(VENDREL_GLTFPACK).empty()) {
            GTEST_SKIP() << "gltfpack not found";
        }
        writeSource();
    }

    std::vector<float> sourcePositions;
    std::vector<float> sourceNormals;
};

TEST_F(GltfpackTest, LosslessCompressionDecodesToIdenticalVertices)
{
    // -noq turns off quantisation. The plain and compressed files therefore carry the same float
    // data, and -c adds meshopt compression on top.
    ASSERT_TRUE(pack("plain.glb", "-noq"));
    ASSERT_TRUE(pack("packed.glb", "-c -noq"));
    ASSERT_TRUE(pack("packed.gltf", "-c -noq"));
    auto packed = parseGltfFile(file("packed.glb"));
    ASSERT_NE(packed, nullptr);
    // Makes sure the packed file really contains compressed views, so the comparison below tests
    // decoding.
    ASSERT_TRUE(std::any_of(packed->bufferViews.begin(), packed->bufferViews.end(),
                            [](const GltfBufferView& v) { return v.hasMeshopt; }));
    MeshData plain, glb, gltf;
    ASSERT_TRUE(MeshLoader::loadGLTF(file("plain.glb"), plain));
    ASSERT_TRUE(MeshLoader::loadGLTF(file("packed.glb"), glb));
    ASSERT_TRUE(MeshLoader::loadGLTF(file("packed.gltf"), gltf));
    ASSERT_EQ(plain.vertices.size, 81u);
    for (MeshData* mesh : {&glb, &gltf}) {
        ASSERT_EQ(mesh->vertices.size, plain.vertices.size);
        ASSERT_EQ(mesh->indices.size, plain.indices.size);
        // A byte-for-byte comparison: lossless decoding must reproduce every Vertex field exactly,
        // for both the .glb and the .gltf container.
        EXPECT_EQ(std::memcmp(mesh->vertices.data, plain.vertices.data, plain.vertices.size * sizeof(Vertex)), 0);
        // The triangle codec may rotate a triangle's corners; the winding stays.
        for (uint64_t t = 0; t + 2 < plain.indices.size; t += 3) {
            const uint32_t* a = &plain.indices[t];
            const uint32_t* b = &mesh->indices[t];
            // The three clauses accept the three rotations of a triangle's corners, which keep its
            // winding; a mirrored order fails.
            const bool same = (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) ||
                              (a[0] == b[1] && a[1] == b[2] && a[2] == b[0]) ||
                              (a[0] == b[2] && a[1] == b[0] && a[2] == b[1]);
            EXPECT_TRUE(same) << "triangle " << t / 3;
        }
    }
}

TEST_F(GltfpackTest, FilteredCompressionDecodesWithinTolerance)
{
    ASSERT_TRUE(pack("plain.glb", "-noq"));
    // -cc adds filters that lose precision, so the fields are compared within tolerances rather
    // than exactly.
    ASSERT_TRUE(pack("filtered.glb", "-cc -noq"));
    MeshData plain, filtered;
    ASSERT_TRUE(MeshLoader::loadGLTF(file("plain.glb"), plain));
    ASSERT_TRUE(MeshLoader::loadGLTF(file("filtered.glb"), filtered));
    ASSERT_EQ(filtered.vertices.size, plain.vertices.size);
    // The two packings may order vertices differently: pair them by position.
    for (uint64_t i = 0; i < plain.vertices.size; ++i) {
        const Vertex& a = plain.vertices[i];
        // A brute-force nearest search; with 81 vertices the quadratic cost does not matter.
        const Vertex* nearest = &filtered.vertices[0];
        for (const Vertex& v : filtered.vertices) {
            if ((v.position - a.position).length() < (nearest->position - a.position).length()) {
                nearest = &v;
            }
        }
        const Vertex& b = *nearest;
        EXPECT_LT((a.position - b.position).length(), 1e-3f) << i;
        EXPECT_LT((a.normal - b.normal).length(), 2e-2f) << i;
        EXPECT_LT((a.tangent - b.tangent).length(), 2e-2f) << i;
        EXPECT_NEAR(a.uv.x, b.uv.x, 1e-3f) << i;
        EXPECT_NEAR(a.uv.y, b.uv.y, 1e-3f) << i;
    }
}

TEST_F(GltfpackTest, QuantisedStaticImportMatchesOriginalPositions)
{
    // Integer and normalised position quantisation; normals go through the octahedral filter.
    for (const char* options : {"-cc", "-cc -vpn"}) {
        // Both runs write the same file name, so each iteration overwrites the previous output.
        ASSERT_TRUE(pack("quantised.glb", options)) << options;
        MeshData mesh;
        ASSERT_TRUE(MeshLoader::loadGLTF(file("quantised.glb"), mesh)) << options;
        // The vertex count must stay 81, so quantisation neither merges nor adds vertices.
        ASSERT_EQ(mesh.vertices.size, sourcePositions.size() / 3) << options;
        // gltfpack may reorder vertices: match every original position to a loaded one.
        for (size_t i = 0; i < sourcePositions.size(); i += 3) {
            const Vec3 p{sourcePositions[i], sourcePositions[i + 1], sourcePositions[i + 2]};
            const Vertex* nearest = &mesh.vertices[0];
            for (const Vertex& v : mesh.vertices) {
                if ((v.position - p).length() < (nearest->position - p).length()) {
                    nearest = &v;
                }
            }
            EXPECT_LT((nearest->position - p).length(), 1e-3f) << options << " " << i / 3;
            const Vec3 n{sourceNormals[i], sourceNormals[i + 1], sourceNormals[i + 2]};
            EXPECT_LT((nearest->normal - n).length(), 2e-2f) << options << " " << i / 3;
        }
    }
}

TEST_F(GltfpackTest, CorruptedCompressedBytesFailWithTheMeshoptError)
{
    ASSERT_TRUE(pack("packed.glb", "-c -noq"));
    const std::vector<uint8_t> original = readAll(file("packed.glb"));
    auto doc = parseGltf(original);
    ASSERT_NE(doc, nullptr);
    // Reads the little-endian JSON chunk length at byte 12 of the GLB file. The binary chunk's
    // data begins after the 12-byte header, the 8-byte JSON chunk header, the JSON, and the 8-byte
    // binary chunk header.
    const uint32_t jsonLength = uint32_t(original[12]) | uint32_t(original[13]) << 8 | uint32_t(original[14]) << 16 |
                                uint32_t(original[15]) << 24;
    const size_t binStart = 12 + 8 + jsonLength + 8;
    const GltfBufferView* vertexView = nullptr;
    for (const GltfBufferView& view : doc->bufferViews) {
        if (view.hasMeshopt && view.meshopt.mode == GltfMeshoptMode::Attributes) {
            vertexView = &view;
            break;
        }
    }
    ASSERT_NE(vertexView, nullptr);
    // The compressed view's source offset inside the binary chunk, turned into an offset in the
    // whole file.
    const size_t source = binStart + size_t(vertexView->meshopt.byteOffset);
    // Confirms the offset lands on the first byte of the stream, the byte that the first two cases
    // overwrite.
    ASSERT_EQ(original[source], 0xa0);
    struct Corruption {
        const char* what;
        size_t offset;
        size_t length;
        uint8_t value;
    };
    // Every group header set to "raw bytes" asks for more data than the stream holds.
    const size_t half = size_t(vertexView->meshopt.byteLength) / 2;
    const Corruption cases[] = {
        {"bad header", source, 1, 0x00},
        {"newer v1 codec", source, 1, 0xa1},
        {"group headers", source + 1, half, 0xff},
    };
    for (const Corruption& c : cases) {
        std::vector<uint8_t> bytes = original;
        // Each case corrupts a fresh copy of the original bytes, so the cases do not affect each
        // other.
        std::fill_n(bytes.begin() + std::ptrdiff_t(c.offset), c.length, c.value);
        GltfTestWriter::writeBytes(file("bad.glb"), bytes);
        test::LogCapture log;
        MeshData mesh;
        EXPECT_FALSE(MeshLoader::loadGLTF(file("bad.glb"), mesh)) << c.what;
        EXPECT_TRUE(log.hasError("Failed to decode meshopt-compressed GLTF file: " + file("bad.glb"))) << c.what;
        // A decode failure leaves the mesh with no vertices.
        EXPECT_EQ(mesh.vertices.size, 0u);
    }
}

} // namespace
} // namespace vendrel::core

/*
 * Tests the OBJ and MTL paths of MeshLoader: the face-corner token parser, parseBody on text held
 * in memory, loadMTL on files in a temporary directory for each test, and loadOBJ end to end. A
 * final test checks the Vertex memory layout. parseBody takes a stream, a base directory for
 * texture paths and a material library, and appends to the given MeshData. Several tests therefore
 * pre-size the mesh to show that new indices start after the existing vertices. Materials reach
 * the mesh as usemtl ranges and as vertex colours, and an mtllib line placed after vertex data is
 * not opened in the file tested here.
 */
#include "engine/core/MeshLoader.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vendrel::core {
namespace {

namespace fs = std::filesystem;

class ObjLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("objload_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // sub is created up front for the test that keeps a model and its MTL files in a
        // subfolder.
        fs::create_directories(dir / "sub");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text)
    {
        std::ofstream((dir / name).string(), std::ios::binary) << text;
        // Returns the full path, so tests can hand it straight to the loaders and quote it in
        // expected log lines.
        return (dir / name).string();
    }

    // Parses a body with no materials.
    static bool body(const std::string& text, MeshData& out, Array<uint32_t>* positions = nullptr)
    {
        std::istringstream in(text);
        // positions, when given, receives a zero-based position index for each face corner.
        return MeshLoader::parseBody(in, "base", {}, out, positions);
    }

    fs::path dir;
};

TEST(ObjFaceTokenTest, SplitsEveryForm)
{
    struct Case {
        const char* token;
        int32_t p, t, n;
    };
    // Parsing keeps the leading integer of each field: "2.9" reads as 2, "7abc/1" reads as 7 with
    // texcoord 1, a leading + is accepted, and negative values are kept as they are. An empty
    // middle field, as in "3//5", leaves the texcoord at 0.
    const Case cases[] = {{"7", 7, 0, 0},      {"3/4", 3, 4, 0},   {"3//5", 3, 0, 5}, {"3/4/5", 3, 4, 5},
                          {"-1/-2/-3", -1, -2, -3}, {"2.9", 2, 0, 0}, {"7abc/1", 7, 1, 0}, {"+4", 4, 0, 0}};
    for (const Case& c : cases) {
        const ObjFaceVertexIndices r = parseObjFaceVertexToken(c.token);
        EXPECT_FALSE(r.malformed) << c.token;
        EXPECT_EQ(r.position, c.p) << c.token;
        EXPECT_EQ(r.texcoord, c.t) << c.token;
        EXPECT_EQ(r.normal, c.n) << c.token;
    }
}

TEST_F(ObjLoaderTest, MalformedCornersFailTheLoad)
{
    // These corners are rejected for an empty first field, a trailing slash, non-digits, a value
    // too large for int32_t, or a lone sign.
    for (const char* corner : {"/1", "1/", "1/2/", "x", "1//", "99999999999", "#", "-", "1/2/x"}) {
        EXPECT_TRUE(parseObjFaceVertexToken(corner).malformed) << corner;
        // The bad token is the fourth corner of a quad, so one malformed corner anywhere in a face
        // fails the whole load.
        const std::string path = write("bad.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 ") + corner + "\n");
        MeshData mesh;
        EXPECT_FALSE(MeshLoader::loadOBJ(path, mesh)) << corner;
    }
}

TEST_F(ObjLoaderTest, QuadFaceFansIntoTwoTrianglesAfterExistingVertices)
{
    MeshData mesh;
    // With five vertices already present, the quad's corners become vertices 5 to 8. The fan from
    // the first corner gives the triangles (5,6,7) and (5,7,8).
    mesh.vertices.resize(5);
    ASSERT_TRUE(body("v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 1 0\n"
                     "f 1/1/1 2/2/1 3/3/1 4/4/1\n",
                     mesh));
    ASSERT_EQ(mesh.vertices.size, 9u);
    ASSERT_EQ(mesh.indices.size, 6u);
    const uint32_t expected[] = {5, 6, 7, 5, 7, 8};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.indices[i], expected[i]);
    }
    EXPECT_EQ(mesh.vertices[7].position, (Vec3{1, 0, 1}));
    EXPECT_EQ(mesh.vertices[7].uv.x, 1.0f);
    EXPECT_EQ(mesh.vertices[7].normal, (Vec3{0, 1, 0}));
    // Vertex 7 is the third corner: position (1,0,1) and texcoord (1,1). White is the colour when
    // no material applies.
    EXPECT_EQ(mesh.vertices[7].color, (Vec3{1, 1, 1}));
}

TEST_F(ObjLoaderTest, TwoCornerFaceAddsVerticesButNoTriangle)
{
    MeshData mesh;
    // Each corner still adds a vertex, but two corners cannot form a triangle, so no index is
    // written.
    ASSERT_TRUE(body("v 0 0 0\nv 1 0 0\nvn 0 1 0\nvt 0 0\nf 1 2\n", mesh));
    EXPECT_EQ(mesh.vertices.size, 2u);
    EXPECT_EQ(mesh.indices.size, 0u);
}

TEST_F(ObjLoaderTest, OutOfRangeAndNegativeIndicesGiveZeros)
{
    MeshData mesh;
    Array<uint32_t> positions;
    // Only -1 and 1 name a position that exists, yet -1 and the out-of-range 5 both give zero
    // data; 9 names neither a texcoord nor a normal.
    ASSERT_TRUE(body("v 1 2 3\nvt 0.5 0.5\nvn 0 0 1\nf -1/-1/-1 5/9/9 1/1/1\n", mesh, &positions));
    ASSERT_EQ(mesh.vertices.size, 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mesh.vertices[i].position, (Vec3{0, 0, 0}));
        EXPECT_EQ(mesh.vertices[i].normal, (Vec3{0, 0, 0}));
        EXPECT_EQ(mesh.vertices[i].uv.x, 0.0f);
    }
    EXPECT_EQ(mesh.vertices[2].position, (Vec3{1, 2, 3}));
    // The recorded indices show how each corner resolved: 1 becomes 0, 5 becomes 4, and the
    // negative -1 is recorded as 0.
    ASSERT_EQ(positions.size, 3u);
    EXPECT_EQ(positions[0], 0u);
    EXPECT_EQ(positions[1], 4u); // no upper bound check
    EXPECT_EQ(positions[2], 0u);
}

TEST_F(ObjLoaderTest, MissingTexcoordsAndNormalsAreGenerated)
{
    MeshData mesh;
    // Vertices are stored per corner rather than shared, so two faces give six.
    ASSERT_TRUE(body("v 0 0 0\nv 0 0 1\nv 1 0 0\nv 0 5 0\nf 1 2 3\nf 1 3 4\n", mesh));
    // Planar uv from x and z.
    EXPECT_FLOAT_EQ(mesh.vertices[1].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(mesh.vertices[1].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[2].uv.x, 1.0f);
    // One flat, unit normal per triangle.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.vertices[i].normal, (Vec3{0, 1, 0}));
    }
    // The second face's edges (1,0,0) and (0,5,0) have cross product (0,0,5), which normalises to
    // (0,0,1). The first face's edges (0,0,1) and (1,0,0) give (0,1,0).
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(mesh.vertices[i].normal, (Vec3{0, 0, 1}));
    }
}

TEST_F(ObjLoaderTest, MaterialRangesFollowUsemtl)
{
    MaterialLibrary materials;
    materials["red"] = MaterialDef{"red", {1, 0, 0}, "tex/red.png", "", ""};
    materials["blue"] = MaterialDef{"blue", {0, 0, 1}, "", "n.png", "/abs/r.png"};
    std::istringstream in("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\n"
                          "f 1 2 3\n"                       // before any usemtl: no range
                          "usemtl red\nf 1 2 3\nusemtl red\nf 1 2 3\n" // one range over both runs
                          "usemtl blue\nusemtl missing\nf 1 2 3\n" // blue holds no faces: no range
                          "usemtl blue\nf 1 2 3\n");
    MeshData mesh;
    ASSERT_TRUE(MeshLoader::parseBody(in, "models", materials, mesh, nullptr));
    EXPECT_EQ(mesh.indices.size, 15u);
    ASSERT_EQ(mesh.subMeshRanges.size, 3u);
    const SubMeshRange& red = mesh.subMeshRanges[0];
    // Red's range starts after the first face, which had no material and got no range, and it
    // covers both of red's runs.
    EXPECT_EQ(red.firstIndex, 3u);
    EXPECT_EQ(red.indexCount, 6u);
    // Relative texture paths are joined to the base directory; the absolute /abs/r.png is kept as
    // it is.
    EXPECT_EQ(red.diffuseTexturePath, "models/tex/red.png");
    // Range 1 belongs to the unknown material "missing". It still gets a range, but with empty
    // paths and a white colour.
    EXPECT_EQ(mesh.subMeshRanges[1].firstIndex, 9u);
    EXPECT_EQ(mesh.subMeshRanges[1].diffuseTexturePath, "");
    EXPECT_EQ(mesh.subMeshRanges[2].firstIndex, 12u);
    EXPECT_EQ(mesh.subMeshRanges[2].normalTexturePath, "models/n.png");
    EXPECT_EQ(mesh.subMeshRanges[2].roughnessTexturePath, "/abs/r.png");
    // The mesh-level paths are the first non-empty path of each kind across the ranges: diffuse
    // from red and normal from blue.
    EXPECT_EQ(mesh.diffuseTexturePath, "models/tex/red.png");
    EXPECT_EQ(mesh.normalTexturePath, "models/n.png");
    EXPECT_EQ(mesh.vertices[3].color, (Vec3{1, 0, 0}));
    EXPECT_EQ(mesh.vertices[9].color, (Vec3{1, 1, 1})); // unknown material
    EXPECT_EQ(mesh.vertices[12].color, (Vec3{0, 0, 1}));
}

TEST_F(ObjLoaderTest, MtlStatements)
{
    const std::string path = write("m.mtl", "Kd 0 0 0\n"                 // no material yet: ignored
                                             "newmtl a\nKd 0.5 0.25\nmap_Kd d.png\nmap_Bump -bm 0.5 n.png\n"
                                             "map_Ns r.png\nmap_bump lower.png\nKD 9 9 9\n"
                                             "newmtl b\nbump b.png\nmap_Pr p.png\nmap_Kd -s 2 2 x.png\n"
                                             "newmtl c\nnorm c.png\n");
    MaterialLibrary materials;
    test::LogCapture log;
    ASSERT_TRUE(MeshLoader::loadMTL(path, materials));
    EXPECT_TRUE(log.hasInfo("Loaded MTL file: " + path));
    ASSERT_EQ(materials.size(), 3u);
    const MaterialDef& a = materials["a"];
    // Kd with only two values leaves blue at 0. The later upper-case KD line does not change the
    // colour.
    EXPECT_EQ(a.diffuseColor, (Vec3{0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(a.diffuseTexturePath, "d.png");
    // map_Bump's -bm 0.5 option is skipped, and the later lower-case map_bump line leaves the path
    // unchanged.
    EXPECT_EQ(a.normalTexturePath, "n.png");
    EXPECT_EQ(a.roughnessTexturePath, "r.png");
    // bump, map_Pr and norm are also accepted, for the normal and roughness paths.
    EXPECT_EQ(materials["b"].normalTexturePath, "b.png");
    EXPECT_EQ(materials["b"].roughnessTexturePath, "p.png");
    EXPECT_EQ(materials["b"].diffuseTexturePath, "-s"); // options other than -bm are not understood
    EXPECT_EQ(materials["c"].normalTexturePath, "c.png");

    EXPECT_FALSE(MeshLoader::loadMTL((dir / "none.mtl").string(), materials));
    EXPECT_TRUE(log.hasError("Failed to open MTL file: "));
}

TEST_F(ObjLoaderTest, MtlTexturePathsWithWindowsSeparators)
{
    const std::string path = write("w.mtl", "newmtl w\nmap_Kd .\\tex\\wood.jpg\nmap_Bump -bm 1 n\\n.png\nmap_Ns r\\r.png\n");
    MaterialLibrary materials;
    ASSERT_TRUE(MeshLoader::loadMTL(path, materials));
    // Backslashes become forward slashes in every texture statement, and the leading ./ is kept.
    EXPECT_EQ(materials["w"].diffuseTexturePath, "./tex/wood.jpg");
    EXPECT_EQ(materials["w"].normalTexturePath, "n/n.png");
    EXPECT_EQ(materials["w"].roughnessTexturePath, "r/r.png");
}

TEST_F(ObjLoaderTest, LoadsMtlFromTheHeadWithPathsRelativeToTheObj)
{
    write("sub/mat.mtl", "newmtl m\nKd 0 1 0\nmap_Kd textures/wood.png\n");
    write("sub/late.mtl", "newmtl late\nKd 1 0 0\n");
    const std::string text = "# header\n\nmtllib mat.mtl\nv 0 0 0\nmtllib late.mtl\nv 1 0 0\nv 0 1 0\n"
                             "usemtl m\nf 1 2 3\nusemtl late\nf 1 2 3\n";
    const std::string lf = write("sub/model.obj", text);
    std::string crlfText;
    for (char ch : text) {
        // The same model with CRLF line ends; it must load to identical vertices.
        if (ch == '\n') crlfText += '\r';
        crlfText += ch;
    }
    const std::string crlf = write("sub/model_crlf.obj", crlfText);

    MeshData meshes[2];
    test::LogCapture log;
    ASSERT_TRUE(MeshLoader::loadOBJ(lf, meshes[0]));
    ASSERT_TRUE(MeshLoader::loadOBJ(crlf, meshes[1]));
    EXPECT_TRUE(log.hasInfo("Loaded OBJ: " + lf + " (Vertices: 6)"));
    EXPECT_EQ(log.count("Loaded MTL file: "), 2); // late.mtl is never opened
    // The texture path is resolved against the folder of the OBJ, not the working directory.
    const std::string expected = (dir / "sub" / "textures/wood.png").string();
    for (MeshData& mesh : meshes) {
        EXPECT_EQ(mesh.diffuseTexturePath, expected);
        ASSERT_EQ(mesh.subMeshRanges.size, 2u);
        EXPECT_EQ(mesh.subMeshRanges[0].diffuseTexturePath, expected);
        EXPECT_EQ(mesh.vertices[0].color, (Vec3{0, 1, 0}));
        EXPECT_EQ(mesh.vertices[3].color, (Vec3{1, 1, 1})); // "late" was not loaded
        EXPECT_EQ(mesh.vertices[0].tangent.length() > 0.5f, true);
    }
    ASSERT_EQ(meshes[0].vertices.size, meshes[1].vertices.size);
    EXPECT_EQ(std::memcmp(meshes[0].vertices.data, meshes[1].vertices.data, meshes[0].vertices.size * sizeof(Vertex)), 0);
}

TEST_F(ObjLoaderTest, OpenFailureAndCommentOnlyFiles)
{
    test::LogCapture log;
    MeshData mesh;
    mesh.vertices.resize(2);
    // A failed open returns false before touching the mesh, so its two existing vertices remain.
    EXPECT_FALSE(MeshLoader::loadOBJ((dir / "missing.obj").string(), mesh));
    EXPECT_TRUE(log.hasError("Failed to open OBJ file: " + (dir / "missing.obj").string()));
    EXPECT_EQ(mesh.vertices.size, 2u);

    const std::string empty = write("empty.obj", "# only\n\nmtllib nothing.mtl\n");
    MeshData emptyMesh;
    // A file holding only a comment, a blank line and an mtllib still loads. The missing MTL is
    // logged as an error but does not fail the OBJ.
    EXPECT_TRUE(MeshLoader::loadOBJ(empty, emptyMesh));
    EXPECT_TRUE(log.hasInfo("(Vertices: 0)"));
    EXPECT_TRUE(log.hasError("Failed to open MTL file: "));
}

TEST(MeshDataTest, VertexLayoutIsTheGpuFormat)
{
    // Byte offsets of the vertex fields. jointIndices spans 56 to 72, which is room for four
    // 4-byte values.
    static_assert(offsetof(Vertex, position) == 0 && offsetof(Vertex, normal) == 12 && offsetof(Vertex, uv) == 24 &&
                  offsetof(Vertex, color) == 32 && offsetof(Vertex, tangent) == 44 &&
                  offsetof(Vertex, jointIndices) == 56 && offsetof(Vertex, weights) == 72);
    Vertex v;
    v.jointIndices[2] = 3.0f;
    float raw;
    // jointIndices holds floats, so element 2 sits at byte 56 + 4 x 2.
    std::memcpy(&raw, reinterpret_cast<const uint8_t*>(&v) + 56 + 4 * 2, 4);
    EXPECT_EQ(raw, 3.0f);
    // A default-constructed Vertex is white.
    EXPECT_EQ(v.color, (Vec3{1, 1, 1}));
}

} // namespace
} // namespace vendrel::core

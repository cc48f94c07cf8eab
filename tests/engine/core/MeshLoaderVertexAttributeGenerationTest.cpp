/*
 * Checks how MeshLoader fills in normals and tangents that a mesh lacks. Each test builds a
 * MeshData from bare positions and indices with meshOf, sometimes sets UVs or supplied normals,
 * runs generateMissingVertexNormals or generateMissingVertexTangents, and compares every vertex
 * exactly. Positions and UVs are picked so that cross products and UV solves come out exact in
 * float, which lets EXPECT_EQ replace a tolerance.
 */
#include "engine/core/MeshLoader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vendrel::core {
namespace {

MeshData meshOf(std::initializer_list<Vec3> positions, std::initializer_list<uint32_t> indices)
{
    MeshData mesh;
    for (const Vec3& p : positions) {
        Vertex v;
        v.position = p;
        mesh.vertices.push_back(v);
    }
    for (uint32_t i : indices) {
        mesh.indices.push_back(i);
    }
    return mesh;
}

TEST(VertexAttributeGenerationTest, NormalFollowsWinding)
{
    struct Case {
        Vec3 b, c, expected;
    };
    // The normal is the normalised cross of b - a and c - a: (1,0,0) x (0,0,1) = (0,-1,0), and
    // swapping b and c flips it to (0,1,0).
    const Case cases[] = {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    for (const Case& c : cases) {
        MeshData mesh = meshOf({{0, 0, 0}, c.b, c.c}, {0, 1, 2});
        MeshLoader::generateMissingVertexNormals(mesh);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mesh.vertices[i].normal, c.expected);
        }
    }
}

TEST(VertexAttributeGenerationTest, SharedVertexTakesTheFirstTriangleNotAnAverage)
{
    // Triangle 0,1,2 gives (0,0,1) x (1,0,0) = (0,1,0) and triangle 0,2,3 gives (1,0,0) x (0,1,0)
    // = (0,0,1), and vertices 0 and 2 keep the first. The trailing 9 makes no whole triangle and
    // must be passed over.
    MeshData mesh = meshOf({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3, 9});
    MeshLoader::generateMissingVertexNormals(mesh);
    EXPECT_EQ(mesh.vertices[0].normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(mesh.vertices[2].normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(mesh.vertices[3].normal, (Vec3{0, 0, 1}));
}

TEST(VertexAttributeGenerationTest, NoIndicesGivesDefaults)
{
    MeshData mesh = meshOf({{0, 0, 0}, {1, 0, 0}}, {});
    MeshLoader::generateMissingVertexNormals(mesh);
    MeshLoader::generateMissingVertexTangents(mesh);
    for (const Vertex& v : mesh.vertices) {
        EXPECT_EQ(v.normal, (Vec3{0, 1, 0}));
        EXPECT_EQ(v.tangent, (Vec3{1, 0, 0}));
    }
}

TEST(VertexAttributeGenerationTest, TangentPointsAlongIncreasingU)
{
    // Edges (0,0,2) and (0,3,0) with UV steps (1,0) and (0,1) give det 1 and tangent (0,0,2) * 1 -
    // (0,3,0) * 0. Normalised, that is (0,0,1), the direction in which U grows.
    MeshData mesh = meshOf({{0, 0, 0}, {0, 0, 2}, {0, 3, 0}}, {0, 1, 2});
    mesh.vertices[1].uv = {1, 0};
    mesh.vertices[2].uv = {0, 1};
    MeshLoader::generateMissingVertexTangents(mesh);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.vertices[i].tangent, (Vec3{0, 0, 1}));
    }
}

TEST(VertexAttributeGenerationTest, DegenerateUvsGiveNoTangent)
{
    // Each case puts the three UVs on one point or one line, so du1*dv2 - dv1*du2 is zero. The
    // third case repeats the line at a 1e-3 scale.
    const Vec2 cases[][3] = {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
                             {{0, 0}, {1, 1}, {2, 2}},
                             {{0.25f, 0.25f}, {0.25f + 1e-3f, 0.25f + 1e-3f}, {0.25f + 2e-3f, 0.25f + 2e-3f}}};
    for (const auto& uvs : cases) {
        MeshData mesh = meshOf({{0, 0, 0}, {0, 0, 2}, {0, 3, 0}}, {0, 1, 2});
        for (int i = 0; i < 3; ++i) {
            mesh.vertices[i].uv = uvs[i];
        }
        MeshLoader::generateMissingVertexTangents(mesh);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mesh.vertices[i].tangent, (Vec3{1, 0, 0}));
        }
    }
}

// The mapping counts as degenerate below |det| = 1e-4 whatever the size of the UV triangle: at the
// boundary a triangle sets its tangent, one step of float below it falls back to +X.
TEST(VertexAttributeGenerationTest, UvDeterminantBoundary)
{
    const float below = std::nextafter(1e-4f, 0.0f);
    struct Case {
        float det;
        Vec3 expected;
    };
    // With det negative the same solve flips the tangent to (0,0,-1).
    const Case cases[] = {
        {1e-4f, {0, 0, 1}},
        {-1e-4f, {0, 0, -1}},
        {below, {1, 0, 0}},
        {-below, {1, 0, 0}},
        {1.0f / 1024.0f / 1024.0f, {1, 0, 0}}, // one quad of a 1/1024-step tiling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.det);
        // uv b - uv a = (det, 0) and uv c - uv a = (0, 1), so det comes out exactly.
        MeshData mesh = meshOf({{0, 0, 0}, {0, 0, 2}, {0, 3, 0}}, {0, 1, 2});
        mesh.vertices[1].uv = {c.det, 0};
        mesh.vertices[2].uv = {0, 1};
        MeshLoader::generateMissingVertexTangents(mesh);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mesh.vertices[i].tangent, c.expected);
        }
    }
}

TEST(VertexAttributeGenerationTest, ShortSuppliedAttributesCountAsMissing)
{
    // A normal of length 0.4 counts as missing and becomes (1,0,0) x (0,0,1) = (0,-1,0). The two
    // of length 0.6 are kept, so the cutoff lies between those lengths.
    MeshData mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    mesh.vertices[0].normal = {0.4f, 0, 0};
    mesh.vertices[1].normal = {0.6f, 0, 0};
    mesh.vertices[2].normal = {0, 0, 0.6f};
    MeshLoader::generateMissingVertexNormals(mesh);
    EXPECT_EQ(mesh.vertices[0].normal, (Vec3{0, -1, 0}));
    EXPECT_EQ(mesh.vertices[1].normal, (Vec3{0.6f, 0, 0})); // kept, not normalised
    EXPECT_EQ(mesh.vertices[2].normal, (Vec3{0, 0, 0.6f}));
}

} // namespace
} // namespace vendrel::core

#include "engine/core/MeshLoader.h"

#include <gtest/gtest.h>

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

// A finely tiled mapping (UV steps of 1/1024 across a 64x64 grid of quads in the XZ plane, U along +Z)
// has tiny UV triangles that are far from degenerate: every vertex gets the grid's tangent, not the
// +X fallback.
TEST(VertexAttributeGenerationTest, FineUvGridGetsTangents)
{
    constexpr uint32_t kQuads = 64;
    constexpr float kUvStep = 1.0f / 1024.0f;
    MeshData mesh;
    for (uint32_t z = 0; z <= kQuads; ++z) {
        for (uint32_t x = 0; x <= kQuads; ++x) {
            Vertex v;
            v.position = {0.1f * float(x), 0.0f, 0.1f * float(z)};
            v.uv = {0.5f + kUvStep * float(z), 0.25f + kUvStep * float(x)};
            mesh.vertices.push_back(v);
        }
    }
    for (uint32_t z = 0; z < kQuads; ++z) {
        for (uint32_t x = 0; x < kQuads; ++x) {
            const uint32_t i = z * (kQuads + 1) + x;
            for (uint32_t corner : {i, i + kQuads + 1, i + 1, i + 1, i + kQuads + 1, i + kQuads + 2}) {
                mesh.indices.push_back(corner);
            }
        }
    }
    MeshLoader::generateMissingVertexTangents(mesh);
    for (const Vertex& v : mesh.vertices) {
        EXPECT_NEAR(v.tangent.x, 0.0f, 1e-3f);
        EXPECT_NEAR(v.tangent.y, 0.0f, 1e-3f);
        EXPECT_NEAR(v.tangent.z, 1.0f, 1e-3f);
    }
}

TEST(VertexAttributeGenerationTest, ShortSuppliedAttributesCountAsMissing)
{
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

/*
 * Tests the ground-plane builder. groundPlaneAxisValues lays out grid lines with a fine inner span
 * and coarser outer bands. buildVertexColoredGroundPlane crosses those lines on both axes into a
 * flat, upward-facing mesh whose colours match groundColorAt. The flat-grid vertex emitter creates
 * each corner vertex only when a cell first asks for it, and remembers it in a cache. The mesh
 * tests cover counts, vertex and index order, attributes, reference colours, byte-identical
 * rebuilds, replacing earlier mesh contents and refused extents.
 */
#include "game/world/VertexColoredGroundPlane.h"

#include "game/world/FlatGroundGridVertexEmitter.h"
#include "game/world/GroundCoverRecipes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vendrel::quoravel::groundcover {
namespace {

// The colour test builds one plane for each of these seven recipes.
const GroundCoverRecipe* const kAllRecipes[] = {
    &kStormTownGroundCoverRecipe,  &kBlueDragonGroundCoverRecipe,  &kGoldenSandGroundCoverRecipe,
    &kPineForestGroundCoverRecipe, &kWhiteStoneGroundCoverRecipe,  &kMistVillageGroundCoverRecipe,
    &kGoldenContinentGroundCoverRecipe,
};

// Checks that each of the count gaps starting at index first equals step, so first + count must
// stay below the axis size.
void expectSteps(const std::vector<float>& axis, size_t first, size_t count, float step)
{
    for (size_t i = first; i < first + count; ++i)
        EXPECT_FLOAT_EQ(axis[i + 1] - axis[i], step) << "between values " << i << " and " << i + 1;
}

TEST(GroundPlaneAxis, FineInnerSpanAndCoarseOuterBands)
{
    // The outer bands run from ±250 to ±114, which is 136 m, and get 34 cells of 4 m. The inner
    // 228 m gets 228 cells of 1 m. That makes 296 cells and 297 lines.
    const std::vector<float> axis = groundPlaneAxisValues(250.0f, 114.0f);
    ASSERT_EQ(axis.size(), 297u);
    EXPECT_EQ(axis.front(), -250.0f);
    EXPECT_EQ(axis[34], -114.0f);
    EXPECT_EQ(axis[262], 114.0f);
    EXPECT_EQ(axis.back(), 250.0f);
    expectSteps(axis, 0, 34, 4.0f);
    expectSteps(axis, 34, 228, 1.0f);
    expectSteps(axis, 262, 34, 4.0f);
}

TEST(GroundPlaneAxis, WideInnerSpanKeepsTwoHundredFiftySixCells)
{
    // The inner span here is 488 m but keeps 256 cells of 488 / 256 = 1.90625 m. Each 6 m band
    // gets two cells of 3 m, for 260 cells and 261 lines.
    const std::vector<float> axis = groundPlaneAxisValues(250.0f, 244.0f); // PineForest: 220 + 24
    ASSERT_EQ(axis.size(), 261u);
    expectSteps(axis, 0, 2, 3.0f);
    expectSteps(axis, 2, 256, 1.90625f);
    expectSteps(axis, 258, 2, 3.0f);
    EXPECT_EQ(axis[2], -244.0f);
    EXPECT_EQ(axis.back(), 250.0f);
}

TEST(GroundPlaneAxis, DegenerateAndRefusedExtents)
{
    struct Case {
        float outer, inner;
        std::vector<float> expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Negative, NaN, infinite or oversized extents give an empty vector. The case (8, 0) splits
    // each 8 m band into two cells of 4 m.
    const Case cases[] = {
        {0.0f, 0.0f, {0.0f}},                           // a single line: no cells
        {2.0f, 2.0f, {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}}, // no outer bands
        {8.0f, 0.0f, {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}}, // no inner span
        {1.0f, 0.0f, {-1.0f, 0.0f, 1.0f}},              // a band narrower than a cell still gets one
        {3.0f, 10.0f, {-3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f}}, // inner beyond outer: all fine span
        {-1.0f, 5.0f, {}},
        {5.0f, -1.0f, {}},
        {std::nanf(""), 5.0f, {}},
        {inf, 5.0f, {}},
        {1e6f, 10.0f, {}}, // would need half a million lines per axis
    };
    for (const Case& c : cases)
        EXPECT_EQ(groundPlaneAxisValues(c.outer, c.inner), c.expected) << c.outer << ", " << c.inner;
}

TEST(VertexColoredGroundPlane, GridVerticesIndicesAndAttributes)
{
    const GroundCoverColorField field(kStormTownGroundCoverRecipe);
    core::MeshData mesh;
    // Every line on one axis crosses every line on the other, giving n × n vertices, and each of
    // the (n − 1)² cells adds two triangles, which is six indices.
    ASSERT_TRUE(buildVertexColoredGroundPlane(field, 250.0f, 124.0f, mesh)); // StormTown: 100 + 24
    const std::vector<float> axis = groundPlaneAxisValues(250.0f, 124.0f);
    const uint64_t n = axis.size();
    ASSERT_EQ(mesh.vertices.size, n * n);
    ASSERT_EQ(mesh.indices.size, (n - 1) * (n - 1) * 6);

    // Vertices appear in the order cells first ask for them: the first cell's four corners, then the
    // two new corners of each next cell in the row.
    const float a = axis[0], b = axis[1], c = axis[2];
    const core::Vec3 expectedPositions[] = {{a, 0, a}, {b, 0, a}, {a, 0, b}, {b, 0, b}, {c, 0, a}, {c, 0, b}};
    for (size_t i = 0; i < std::size(expectedPositions); ++i)
        EXPECT_EQ(mesh.vertices[i].position, expectedPositions[i]) << "vertex " << i;
    // The first cell's triangles are (0, 3, 1) and (0, 2, 3). The second cell's are (1, 5, 4) and
    // (1, 3, 5), reusing corners 1 and 3, which it shares with the first cell.
    const uint32_t firstCells[] = {0, 3, 1, 0, 2, 3, 1, 5, 4, 1, 3, 5};
    for (size_t i = 0; i < std::size(firstCells); ++i)
        EXPECT_EQ(mesh.indices[i], firstCells[i]) << "index " << i;

    for (const core::Vertex& v : mesh.vertices) {
        ASSERT_EQ(v.normal, (core::Vec3{0.0f, 1.0f, 0.0f}));
        ASSERT_EQ(v.tangent, (core::Vec3{1.0f, 0.0f, 0.0f}));
        // Texture coordinates are the world position times 0.25, so a texture repeats every 4 m.
        ASSERT_EQ(v.uv.x, v.position.x * 0.25f);
        ASSERT_EQ(v.uv.y, v.position.z * 0.25f);
    }
    // Every triangle faces up.
    for (uint64_t t = 0; t < mesh.indices.size; t += 3) {
        const core::Vec3 p0 = mesh.vertices[mesh.indices[t]].position;
        const core::Vec3 p1 = mesh.vertices[mesh.indices[t + 1]].position;
        const core::Vec3 p2 = mesh.vertices[mesh.indices[t + 2]].position;
        const core::Vec3 e1 = p1 - p0, e2 = p2 - p0;
        // This is the y component of e1 × e2, and a positive value means the normal points up. For
        // the triangle (0, 3, 1), e1 = (b − a, b − a) and e2 = (b − a, 0) in x and z, which gives
        // (b − a)² > 0.
        ASSERT_GT(e1.z * e2.x - e1.x * e2.z, 0.0f) << "triangle " << t / 3;
    }
}

TEST(VertexColoredGroundPlane, ColoursEveryVertexAsTheGroundColourThere)
{
    for (const GroundCoverRecipe* recipe : kAllRecipes) {
        SCOPED_TRACE(recipe->surfaces[0].name);
        const GroundCoverColorField field(*recipe);
        core::MeshData mesh;
        ASSERT_TRUE(buildVertexColoredGroundPlane(field, 250.0f, 164.0f, mesh));
        // Mismatches are counted, so a failing recipe reports one number instead of one failure
        // per vertex.
        uint64_t mismatches = 0;
        for (const core::Vertex& v : mesh.vertices) {
            if (!(v.color == groundColorAt(field, v.position.x, v.position.z)))
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

// Searches linearly for an exact x and z match and returns null when no vertex sits at that point.
const core::Vertex* vertexAt(const core::MeshData& mesh, float x, float z)
{
    for (const core::Vertex& v : mesh.vertices) {
        if (v.position.x == x && v.position.z == z)
            return &v;
    }
    return nullptr;
}

TEST(VertexColoredGroundPlane, ReferenceColoursAtChosenVertices)
{
    struct Case {
        const GroundCoverRecipe* recipe;
        float x, z;
        core::Vec3 expected;
    };
    // From an independent single-precision reimplementation; the inner span of a 250/114 plane has a
    // line every metre, so these points are vertices.
    const Case cases[] = {
        {&kStormTownGroundCoverRecipe, -250.0f, 250.0f, {0.0863343626f, 0.10810703f, 0.063745819f}},
        {&kStormTownGroundCoverRecipe, 10.0f, 97.0f, {0.198001906f, 0.2409814f, 0.127897143f}},
        {&kStormTownGroundCoverRecipe, 5.0f, -61.0f, {0.123367421f, 0.126829714f, 0.0999186486f}},
        {&kPineForestGroundCoverRecipe, 16.0f, 7.0f, {0.25499171f, 0.155740932f, 0.0677407756f}},
        {&kPineForestGroundCoverRecipe, 60.0f, 62.0f, {0.0968722701f, 0.149668545f, 0.0373963565f}},
        {&kMistVillageGroundCoverRecipe, 60.0f, 0.0f, {0.265751421f, 0.199099302f, 0.0738234669f}},
        {&kMistVillageGroundCoverRecipe, 100.0f, -100.0f, {0.0500605479f, 0.0845532566f, 0.038786307f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.recipe->surfaces[0].name << " at " << c.x << ", " << c.z);
        const GroundCoverColorField field(*c.recipe);
        core::MeshData mesh;
        ASSERT_TRUE(buildVertexColoredGroundPlane(field, 250.0f, 114.0f, mesh));
        const core::Vertex* v = vertexAt(mesh, c.x, c.z);
        ASSERT_NE(v, nullptr);
        // The tolerance of 2e-6 allows for float rounding between the reference and the builder.
        EXPECT_NEAR(v->color.x, c.expected.x, 2e-6f);
        EXPECT_NEAR(v->color.y, c.expected.y, 2e-6f);
        EXPECT_NEAR(v->color.z, c.expected.z, 2e-6f);
    }
}

TEST(VertexColoredGroundPlane, SameRecipeBuildsTheSameBytes)
{
    const GroundCoverColorField field(kGoldenContinentGroundCoverRecipe);
    core::MeshData first, second;
    ASSERT_TRUE(buildVertexColoredGroundPlane(field, 250.0f, 174.0f, first));
    // The second field is a separate temporary, so equal bytes show the result depends only on the
    // recipe and the extents.
    ASSERT_TRUE(buildVertexColoredGroundPlane(GroundCoverColorField(kGoldenContinentGroundCoverRecipe), 250.0f,
                                              174.0f, second));
    ASSERT_EQ(first.vertices.size, second.vertices.size);
    ASSERT_EQ(first.indices.size, second.indices.size);
    // This compares raw memory, so the vertices must match bit for bit, not just within a
    // tolerance.
    EXPECT_EQ(std::memcmp(first.vertices.data, second.vertices.data, sizeof(core::Vertex) * first.vertices.size), 0);
    EXPECT_EQ(std::memcmp(first.indices.data, second.indices.data, sizeof(uint32_t) * first.indices.size), 0);
}

TEST(VertexColoredGroundPlane, ReplacesWhatTheMeshHeld)
{
    const GroundCoverColorField field(kMistVillageGroundCoverRecipe);
    core::MeshData mesh;
    mesh.vertices.resize(5);
    mesh.indices.push_back(4);
    // Extents of 2 and 1 give lines from −2 to 2, so 25 vertices and 4 × 4 cells × 6 = 96 indices,
    // whatever the mesh held before.
    ASSERT_TRUE(buildVertexColoredGroundPlane(field, 2.0f, 1.0f, mesh));
    EXPECT_EQ(mesh.vertices.size, 25u); // lines -2, -1, 0, 1, 2 on both axes
    EXPECT_EQ(mesh.indices.size, 96u);

    // A single line on each axis has no cells: the mesh ends up empty, which is not an error.
    test::LogCapture log;
    EXPECT_TRUE(buildVertexColoredGroundPlane(field, 0.0f, 0.0f, mesh));
    EXPECT_EQ(mesh.vertices.size, 0u);
    EXPECT_EQ(mesh.indices.size, 0u);
    EXPECT_EQ(log.all(), "");
}

TEST(VertexColoredGroundPlane, RefusedExtentsLeaveAnEmptyMeshSilently)
{
    const GroundCoverColorField field(kMistVillageGroundCoverRecipe);
    const float refused[][2] = {{-250.0f, 100.0f}, {250.0f, std::nanf("")}, {3e7f, 100.0f}};
    for (const auto& extents : refused) {
        core::MeshData mesh;
        mesh.vertices.resize(3);
        test::LogCapture log;
        // Refused extents return false, log nothing, and still clear the vertices that were put in
        // beforehand.
        EXPECT_FALSE(buildVertexColoredGroundPlane(field, extents[0], extents[1], mesh));
        EXPECT_EQ(log.all(), "");
        EXPECT_EQ(mesh.vertices.size, 0u);
        EXPECT_EQ(mesh.indices.size, 0u);
    }
}

TEST(FlatGroundGridVertexEmitter, CreatesEachCornerOnceOnFirstRequest)
{
    const FlatGroundGridSpec grid{{-1.0f, 0.5f, 4.0f}, {2.0f, 3.0f}, 0.5f};
    core::MeshData mesh;
    // The cache has one slot per corner, with −1 meaning no vertex yet. The six slots here are
    // three columns by two rows.
    quoravel::detail::FlatGroundGridVertexEmitter emitter{&grid, &mesh.vertices, std::vector<int32_t>(6, -1)};
    // Corner (2, 1) is requested first, so it gets vertex 0 in slot 2 + 1 × 3 = 5, and corner (0,
    // 0) gets vertex 1 in slot 0. Asking for (2, 1) again returns the cached 0 without adding a
    // vertex.
    EXPECT_EQ(emitter.vertexIndexAt(2, 1), 0u);
    EXPECT_EQ(emitter.vertexIndexAt(0, 0), 1u);
    EXPECT_EQ(emitter.vertexIndexAt(2, 1), 0u);
    ASSERT_EQ(mesh.vertices.size, 2u); // untouched corners get no vertex
    // The cache is indexed column + row × column count.
    EXPECT_EQ(emitter.cache, (std::vector<int32_t>{1, -1, -1, -1, -1, 0}));
    const core::Vertex& v = mesh.vertices[0];
    // The position matches x = 4, the first list's value at column 2, and z = 3, the second list's
    // value at row 1. The uv is that position times 0.5, and the colour is white.
    EXPECT_EQ(v.position, (core::Vec3{4.0f, 0.0f, 3.0f}));
    EXPECT_EQ(v.uv.x, 2.0f);
    EXPECT_EQ(v.uv.y, 1.5f);
    EXPECT_EQ(v.color, (core::Vec3{1.0f, 1.0f, 1.0f}));
}

} // namespace
} // namespace vendrel::quoravel::groundcover

/*
 * Checks the flat town ground grid. groundGridAxisLines spaces regular lines over [−half, half]
 * and adds cut lines that fall strictly inside, merging near duplicates.
 * townGroundPavingRectangles yields paving only for the fully paved Mekong theme, and
 * townGroundPlaneGridSpec makes the paving edges into grid lines. buildFlatGroundGridMesh then
 * emits the cells outside or inside those rectangles with shared corners, so the ground and paving
 * meshes together cover the whole plane, meeting at bit-identical vertices. pavingBoundingRadius
 * is the farthest rectangle corner from the origin.
 */
#include "game/world/TownGroundGrid.h"

#include "game/world/TownThemes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace vendrel::quoravel {
namespace {

bool contains(const std::vector<float>& lines, float value)
{
    // An exact float comparison, which is why the cuts are checked at their literal values.
    return std::find(lines.begin(), lines.end(), value) != lines.end();
}

float smallestGap(const std::vector<float>& lines)
{
    // Starts at infinity, so fewer than two lines give INFINITY; the lines must be sorted for the
    // gaps to be positive.
    float gap = INFINITY;
    for (size_t i = 1; i < lines.size(); ++i) {
        gap = std::min(gap, lines[i] - lines[i - 1]);
    }
    return gap;
}

TEST(GroundGridAxisLinesTest, RegularLinesWithoutCuts)
{
    const std::vector<float> lines = groundGridAxisLines(250.0f, 120, {});
    ASSERT_EQ(lines.size(), 121u);
    EXPECT_FLOAT_EQ(lines.front(), -250.0f);
    // The last line is compared with a tolerance, unlike the first.
    EXPECT_NEAR(lines.back(), 250.0f, 1e-4f);
    EXPECT_FLOAT_EQ(lines[1], -245.83333f);
    // The regular lines around the citadel walls at ±81.
    EXPECT_FLOAT_EQ(lines[40], -83.333344f);
    EXPECT_FLOAT_EQ(lines[41], -79.16667f);
    EXPECT_FLOAT_EQ(lines[79], 79.16666f);
    EXPECT_FLOAT_EQ(lines[80], 83.33331f);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
}

TEST(GroundGridAxisLinesTest, CutsInsideAreAddedAndCutsOnOrPastTheEdgeDropped)
{
    // The cuts ±81 are added to give 123 lines, while 300 lies past the 250 edge and is dropped.
    const std::vector<float> lines = groundGridAxisLines(250.0f, 120, {-81.0f, 81.0f, 300.0f});
    ASSERT_EQ(lines.size(), 123u);
    EXPECT_TRUE(contains(lines, -81.0f));
    EXPECT_TRUE(contains(lines, 81.0f));
    EXPECT_FALSE(contains(lines, 300.0f));
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));

    struct Case {
        float cut;
        size_t expected;
    };
    const Case cases[] = {
        {250.0f, 121}, {-250.0f, 121}, {-251.0f, 121}, {NAN, 121}, {INFINITY, 121}, {0.5f, 122},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groundGridAxisLines(250.0f, 120, {c.cut}).size(), c.expected) << c.cut;
    }
}

TEST(GroundGridAxisLinesTest, NearDuplicatesMergeKeepingTheFirstOfACluster)
{
    const std::vector<float> regular = groundGridAxisLines(250.0f, 120, {});
    // Within 0.0005 of a regular line, on either side, and a cut given twice.
    const std::vector<float> lines =
        groundGridAxisLines(250.0f, 120, {regular[10] + 0.0004f, regular[20] - 0.0004f, 81.0f, 81.0f, 81.0005f});
    // Count: 121 regular lines. The cut above regular[10] merges into it, and the cut below
    // regular[20] replaces it. 81 is kept once and 81.0005 merges into 81, giving 121 + 1 = 122.
    ASSERT_EQ(lines.size(), 122u);
    EXPECT_FLOAT_EQ(lines[10], regular[10]);
    EXPECT_FLOAT_EQ(lines[20], regular[20] - 0.0004f); // the cut sorts first and survives
    EXPECT_TRUE(contains(lines, 81.0f));
    // No two surviving lines are closer than 0.001.
    EXPECT_GE(smallestGap(lines), 0.001f);
}

TEST(GroundGridAxisLinesTest, UnusableArgumentsGiveNoLines)
{
    // No divisions, or a half extent that is zero, negative, NaN or infinite, gives no lines even
    // when cuts are supplied.
    EXPECT_TRUE(groundGridAxisLines(250.0f, 0, {1.0f}).empty());
    EXPECT_TRUE(groundGridAxisLines(0.0f, 120, {}).empty());
    EXPECT_TRUE(groundGridAxisLines(-5.0f, 120, {}).empty());
    EXPECT_TRUE(groundGridAxisLines(NAN, 120, {}).empty());
    EXPECT_TRUE(groundGridAxisLines(INFINITY, 120, {}).empty());
}

TEST(TownGroundPavingRectanglesTest, OnlyThePavedMekongTownHasRectangles)
{
    const std::vector<GroundPavingRectangle> paved = townGroundPavingRectangles(config::kCoconutGroveTownTheme);
    ASSERT_EQ(paved.size(), 5u);
    // A 162 m square centred on the origin, then four 16 x 8.3 m passages leaving its north,
    // south, east and west sides.
    const GroundPavingRectangle expected[5] = {
        {-81.0f, 81.0f, -81.0f, 81.0f}, {-8.0f, 8.0f, 81.0f, 89.3f},   {-8.0f, 8.0f, -89.3f, -81.0f},
        {81.0f, 89.3f, -8.0f, 8.0f},    {-89.3f, -81.0f, -8.0f, 8.0f},
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(paved[i].minX, expected[i].minX) << i;
        EXPECT_EQ(paved[i].maxX, expected[i].maxX) << i;
        EXPECT_EQ(paved[i].minZ, expected[i].minZ) << i;
        EXPECT_EQ(paved[i].maxZ, expected[i].maxZ) << i;
    }

    // Each of the three variants below removes one requirement: tile size, arm path, or the
    // district flag. Each one alone leaves the ground unpaved.
    TownTheme noTileSize = config::kCoconutGroveTownTheme;
    noTileSize.pavingTileSize = 0.0f;
    TownTheme noArm = config::kCoconutGroveTownTheme;
    noArm.pavedGround.armPath = nullptr;
    TownTheme noDistrict = config::kCoconutGroveTownTheme;
    noDistrict.hasMekongOldTownDistrict = false;
    const TownTheme unpaved[] = {kWhiteStoneTownTheme, kStormTownTheme,   kGoldenSandTownTheme,
                                 kMistTownTheme,       kPineForestTheme,  kBlueDragonContinentTheme,
                                 kGoldenContinentTheme, noTileSize,       noArm,
                                 noDistrict};
    for (const TownTheme& theme : unpaved) {
        EXPECT_TRUE(townGroundPavingRectangles(theme).empty()) << theme.slug;
    }
}

TEST(TownGroundPlaneGridSpecTest, PavingEdgesBecomeGridLines)
{
    const FlatGroundGridSpec spec =
        townGroundPlaneGridSpec(townGroundPavingRectangles(config::kCoconutGroveTownTheme), 0.125f);
    for (const std::vector<float>* lines : {&spec.xLines, &spec.zLines}) {
        // 121 regular lines plus the six paving edges on each axis.
        ASSERT_EQ(lines->size(), 127u);
        for (float edge : {-89.3f, -81.0f, -8.0f, 8.0f, 81.0f, 89.3f}) {
            EXPECT_TRUE(contains(*lines, edge)) << edge;
        }
        EXPECT_GE(smallestGap(*lines), 0.001f);
    }
    EXPECT_EQ(spec.uvPerMetre, 0.125f);

    const FlatGroundGridSpec plain = townGroundPlaneGridSpec({}, 0.5f);
    EXPECT_EQ(plain.xLines.size(), 121u);
    EXPECT_EQ(plain.zLines, plain.xLines);
}

// A 3 x 2 grid of 1 m cells whose middle column is paved.
struct SmallGrid {
    // Lines at x = 0..3 and z = 0..2 give 3 x 2 cells of 1 m; the paving covers the middle column
    // x 1..2.
    FlatGroundGridSpec spec{{0.0f, 1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 2.0f}, 0.5f};
    std::vector<GroundPavingRectangle> paving{{1.0f, 2.0f, 0.0f, 2.0f}};
};

TEST(FlatGroundGridMeshTest, GroundSkipsPavedCellsAndSharesCorners)
{
    const SmallGrid grid;
    core::MeshData mesh;
    // Six cells minus the two paved ones leaves 4.
    EXPECT_EQ(buildFlatGroundGridMesh(mesh, grid.spec, grid.paving, FlatGridCells::OutsideRectangles), 4u);
    // Corners are numbered in first-use order: d, b, a, c of each emitted cell.
    const std::vector<uint32_t> expectedIndices = {0, 3, 1, 0, 2, 3,  4, 7,  5, 4, 6,  7,
                                                   2, 9, 3, 2, 8, 9,  6, 11, 7, 6, 10, 11};
    ASSERT_EQ(mesh.indices.size, expectedIndices.size());
    EXPECT_EQ(std::vector<uint32_t>(mesh.indices.begin(), mesh.indices.end()), expectedIndices);
    // Corners are shared between cells, so the 4 cells need only the 12 grid points rather than
    // 16.
    ASSERT_EQ(mesh.vertices.size, 12u);
    const core::Vec3 positions[12] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {3, 0, 0},
                                      {2, 0, 1}, {3, 0, 1}, {0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}};
    for (size_t i = 0; i < 12; ++i) {
        const core::Vertex& v = mesh.vertices[i];
        EXPECT_EQ(v.position.x, positions[i].x) << i;
        EXPECT_EQ(v.position.y, 0.0f) << i;
        EXPECT_EQ(v.position.z, positions[i].z) << i;
        // UVs are the world position times uvPerMetre, 0.5.
        EXPECT_EQ(v.uv.x, positions[i].x * 0.5f) << i;
        EXPECT_EQ(v.uv.y, positions[i].z * 0.5f) << i;
        // Every vertex faces up, with its tangent along +X.
        EXPECT_EQ(v.normal.y, 1.0f);
        EXPECT_EQ(v.tangent.x, 1.0f);
    }
}

TEST(FlatGroundGridMeshTest, PavingEmitsOnlyItsCellsOnceEvenWhereRectanglesOverlap)
{
    SmallGrid grid;
    grid.paving.push_back({0.0f, 2.5f, 0.0f, 1.2f}); // shares the middle column's lower cell
    core::MeshData mesh;
    // Cell centres inside some rectangle: (0.5, 0.5) from the new one, plus (1.5, 0.5) and (1.5,
    // 1.5). The shared cell counts once, giving 3 cells, 18 indices and 8 distinct corners. (2.5,
    // 0.5) lies on x = 2.5 and is excluded.
    EXPECT_EQ(buildFlatGroundGridMesh(mesh, grid.spec, grid.paving, FlatGridCells::InsideRectangles), 3u);
    EXPECT_EQ(mesh.indices.size, 18u);
    EXPECT_EQ(mesh.vertices.size, 8u);

    // Cell centres on a rectangle's edge are outside (strict comparisons).
    const GroundPavingRectangle edgeOnly[] = {{0.5f, 1.5f, 0.5f, 1.5f}};
    // Every cell centre touched by this rectangle lies on one of its edges.
    EXPECT_EQ(buildFlatGroundGridMesh(mesh, grid.spec, edgeOnly, FlatGridCells::InsideRectangles), 0u);
    // The mesh from the previous call is cleared, not appended to.
    EXPECT_EQ(mesh.vertices.size, 0u);
}

TEST(FlatGroundGridMeshTest, TooFewLinesGiveAnEmptyMesh)
{
    const FlatGroundGridSpec oneColumn{{0.0f}, {0.0f, 1.0f}, 1.0f};
    core::MeshData mesh;
    mesh.indices.push_back(7);
    // A single x line makes no column of cells; the index 7 put in beforehand is cleared too.
    EXPECT_EQ(buildFlatGroundGridMesh(mesh, oneColumn, {}, FlatGridCells::OutsideRectangles), 0u);
    EXPECT_TRUE(mesh.indices.empty());
    EXPECT_TRUE(mesh.vertices.empty());
}

double triangleArea(const core::MeshData& mesh, uint64_t first, core::Vec3* centroid)
{
    const core::Vec3& p = mesh.vertices[mesh.indices[first]].position;
    const core::Vec3& q = mesh.vertices[mesh.indices[first + 1]].position;
    const core::Vec3& r = mesh.vertices[mesh.indices[first + 2]].position;
    *centroid = {(p.x + q.x + r.x) / 3.0f, 0.0f, (p.z + q.z + r.z) / 3.0f};
    // Half the XZ cross product, taken in double so that summing thousands of triangles stays
    // accurate.
    return std::fabs((double(q.x) - p.x) * (double(r.z) - p.z) - (double(r.x) - p.x) * (double(q.z) - p.z)) / 2.0;
}

TEST(FlatGroundGridMeshTest, CoconutGroveGroundAndPavingTileThePlaneWithoutOverlap)
{
    const std::vector<GroundPavingRectangle> paving = townGroundPavingRectangles(config::kCoconutGroveTownTheme);
    const FlatGroundGridSpec spec = townGroundPlaneGridSpec(paving, 0.125f);
    core::MeshData ground;
    core::MeshData paved;
    buildFlatGroundGridMesh(ground, spec, paving, FlatGridCells::OutsideRectangles);
    buildFlatGroundGridMesh(paved, spec, paving, FlatGridCells::InsideRectangles);

    // The same strict inside test as the mesh builder, applied here to triangle centroids.
    const auto insideAny = [&](const core::Vec3& p) {
        return std::any_of(paving.begin(), paving.end(), [&](const GroundPavingRectangle& r) {
            return r.minX < p.x && p.x < r.maxX && r.minZ < p.z && p.z < r.maxZ;
        });
    };
    double groundArea = 0.0;
    for (uint64_t i = 0; i < ground.indices.size; i += 3) {
        core::Vec3 centroid;
        groundArea += triangleArea(ground, i, &centroid);
        ASSERT_FALSE(insideAny(centroid)) << centroid.x << ", " << centroid.z;
    }
    double pavedArea = 0.0;
    for (uint64_t i = 0; i < paved.indices.size; i += 3) {
        core::Vec3 centroid;
        pavedArea += triangleArea(paved, i, &centroid);
        ASSERT_TRUE(insideAny(centroid)) << centroid.x << ", " << centroid.z;
    }
    // The square plus four 16 x 8.3 m gate passages; the rest of the 500 m plane is ground.
    EXPECT_NEAR(pavedArea, 162.0 * 162.0 + 4 * 16.0 * 8.3, 0.05);
    // The ground and paving areas together make the whole 500 x 500 m plane, so neither mesh
    // leaves a hole.
    EXPECT_NEAR(groundArea + pavedArea, 500.0 * 500.0, 0.5);
    // 126 x 126 cells of which 42 x 42 form the square and 4 x 3 each passage.
    EXPECT_EQ(paved.indices.size, (42u * 42u + 4u * 12u) * 6u);
    EXPECT_EQ(ground.indices.size, (126u * 126u - 42u * 42u - 4u * 12u) * 6u);

    // No cracks: the paving's outline vertices are bit-identical to ground vertices. The outline has
    // 42 * 4 crossings on the square, less 3 under each passage, plus 9 more on each passage.
    std::set<std::pair<float, float>> groundCorners;
    for (const core::Vertex& v : ground.vertices) {
        groundCorners.insert({v.position.x, v.position.z});
    }
    size_t shared = 0;
    for (const core::Vertex& v : paved.vertices) {
        shared += groundCorners.count({v.position.x, v.position.z});
    }
    EXPECT_EQ(shared, 42u * 4u - 4u * 3u + 4u * 9u);
}

TEST(PavingBoundingRadiusTest, FarthestRectangleCorner)
{
    // 114.55129 is hypot(81, 81), a corner of the square, which lies farther out than any passage
    // corner.
    EXPECT_FLOAT_EQ(pavingBoundingRadius(townGroundPavingRectangles(config::kCoconutGroveTownTheme)), 114.55129f);
    // With no rectangles the radius is 0.
    EXPECT_EQ(pavingBoundingRadius({}), 0.0f);
    const GroundPavingRectangle offCentre[] = {{2.0f, 6.0f, -3.0f, 1.0f}};
    // For the off-centre rectangle, the farthest corner is (6, −3), not a corner on the side
    // nearer the origin.
    EXPECT_FLOAT_EQ(pavingBoundingRadius(offCentre), std::hypot(6.0f, 3.0f));
}

} // namespace
} // namespace vendrel::quoravel

#include "engine/core/MeshTopology.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vendrel::core {
namespace {

// Meshes built the way a generator writes them: every face has its own four corners (split for its
// normal), so a closed box shares no vertex between faces, only positions.
struct Builder {
    MeshData mesh;

    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, bool reversed = false)
    {
        const uint32_t base = static_cast<uint32_t>(mesh.vertices.size);
        for (const Vec3& p : {a, b, c, d}) {
            Vertex v;
            v.position = p;
            mesh.vertices.push_back(v);
        }
        const uint32_t order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
        for (uint32_t i : order[reversed ? 1 : 0]) {
            mesh.indices.push_back(base + i);
        }
    }

    // An axis-aligned box wound counter-clockwise seen from outside (or clockwise when `inward`);
    // `skipFace` leaves one of the six faces out; `seamError` moves the corners of the top face by a
    // rounding error, as a generator's separately computed seams do.
    void box(Vec3 lo, Vec3 hi, bool inward = false, int skipFace = -1, float seamError = 0.0f)
    {
        const float e = seamError;
        const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
        for (int f = 0; f < 6; ++f) {
            if (f == skipFace) {
                continue;
            }
            Vec3 corner[4];
            for (int k = 0; k < 4; ++k) {
                corner[k] = p[faces[f][k]];
                if (f == 5) {
                    corner[k] = corner[k] + Vec3{e, e, e};
                }
            }
            quad(corner[0], corner[1], corner[2], corner[3], inward);
        }
    }

    // A square sheet facing +Y, both windings: a two-sided leaf.
    void twoSidedSheet(float y)
    {
        quad({3, y, 3}, {3, y, 4}, {4, y, 4}, {4, y, 3});
        quad({3, y, 3}, {3, y, 4}, {4, y, 4}, {4, y, 3}, true);
    }
};

struct SurfaceCase {
    const char* label;
    std::function<void(Builder&)> build;
    bool closedOutward;
};

class ClosedSurfaceTest : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(ClosedSurfaceTest, ClosedOutwardSurfacesAreFoundAndNothingElse)
{
    Builder b;
    GetParam().build(b);
    EXPECT_EQ(isClosedOutwardSurface(b.mesh), GetParam().closedOutward);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, ClosedSurfaceTest,
    ::testing::Values(
        SurfaceCase{"box", [](Builder& b) { b.box({0, 0, 0}, {1, 2, 1}); }, true},
        SurfaceCase{"boxWoundInward", [](Builder& b) { b.box({0, 0, 0}, {1, 2, 1}, true); }, false},
        SurfaceCase{"boxWithoutItsTop", [](Builder& b) { b.box({0, 0, 0}, {1, 2, 1}, false, 5); }, false},
        SurfaceCase{"boxWithSeamsRoundedApart", [](Builder& b) { b.box({0, 0, 0}, {1, 2, 1}, false, -1, 2e-6f); },
                    true},
        SurfaceCase{"boxWithATopHoveringAbove", [](Builder& b) { b.box({0, 0, 0}, {1, 2, 1}, false, -1, 0.01f); },
                    false},
        SurfaceCase{"twoBoxes", [](Builder& b) { b.box({0, 0, 0}, {1, 1, 1}); b.box({5, 0, 0}, {6, 1, 1}); }, true},
        SurfaceCase{"boxAndATwoSidedLeaf", [](Builder& b) { b.box({0, 0, 0}, {1, 1, 1}); b.twoSidedSheet(2); }, true},
        SurfaceCase{"twoSidedLeafAlone", [](Builder& b) { b.twoSidedSheet(2); }, false},
        SurfaceCase{"oneSidedLeaf", [](Builder& b) { b.quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}); }, false},
        // A large box wound outward beside a small one wound inward: the total volume is positive but
        // the small box shows its back faces.
        SurfaceCase{"bigOutwardSmallInward",
                    [](Builder& b) { b.box({0, 0, 0}, {4, 4, 4}); b.box({6, 0, 0}, {7, 1, 1}, true); }, false},
        SurfaceCase{"degenerateTrianglesIgnored",
                    [](Builder& b) {
                        b.box({0, 0, 0}, {1, 1, 1});
                        b.mesh.indices.push_back(0);
                        b.mesh.indices.push_back(0);
                        b.mesh.indices.push_back(1);
                    },
                    true},
        SurfaceCase{"indexOutOfRange",
                    [](Builder& b) {
                        b.box({0, 0, 0}, {1, 1, 1});
                        b.mesh.indices.data[3] = 1000;
                    },
                    false},
        SurfaceCase{"empty", [](Builder&) {}, false}),
    [](const ::testing::TestParamInfo<SurfaceCase>& info) { return std::string(info.param.label); });

} // namespace
} // namespace vendrel::core

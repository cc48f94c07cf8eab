// Building a town's vertex-coloured ground against the straightforward build that evaluates every
// zone's surface colour and the edge warp at every vertex (groundColorAt). Both produce the same
// mesh, which the test suite checks vertex by vertex.

#include "game/world/FlatGroundGridVertexEmitter.h"
#include "game/world/GroundCoverRecipes.h"
#include "game/world/VertexColoredGroundPlane.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel::groundcover;

struct Town {
    const GroundCoverRecipe* recipe;
    float innerHalfExtent; // the town's half-extent + 24
};

const Town kTowns[] = {
    {&kStormTownGroundCoverRecipe, 124.0f},
    {&kPineForestGroundCoverRecipe, 244.0f},
    {&kGoldenContinentGroundCoverRecipe, 174.0f},
};

void straightforwardBuild(const GroundCoverColorField& field, float outer, float inner, core::MeshData& mesh)
{
    mesh.vertices.clear();
    mesh.indices.clear();
    const std::vector<float> axis = groundPlaneAxisValues(outer, inner);
    const quoravel::FlatGroundGridSpec grid{axis, axis, 0.25f};
    quoravel::detail::FlatGroundGridVertexEmitter emitter{&grid, &mesh.vertices, {}};
    emitter.cache.assign(axis.size() * axis.size(), -1);
    for (uint64_t r = 1; r < axis.size(); ++r) {
        for (uint64_t c = 1; c < axis.size(); ++c) {
            const uint32_t i00 = emitter.vertexIndexAt(c - 1, r - 1);
            const uint32_t i10 = emitter.vertexIndexAt(c, r - 1);
            const uint32_t i01 = emitter.vertexIndexAt(c - 1, r);
            const uint32_t i11 = emitter.vertexIndexAt(c, r);
            for (uint32_t index : {i00, i11, i10, i00, i01, i11})
                mesh.indices.push_back(index);
        }
    }
    for (core::Vertex& vertex : mesh.vertices)
        vertex.color = groundColorAt(field, vertex.position.x, vertex.position.z);
}

void BM_GroundPlane(benchmark::State& state)
{
    const Town& town = kTowns[state.range(0)];
    const GroundCoverColorField field(*town.recipe);
    core::MeshData mesh;
    for (auto _ : state) {
        buildVertexColoredGroundPlane(field, 250.0f, town.innerHalfExtent, mesh);
        benchmark::DoNotOptimize(mesh.vertices.data);
    }
    state.SetLabel(town.recipe->surfaces[0].name);
}
BENCHMARK(BM_GroundPlane)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_GroundPlaneStraightforward(benchmark::State& state)
{
    const Town& town = kTowns[state.range(0)];
    const GroundCoverColorField field(*town.recipe);
    core::MeshData mesh;
    for (auto _ : state) {
        straightforwardBuild(field, 250.0f, town.innerHalfExtent, mesh);
        benchmark::DoNotOptimize(mesh.vertices.data);
    }
    state.SetLabel(town.recipe->surfaces[0].name);
}
BENCHMARK(BM_GroundPlaneStraightforward)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

// Placing one asset kind of 10,000 placements, as the town spawners do (one instanced entity per 32 m
// cell), against one entity per placement, each with its own one-matrix instance buffer. And the cell
// grouping (a counting sort over the grid of occupied cells) against an ordered map of cells filled in
// input order; both give the same chunks.

#include "engine/core/AssetManager.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/PlacementChunks.h"
#include "game/world/TownKitBatches.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;
using mekongtown::PlacementChunk;
using mekongtown::WorldPlacement;

// A deterministic scatter over a 480 m square: 15 x 15 cells.
std::vector<WorldPlacement> scatter(size_t count)
{
    // A fixed seed makes every run scatter the same placements.
    std::vector<WorldPlacement> placements;
    placements.reserve(count);
    uint32_t h = 2166136261u;
    // Each call mixes `h` and keeps `h % 100000` scaled to [0, 1) in steps of 0.00001. For
    // example, a remainder of 50000 gives 0.5.
    auto next = [&h] {
        h = (h ^ 0x9e3779b9u) * 16777619u;
        h ^= h >> 15;
        return static_cast<float>(h % 100000u) / 100000.0f;
    };
    for (size_t i = 0; i < count; ++i) {
        // x and z fall in [-240, 240), yaw in [0, 6.28) and scale in [0.8, 1.2), in that draw
        // order.
        placements.push_back({next() * 480.0f - 240.0f, next() * 480.0f - 240.0f, next() * 6.28f, 0.8f + next() * 0.4f});
    }
    return placements;
}

const std::filesystem::path& modelPath()
{
    // Written once per process like the ground-cover tile. The returned path is the static one.
    static const std::filesystem::path path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "townkit_bench_hut.obj";
        std::ofstream(p) << "v -1 0 -1\nv 1 0 -1\nv 1 2 1\nvt 0 0\nvn 0 1 0\nf 1/1/1 2/1/1 3/1/1\n";
        return p;
    }();
    return path;
}

struct Scene {
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    GameRenderResources resources;
    // `model` is declared before `spec` and lives as long as the scene, so `spec.modelPath`, which
    // points into it, stays valid.
    std::string model = modelPath().string();
    mekongtown::MekongTownAssetSpec spec;

    Scene()
    {
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        spec.modelPath = model.c_str();
        spec.footprint = {-2.0f, 2.0f, -2.0f, 2.0f};
        spec.height = 3.0f;
        spec.colliderMode = 1;
        spec.castsShadow = true;
    }

    // The recording device keeps every call and upload; forget them between iterations.
    void forgetJournal()
    {
        device.journal->calls.clear();
        device.journal->uploads.clear();
    }
};

template <typename Place>
void runSpawn(benchmark::State& state, Place place)
{
    // Placements are built once, outside the timing, and reused by every iteration.
    const std::vector<WorldPlacement> placements = scatter(static_cast<size_t>(state.range(0)));
    Scene scene;
    size_t entities = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The untimed setup forgets the journal and makes a fresh registry and gameplay state, so
        // each iteration starts empty.
        scene.forgetJournal();
        auto registry = std::make_unique<ecs::Registry>();
        registry->registerComponent<ecs::InstancedVegetationBatch>();
        auto gameplay = std::make_unique<GameplayState>();
        GameContext context = scene.resources.makeGameContext(*registry, &scene.device, &scene.assets);
        state.ResumeTiming();

        // Only the placement call is timed. Teardown below is paused again.
        entities = place(context, *gameplay, scene.spec, placements);
        benchmark::DoNotOptimize(entities);

        state.PauseTiming();
        gameplay.reset();
        registry.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(entities);
}

void BM_PlaceKindInCellBatches(benchmark::State& state)
{
    runSpawn(state, [](GameContext& context, GameplayState& gameplay, const mekongtown::MekongTownAssetSpec& spec,
                       const std::vector<WorldPlacement>& placements) {
        return detail::spawnVillageKindBatches(context, gameplay, spec, placements, false);
    });
}

// Baseline: every placement its own entity and instance buffer.
void BM_PlaceKindOneEntityPerPlacement(benchmark::State& state)
{
    runSpawn(state, [](GameContext& context, GameplayState& gameplay, const mekongtown::MekongTownAssetSpec& spec,
                       const std::vector<WorldPlacement>& placements) {
        const detail::MekongTownKindRenderResources resources = detail::loadMekongTownKindRenderResources(context, spec);
        PlacementChunk single;
        single.placements.resize(1);
        for (const WorldPlacement& p : placements) {
            single.placements[0] = p;
            single.center = {p.x, p.z};
            // The chunk's `maxScale` is never below 1, even for placements scaled under 1.
            single.maxScale = std::max(1.0f, p.scale);
            const ecs::Entity entity = context.registry->createEntity();
            context.registry->addComponent(
                entity, detail::makeMekongTownInstanceBatch(context, resources, single, 0.0f, spec.castsShadow));
            gameplay.townEntities.push_back(entity);
        }
        // One entity per placement, so this reports 10,000.
        return placements.size();
    });
}

void BM_GroupByCellGrid(benchmark::State& state)
{
    const std::vector<WorldPlacement> placements = scatter(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // 32 m cells over the 480 m square give 15 cells per axis, at most 225 chunks.
        std::vector<PlacementChunk> chunks = mekongtown::groupPlacementsIntoSpatialChunks(placements, 32.0f);
        benchmark::DoNotOptimize(chunks.data());
    }
}

// Baseline: an ordered map of cells, each placement appended to its cell in input order.
void BM_GroupByOrderedMap(benchmark::State& state)
{
    const std::vector<WorldPlacement> placements = scatter(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::map<std::pair<int32_t, int32_t>, PlacementChunk> cells;
        for (const WorldPlacement& p : placements) {
            // `floor` sends negative coordinates to the lower cell: x = -0.5 falls in cell -1, not
            // 0, so cells do not straddle zero.
            const std::pair<int32_t, int32_t> key{static_cast<int32_t>(std::floor(p.x / 32.0f)),
                                                  static_cast<int32_t>(std::floor(p.z / 32.0f))};
            cells[key].placements.push_back(p);
        }
        std::vector<PlacementChunk> chunks;
        chunks.reserve(cells.size());
        for (auto& [key, chunk] : cells) {
            // Bounds start from the first placement. Every map entry got at least one placement
            // when it was created, so index 0 exists.
            float minX = chunk.placements[0].x, maxX = minX, minZ = chunk.placements[0].z, maxZ = minZ;
            for (const WorldPlacement& p : chunk.placements) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.z);
                maxZ = std::max(maxZ, p.z);
                // `maxScale` starts from the chunk's default value and rises to the largest scale
                // in the cell.
                chunk.maxScale = std::max(chunk.maxScale, p.scale);
            }
            // The centre is the middle of the cell's bounding box, not the mean of its placements.
            chunk.center = {(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f};
            for (const WorldPlacement& p : chunk.placements) {
                // The radius is the farthest placement's distance from that centre. `center.y`
                // holds the z coordinate.
                chunk.radius = std::max(chunk.radius, std::hypot(p.x - chunk.center.x, p.z - chunk.center.y));
            }
            chunks.push_back(std::move(chunk));
        }
        benchmark::DoNotOptimize(chunks.data());
    }
}

// `Arg(10000)` reaches the helpers as `state.range(0)`, the placement count.
BENCHMARK(BM_PlaceKindInCellBatches)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceKindOneEntityPerPlacement)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupByCellGrid)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupByOrderedMap)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

// The ground-cover scatter of the town with the most tiles (3,844): planning the tiles, grouping them by
// model and placing each group as instanced entities of 32 m cells, against planning the same tiles and
// placing each tile as an entity of its own with a one-matrix instance buffer. The model is one small
// OBJ for every tile model, so both sides upload the same mesh.

#include "engine/core/AssetManager.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/GroundCoverRecipes.h"
#include "game/world/GroundCoverScatter.h"
#include "game/world/TownKitBatches.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;
using namespace vendrel::quoravel::groundcover;

const GroundCoverRecipe& largestRecipe()
{
    // The pine forest recipe stands for the largest town.
    return kPineForestGroundCoverRecipe; // no sea and no blocked pieces: every cell gets a tile
}

const std::string& tileModel()
{
    // The static initializer writes a one-triangle OBJ to the temp directory once per process.
    // Later calls return the same string. Because the string is static, the `c_str()` pointers
    // handed to specs stay valid until exit.
    static const std::string path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "groundcover_bench_tile.obj";
        std::ofstream(p) << "v -4 0 -4\nv 4 0 -4\nv 0 0.4 4\nvt 0 0\nvn 0 1 0\nf 1/1/1 2/1/1 3/1/1\n";
        return p.string();
    }();
    return path;
}

// The scene lives across all iterations: a recording device, an asset manager on that device, and
// render resources with three solid textures.
struct Scene {
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    GameRenderResources resources;

    Scene()
    {
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
    }
};

std::vector<GroundScatterTilePlacement> planLargestTown()
{
    const GroundCoverColorField field(largestRecipe());
    // Plans the tiles over `kGroundScatterExtent` with an empty last argument. Both scatter
    // benchmarks call this inside the timed region.
    return planGroundScatterTiles(field, largestRecipe(), kGroundScatterExtent, {});
}

template <typename Place>
void runScatter(benchmark::State& state, Place place)
{
    Scene scene;
    size_t entities = 0;
    for (auto _ : state) {
        // The untimed setup clears the device journal and makes a fresh registry with
        // `InstancedVegetationBatch` registered, plus a fresh gameplay state. Each iteration
        // therefore starts with no entities.
        state.PauseTiming();
        scene.device.journal->calls.clear();
        scene.device.journal->uploads.clear();
        auto registry = std::make_unique<ecs::Registry>();
        registry->registerComponent<ecs::InstancedVegetationBatch>();
        auto gameplay = std::make_unique<GameplayState>();
        GameContext context = scene.resources.makeGameContext(*registry, &scene.device, &scene.assets);
        state.ResumeTiming();

        // The timed part is planning the tiles and placing them.
        entities = place(context, *gameplay, planLargestTown());
        benchmark::DoNotOptimize(entities);

        // Tearing down the registry and the gameplay state stays outside the timing.
        state.PauseTiming();
        gameplay.reset();
        registry.reset();
        state.ResumeTiming();
    }
    // Only the last iteration's entity count is reported. It is the same in every iteration for a
    // given placement function.
    state.counters["entities"] = static_cast<double>(entities);
}

void BM_ScatterGroupedIntoCellBatches(benchmark::State& state)
{
    runScatter(state, [](GameContext& context, GameplayState& gameplay,
                         const std::vector<GroundScatterTilePlacement>& tiles) {
        size_t created = 0;
        // After grouping by mesh, each group's model path is replaced with the tile OBJ, so both
        // sides load the same mesh.
        for (GroundScatterTileGroup& group : groupGroundScatterTilesByMesh(largestRecipe(), tiles)) {
            group.spec.modelPath = tileModel().c_str();
            detail::KindBatchLayout layout;
            // Each group takes the draw distance of its surface. The one-entity baseline reads the
            // same field per tile.
            layout.maxDrawDistance = largestRecipe().surfaces[group.surfaceIndex].drawDistance;
            created += detail::spawnKindBatches(context, gameplay, group.spec, group.placements, layout);
        }
        return created;
    });
}

// Baseline: the same tiles, every tile its own entity and instance buffer.
void BM_ScatterOneEntityPerTile(benchmark::State& state)
{
    runScatter(state, [](GameContext& context, GameplayState& gameplay,
                         const std::vector<GroundScatterTilePlacement>& tiles) {
        // The footprint and height match the tile OBJ's triangle: plus or minus 4 m across and 0.4
        // m high.
        mekongtown::MekongTownAssetSpec spec;
        spec.modelPath = tileModel().c_str();
        spec.footprint = {-4.0f, 4.0f, -4.0f, 4.0f};
        spec.height = 0.4f;
        // Render resources are loaded once, outside the per-tile loop, so the loop measures only
        // entity and buffer creation.
        const detail::MekongTownKindRenderResources resources = detail::loadMekongTownKindRenderResources(context, spec);
        mekongtown::PlacementChunk single;
        // A one-placement chunk is reused. Its placement and centre are overwritten for each tile.
        single.placements.resize(1);
        for (const GroundScatterTilePlacement& tile : tiles) {
            single.placements[0] = tile.placement;
            single.center = {tile.placement.x, tile.placement.z};
            const ecs::Entity entity = context.registry->createEntity();
            ecs::InstancedVegetationBatch batch = detail::makeMekongTownInstanceBatch(context, resources, single, 0.0f, false);
            batch.maxDrawDistance = largestRecipe().surfaces[tile.surfaceIndex].drawDistance;
            context.registry->addComponent(entity, std::move(batch));
            gameplay.townEntities.push_back(entity);
        }
        // One entity per tile, so the count equals the number of planned tiles (3,844 for this
        // recipe).
        return tiles.size();
    });
}

void BM_ScatterPlanAndGroupOnly(benchmark::State& state)
{
    for (auto _ : state) {
        // Planning and grouping only, with no entities made. It shows how much of the grouped
        // benchmark is planning.
        const std::vector<GroundScatterTileGroup> groups = groupGroundScatterTilesByMesh(largestRecipe(), planLargestTown());
        benchmark::DoNotOptimize(groups.data());
    }
}

BENCHMARK(BM_ScatterGroupedIntoCellBatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatterOneEntityPerTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatterPlanAndGroupOnly)->Unit(benchmark::kMillisecond);

} // namespace

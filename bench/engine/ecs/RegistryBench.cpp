// Registry throughput against the physical floor: the same work on plain dense std::vectors.

#include "bench/engine/ecs/RegistryBenchData.h"
#include "engine/ecs/Registry.h"
#include "engine/ecs/View.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

using namespace vendrel::ecs;
using namespace vendrel::ecs::bench;

namespace {

// Registers both component types, then creates kCount entities that each hold a default Position
// and Velocity. Each handle is recorded in creation order so callers can later destroy chosen
// ones. Reserving first keeps the handle vector's growth out of the cost.
void populate(Registry& registry, std::vector<Entity>& entities)
{
    registry.registerComponent<Position>();
    registry.registerComponent<Velocity>();
    entities.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        const Entity e = registry.createEntity();
        registry.addComponent(e, Position{});
        registry.addComponent(e, Velocity{});
        entities.push_back(e);
    }
}

// Each iteration times a whole registry lifetime: construction, registration, kCount creates with
// two adds each, and destruction when the registry leaves scope at the end of the loop body.
void BM_RegistryCreate(benchmark::State& state)
{
    for (auto _ : state) {
        Registry registry;
        std::vector<Entity> entities;
        populate(registry, entities);
        benchmark::DoNotOptimize(registry.aliveCount);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RegistryCreate)->Unit(benchmark::kMillisecond);

// This is the creation floor: two vectors filled by push_back with no reserve. Their growth
// reallocations count toward the measured time, as does freeing them when each iteration ends.
void BM_BaselineVectorCreate(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Position> positions;
        std::vector<Velocity> velocities;
        for (int i = 0; i < kCount; ++i) {
            positions.push_back(Position{});
            velocities.push_back(Velocity{});
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(velocities.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BaselineVectorCreate)->Unit(benchmark::kMillisecond);

// The registry is filled once, outside the loop, so only the iteration itself is timed. Positions
// keep accumulating velocity from one iteration to the next, and the work per iteration stays the
// same.
void BM_ViewWalk(benchmark::State& state)
{
    Registry registry;
    std::vector<Entity> entities;
    populate(registry, entities);
    View<Position, Velocity> view(registry);
    for (auto _ : state) {
        view.each([](Entity, Position& p, const Velocity& v) {
            p.x += v.x;
            p.y += v.y;
            p.z += v.z;
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ViewWalk)->Unit(benchmark::kMillisecond);

void BM_BaselineVectorWalk(benchmark::State& state)
{
    std::vector<Position> positions(kCount);
    std::vector<Velocity> velocities(kCount);
    for (auto _ : state) {
        for (size_t i = 0; i < positions.size(); ++i) {
            positions[i].x += velocities[i].x;
            positions[i].y += velocities[i].y;
            positions[i].z += velocities[i].z;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BaselineVectorWalk)->Unit(benchmark::kMillisecond);

// The registry is held in a std::optional so that reset can destroy it while timing is paused.
// Population is also paused. The timed region holds only the destroyEntity calls, one for every
// even index: 125000 of the 250000 handles.
void BM_RemoveHalf(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<Registry> registry(std::in_place);
        std::vector<Entity> entities;
        populate(*registry, entities);
        state.ResumeTiming();
        for (size_t i = 0; i < entities.size(); i += 2) {
            registry->destroyEntity(entities[i]);
        }
        benchmark::DoNotOptimize(registry->aliveCount);
        state.PauseTiming();
        registry.reset(); // the registry is destroyed outside the timed region
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCount / 2);
}
BENCHMARK(BM_RemoveHalf)->Unit(benchmark::kMillisecond);

void BM_BaselineVectorRemoveHalf(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Position> positions(kCount);
        std::vector<Velocity> velocities(kCount);
        state.ResumeTiming();
        // Same swap-and-pop removal of every second element, without the sparse bookkeeping.
        for (size_t i = 0; i < static_cast<size_t>(kCount); i += 2) {
            // After k removals the vectors hold kCount - k elements, and the removal at i = 2k
            // fills slot k from the back. For example, i = 4 writes the last element into slot 2,
            // then both vectors shrink by one. They end with kCount / 2 = 125000 elements.
            const size_t hole = i / 2;
            positions[hole] = positions.back();
            velocities[hole] = velocities.back();
            positions.pop_back();
            velocities.pop_back();
        }
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount / 2);
}
BENCHMARK(BM_BaselineVectorRemoveHalf)->Unit(benchmark::kMillisecond);

} // namespace

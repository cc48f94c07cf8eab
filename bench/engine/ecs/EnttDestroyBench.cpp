// The peer of BM_RemoveHalf: EnTT's registry destroying every second of the same entities, built only
// when CMake finds EnTT's header. Run both in one process and compare their ratio.

#include "bench/engine/ecs/RegistryBenchData.h"

#include <benchmark/benchmark.h>
#include <entt/entt.hpp>

#include <optional>
#include <vector>

using namespace vendrel::ecs::bench;

namespace {

void BM_EnttRemoveHalf(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<entt::registry> registry(std::in_place);
        std::vector<entt::entity> entities;
        entities.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            const entt::entity e = registry->create();
            registry->emplace<Position>(e);
            registry->emplace<Velocity>(e);
            entities.push_back(e);
        }
        state.ResumeTiming();
        for (size_t i = 0; i < entities.size(); i += 2) {
            registry->destroy(entities[i]);
        }
        benchmark::DoNotOptimize(registry->storage<entt::entity>().free_list());
        state.PauseTiming();
        registry.reset(); // the registry is destroyed outside the timed region
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCount / 2);
}
BENCHMARK(BM_EnttRemoveHalf)->Unit(benchmark::kMillisecond);

} // namespace

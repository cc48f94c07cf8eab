// One frame of the arrow system over a busy sky: 1024 arrows, half of them following one of 64
// targets with pick boxes (each tested against its target's pick centre every frame), half flying
// free. The baseline does the same moves and tests on plain arrays with the targets' pick centres
// already known: the floor that the registry walk and the per-frame pick-sphere lookups are measured
// against.
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/ArrowComponent.h"
#include "game/combat/ArrowSystem.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vendrel;

constexpr int kArrows = 1024;
constexpr int kTargets = 64;
constexpr float kDt = 1.0f / 60.0f;
// Slow enough that no arrow ends during a run, so every frame does the same work.
constexpr float kSpeed = 1e-4f;

core::Vec3 targetPosition(int t)
{
    return {static_cast<float>(t % 8) * 2.0f - 8.0f, 0.4f, static_cast<float>(t / 8) * 2.0f + 10.0f};
}

core::Vec3 arrowStart(int i)
{
    return {static_cast<float>(i % 32) * 0.25f - 4.0f, 1.5f, static_cast<float>(i / 32) * 0.1f};
}

void BM_ArrowSystemFrame(benchmark::State& bench)
{
    ecs::Registry registry;
    quoravel::registerGameplayComponents(registry);
    quoravel::GameplayState state;
    std::vector<uint32_t> targets;
    for (int t = 0; t < kTargets; ++t) {
        const uint32_t target = registry.createEntity();
        ecs::Transform transform;
        transform.position = targetPosition(t);
        registry.addComponent(target, transform);
        registry.addComponent(target, systems::PickBounds{{0, 0.6f, 0}, {0.4f, 0.6f, 0.8f}, 0.8f});
        targets.push_back(target);
    }
    for (int i = 0; i < kArrows; ++i) {
        const uint32_t arrow = registry.createEntity();
        ecs::Transform transform;
        transform.position = arrowStart(i);
        registry.addComponent(arrow, transform);
        systems::combat::ArrowComponent component;
        component.targetEntity = i % 2 == 0 ? targets[static_cast<size_t>(i % kTargets)] : 0;
        component.velocity = {0, 0, kSpeed};
        component.origin = transform.position;
        registry.addComponent(arrow, component);
    }
    std::vector<uint32_t> arrowsToDestroy;
    systems::combat::ArrowSystem arrows(arrowsToDestroy);
    for (auto _ : bench) {
        arrows.update(registry, kDt, state);
        benchmark::ClobberMemory();
    }
    if (registry.storeOf<systems::combat::ArrowComponent>()->entities.size() != kArrows) {
        bench.SkipWithError("an arrow ended during the run");
    }
}
BENCHMARK(BM_ArrowSystemFrame);

struct PlainArrow {
    core::Vec3 position;
    core::Vec3 velocity;
    core::Vec3 origin;
    int target; // -1 free
};

void BM_PlainArrayBaseline(benchmark::State& bench)
{
    std::vector<core::Vec3> pickCentres;
    for (int t = 0; t < kTargets; ++t) {
        pickCentres.push_back(targetPosition(t) + core::Vec3{0, 0.6f, 0});
    }
    std::vector<PlainArrow> arrows;
    for (int i = 0; i < kArrows; ++i) {
        arrows.push_back({arrowStart(i), {0, 0, kSpeed}, arrowStart(i), i % 2 == 0 ? i % kTargets : -1});
    }
    int ended = 0;
    for (auto _ : bench) {
        for (PlainArrow& arrow : arrows) {
            arrow.position += arrow.velocity * kDt;
            const core::Vec3 p = arrow.position;
            const core::Vec3 travelled = p - arrow.origin;
            const bool grounded = p.y <= 0.2f && arrow.velocity.y < -0.1f;
            const bool outside = p.y > 50.0f || p.y < -5.0f || p.x < -200.0f || p.x > 200.0f || p.z < -200.0f ||
                                 p.z > 200.0f ||
                                 travelled.x * travelled.x + travelled.y * travelled.y + travelled.z * travelled.z >
                                     400.0f;
            if (grounded || outside) {
                ++ended;
                continue;
            }
            if (arrow.target >= 0) {
                const core::Vec3 d = p - pickCentres[static_cast<size_t>(arrow.target)];
                ended += d.x * d.x + d.y * d.y + d.z * d.z < 4.0f ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(ended);
        benchmark::ClobberMemory();
    }
    if (ended != 0) {
        bench.SkipWithError("an arrow ended during the run");
    }
}
BENCHMARK(BM_PlainArrayBaseline);

} // namespace

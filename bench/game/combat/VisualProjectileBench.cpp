// One frame of the visual projectile system over 256 remote arrows, half following one of 32 targets
// with pick boxes, half flying free, each trailing one glow particle. The baseline does the same moves,
// glow spawns and distance tests on plain arrays with the targets' pick centres already known: the floor
// that the registry walk and the per-frame pick-sphere lookups are measured against.
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/ParticleSystem.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/VisualProjectileSystem.h"
#include "game/state/GameplayComponents.h"
#include "game/state/RegisterGameplayComponents.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vendrel;

constexpr int kArrows = 256;
constexpr int kTargets = 32;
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

void BM_VisualProjectileFrame(benchmark::State& bench)
{
    ecs::Registry registry;
    quoravel::registerGameplayComponents(registry);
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
        const uint32_t target = i % 2 == 0 ? targets[static_cast<size_t>(i % kTargets)] : 0;
        registry.addComponent(arrow, quoravel::VisualProjectile{{0, 0, kSpeed}, transform.position, target});
    }
    systems::combat::VisualProjectileSystem system;
    systems::ParticleSystem glow;
    systems::ParticleSystem fire;
    glow.particles.reserve(kArrows);
    for (auto _ : bench) {
        glow.particles.clear(); // the pools' own ageing is not measured here
        system.update(registry, kDt, glow, fire);
        benchmark::ClobberMemory();
    }
    if (registry.storeOf<quoravel::VisualProjectile>()->entities.size() != kArrows) {
        bench.SkipWithError("an arrow ended during the run");
    }
}
BENCHMARK(BM_VisualProjectileFrame);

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
    std::vector<systems::ParticleData> glow;
    glow.reserve(kArrows);
    int ended = 0;
    for (auto _ : bench) {
        glow.clear();
        for (PlainArrow& arrow : arrows) {
            arrow.position += arrow.velocity * kDt;
            const core::Vec3 p = arrow.position;
            systems::spawnGlowParticles(glow, systems::kMaxParticles, p);
            if (arrow.target >= 0) {
                const core::Vec3 d = p - pickCentres[static_cast<size_t>(arrow.target)];
                if (d.x * d.x + d.y * d.y + d.z * d.z < 4.0f) {
                    ++ended;
                    continue;
                }
            }
            const core::Vec3 travelled = p - arrow.origin;
            ended += travelled.x * travelled.x + travelled.y * travelled.y + travelled.z * travelled.z > 400.0f;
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

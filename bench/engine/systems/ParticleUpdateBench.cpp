// A full particle pool updated once per frame: the pool update (swap-removal, billboard built from the
// direction's sines and cosines, at most 900 instances) against a naive update that erases expired
// particles from the middle of the vector and builds every instance from atan2 and matrix products.
// Each frame about 1% of the particles expire and are replaced, the same way in every variant.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using vendrel::core::Mat4;
using vendrel::core::Vec3;
using vendrel::systems::kMaxParticles;
using vendrel::systems::ParticleData;

constexpr float kDt = 1.0f / 60.0f;
const Vec3 kCamera{3.0f, 6.0f, 12.0f};

ParticleData freshParticle(std::size_t i)
{
    ParticleData p;
    p.position = {static_cast<float>(i % 100) * 0.1f, 0.5f, static_cast<float>(i / 100) * 0.1f};
    p.velocity = {0.2f, 3.0f, -0.1f};
    // Spread ages so that about 100 particles reach their 1.6 s lifetime each frame.
    p.age = static_cast<float>(i % 97) * kDt;
    p.lifetime = 1.6f;
    p.startScale = 0.9f;
    p.endScale = 0.05f;
    p.gravityScale = 1.0f;
    return p;
}

std::vector<ParticleData> fullPool()
{
    std::vector<ParticleData> particles;
    particles.reserve(kMaxParticles);
    for (std::size_t i = 0; i < kMaxParticles; ++i) {
        particles.push_back(freshParticle(i));
    }
    return particles;
}

void refill(std::vector<ParticleData>& particles)
{
    for (std::size_t i = particles.size(); i < kMaxParticles; ++i) {
        ParticleData p = freshParticle(i);
        p.age = 0.0f;
        particles.push_back(p);
    }
}

void naiveUpdate(std::vector<ParticleData>& particles, std::vector<Mat4>& instances, float dt, const Vec3& camera)
{
    instances.clear();
    for (auto it = particles.begin(); it != particles.end();) {
        it->age += dt;
        if (it->age >= it->lifetime) {
            it = particles.erase(it);
            continue;
        }
        it->position += it->velocity * dt;
        it->velocity.y -= 10.0f * it->gravityScale * dt;
        const float s = it->startScale + (it->endScale - it->startScale) * it->age / it->lifetime;
        const Vec3 d = camera - it->position;
        const float yaw = std::atan2(d.x, d.z);
        const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
        instances.push_back(Mat4::translate(it->position) * Mat4::rotateY(yaw) * Mat4::rotateX(pitch) *
                            Mat4::scale({s, s, s}));
        ++it;
    }
}

void BM_PoolUpdate(benchmark::State& state)
{
    vendrel::ecs::Registry registry;
    registry.registerComponent<vendrel::ecs::MeshRenderer>();
    vendrel::systems::ParticleSystem pool;
    pool.entity = registry.createEntity();
    registry.addComponent(pool.entity, vendrel::ecs::MeshRenderer{});
    pool.particles = fullPool();
    for (auto _ : state) {
        pool.update(registry, kDt, kCamera);
        refill(pool.particles);
        benchmark::DoNotOptimize(pool.particles.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kMaxParticles));
}
BENCHMARK(BM_PoolUpdate);

void BM_NaiveEraseUpdate(benchmark::State& state)
{
    std::vector<ParticleData> particles = fullPool();
    std::vector<Mat4> instances;
    for (auto _ : state) {
        naiveUpdate(particles, instances, kDt, kCamera);
        refill(particles);
        benchmark::DoNotOptimize(instances.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kMaxParticles));
}
BENCHMARK(BM_NaiveEraseUpdate);

} // namespace

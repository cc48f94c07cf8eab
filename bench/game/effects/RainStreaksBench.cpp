// One frame of rain in a full storm: the environment step and the 400 streaks moved, landed, splashed
// and re-placed around the camera through updateRainStreaks (registry lookups, the pools and ring lists
// with their limits), against the same moves, landing tests, re-placements and streak matrices on plain
// arrays with no registry, no pools and no limits (the floor for this work). Both draw from the effect
// generator and keep the splash lists from growing the same way.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectRandom.h"
#include "game/effects/EnvironmentSystem.h"
#include "engine/systems/ParticleSystem.h"
#include "engine/systems/RainSplashSystem.h"
#include "game/effects/RainSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using vendrel::core::Mat4;
using vendrel::core::Vec3;
namespace systems = vendrel::systems;

// One 60 Hz frame; the plain-array loop moves each streak by the wind vector times this, (4, -18,
// 1.5) / 60 ≈ (0.067, -0.3, 0.025) per frame.
constexpr float kDt = 1.0f / 60.0f;
const Vec3 kCamera{3.0f, 6.0f, 12.0f};

// Scatters kRainStreakCount streaks in a ring 3 to 45 units from the camera horizontally and 5 to
// 35 units above it, with three effect-generator draws per streak.
std::vector<Vec3> scatteredStreaks()
{
    std::vector<Vec3> streaks(systems::kRainStreakCount);
    for (Vec3& s : streaks) {
        const float ring = 3.0f + 42.0f * systems::effectRandFraction();
        const float angle = 2.0f * std::numbers::pi_v<float> * systems::effectRandFraction();
        s = {kCamera.x + std::cos(angle) * ring, kCamera.y + 5.0f + 30.0f * systems::effectRandFraction(),
             kCamera.z + std::sin(angle) * ring};
    }
    return streaks;
}

void BM_RainFrameThroughSystems(benchmark::State& bench)
{
    // Both benchmarks seed with 1337 before scattering, so runs are repeatable.
    systems::seedEffectRandom(1337);
    vendrel::ecs::Registry registry;
    registry.registerComponent<vendrel::ecs::Transform>();
    registry.registerComponent<vendrel::ecs::MeshRenderer>();
    systems::RainSystem rain;
    rain.entity = registry.createEntity();
    registry.addComponent(rain.entity, vendrel::ecs::MeshRenderer{});
    rain.streakOffsets = scatteredStreaks();
    systems::RainSplashSystem outside;
    systems::RainSplashSystem inside;
    // Capacity is reserved before timing and the per-iteration clears keep it, so the loop's
    // appends reuse storage instead of growing from empty.
    outside.splashes.reserve(200);
    inside.splashes.reserve(200);
    systems::ParticleSystem droplets;
    droplets.particles.reserve(systems::kMaxParticles);
    systems::RainStreakTargets targets{registry, rain, outside, inside, droplets};
    systems::EnvironmentSystem environment;
    environment.weatherIntensity = 0.95f;
    environment.weatherTarget = 0.95f;
    environment.raining = 1;
    environment.rainSecondsLeft = 1e9f;
    vendrel::platform::InputState input;
    uint8_t clear = 0;
    for (auto _ : bench) {
        environment.update(kDt, clear, input, 1.0f);
        systems::updateRainStreaks(targets, environment.state, kCamera, 90.0f, 90.0f, kDt);
        // The frame's splash and droplet updates would age these away; keep the lists at a steady size.
        outside.splashes.clear();
        inside.splashes.clear();
        droplets.particles.clear();
        benchmark::DoNotOptimize(registry.getComponent<vendrel::ecs::MeshRenderer>(rain.entity).instanceTransforms.data());
    }
}
BENCHMARK(BM_RainFrameThroughSystems);

void BM_RainFramePlainArrays(benchmark::State& bench)
{
    systems::seedEffectRandom(1337);
    std::vector<Vec3> streaks = scatteredStreaks();
    std::vector<Mat4> instances(streaks.size());
    std::vector<Vec3> splashes(streaks.size());
    std::vector<Vec3> droplets(streaks.size() * 4);
    // fall is the unit streak direction used for every matrix; move is the same wind vector scaled
    // to one frame.
    const Vec3 fall = Vec3{4.0f, -18.0f, 1.5f}.normalize();
    const Vec3 move = Vec3{4.0f, -18.0f, 1.5f} * kDt;
    const float radius = 45.0f;
    // Re-places a streak like scatteredStreaks: with radius 45, d runs from 45 / 15 = 3 to 3 + 42
    // = 45, the same ring.
    auto place = [&](Vec3& s) {
        const float d = radius / 15.0f + (radius - radius / 15.0f) * systems::effectRandFraction();
        const float a = 2.0f * std::numbers::pi_v<float> * systems::effectRandFraction();
        s = {kCamera.x + std::cos(a) * d, kCamera.y + 5.0f + 30.0f * systems::effectRandFraction(),
             kCamera.z + std::sin(a) * d};
    };
    for (auto _ : bench) {
        // Counts restart each frame, and each streak lands at most once per frame, so splashes
        // (one per streak) and droplets (four per streak) stay within their sizes.
        size_t splashCount = 0;
        size_t dropletCount = 0;
        for (size_t i = 0; i < streaks.size(); ++i) {
            Vec3& s = streaks[i];
            s += move;
            // A streak below 0.4 has landed: it throws four droplets, leaves a splash on the 0.4
            // plane at its x and z, and is re-placed above the camera.
            if (s.y < 0.4f) {
                for (int k = 0; k < 4; ++k) {
                    const float a = systems::effectRandDegreeAngle();
                    const float speed = 0.6f + 0.6f * systems::effectRandPercent();
                    droplets[dropletCount++] = {std::cos(a) * speed, 1.4f + 0.8f * systems::effectRandPercent(),
                                                std::sin(a) * speed + systems::effectRandPercent()};
                }
                splashes[splashCount++] = {s.x, 0.4f, s.z};
                place(s);
            } else if (std::sqrt((s.x - kCamera.x) * (s.x - kCamera.x) + (s.z - kCamera.z) * (s.z - kCamera.z)) >
                           radius ||
                       (s - kCamera).length() < radius / 15.0f) {
                // Streaks that leave the 45-unit column around the camera, or come within 3 units
                // of it in 3D, are re-placed too.
                place(s);
            }
            // x is perpendicular to fall and to the line toward the camera, turning the streak
            // about its fall axis to face the camera; z = x × fall is already unit length because
            // x and fall are perpendicular unit vectors.
            const Vec3 x = vendrel::core::cross(fall, kCamera - s).normalize();
            const Vec3 z = vendrel::core::cross(x, fall);
            Mat4& m = instances[i];
            // The basis goes in elements 0-2, 4-6 and 8-10 and the position in 12-14; no other
            // element is written here.
            m.m[0] = x.x, m.m[1] = x.y, m.m[2] = x.z;
            m.m[4] = fall.x, m.m[5] = fall.y, m.m[6] = fall.z;
            m.m[8] = z.x, m.m[9] = z.y, m.m[10] = z.z;
            m.m[12] = s.x, m.m[13] = s.y, m.m[14] = s.z;
        }
        benchmark::DoNotOptimize(instances.data());
        benchmark::DoNotOptimize(droplets.data());
        benchmark::DoNotOptimize(splashes.data());
        // Passing the sum keeps the counting work from being dropped.
        benchmark::DoNotOptimize(splashCount + dropletCount);
    }
}
BENCHMARK(BM_RainFramePlainArrays);

} // namespace

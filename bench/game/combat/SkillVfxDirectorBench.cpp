// One gameplay frame of the skill effect director over a busy sky: 1024 arrows of the fifteen
// registered skills trail their flight phase, and 64 impacts are queued. The baseline emits the same
// particles straight through the emitter from plain arrays with each arrow's phase settings already in
// hand: the floor that the registry walk, the provider and profile lookups and the queue handling are
// measured against. Both clear their pools every iteration so neither runs into the pool cap.
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/combat/ArrowComponent.h"
#include "game/combat/CoreActionsManifest.h"
#include "game/combat/ParticleSkillVfxEmitter.h"
#include "game/combat/SkillRegistry.h"
#include "game/combat/ProfileDrivenSkillVfx.h"
#include "game/combat/SkillVfxDirector.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vendrel;
using quoravel::combat::SkillVfxPhase;

// Each iteration trails 1024 arrows' flight phase and queues 64 fresh impact requests.
constexpr int kArrows = 1024;
constexpr int kImpacts = 64;

// Holds the setup both benchmarks share, so the director run and the direct baseline see the same
// skills, profiles, skill assignments and positions.
struct Scene {
    ecs::Registry registry;
    quoravel::GameplayState state;
    quoravel::combat::SkillRegistry skills;
    std::vector<quoravel::combat::SkillId> ids;

    Scene()
    {
        // Registers the gameplay components and the core action skills, then copies each skill's
        // defaultVfx into state.profiles.skillVfx under its id. The loop also records the ids in
        // key-sorted order, so skillOf gives the same assignment on every run.
        quoravel::registerGameplayComponents(registry);
        quoravel::combat::registerCoreActionSkills(skills);
        for (const quoravel::combat::SkillDefinition* definition : skills.definitionsSortedByKey()) {
            state.profiles.skillVfx[static_cast<uint32_t>(definition->id)] = definition->defaultVfx;
            ids.push_back(definition->id);
        }
    }

    // Cycles through the recorded ids by arrow index. With fifteen ids, arrow 16 gets ids[1], and
    // impact i gets the same skill as arrow i.
    quoravel::combat::SkillId skillOf(int i) const { return ids[static_cast<size_t>(i) % ids.size()]; }
    // Lays indices out on a grid 32 wide at height 2. For example, i = 33 maps to (1, 2, 1), and
    // 1024 arrows fill a 32 by 32 square.
    static core::Vec3 positionOf(int i) { return {static_cast<float>(i % 32), 2.0f, static_cast<float>(i / 32)}; }

    // Reads the settings for one phase from the profile the store returns for that index's skill,
    // using the phase enum's value as the array index.
    const quoravel::combat::SkillPhaseVfx& phaseOf(int i, SkillVfxPhase phase) const
    {
        return state.profiles.skillVfxFor(skillOf(i)).phases[static_cast<size_t>(phase)];
    }
};

void queueImpacts(Scene& scene)
{
    // Called before every update, so each frame sees 64 new impact requests. Request i uses arrow
    // i's skill and position.
    for (int i = 0; i < kImpacts; ++i) {
        scene.state.pendingSkillPhaseRequests.push_back(
            {scene.skillOf(i), static_cast<uint8_t>(SkillVfxPhase::Impact), Scene::positionOf(i)});
    }
}

void BM_SkillVfxDirectorFrame(benchmark::State& bench)
{
    Scene scene;
    for (int i = 0; i < kArrows; ++i) {
        const uint32_t arrow = scene.registry.createEntity();
        ecs::Transform transform;
        transform.position = Scene::positionOf(i);
        scene.registry.addComponent(arrow, transform);
        systems::combat::ArrowComponent component;
        // Arrows carry only a transform and a skill id; that is all this benchmark gives the
        // director to read.
        component.skillId = scene.skillOf(i);
        scene.registry.addComponent(arrow, component);
    }
    std::vector<systems::ParticleData> glow;
    std::vector<systems::ParticleData> fire;
    // Reserving the cap up front keeps vector growth out of the timed loop. The pools struct holds
    // pointers to these two vectors, so they must outlive the director's updates.
    glow.reserve(systems::kMaxParticles);
    fire.reserve(systems::kMaxParticles);
    const systems::skillvfx::SkillParticlePools pools{&glow, &fire};
    systems::skillvfx::SkillVfxDirector director;
    for (auto _ : bench) {
        // Clearing first makes every frame start from empty pools, so each iteration emits the
        // same count.
        glow.clear();
        fire.clear();
        queueImpacts(scene);
        director.update(scene.registry, scene.state, scene.skills, pools, 1.0f / 60.0f);
        benchmark::DoNotOptimize(glow.data());
        benchmark::DoNotOptimize(fire.data());
    }
    // The counter reports the pool sizes after the last iteration only, which is one frame's
    // output.
    bench.counters["particles"] = static_cast<double>(glow.size() + fire.size());
}
BENCHMARK(BM_SkillVfxDirectorFrame);

void BM_DirectEmissionBaseline(benchmark::State& bench)
{
    Scene scene;
    // The flight and impact settings are resolved before timing starts. A disabled emission is
    // stored as null and skipped in the loop, so the baseline pays neither the lookups nor the
    // enabled checks.
    std::vector<const quoravel::combat::SkillParticleEmission*> flight;
    std::vector<const quoravel::combat::SkillParticleEmission*> impact;
    std::vector<core::Vec3> positions;
    for (int i = 0; i < kArrows; ++i) {
        const auto& settings = scene.phaseOf(i, SkillVfxPhase::Flight);
        flight.push_back(settings.particles.enabled ? &settings.particles : nullptr);
        positions.push_back(Scene::positionOf(i));
    }
    for (int i = 0; i < kImpacts; ++i) {
        const auto& settings = scene.phaseOf(i, SkillVfxPhase::Impact);
        impact.push_back(settings.particles.enabled ? &settings.particles : nullptr);
    }
    std::vector<systems::ParticleData> glow;
    std::vector<systems::ParticleData> fire;
    glow.reserve(systems::kMaxParticles);
    fire.reserve(systems::kMaxParticles);
    systems::skillvfx::SkillVfxDirector director; // only owns the lights the emitter would make
    // The emitter writes into the same two local pools the loop clears.
    systems::skillvfx::ParticleSkillVfxEmitter emitter(scene.registry, {&glow, &fire}, director);
    for (auto _ : bench) {
        glow.clear();
        fire.clear();
        // All 1024 flight emissions come first, then impacts at the positions of the first 64
        // arrows, which matches the positions queueImpacts uses.
        for (int i = 0; i < kArrows; ++i) {
            if (flight[static_cast<size_t>(i)] != nullptr) {
                emitter.emitParticles(*flight[static_cast<size_t>(i)], positions[static_cast<size_t>(i)]);
            }
        }
        for (int i = 0; i < kImpacts; ++i) {
            if (impact[static_cast<size_t>(i)] != nullptr) {
                emitter.emitParticles(*impact[static_cast<size_t>(i)], positions[static_cast<size_t>(i)]);
            }
        }
        benchmark::DoNotOptimize(glow.data());
        benchmark::DoNotOptimize(fire.data());
    }
    bench.counters["particles"] = static_cast<double>(glow.size() + fire.size());
}
BENCHMARK(BM_DirectEmissionBaseline);

} // namespace

// The skinning step of the gameplay update over 200 characters of the stand-in humanoid (61 joints), a
// quarter of them cross-fading between two clips, walked through the registry. Baseline, in the same
// run: the engine's skinning (sampleClip + computeSkinningMatrices on plain arrays, one clip, no fade)
// for 200 characters of a 70-joint rig. Both report seconds per joint; the ratio is the cost of the
// registry walk and the fades.

#include "engine/animation/Skeleton.h"
#include "engine/asset/SkinData.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/SkinningSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace vendrel;

constexpr int kCharacters = 200;
constexpr int kStandInJoints = 61;
constexpr int kEngineBenchJoints = 70;
constexpr float kDt = 1.0f / 60.0f;

asset::SkinData treeSkin(int joints)
{
    asset::SkinData skin;
    for (int j = 0; j < joints; ++j) {
        asset::SkinJoint joint;
        joint.index = j;
        joint.parent = j == 0 ? -1 : (j - 1) / 2;
        joint.bindPosition = {0.05f * static_cast<float>(j % 3), 0.1f, 0.02f};
        joint.restEuler = {0.01f * static_cast<float>(j), 0.02f, -0.01f};
        skin.joints.push_back(joint);
    }
    return skin;
}

// One second keyed at 30 Hz on every joint.
asset::AnimationClip keyedClip(const char* name, int joints, float phase)
{
    asset::AnimationClip clip;
    clip.name = name;
    for (int j = 0; j < joints; ++j) {
        asset::JointTrack track{j, {}};
        for (int k = 0; k <= 30; ++k) {
            const float t = static_cast<float>(k) / 30.0f;
            track.keys.push_back({t, {0.3f * std::sin(6.0f * t + static_cast<float>(j) + phase), 0.1f * t,
                                      0.2f * std::cos(6.0f * t + phase)}});
        }
        clip.tracks.push_back(std::move(track));
    }
    return clip;
}

void perJoint(benchmark::State& state, int joints)
{
    state.counters["per_joint"] = benchmark::Counter(static_cast<double>(kCharacters) * joints,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_SkinningSystem200StandIns(benchmark::State& state)
{
    ecs::Registry registry;
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<ecs::MeshRenderer>();
    registry.registerComponent<ecs::SkinnedMesh>();
    auto library = std::make_shared<asset::AnimationLibrary>();
    library->clips = {keyedClip("idle", kStandInJoints, 0.0f), keyedClip("run", kStandInJoints, 1.0f)};
    const asset::SkinData skin = treeSkin(kStandInJoints);
    std::vector<uint32_t> characters;
    for (int i = 0; i < kCharacters; ++i) {
        const uint32_t e = registry.createEntity();
        ecs::SkinnedMesh skinned;
        skinned.skeleton.buildFrom(skin);
        skinned.library = library;
        skinned.play("idle", 0.0f);
        skinned.time = 0.013f * static_cast<float>(i);
        registry.addComponent(e, std::move(skinned));
        registry.addComponent(e, ecs::MeshRenderer{});
        characters.push_back(e);
    }
    int frame = 0;
    for (auto _ : state) {
        // Every 30 frames a quarter of the characters start a 0.25 s fade to the other clip.
        if (frame % 30 == 0) {
            for (int i = (frame / 30) % 4; i < kCharacters; i += 4) {
                ecs::SkinnedMesh& m = registry.getComponent<ecs::SkinnedMesh>(characters[static_cast<size_t>(i)]);
                m.play(m.clipName == "idle" ? "run" : "idle", 0.25f);
            }
        }
        ++frame;
        systems::SkinningSystem::update(registry, nullptr, kDt);
        benchmark::ClobberMemory();
    }
    perJoint(state, kStandInJoints);
}
BENCHMARK(BM_SkinningSystem200StandIns)->Unit(benchmark::kMicrosecond);

struct PlainCharacter {
    animation::Pose pose;
    std::vector<core::Mat4> palette;
    std::vector<core::Mat4> joints;
    float time = 0.0f;
};

void BM_EngineSkinningBaseline(benchmark::State& state)
{
    animation::Skeleton skeleton;
    skeleton.buildFrom(treeSkin(kEngineBenchJoints));
    const asset::AnimationClip clip = keyedClip("idle", kEngineBenchJoints, 0.0f);
    std::vector<PlainCharacter> characters(kCharacters);
    for (int i = 0; i < kCharacters; ++i) {
        characters[static_cast<size_t>(i)].time = 0.013f * static_cast<float>(i);
    }
    for (auto _ : state) {
        for (PlainCharacter& c : characters) {
            c.pose.eulers.assign(skeleton.restEulers.begin(), skeleton.restEulers.end());
            c.pose.rootY = 0.0f;
            animation::sampleClip(clip, c.time, c.pose, false);
            animation::computeSkinningMatrices(skeleton, c.pose, c.palette, &c.joints);
            c.time += kDt;
            benchmark::DoNotOptimize(c.palette.data());
        }
        benchmark::ClobberMemory();
    }
    perJoint(state, kEngineBenchJoints);
}
BENCHMARK(BM_EngineSkinningBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

// Per-frame cost of posing skinned characters: sampleClip + computeSkinningMatrices for a 70-joint
// skeleton and a one-second clip keyed at 30 Hz on every joint. The frame budget is 1 ms on one core
// for 200 characters.
//
// Baseline: the same work written the direct way, composing each local matrix from
// Mat4::translate * rotateZ * rotateX * rotateY with general 4x4 products and a fresh global array
// per call.

#include "engine/animation/Skeleton.h"
#include "engine/asset/AnimationClip.h"
#include "engine/asset/SkinData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace vendrel;
using core::Mat4;
using core::Vec3;

namespace {

constexpr int kJoints = 70;
constexpr int kCharacters = 200;

asset::SkinData makeSkin()
{
    asset::SkinData skin;
    for (int j = 0; j < kJoints; ++j) {
        asset::SkinJoint joint;
        joint.index = j;
        // Parent (j - 1) / 2 gives joints 1 and 2 parent 0, and joints 5 and 6 parent 2, so every
        // parent index is below its child's; naiveSkinningMatrices depends on this order, because
        // it only reads globals[p] when p < k.
        joint.parent = j == 0 ? -1 : (j - 1) / 2; // a binary tree: parents precede children
        joint.bindPosition = {0.05f * static_cast<float>(j % 3), 0.1f, 0.02f};
        joint.restEuler = {0.01f * static_cast<float>(j), 0.02f, -0.01f};
        skin.joints.push_back(joint);
    }
    return skin;
}

asset::AnimationClip makeClip()
{
    asset::AnimationClip clip;
    clip.duration = 1.0f;
    for (int j = 0; j < kJoints; ++j) {
        asset::JointTrack track{j, {}};
        // k runs 0 to 30 inclusive, giving 31 keys at k / 30 s, so the last key lands exactly on
        // the 1.0 s duration.
        for (int k = 0; k <= 30; ++k) {
            const float t = static_cast<float>(k) / 30.0f;
            track.keys.push_back({t, {0.3f * std::sin(6.0f * t + static_cast<float>(j)), 0.1f * t, 0.2f * std::cos(6.0f * t)}});
        }
        clip.tracks.push_back(std::move(track));
    }
    for (int k = 0; k <= 30; ++k) {
        asset::RootMotionKey key;
        key.time = static_cast<float>(k) / 30.0f;
        key.values[1] = 0.05f * std::sin(6.0f * key.time);
        clip.rootMotion.push_back(key);
    }
    return clip;
}

struct Character {
    animation::Pose pose;
    std::vector<Mat4> palette;
    std::vector<Mat4> joints;
    float time = 0.0f;
};

// This baseline allocates a new globals array on every call and builds each local matrix from
// three general 4x4 products. It walks the joints in index order, so a joint's global is its
// parent's global times its local matrix.
void naiveSkinningMatrices(const animation::Skeleton& skeleton, const animation::Pose& pose, std::vector<Mat4>& palette,
                           std::vector<Mat4>* jointMatrices)
{
    const size_t n = skeleton.parents.size();
    std::vector<Mat4> globals(n);
    palette.resize(n);
    if (jointMatrices) {
        jointMatrices->resize(n);
    }
    for (size_t k = 0; k < n; ++k) {
        Vec3 t = skeleton.bindPositions[k];
        const int32_t p = skeleton.parents[k];
        if (p < 0) {
            // Only root joints (parent below zero) receive the pose's vertical root offset.
            t.y += pose.rootY;
        }
        // A joint past the end of pose.eulers gets zero rotation instead of reading out of range.
        const Vec3 e = k < pose.eulers.size() ? pose.eulers[k] : Vec3{};
        const Mat4 local = Mat4::translate(t) * Mat4::rotateZ(e.z) * Mat4::rotateX(e.x) * Mat4::rotateY(e.y);
        // A parent index that is not below k is ignored, and that joint's local matrix is used as
        // its global matrix.
        globals[k] = (p >= 0 && static_cast<size_t>(p) < k) ? globals[static_cast<size_t>(p)] * local : local;
        palette[k] = globals[k] * skeleton.inverseBindMatrices[k];
        if (jointMatrices) {
            (*jointMatrices)[k] = globals[k];
        }
    }
}

template <bool Naive>
void poseCharacters(benchmark::State& state)
{
    animation::Skeleton skeleton;
    skeleton.buildFrom(makeSkin());
    const asset::AnimationClip clip = makeClip();
    std::vector<Character> characters(kCharacters);
    for (int i = 0; i < kCharacters; ++i) {
        // Start times are staggered by 0.013 s so the characters sample different keys; for
        // example, character 100 starts at 1.3 s.
        characters[static_cast<size_t>(i)].time = 0.013f * static_cast<float>(i);
    }
    for (auto _ : state) {
        for (Character& c : characters) {
            // Each frame, the pose is first reset to the rest angles with rootY at zero, so that
            // sampleClip writes onto a known base rather than onto last frame's result.
            c.pose.eulers.assign(skeleton.restEulers.begin(), skeleton.restEulers.end());
            c.pose.rootY = 0.0f;
            animation::sampleClip(clip, c.time, c.pose, false);
            if constexpr (Naive) {
                naiveSkinningMatrices(skeleton, c.pose, c.palette, &c.joints);
            } else {
                animation::computeSkinningMatrices(skeleton, c.pose, c.palette, &c.joints);
            }
            // Each character advances one 60 Hz frame per pass.
            c.time += 1.0f / 60.0f;
            // DoNotOptimize on the palette keeps the skinning work from being removed as unused.
            benchmark::DoNotOptimize(c.palette.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["characters"] = kCharacters;
}

void BM_Pose200Characters(benchmark::State& state) { poseCharacters<false>(state); }
void BM_Pose200CharactersBaseline(benchmark::State& state) { poseCharacters<true>(state); }

} // namespace

BENCHMARK(BM_Pose200CharactersBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pose200Characters)->Unit(benchmark::kMicrosecond);

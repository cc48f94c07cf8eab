// One frame between snapshot batches for a busy town: 50 remote players and 200 animals, each with a
// full history of 20 samples, placed through the session's RemoteWorldSnapshotIngestor (sampling
// behind the smoothed clock, transforms written, clips picked, ageing, names published) on a registry
// built over the recording device. Baseline: the same sampling and transform writes over plain arrays,
// so the difference is the cost of the map walks, the per-entity registry lookups and the extra steps.

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/network/RemoteAnimalPresentation.h"
#include "game/network/RemoteAvatarInterpolation.h"
#include "game/network/RemoteWorld.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/network/NetworkSystem.h"
#include "game/network/RemoteWorldSnapshotIngestor.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "bench/game/network/SnapshotBatchBytes.h"
#include "tests/engine/asset/RigFixture.h"
#include "tests/game/render/ScratchAssetsDirectory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;

constexpr uint32_t kAvatarCount = 50;
constexpr uint32_t kAnimalCount = 200;
constexpr uint32_t kOwnId = 7;
constexpr float kFirstSampleTime = 1.0f;
constexpr float kSampleInterval = 0.05f; // 20 batches a second
constexpr float kRenderDelay = 0.15f;

// Clock values whose render time stays between each history's first two samples, so every frame
// interpolates a real bracket and the histories keep all their samples however long the run.
float clockForFrame(uint64_t frame) {
    return kFirstSampleTime + kRenderDelay + kSampleInterval * float(frame % 16) / 16.0f;
}

core::Vec3 pathPoint(uint32_t index, int sample) {
    const float t = float(sample) * kSampleInterval;
    return {float(index % 20) * 3.0f + std::cos(t + float(index)) * 2.0f, 0.4f,
            float(index / 20) * 3.0f + std::sin(t * 1.3f + float(index)) * 2.0f};
}

float pathYaw(uint32_t index, int sample) { return std::fmod(float(index) * 0.7f + float(sample) * 0.4f, 6.2f) - 3.1f; }

network::SnapshotBatch avatarBatch(int sample) {
    network::SnapshotBatch out;
    bench::putBatchHeader(out, bench::kAvatarBatchType, kFirstSampleTime + float(sample) * kSampleInterval,
                          kAvatarCount);
    for (uint32_t i = 0; i < kAvatarCount; ++i) {
        const core::Vec3 p = pathPoint(i, sample);
        bench::putAvatarRecord(out, 100 + i, {p.x, 1.4f, p.z}, pathYaw(i, sample), uint8_t(i % 4));
    }
    return out;
}

network::SnapshotBatch animalBatch(int sample) {
    network::SnapshotBatch out;
    bench::putBatchHeader(out, bench::kAnimalBatchType, kFirstSampleTime + float(sample) * kSampleInterval,
                          kAnimalCount);
    for (uint32_t i = 0; i < kAnimalCount; ++i) {
        const core::Vec3 p = pathPoint(kAvatarCount + i, sample);
        bench::putAnimalRecord(out, 1000 + i, uint8_t(i % shared::kAnimalSpeciesCount), {p.x, 123.0f, p.z},
                               pathYaw(kAvatarCount + i, sample), uint8_t(i % 5), 77u + i);
    }
    return out;
}

// A small two-joint rig with one clip, standing in for the player and species models.
bool writeRig(const std::string& relative) {
    using Node = vendrel::test::RigFixture::Node;
    vendrel::test::RigFixture rig;
    rig.addChannel(0, Node::kChild, "rotation", {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0, 0.38268343f, 0.9238795f}, "VEC4", 4,
                   "mixamo.com");
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(relative).parent_path(), error);
    return rig.gltf.writeGlb(relative);
}

constexpr const char* kModelFiles[] = {
    "assets/models/main-char/idle.glb",     "assets/models/main-char/jump.glb",
    "assets/models/main-char/main.glb",     "assets/models/main-char/collect.glb",
    "assets/models/main-char/swimming.glb", "assets/models/main-char/Sitting.glb",
    "assets/models/main-char/StandingDrawArrow.glb", "assets/models/main-char/HitReaction.glb",
    // The held bow, arrow and wings every avatar carries.
    "assets/models/bow/bow_only.glb",       "assets/models/arrow/arrow.glb",
    "assets/models/items/angel_wing_R.glb", "assets/models/items/angel_wing_L.glb",
};

// The game's registry and context over the recording device, with every remote player and animal
// spawned and holding a full sample history.
struct BusyTown {
    BusyTown() {
        for (const char* file : kModelFiles) writeRig(file);
        for (const auto& species : kRemoteAnimalSpeciesFiles) writeRig(species.path);
        registerGameplayComponents(registry);
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        context = resources.makeGameContext(registry, &device, &assets);
        state.playerName = "Bench";
        // Offline: the session loads its remote systems and makes its ingestor, and connects nowhere.
        network.init(context, state, "", environment);
        for (uint32_t i = 0; i < kAvatarCount; ++i) network.playerNames[100 + i] = "Explorer" + std::to_string(i);

        // At most 32 players and 32 animals are spawned a frame: frames of the first sample until
        // everyone is in, each placed far behind every sample so that no sample is consumed.
        for (uint32_t round = 0; round * 32 < kAnimalCount + 32; ++round) {
            network.handlers->avatarSnapshots.push_back(avatarBatch(0));
            network.handlers->animalSnapshots.push_back(animalBatch(0));
            network.ingestor->applyPendingTransformSnapshots(registry, context, kOwnId);
            network.ingestor->applyPendingAnimalSnapshots(registry, state);
            network.serverClock = -1000.0f;
            frame(0.0f);
        }
        // The rest of the histories, applied without placing.
        for (int sample = 1; sample < int(RemoteAvatarInterpolationState::kMaxSnapshots); ++sample) {
            network.handlers->avatarSnapshots.push_back(avatarBatch(sample));
            network.handlers->animalSnapshots.push_back(animalBatch(sample));
        }
        network.ingestor->applyPendingTransformSnapshots(registry, context, kOwnId);
        network.ingestor->applyPendingAnimalSnapshots(registry, state);
    }

    // The placement steps of one session update between batches.
    void frame(float dt) {
        network.ingestor->presentAvatars(registry, state, dt);
        network.ingestor->presentAnimals(registry, state, dt);
    }

    bool complete() {
        if (network.remoteAvatars.avatars().size() != kAvatarCount ||
            network.remoteAnimals.animals().size() != kAnimalCount) {
            return false;
        }
        for (const auto& [id, avatar] : network.remoteAvatars.avatars()) {
            if (avatar.interpolation.snapshots.size() != RemoteAvatarInterpolationState::kMaxSnapshots ||
                !registry.hasComponent<ecs::SkinnedMesh>(avatar.entity)) {
                return false;
            }
        }
        for (const auto& [id, animal] : network.remoteAnimals.animals()) {
            if (animal.interpolation.snapshots.size() != RemoteAvatarInterpolationState::kMaxSnapshots) return false;
        }
        return true;
    }

    vendrel::test::ScratchAssetsDirectory scratch; // first: the working directory outlives the rest
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameRenderResources resources;
    GameContext context;
    GameplayState state;
    systems::EnvironmentSystem environment;
    systems::NetworkSystem network;
};

void BM_RemoteWorldPlacementFrame(benchmark::State& bench) {
    BusyTown town;
    if (!town.complete()) {
        bench.SkipWithError("the remote world did not spawn every player and animal with a full history");
        return;
    }
    uint64_t frame = 0;
    for (auto _ : bench) {
        town.network.serverClock = clockForFrame(frame++);
        // No ageing: a run of millions of frames would otherwise drop everyone as stale. The ageing
        // walk itself still runs; only its sum stays put.
        town.frame(0.0f);
    }
    benchmark::DoNotOptimize(town.registry.getComponent<ecs::Transform>(town.network.ingestor->avatarEntityOf(100)).position);
    if (!town.complete()) bench.SkipWithError("the histories or the population changed during the run");
    bench.SetItemsProcessed(int64_t(bench.iterations()) * (kAvatarCount + kAnimalCount));
}
BENCHMARK(BM_RemoteWorldPlacementFrame);

// Baseline: the same histories sampled at the same render times, written to a plain array of
// transforms indexed like the histories.
void BM_PlainArrayPlacementFrame(benchmark::State& bench) {
    std::vector<RemoteAvatarInterpolationState> histories(kAvatarCount + kAnimalCount);
    for (uint32_t i = 0; i < histories.size(); ++i) {
        for (int sample = 0; sample < int(RemoteAvatarInterpolationState::kMaxSnapshots); ++sample) {
            pushRemoteSnapshot(histories[i], {kFirstSampleTime + float(sample) * kSampleInterval, pathPoint(i, sample),
                                              pathYaw(i, sample)});
        }
    }
    std::vector<ecs::Transform> transforms(histories.size());
    uint64_t frame = 0;
    for (auto _ : bench) {
        const float renderTime = clockForFrame(frame++) - kRenderDelay;
        for (size_t i = 0; i < histories.size(); ++i) {
            sampleRemoteAvatarAtRenderTime(histories[i], renderTime);
            transforms[i].position = histories[i].sampledPosition;
            transforms[i].rotation.y = histories[i].sampledYaw;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(transforms.data());
    if (histories[0].snapshots.size() != RemoteAvatarInterpolationState::kMaxSnapshots) {
        bench.SkipWithError("the histories lost samples during the run");
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * (kAvatarCount + kAnimalCount));
}
BENCHMARK(BM_PlainArrayPlacementFrame);

} // namespace

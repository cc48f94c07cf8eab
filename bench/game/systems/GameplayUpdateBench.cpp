// One gameplay update in a busy town: 50 remote players and 200 animals, all beyond attack reach and
// all skinned (a 20-joint rig playing a keyed clip), an attack request every frame (the target choice
// walks all 250 candidates and, finding none, keeps the bow drawn), the wind-up effect emitting 8 glow
// particles and a caster light per frame into full particle pools, the hover pick testing all 250
// against the pointer ray, and the rest of the update's steps (craft, quests, controller, arrows,
// projectiles, guidance, glow, pillars, camera) with little to do. Baseline: the target choice, the
// aim, the wind-up emission's draws and pool checks, the 250 poses and the 250 ray tests over plain
// arrays, the floor the registry walks and the update's fixed steps are measured against.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/animation/Skeleton.h"
#include "engine/asset/SkinData.h"
#include "engine/systems/EffectRandom.h"
#include "engine/systems/ParticleSystem.h"
#include "game/combat/CoreActionsManifest.h"
#include "game/combat/QuestInterfaces.h"
#include "game/render/GameContext.h"
#include "game/sfx/CueQueue.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/systems/GameSystems.h"
#include "game/systems/GameplayUpdateCoordinator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vendrel;
using namespace vendrel::quoravel;

// Together the two counts give the 250 candidates. The baseline loops over `kAnimals +
// kRemotePlayers` too, so both benchmarks walk the same number.
constexpr int kRemotePlayers = 50;
constexpr int kAnimals = 200;
constexpr int kWindupParticles = 8;
// One 60 Hz frame per update. The baseline advances each pose's clip time by the same step.
constexpr float kDt = 1.0f / 60.0f;
// Computed at compile time from the key. It selects the skill whose VFX profile is set up below.
constexpr combat::SkillId kNormalShoot = combat::skillIdFromKey("core_actions.normal_shoot");

// Spread over a ring 20 to 60 m out: never within reach.
core::Vec3 candidatePosition(int i)
{
    // Successive indices step about 137.5 degrees round the ring, so neighbouring indices land at
    // different bearings.
    const float angle = static_cast<float>(i) * 2.39996f;
    // `i % 41` puts the radius between 20 and 60 m: i = 40 gives 60 m, and i = 41 wraps back to 20
    // m. Even the nearest candidate, at 400 squared metres, is beyond the baseline's reach of 225.
    const float radius = 20.0f + static_cast<float>(i % 41);
    return {std::cos(angle) * radius, 0.4f, std::sin(angle) * radius};
}

constexpr int kRigJoints = 20;

asset::SkinData rigSkin()
{
    asset::SkinData skin;
    for (int j = 0; j < kRigJoints; ++j) {
        asset::SkinJoint joint;
        // Parent `(j - 1) / 2` builds a binary tree: joints 1 and 2 hang on 0, and 3 and 4 on 1.
        // Every parent index is lower than its child's, so the joints are listed root first.
        joint.parent = j == 0 ? -1 : (j - 1) / 2;
        // `j % 3` staggers the bind offsets along x, so the joints do not all sit at the same
        // offset.
        joint.bindPosition = {0.05f * static_cast<float>(j % 3), 0.1f, 0.02f};
        skin.joints.push_back(joint);
    }
    return skin;
}

asset::AnimationClip rigClip()
{
    asset::AnimationClip clip;
    clip.name = "idle";
    for (int j = 0; j < kRigJoints; ++j) {
        asset::JointTrack track{j, {}};
        // There are 31 keys from t = 0 to t = 1 in steps of 1/30. Adding `j` to the sine shifts
        // the phase per joint, so the joints move differently.
        for (int k = 0; k <= 30; ++k) {
            const float t = static_cast<float>(k) / 30.0f;
            track.keys.push_back({t, {0.3f * std::sin(6.0f * t + static_cast<float>(j)), 0.1f * t, 0.0f}});
        }
        clip.tracks.push_back(std::move(track));
    }
    return clip;
}

void fillPool(systems::ParticleSystem& pool)
{
    // The pool is filled to `kMaxParticles` before the first update, so every wind-up emission
    // meets a full pool. The check after the loop expects the size to stay exactly there.
    pool.particles.assign(systems::kMaxParticles, systems::ParticleData{});
}

void BM_GameplayUpdate(benchmark::State& bench)
{
    ecs::Registry registry;
    registerGameplayComponents(registry);
    GameplayState state;
    GameSystems gameSystems;
    GameContext context;
    context.registry = &registry;
    quests::QuestManager quests;
    platform::InputState input;

    // Creates an entity with only a Transform. The player and the camera use it as is, and the
    // skinned characters add to it.
    const auto spawn = [&](const core::Vec3& position) {
        const uint32_t entity = registry.createEntity();
        ecs::Transform transform;
        transform.position = position;
        registry.addComponent(entity, transform);
        return entity;
    };
    // A single library with one clip is shared through `shared_ptr` by all 250 skinned meshes.
    auto library = std::make_shared<asset::AnimationLibrary>();
    library->clips = {rigClip()};
    const asset::SkinData skin = rigSkin();
    const auto spawnCharacter = [&](const core::Vec3& position) {
        const uint32_t entity = spawn(position);
        ecs::SkinnedMesh skinned;
        // Each character builds its own skeleton from the same skin and starts "idle" at time 0,
        // so all poses advance in step.
        skinned.skeleton.buildFrom(skin);
        skinned.library = library;
        skinned.play("idle", 0.0f);
        registry.addComponent(entity, std::move(skinned));
        registry.addComponent(entity, ecs::MeshRenderer{});
        return entity;
    };
    state.playerEntity = spawn({0, 0.4f, 0});
    const uint32_t camera = spawn({0, 5, -8});
    registry.addComponent(camera, ecs::CameraControllerComponent{});
    for (int i = 0; i < kAnimals; ++i) {
        // Animals are spread round-robin over the species lists by `i % kAnimalSpeciesCount`.
        state.animalsBySpecies[static_cast<size_t>(i % shared::kAnimalSpeciesCount)].push_back(
            spawnCharacter(candidatePosition(i)));
    }
    for (int i = 0; i < kRemotePlayers; ++i) {
        // Remote players take indices 200 to 249, so their ring positions continue past those of
        // the animals.
        state.remotePlayerNames[spawnCharacter(candidatePosition(kAnimals + i))] = "Rival " + std::to_string(i);
    }

    combat::registerCoreActionSkills(gameSystems.skillRegistry);
    combat::SkillVfxProfile& profile = state.profiles.skillVfx[static_cast<uint32_t>(kNormalShoot)];
    // The wind-up never ends, so the cast stays in its wind-up phase and emits on every frame.
    profile.windupDurationSeconds = std::numeric_limits<float>::max(); // the bow stays drawn
    combat::SkillPhaseVfx& windup = profile.phases[static_cast<size_t>(combat::SkillVfxPhase::Windup)];
    windup.particles.enabled = true;
    windup.particles.particlesPerEmission = kWindupParticles;
    windup.light.enabled = true;
    windup.light.intensity = 2.0f;
    windup.light.range = 4.0f;
    // Both skill particle pools start full.
    fillPool(gameSystems.skillGlowParticles);
    fillPool(gameSystems.skillFireParticles);

    for (auto _ : bench) {
        // Set before every update, so each frame carries a fresh attack request.
        state.attackRequested = 1;
        GameplayUpdateCoordinator::update(registry, kDt, input, context, state, gameSystems, quests, camera, 1280,
                                          720, nullptr);
        // Sound cue requests are not consumed here. Clearing them keeps the pending list from
        // growing across iterations and skewing later ones.
        sfx::cueRequests().pending.clear();
        benchmark::ClobberMemory();
    }
    // After timing, this checks that the run stayed on the intended path: a cast still pending, no
    // target chosen and the glow pool still full. Otherwise the result is reported as an error.
    if (state.castPending == 0 || state.targetEntity != 0 ||
        gameSystems.skillGlowParticles.particles.size() != systems::kMaxParticles) {
        bench.SkipWithError("the update did not stay in the drawn-bow state");
    }
}
BENCHMARK(BM_GameplayUpdate);

// The baseline's caster light is just a position and a flag that is set every frame.
struct PlainLight {
    core::Vec3 position;
    bool touched = false;
};

void BM_PlainArrayBaseline(benchmark::State& bench)
{
    std::vector<core::Vec3> candidates;
    for (int i = 0; i < kAnimals + kRemotePlayers; ++i) {
        candidates.push_back(candidatePosition(i));
    }
    const core::Vec3 player{0, 0.4f, 0};
    const float playerYaw = 0.0f;
    animation::Skeleton skeleton;
    skeleton.buildFrom(rigSkin());
    const asset::AnimationClip clip = rigClip();
    struct Posed {
        animation::Pose pose;
        std::vector<core::Mat4> palette;
        std::vector<core::Mat4> joints;
        float time = 0.0f;
    };
    // There is one pose state per candidate, 250 in all, each with its own palette and joint
    // matrices.
    std::vector<Posed> posed(candidates.size());
    const core::Vec3 rayOrigin{0, 5, -8};
    // The pointer ray starts at the camera's spawn point, along a fixed normalized direction.
    const core::Vec3 rayDirection = core::Vec3{0.3f, -0.4f, 1.0f}.normalize();
    // The glow vector starts at full size, so the `push_back` below never runs. Only the size
    // check is paid, as with the full pools in the update.
    std::vector<systems::ParticleData> glow(systems::kMaxParticles);
    PlainLight casterLight;
    int target = -1;
    core::Vec3 aim;
    for (auto _ : bench) {
        float best = std::numeric_limits<float>::max();
        target = -1;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const float dx = candidates[i].x - player.x;
            const float dz = candidates[i].z - player.z;
            const float d = dx * dx + dz * dz;
            // 225 is a 15 m reach squared. `<= best` hands ties to the later index. With every
            // candidate at 20 m or more, nothing passes, so `target` stays -1.
            if (d <= 225.0f && d <= best) {
                best = d;
                target = static_cast<int>(i);
            }
        }
        // The aim point lies 10 m ahead along the yaw. Yaw 0 gives (0, 0.4, 10).
        aim = player + core::Vec3{std::sin(playerYaw) * 10.0f, 0.0f, std::cos(playerYaw) * 10.0f};
        for (int i = 0; i < kWindupParticles; ++i) {
            float draws = 0.0f;
            // Four random draws per particle are summed and passed to `DoNotOptimize`, so the
            // compiler cannot drop them.
            for (int d = 0; d < 4; ++d) {
                draws += systems::randomFraction();
            }
            benchmark::DoNotOptimize(draws);
            if (glow.size() < systems::kMaxParticles) {
                glow.push_back(systems::ParticleData{});
            }
        }
        casterLight = {aim, true};
        for (Posed& p : posed) {
            p.time += kDt;
            // The pose is reset to the rest angles before sampling, so each frame starts from the
            // bind pose.
            p.pose.eulers.assign(skeleton.restEulers.begin(), skeleton.restEulers.end());
            animation::sampleClip(clip, p.time, p.pose, false);
            animation::computeSkinningMatrices(skeleton, p.pose, p.palette, &p.joints);
            benchmark::DoNotOptimize(p.palette.data());
        }
        float nearest = std::numeric_limits<float>::max();
        for (const core::Vec3& c : candidates) {
            const core::Vec3 toOrigin = rayOrigin - c;
            const float b = core::dot(rayDirection, toOrigin);
            // This is the ray–sphere discriminant for a unit direction and radius 2 (4 = 2
            // squared). The near hit is at `t = -b - sqrt(d)`, and only hits in front of the
            // origin (t > 0) can become the nearest.
            const float d = b * b - (core::dot(toOrigin, toOrigin) - 4.0f);
            if (d >= 0.0f) {
                const float t = -b - std::sqrt(d);
                nearest = t > 0.0f && t < nearest ? t : nearest;
            }
        }
        benchmark::DoNotOptimize(nearest);
        benchmark::DoNotOptimize(casterLight);
        benchmark::ClobberMemory();
    }
    // Any target here means a candidate came within 15 m, which would change the work being
    // measured.
    if (target != -1) {
        bench.SkipWithError("a candidate came within reach");
    }
}
BENCHMARK(BM_PlainArrayBaseline);

} // namespace

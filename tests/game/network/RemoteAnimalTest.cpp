/*
 * Checks how a client shows animals the server announces, from loading each species' model to
 * spawning, moving, removing and killing them. The helpers write the wire bytes of animal batches
 * (header 10) and death messages (header 13). `frame` feeds batches through the fixture's world
 * into the registry and the `state` indexes. Deaths go either straight to `applyAnimalDeaths` or
 * first through an `InboundGameplayEventPacketHandler` queue, and come out as particles in `fire`,
 * cues in the global cue queue and entries in `state.pendingLootDrops`. The cue queue is shared by
 * every test, so the fixture empties it before and after each one.
 */
#include "engine/ecs/Components.h"
#include "engine/systems/PickBounds.h"
#include "game/combat/MonsterKillLoot.h"
#include "game/network/InboundGameplayEventPacketHandler.h"
#include "game/network/RemoteAnimalDeathApplier.h"
#include "game/network/RemoteAnimalPresentation.h"
#include "game/sfx/CueQueue.h"
#include "game/state/MonsterTierRules.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/game/network/RemoteWorldTestSupport.h"
#include "tests/game/spawn/SpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel::network {
namespace {

using test::writeRig;
using vendrel::test::Bytes;
using vendrel::test::bytes;
using vendrel::test::f32;
using vendrel::test::header;
using vendrel::test::u32;

// One animal as `animalBatch` writes it. `id` and `species` must be given; the defaults make a
// tier 0, seed 0 animal at the origin with 50 of 50 health, so `{20, 5}` is a complete record.
struct AnimalRec {
    uint32_t id;
    uint8_t species;
    float x = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;
    uint8_t tier = 0;
    uint32_t seed = 0;
    float hp = 50.0f;
    float maxHp = 50.0f;
};

// Writes the header, the batch time and a two-byte record count with its high byte 0, so a batch
// from here holds fewer than 256 records. Each record is id, species, x, a fixed y of 123, z, yaw,
// hp, max hp, tier and seed. The odd y lets tests show the client puts animals on the ground
// whatever y arrives.
Bytes animalBatch(float time, std::initializer_list<AnimalRec> records) {
    Bytes out = bytes({header(10), f32(time), {uint8_t(records.size()), 0}});
    for (const AnimalRec& r : records) {
        out = bytes({out, u32(r.id), {r.species}, f32(r.x), f32(123.0f), f32(r.z), f32(r.yaw), f32(r.hp),
                     f32(r.maxHp), {r.tier}, u32(r.seed)});
    }
    return out;
}

// Boars of ids first .. first + count - 1; `claimed` overrides the record count.
Bytes animalBatchOfIds(float time, uint32_t first, size_t count, size_t claimed = 0) {
    // A non-zero `claimed` replaces the real count in the header, so a test can announce more
    // records than it writes.
    const size_t head = claimed != 0 ? claimed : count;
    // The count goes low byte first: 513 is written as 0x01, 0x02 and 65535 as 0xff, 0xff.
    Bytes out = bytes({header(10), f32(time), {uint8_t(head & 0xff), uint8_t(head >> 8)}});
    for (size_t k = 0; k < count; ++k) {
        // Every record is a boar (species 2) at x 1, z 1 with full health, tier 0 and seed 0, so
        // only the ids tell the animals apart.
        const Bytes record = bytes({u32(first + uint32_t(k)), {2}, f32(1.0f), f32(0.0f), f32(1.0f), f32(0.0f), f32(50.0f),
                                    f32(50.0f), {0}, u32(0)});
        // Appends in place instead of rebuilding through `bytes`, because a batch here may hold
        // 65535 records.
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

// Builds a whole death message: id, species, x, a fixed y of 50, z, killer entity, tier and seed.
// Its bytes are copied into a record that starts zeroed.
AnimalDiedRecord death(uint32_t animalId, uint8_t species, float x, float z, uint32_t killer, uint8_t tier,
                       uint32_t seed) {
    const Bytes message = bytes({header(13), u32(animalId), {species}, f32(x), f32(50.0f), f32(z), u32(killer),
                                 {tier}, u32(seed)});
    AnimalDiedRecord record{};
    std::copy(message.begin(), message.end(), record.begin());
    return record;
}

// Adds species files, frame and death helpers, and a particle system to the remote world fixture.
// Tests write the rigs before `init`, because the world loads the species models there.
class RemoteAnimals : public test::RemoteWorldFixture {
protected:
    // The inbound event handler of a connection that is this client, with the queues it fills.
    struct Inbox {
        // The handler is declared after the connection and the queues, and members are built in
        // declaration order, so the queues exist by the time the handler is given them.
        Inbox(ecs::Registry& registry, GameplayState& state)
            : handler(&registry, state, connection, arrowEventQueue, deathQueue, harvestQueue, pickUpQueue) {
            connection.assignedEntityId = kOwnId;
        }
        NetworkConnectionState connection;
        std::vector<ArrowVolleyEventRecord> arrowEventQueue;
        std::vector<AnimalDiedRecord> deathQueue;
        std::vector<ResourceNodeHarvestedRecord> harvestQueue;
        std::vector<DropPickUpRecord> pickUpQueue;
        InboundGameplayEventPacketHandler handler;
    };

    // The indices in `skip` get no rig file, so their model load fails. An ASSERT inside this void
    // helper returns only from the helper, and the calling test carries on.
    void writeSpecies(std::initializer_list<size_t> skip = {}) {
        for (size_t i = 0; i < kRemoteAnimalSpeciesFiles.size(); ++i) {
            if (std::find(skip.begin(), skip.end(), i) == skip.end()) {
                ASSERT_TRUE(writeRig(kRemoteAnimalSpeciesFiles[i].path));
            }
        }
    }

    void init() { world.init(context); }

    // Sends no ordinary snapshots (the empty first list), only the given animal batches, then
    // advances by `dt`.
    void frame(const std::vector<Bytes>& animalBatches, float dt = 0.0f) { applyFrame({}, animalBatches, dt); }

    // Passes `kOwnId` as this client's entity, so a death whose killer is `kOwnId` counts as this
    // client's own kill.
    void die(std::initializer_list<AnimalDiedRecord> deaths) {
        const std::vector<AnimalDiedRecord> list(deaths);
        world.applyAnimalDeaths(registry, state, kOwnId, list, fire);
    }

    // True if the entity appears in any species list.
    bool listed(uint32_t entity) const {
        for (const auto& list : state.animalsBySpecies) {
            if (std::find(list.begin(), list.end(), entity) != list.end()) return true;
        }
        return false;
    }

    // The cue queue outlives each test, so a count taken in one test would otherwise include cues
    // from earlier tests.
    void SetUp() override { sfx::cueRequests().pending.clear(); }
    void TearDown() override { sfx::cueRequests().pending.clear(); }

    systems::ParticleSystem fire; // where deaths burst
    std::vector<systems::ParticleData>& particles = fire.particles;
};

TEST_F(RemoteAnimals, PresentationLoadsEachSpeciesAndSpawnsItsModel) {
    // Index 3, the cow, gets no rig, so exactly one load fails and every other species loads.
    writeSpecies({3});
    vendrel::test::LogCapture log;
    RemoteAnimalPresentation presentation;
    presentation.load(context);
    EXPECT_TRUE(log.hasError("Failed to load animal skin: assets/models/wild/wild_cow.glb"));
    EXPECT_EQ(log.count("Failed to load animal"), 1);

    for (size_t i = 0; i < kRemoteAnimalSpeciesFiles.size(); ++i) {
        SCOPED_TRACE(i);
        const auto species = shared::AnimalSpecies(i);
        const uint32_t entity = presentation.spawn(registry, &device, &assets, species);
        ASSERT_TRUE(registry.isAlive(entity));
        const ecs::Transform& transform = registry.getComponent<ecs::Transform>(entity);
        EXPECT_EQ(transform.position, core::Vec3{});
        EXPECT_EQ(transform.rotation, core::Vec3{});
        // The cow whose skin failed still spawns, but as a bare transform at unit scale: it has no
        // mesh, no renderer and no pick bounds.
        if (i == 3) {
            EXPECT_EQ(transform.scale, (core::Vec3{1, 1, 1}));
            EXPECT_FALSE(registry.hasComponent<ecs::SkinnedMesh>(entity));
            EXPECT_FALSE(registry.hasComponent<ecs::MeshRenderer>(entity));
            EXPECT_FALSE(registry.hasComponent<systems::PickBounds>(entity));
            continue;
        }
        const float scale = kRemoteAnimalSpeciesFiles[i].scale;
        EXPECT_EQ(transform.scale, (core::Vec3{scale, scale, scale}));
        ASSERT_TRUE(registry.hasComponent<ecs::SkinnedMesh>(entity));
        EXPECT_EQ(registry.getComponent<ecs::SkinnedMesh>(entity).clipName, "idle");
        EXPECT_TRUE(registry.hasComponent<ecs::MeshRenderer>(entity));
        // The rig is a 1 x 2 strip from y 0.9 to 2.9 in the skin's own units, whatever the body scale.
        ASSERT_TRUE(registry.hasComponent<systems::PickBounds>(entity));
        const systems::PickBounds& bounds = registry.getComponent<systems::PickBounds>(entity);
        EXPECT_NEAR(bounds.center.x, 0.0f, 1e-5f);
        EXPECT_NEAR(bounds.center.y, 1.9f, 1e-5f);
        EXPECT_NEAR(bounds.halfExtents.x, 0.5f, 1e-5f);
        EXPECT_NEAR(bounds.halfExtents.y, 1.0f, 1e-5f);
        EXPECT_NEAR(bounds.halfExtents.z, 0.0f, 1e-5f);
        EXPECT_NEAR(bounds.radius, 1.0f, 1e-5f);
    }
    // The buffalo keeps its table scale of 2 after loading.
    EXPECT_EQ(presentation.model(shared::AnimalSpecies::Buffalo)->scale, 2.0f);

    vendrel::test::LogCapture outside;
    const uint32_t alive = registry.aliveCount;
    // Species 5 is past the species table, so `spawn` returns 0 and the number of live entities
    // does not change.
    EXPECT_EQ(presentation.spawn(registry, &device, &assets, shared::AnimalSpecies(5)), 0u);
    EXPECT_EQ(registry.aliveCount, alive);
    EXPECT_TRUE(outside.hasWarn("RemoteAnimalPresentation: no species 5 to spawn"));
}

TEST_F(RemoteAnimals, OnlyTheFirstClipIsKeptAsIdle) {
    vendrel::test::RigFixture rig;
    using Node = vendrel::test::RigFixture::Node;
    for (int anim = 0; anim < 3; ++anim) {
        // Clip n keys run from 0 to n + 1 seconds, so the clips last 1, 2 and 3 s. A kept clip
        // lasting 1 s can only be the first one.
        rig.addChannel(anim, Node::kChild, "rotation", {0.0f, float(anim + 1)}, {0, 0, 0, 1, 0, 0, 0.38268343f, 0.9238795f},
                       "VEC4", 4, "clip" + std::to_string(anim));
    }
    std::filesystem::create_directories("assets/models/wild");
    ASSERT_TRUE(rig.gltf.writeGlb("assets/models/wild/three.glb"));
    // A rig with no animation fails the clip load, which leaves the cow model unloaded and logs
    // the animation error.
    ASSERT_TRUE(writeRig("assets/models/wild/still.glb", test::RigKind::Unanimated));

    RemoteAnimalPresentation presentation;
    presentation.loadSpecies(shared::AnimalSpecies::Boar, "assets/models/wild/three.glb", 1.5f);
    const RemoteAnimalSpeciesModel* boar = presentation.model(shared::AnimalSpecies::Boar);
    ASSERT_TRUE(boar->loaded);
    ASSERT_EQ(boar->clips->clips.size(), 1u);
    EXPECT_EQ(boar->clips->clips[0].name, "idle");
    EXPECT_NEAR(boar->clips->clips[0].duration, 1.0f, 1e-5f) << "the first clip's keys";

    vendrel::test::LogCapture log;
    presentation.loadSpecies(shared::AnimalSpecies::Cow, "assets/models/wild/still.glb", 1.8f);
    EXPECT_TRUE(log.hasError("Failed to load animal animation: assets/models/wild/still.glb"));
    EXPECT_FALSE(presentation.model(shared::AnimalSpecies::Cow)->loaded);
    // Species 9 is out of range and is only logged.
    presentation.loadSpecies(shared::AnimalSpecies(9), "assets/models/wild/three.glb", 1.0f);
    EXPECT_TRUE(log.hasError("RemoteAnimalPresentation: no species 9"));
}

TEST_F(RemoteAnimals, ABatchClaimingMoreThan512RecordsSpawnsNothingAndLogsOnce) {
    writeSpecies();
    init();
    vendrel::test::LogCapture log;
    const uint32_t aliveBefore = registry.aliveCount;
    // The first batch claims and holds 65535 records; the second claims 513 but holds only 20.
    // Both claims exceed 512, so both batches are dropped whole.
    frame({animalBatchOfIds(9.0f, 100, 65535), animalBatchOfIds(9.0f, 100, 20, 513)});
    EXPECT_EQ(world.animals.animals().size(), 0u);
    EXPECT_EQ(registry.aliveCount, aliveBefore);
    EXPECT_TRUE(state.animalsBySpecies[2].empty());
    EXPECT_EQ(log.count("RemoteAnimalSnapshotSystem: dropped an animal batch of 65535 records"), 1);
    EXPECT_EQ(log.count("dropped an animal batch"), 1) << "the second drop waits for the next line";
}

TEST_F(RemoteAnimals, SpawnsAtMost32AFrameAndStopsAt512Shown) {
    writeSpecies();
    init();
    vendrel::test::LogCapture log;
    // Two batches of 300 distinct boars, ids 1000 to 1599, 600 in all. At 32 a frame the cap of
    // 512 is reached after 16 frames, and the last 88 are never spawned.
    const std::vector<Bytes> herd{animalBatchOfIds(1.0f, 1000, 300), animalBatchOfIds(1.0f, 1300, 300)};
    frame(herd, 0.02f);
    EXPECT_EQ(world.animals.animals().size(), 32u);
    for (int i = 1; i < 20; ++i) frame(herd, 0.02f);
    EXPECT_EQ(world.animals.animals().size(), 512u);
    EXPECT_EQ(state.animalsBySpecies[2].size(), 512u);
    EXPECT_EQ(log.count("remote animals are shown already"), 1) << "rate-limited";
    EXPECT_TRUE(log.hasWarn("RemoteAnimalSnapshotSystem: did not spawn animal "));
}

TEST_F(RemoteAnimals, FirstRecordRegistersTheAnimalAtItsTierSize) {
    writeSpecies();
    init();
    // Animal 12 is a tier 3 boar with seed 777 and 40 of 90 health. Animal 13 is a chicken
    // (species 0) at tier 9, which has no tier size.
    frame({animalBatch(4.0f, {{12, 2, 3.0f, -5.0f, 0.25f, 3, 777, 40.0f, 90.0f}, {13, 0, 1.0f, 1.0f, 0.0f, 9, 5}})});

    const uint32_t boar = world.animalEntityOf(12);
    ASSERT_TRUE(registry.isAlive(boar));
    EXPECT_EQ(world.animalNetworkIdOf(boar), 12u);
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(boar);
    // A y of 0.4 is used whatever arrives; the records here sent 123.
    EXPECT_EQ(transform.position, (core::Vec3{3.0f, 0.4f, -5.0f})) << "on the ground, whatever y was sent";
    EXPECT_EQ(transform.rotation.y, 0.25f);
    // 1.5 times the tier 3 factor of 1.35 gives 2.025.
    EXPECT_NEAR(transform.scale.x, 1.5f * 1.35f, 1e-5f) << "tier 3 on the boar's own scale";
    EXPECT_NEAR(transform.scale.y, 1.5f * 1.35f, 1e-5f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(boar).current, 40.0f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(boar).max, 90.0f);
    EXPECT_EQ(state.animalsBySpecies[2], std::vector<uint32_t>{boar});
    EXPECT_EQ(state.animalIdsByEntity.at(boar), 12u);
    EXPECT_EQ(state.animalEntitiesById.at(12), boar);
    EXPECT_EQ(state.animalLootIdentities.at(boar).tier, 3);
    EXPECT_EQ(state.animalLootIdentities.at(boar).seed, 777u);

    const uint32_t rooster = world.animalEntityOf(13);
    // 0.8 is the chicken's scale by itself, unchanged by tier 9.
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(rooster).scale.x, 0.8f, 1e-6f) << "tier 9 has no body scale";
    EXPECT_EQ(state.animalsBySpecies[0], std::vector<uint32_t>{rooster});

    // A known animal keeps its species, tier and seed.
    frame({animalBatch(4.1f, {{12, 4, 3.0f, -5.0f, 0.25f, 0, 1, 20.0f, 90.0f}})});
    EXPECT_EQ(state.animalsBySpecies[4].size(), 0u);
    EXPECT_EQ(state.animalLootIdentities.at(boar).tier, 3);
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(boar).scale.x, 1.5f * 1.35f, 1e-5f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(boar).current, 20.0f);
}

TEST_F(RemoteAnimals, UnknownSpeciesAndEmptyBatchesMakeNothing) {
    writeSpecies();
    init();
    const uint32_t alive = registry.aliveCount;
    vendrel::test::LogCapture log;
    // Three batches that make nothing: one with an unknown species 5, one with a count of 0, and
    // one cut off before its count bytes.
    frame({animalBatch(1.0f, {{20, 5}}), animalBatch(1.0f, {}), bytes({header(10), f32(1.0f)})});
    EXPECT_EQ(registry.aliveCount, alive);
    EXPECT_EQ(world.animalEntityOf(20), 0u);
    EXPECT_TRUE(log.hasWarn("RemoteAnimalSnapshotSystem: dropped animal 20 of unknown species 5"));
    EXPECT_EQ(serverClock, 0.0f) << "animal batches leave the clock alone";
}

TEST_F(RemoteAnimals, MovesBehindTheClockAndGoesWhenStale) {
    writeSpecies();
    init();
    serverClock = 10.15f; // render time 10.0
    // Two records 0.1 s apart: at 10.0 the rabbit is at (0, 0) with yaw 0, and at 10.1 it is at
    // (2, 4) with yaw 1.
    frame({animalBatch(10.0f, {{12, 1, 0.0f, 0.0f}}), animalBatch(10.1f, {{12, 1, 2.0f, 4.0f, 1.0f}})});
    const uint32_t rabbit = world.animalEntityOf(12);
    EXPECT_EQ(registry.getComponent<ecs::Transform>(rabbit).position.x, 0.0f);
    frame({}, 0.05f); // render time 10.05
    // Render time 10.05 lies halfway between the records, so x is 1, z is 2 and yaw is 0.5, while
    // y stays on the ground.
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(rabbit).position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(rabbit).position.z, 2.0f, 1e-4f);
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(rabbit).rotation.y, 0.5f, 1e-4f);
    EXPECT_EQ(registry.getComponent<ecs::Transform>(rabbit).position.y, 0.4f);
    EXPECT_EQ(registry.getComponent<ecs::SkinnedMesh>(rabbit).clipName, "idle");

    // The frames so far add up to 3.0 s, and the rabbit is still alive at exactly that age. The
    // next 0.01 s removes it from the registry and from every index.
    frame({}, 2.95f); // 3.0 s without a record
    EXPECT_TRUE(registry.isAlive(rabbit));
    frame({}, 0.01f);
    EXPECT_FALSE(registry.isAlive(rabbit));
    EXPECT_FALSE(listed(rabbit));
    EXPECT_EQ(state.animalIdsByEntity.count(rabbit), 0u);
    EXPECT_EQ(state.animalEntitiesById.count(12), 0u);
    EXPECT_EQ(state.animalLootIdentities.count(rabbit), 0u);
    EXPECT_EQ(world.animalEntityOf(12), 0u);
}

// The equipment of a kill as the server rolls it: n drops from the tier's range, kinds and seeds
// from a golden-ratio walk over the seed.
TEST_F(RemoteAnimals, KillLootFollowsTheSeedSequence) {
    // The loot roll is rebuilt here step by step and compared with `rollMonsterKillLoot`. The sums
    // wrap modulo 2^32, so seed 0xFFFFFFFF is as valid as any other.
    constexpr uint32_t phi = 0x9E3779B9u;
    for (uint8_t tier = 0; tier <= 5; ++tier) {
        for (uint32_t seed : {0u, 1u, 359u, 0xFFFFFFFFu, 123456789u}) {
            SCOPED_TRACE(testing::Message() << "tier " << int(tier) << " seed " << seed);
            // Tiers 0 to 4 take their drop range from the tier table; tier 5 is past the table and
            // gets the range 0 to 1.
            const int minimum = tier < 5 ? shared::kMonsterTierRules[tier].minDrops : 0;
            const int maximum = tier < 5 ? shared::kMonsterTierRules[tier].maxDrops : 1;
            uint32_t n = uint32_t(minimum);
            uint32_t h = seed + 3u * phi;
            // A fixed count draws nothing, so the first drop reads from seed + 2 phi (its kind)
            // and seed + 3 phi (its stat seed). When the count is drawn from seed + 2 phi, every
            // later step moves on by one phi.
            if (minimum < maximum) {
                n = uint32_t(minimum) + fmix32(seed + 2u * phi) % uint32_t(maximum - minimum + 1);
                h = seed + 4u * phi;
            }
            const MonsterKillLoot loot = rollMonsterKillLoot(shared::AnimalSpecies::Boar, {tier, seed});
            ASSERT_EQ(loot.drops.size(), n);
            for (uint32_t j = 0; j < n; ++j) {
                // Each drop uses two steps of the walk: the kind from h - phi modulo 6, and the
                // stat seed from h.
                EXPECT_EQ(loot.drops[j].kind, fmix32(h - phi) % 6);
                EXPECT_EQ(loot.drops[j].statSeed, fmix32(h));
                EXPECT_EQ(loot.drops[j].tier, tier);
                h += 2u * phi;
            }
        }
    }
}

// Tries seeds upward from 1 until the cow roll gives `drops` items. It never returns if no seed
// gives that count.
uint32_t seedWithDrops(uint8_t tier, size_t drops) {
    for (uint32_t seed = 1;; ++seed) {
        if (rollMonsterKillLoot(shared::AnimalSpecies::Cow, {tier, seed}).drops.size() == drops) return seed;
    }
}

TEST_F(RemoteAnimals, KillByAnotherPlayerDropsMeatAndEquipmentAroundTheDeath) {
    writeSpecies();
    init();
    // A tier 3 cow seed that rolls exactly three equipment drops.
    const uint32_t seed = seedWithDrops(3, 3);
    frame({animalBatch(1.0f, {{12, 3, 10.0f, 20.0f, 0.0f, 3, seed}})});
    const uint32_t cow = world.animalEntityOf(12);
    ASSERT_NE(cow, 0u);

    vendrel::test::LogCapture log;
    // The killer 99 is not this client, so the death queues loot as well as showing itself.
    die({death(12, 3, 10.0f, 20.0f, 99, 3, seed)});
    EXPECT_FALSE(registry.isAlive(cow));
    EXPECT_FALSE(listed(cow));
    EXPECT_EQ(state.animalLootIdentities.count(cow), 0u);
    EXPECT_EQ(particles.size(), 50u) << "ten bursts of five flames";
    ASSERT_EQ(sfx::cueRequests().pending.size(), 1u);
    const sfx::CueRequest cue = sfx::cueRequests().pending[0];
    EXPECT_EQ(cue.cue, sfx::SfxCue::MonsterDie);
    EXPECT_TRUE(cue.positional);
    // The cue sits on the ground at y 0.4, not at the y of 50 the message carried.
    EXPECT_EQ(cue.position, (core::Vec3{10.0f, 0.4f, 20.0f}));
    EXPECT_TRUE(log.hasInfo(
        "RemoteAnimalDeathApplier: queuing networked loot drop for animalId=12 (killed by remote entity 99)"));

    const MonsterKillLoot loot = rollMonsterKillLoot(shared::AnimalSpecies::Cow, {3, seed});
    // One meat drop followed by the three equipment drops, with ids 96 to 99 in that order.
    ASSERT_EQ(state.pendingLootDrops.size(), 4u);
    const LootDropRequest& meat = state.pendingLootDrops[0];
    EXPECT_EQ(meat.kind, shared::ResourceKind::CowMeat);
    EXPECT_EQ(meat.amount, 1);
    EXPECT_EQ(meat.position, (core::Vec3{10.0f, 0.4f, 20.0f}));
    EXPECT_STREQ(meat.modelPath, "assets/models/meat/raw_meat.glb");
    EXPECT_EQ(meat.species, shared::AnimalSpecies::Cow);
    EXPECT_EQ(meat.dropId, 96u);
    EXPECT_FALSE(meat.isEquipment);
    // The ring starts at seed % 360 of a full turn, and the drops are a third of a turn apart, 1.6
    // from the death point. For example, a remainder of 90 gives a start of 0.25 turn, so the
    // first drop lies at x 10, z 21.6.
    const float start = float(seed % 360u) / 360.0f;
    for (uint32_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const LootDropRequest& drop = state.pendingLootDrops[1 + j];
        const float a = (float(j) / 3.0f + start) * 2.0f * std::numbers::pi_v<float>;
        EXPECT_EQ(drop.dropId, 97u + j);
        EXPECT_TRUE(drop.isEquipment);
        EXPECT_EQ(drop.kind, shared::ResourceKind::None);
        EXPECT_EQ(drop.modelPath, nullptr);
        EXPECT_EQ(drop.amount, 1);
        EXPECT_EQ(drop.species, shared::AnimalSpecies::Cow);
        EXPECT_NEAR(drop.position.x, 10.0f + 1.6f * std::cos(a), 1e-4f);
        EXPECT_EQ(drop.position.y, 0.4f);
        EXPECT_NEAR(drop.position.z, 20.0f + 1.6f * std::sin(a), 1e-4f);
        EXPECT_EQ(drop.loot.kind, loot.drops[j].kind);
        EXPECT_EQ(drop.loot.statSeed, loot.drops[j].statSeed);
        EXPECT_EQ(drop.loot.tier, 3);
    }
}

TEST_F(RemoteAnimals, OwnKillShowsTheDeathButDropsNothing) {
    writeSpecies();
    init();
    frame({animalBatch(1.0f, {{12, 0, 1.0f, 1.0f}})});
    vendrel::test::LogCapture log;
    // The death names `kOwnId` as its killer, so this client's own kill skips the loot but still
    // removes the animal, burns and plays its cue.
    die({death(12, 0, 1.0f, 1.0f, kOwnId, 4, 5)});
    EXPECT_EQ(world.animalEntityOf(12), 0u);
    EXPECT_EQ(particles.size(), 50u);
    EXPECT_EQ(sfx::cueRequests().pending.size(), 1u);
    EXPECT_TRUE(state.pendingLootDrops.empty());
    EXPECT_TRUE(log.hasInfo(
        "RemoteAnimalDeathApplier: animalId=12 AnimalDied echoed back to killer, skipping duplicate local spawn"));
}

// Every death the server announces shows its fire and cue and drops its loot, whether this client
// shows the animal or not, and however often it dies: the client does not second-guess the server.
TEST_F(RemoteAnimals, UnknownRepeatedAndNormalDeathsAllBurnSoundAndDrop) {
    struct Case {
        const char* name;
        bool shown;     // animal 12 is on screen before the deaths arrive
        int deaths;     // messages naming animal 12
    };
    // `state` carries over from case to case, so after "normal death" animal 12 is already gone,
    // which is exactly what the "unknown animal" case needs.
    const Case cases[] = {
        {"normal death", true, 1},
        {"unknown animal", false, 1},
        {"repeated death", true, 2},
    };
    writeSpecies();
    init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.pendingLootDrops.clear();
        particles.clear();
        sfx::cueRequests().pending.clear();
        if (c.shown) {
            frame({animalBatch(1.0f, {{12, 1, 4.0f, 5.0f}})});
            ASSERT_NE(world.animalEntityOf(12), 0u);
        }
        // A fresh inbox for each case keeps the queued deaths of earlier cases out of this one.
        Inbox inbox(registry, state);
        InboundGameplayEventPacketHandler& handler = inbox.handler;
        std::vector<AnimalDiedRecord>& deathQueue = inbox.deathQueue;
        vendrel::test::LogCapture log;
        const AnimalDiedRecord message = death(12, 1, 4.0f, 5.0f, 99, 0, 0);
        for (int i = 0; i < c.deaths; ++i) {
            handler.handleAnimalDied(message.data(), message.size());
        }
        // Deaths reach the world only through the queue the handler filled.
        world.applyAnimalDeaths(registry, state, kOwnId, deathQueue, fire);

        EXPECT_EQ(world.animalEntityOf(12), 0u);
        EXPECT_EQ(particles.size(), 50u * size_t(c.deaths)) << "ten bursts of five flames a death";
        ASSERT_EQ(sfx::cueRequests().pending.size(), size_t(c.deaths));
        for (const sfx::CueRequest& cue : sfx::cueRequests().pending) {
            EXPECT_EQ(cue.cue, sfx::SfxCue::MonsterDie);
            EXPECT_EQ(cue.position, (core::Vec3{4.0f, 0.4f, 5.0f}));
        }
        size_t meats = 0;
        for (const LootDropRequest& d : state.pendingLootDrops) {
            // Animal 12 is a rabbit, and drop id 96 marks its meat. A repeated death queues the
            // same id again instead of being collapsed into one.
            meats += d.dropId == 96u && d.kind == shared::ResourceKind::RabbitMeat ? 1 : 0;
        }
        EXPECT_EQ(meats, size_t(c.deaths)) << "animal 12's meat, once a death";
        EXPECT_EQ(log.count("InboundGameplayEventPacketHandler: received AnimalDied animalId=12 killerEntityId=99 "
                            "localAssignedEntityId=7"),
                  c.deaths)
            << log.all();
        EXPECT_EQ(log.count("RemoteAnimalDeathApplier: queuing networked loot drop for animalId=12"), c.deaths);
    }
}

// A server naming deaths without end: at most 512 are queued a frame, the rest dropped silently, and
// the loot of those applied stops at 512 drops on the ground.
TEST_F(RemoteAnimals, EndlessDeathsStayWithinTheQueueAndDropCaps) {
    writeSpecies();
    init();
    Inbox inbox(registry, state);
    InboundGameplayEventPacketHandler& handler = inbox.handler;
    std::vector<AnimalDiedRecord>& deathQueue = inbox.deathQueue;
    vendrel::test::LogCapture log;
    for (uint32_t id = 1000; id < 11000; ++id) {
        // 10000 deaths with ids 1000 to 10999, species cycling through 0 to 8 and killer 98. The
        // handler keeps only the first `kMaxQueuedDeaths`, and only those are logged.
        const AnimalDiedRecord message = death(id, uint8_t(id % 9), 3.0f, 3.0f, 98, 2, id);
        handler.handleAnimalDied(message.data(), message.size());
    }
    EXPECT_EQ(deathQueue.size(), InboundGameplayEventPacketHandler::kMaxQueuedDeaths);
    EXPECT_EQ(log.count("\n"), int(InboundGameplayEventPacketHandler::kMaxQueuedDeaths))
        << "the queued deaths' lines only";

    world.applyAnimalDeaths(registry, state, kOwnId, deathQueue, fire);
    // The cap is checked before each kill, so the drops of the last kill that fits may overshoot
    // it by up to 8.
    EXPECT_LE(state.pendingLootDrops.size() + state.lootDropEntities.size(),
              RemoteAnimalDeathApplier::kMaxLootDrops + 8) << "one kill's drops may straddle the cap";
    EXPECT_GE(state.pendingLootDrops.size(), RemoteAnimalDeathApplier::kMaxLootDrops);
    // Burning stops once the pool is full, but every queued death still plays its cue.
    EXPECT_EQ(particles.size(), size_t(systems::kMaxParticles)) << "the pool fills and stops";
    EXPECT_EQ(sfx::cueRequests().pending.size(), InboundGameplayEventPacketHandler::kMaxQueuedDeaths);
}

// Drops lying on the ground and waiting to spawn are capped: a kill past the cap shows its death but
// drops nothing, with one rate-limited WARN for all such kills.
TEST_F(RemoteAnimals, RemoteKillsPastTheDropCapDropNothing) {
    writeSpecies();
    init();
    // Fills the ground list with `kMaxLootDrops - 1` entries. Only the count matters, so they can
    // all be entity 0. The first kill still fits and pushes the total past the cap.
    state.lootDropEntities.assign(RemoteAnimalDeathApplier::kMaxLootDrops - 1, 0);
    frame({animalBatch(1.0f, {{12, 1, 1.0f, 1.0f}, {13, 1, 1.0f, 1.0f}, {14, 1, 1.0f, 1.0f}})});
    vendrel::test::LogCapture log;
    die({death(12, 1, 1.0f, 1.0f, 99, 0, 0), death(13, 1, 1.0f, 1.0f, 99, 0, 0), death(14, 1, 1.0f, 1.0f, 99, 0, 0)});
    ASSERT_FALSE(state.pendingLootDrops.empty()) << "the first kill still fits";
    EXPECT_EQ(state.pendingLootDrops[0].dropId, 96u);
    for (const LootDropRequest& d : state.pendingLootDrops) {
        // Drop ids below 104 all belong to animal 12.
        EXPECT_LT(d.dropId, 104u) << "animals 13 and 14 drop nothing";
    }
    // All three deaths still burn, five flames in each of ten bursts.
    EXPECT_EQ(particles.size(), 150u);
    EXPECT_TRUE(log.hasWarn("RemoteAnimalDeathApplier: no loot for animalId=13: 512 drops lie on the ground already"))
        << log.all();
    EXPECT_EQ(log.count("drops lie on the ground already"), 1);
}

TEST_F(RemoteAnimals, MeatOfEachSpecies) {
    struct Case {
        uint8_t species;
        shared::ResourceKind kind;
        const char* model;
    };
    const Case cases[] = {
        {0, shared::ResourceKind::ChickenMeat, "assets/models/meat/chicken_meat.glb"},
        {1, shared::ResourceKind::RabbitMeat, "assets/models/meat/rabbit_meat.glb"},
        {2, shared::ResourceKind::BoarMeat, "assets/models/meat/raw_meat.glb"},
        {3, shared::ResourceKind::CowMeat, "assets/models/meat/raw_meat.glb"},
        {4, shared::ResourceKind::BuffaloMeat, "assets/models/meat/raw_meat.glb"},
        {200, shared::ResourceKind::ChickenMeat, "assets/models/meat/chicken_meat.glb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.species));
        GameplayState fresh;
        // Queues loot for animal 5 with killer 99, tier 0 and seed 0 on an empty state, so its
        // meat is always the first drop, with id 40.
        RemoteAnimalDeathApplier::queueNetworkedLootDrops(fresh, {5, c.species, 0.0f, 0.0f, 99, 0, 0});
        ASSERT_FALSE(fresh.pendingLootDrops.empty());
        EXPECT_EQ(fresh.pendingLootDrops[0].kind, c.kind);
        EXPECT_STREQ(fresh.pendingLootDrops[0].modelPath, c.model);
        EXPECT_EQ(fresh.pendingLootDrops[0].dropId, 40u);
    }
}

// Checks that each failure in death handling affects only its own step.
TEST_F(RemoteAnimals, FullParticlePoolAndBadPositionsDoNotStopTheRest) {
    writeSpecies();
    init();
    // The pool is full, so the first death adds no flames, yet it still removes the animal and
    // queues loot.
    particles.resize(systems::kMaxParticles);
    frame({animalBatch(1.0f, {{12, 2, 1.0f, 1.0f}, {13, 2, 2.0f, 2.0f}})});
    die({death(12, 2, 1.0f, 1.0f, 99, 0, 0)});
    EXPECT_EQ(particles.size(), systems::kMaxParticles);
    EXPECT_EQ(world.animalEntityOf(12), 0u);
    const size_t drops = state.pendingLootDrops.size();
    EXPECT_GE(drops, 1u) << "the meat at least";

    vendrel::test::LogCapture log;
    // A NaN x stops the loot of this death only: animal 13 is still removed, no drop is added, and
    // the log records the position that is not finite.
    die({death(13, 2, std::numeric_limits<float>::quiet_NaN(), 2.0f, 99, 0, 0)});
    EXPECT_EQ(world.animalEntityOf(13), 0u) << "the animal still goes";
    EXPECT_EQ(state.pendingLootDrops.size(), drops);
    EXPECT_EQ(sfx::cueRequests().pending.size(), 1u);
    EXPECT_TRUE(log.hasInfo("RemoteAnimalDeathApplier: animalId=13 died at a position that is not finite"));
}

} // namespace
} // namespace vendrel::quoravel::network

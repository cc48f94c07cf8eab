/*
 * Tests the remote-avatar world through RemoteWorldFixture. Batches of avatar records are built as
 * raw bytes and fed in through frame, and the tests then check registry entities and components,
 * name tags, the smoothed server clock and the captured log. SetUp writes rig files for the player
 * clips and the gear so that world.init loads the skin; the fixture without SetUp covers the path
 * where no skin loads. Each avatar counts as five live entities: itself plus bow, arrow and two
 * wings. The tests expect at most 32 spawns per frame, a cap of 512 avatars, and no log lines
 * apart from spawn lines.
 */
#include "game/network/RemoteAvatarSnapshotSystem.h"

#include "engine/ecs/Components.h"
#include "game/spawn/CharacterClips.h"
#include "game/state/GameplayComponents.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/game/network/RemoteWorldTestSupport.h"
#include "tests/game/spawn/SpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace vendrel::quoravel::network {
namespace {

using test::RigKind;
using test::writeRig;
using vendrel::test::Bytes;
using vendrel::test::bytes;
using vendrel::test::f32;
using vendrel::test::header;
using vendrel::test::u32;

// These are written as animated rigs, so the player skin and its clips load in SetUp.
constexpr const char* kPlayerFiles[] = {
    "assets/models/main-char/idle.glb",     "assets/models/main-char/jump.glb",
    "assets/models/main-char/main.glb",     "assets/models/main-char/collect.glb",
    "assets/models/main-char/swimming.glb", "assets/models/main-char/Sitting.glb",
    "assets/models/main-char/StandingDrawArrow.glb", "assets/models/main-char/HitReaction.glb",
};

// The gear models are written unanimated. There is one file for each of the four gear entities
// every avatar gets.
constexpr const char* kGearFiles[] = {
    "assets/models/bow/bow_only.glb",
    "assets/models/arrow/arrow.glb",
    "assets/models/items/angel_wing_R.glb",
    "assets/models/items/angel_wing_L.glb",
};

// The defaults give idle state, full health and zero z and yaw, so each test lists only the fields
// it varies.
struct Rec {
    uint32_t id;
    float x;
    float z = 0.0f;
    float yaw = 0.0f;
    uint8_t state = 0;
    float hp = 100.0f;
    float maxHp = 100.0f;
};

// Layout: header(3), f32 server time, a two-byte little-endian record count (high byte 0 here),
// then 29 bytes per record. Each record is u32 id, f32 x, f32 y fixed at 1.4, f32 z, f32 yaw, u8
// state, f32 hp and f32 maxHp.
Bytes avatarBatch(float time, std::initializer_list<Rec> records) {
    Bytes out = bytes({header(3), f32(time), {uint8_t(records.size()), 0}});
    for (const Rec& r : records) {
        out = bytes({out, u32(r.id), f32(r.x), f32(1.4f), f32(r.z), f32(r.yaw), {r.state}, f32(r.hp), f32(r.maxHp)});
    }
    return out;
}

// Records of ids first .. first + count - 1 in a row at x = 1; `claimed` overrides the record count.
Bytes avatarBatchOfIds(float time, uint32_t first, size_t count, size_t claimed = 0) {
    // A claim of 0 means the real count. For example, claimed 513 with count 20 gives a batch that
    // claims more records than it carries; 65535 encodes as 0xff, 0xff.
    const size_t head = claimed != 0 ? claimed : count;
    Bytes out = bytes({header(3), f32(time), {uint8_t(head & 0xff), uint8_t(head >> 8)}});
    for (size_t k = 0; k < count; ++k) {
        // This uses the same 29-byte layout as avatarBatch. Appending in place avoids recopying
        // the whole buffer for every one of up to 65535 records.
        const Bytes record = bytes({u32(first + uint32_t(k)), f32(1.0f), f32(1.4f), f32(0.0f), f32(0.0f), {0}, f32(100.0f),
                                    f32(100.0f)});
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

// Every logged line that is not an avatar's spawn line.
std::vector<std::string> linesOtherThanSpawns(const std::string& log) {
    std::vector<std::string> others;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Only the exact spawn-line text, including its level tag, is filtered out. Any other
        // line, even another info line, is kept and so fails the empty-list checks.
        if (line.find("] [INFO] RemoteAvatarSnapshotSystem: spawned remote avatar for entityId=") == std::string::npos) {
            others.push_back(line);
        }
    }
    return others;
}

class RemoteAvatars : public test::RemoteWorldFixture {
protected:
    // An ASSERT here stops the test if a rig cannot be written, and skinLoaded confirms that init
    // found the player rig.
    void SetUp() override {
        for (const char* file : kPlayerFiles) ASSERT_TRUE(writeRig(file));
        for (const char* file : kGearFiles) ASSERT_TRUE(writeRig(file, RigKind::Unanimated));
        world.init(context);
        ASSERT_TRUE(world.avatars.skinLoaded());
    }

    // No name updates are passed. dt defaults to 0, so the clock advances only from the batches.
    void frame(const std::vector<Bytes>& batches, float dt = 0.0f) { applyFrame(batches, {}, dt); }

    // 0 means no avatar exists for that id.
    uint32_t entityOf(uint32_t id) const { return world.avatarEntityOf(id); }
    std::string clipOf(uint32_t id) { return registry.getComponent<ecs::SkinnedMesh>(entityOf(id)).clipName; }

    // Spawns and drops one avatar so that the gear models are loaded before a test listens to the log.
    void loadGearOnce() {
        frame({avatarBatch(0.5f, {{1, 0.0f}})});
        dropEveryone();
    }
};

TEST_F(RemoteAvatars, FirstRecordSpawnsASkinnedAvatarWithGearAndHealth) {
    vendrel::test::LogCapture log;
    const uint32_t aliveBefore = registry.aliveCount;
    // The own id's record is skipped. Id 42 arrives at (3, 1.4, −2) with yaw 0.5 and health 70 of
    // 120.
    frame({avatarBatch(5.0f, {{kOwnId, 9.0f}, {42, 3.0f, -2.0f, 0.5f, 0, 70.0f, 120.0f}})});

    EXPECT_EQ(entityOf(kOwnId), 0u) << "the own record makes no avatar";
    EXPECT_EQ(world.avatars.avatars().size(), 1u);
    EXPECT_TRUE(log.hasInfo("RemoteAvatarSnapshotSystem: spawned remote avatar for entityId=42"));
    EXPECT_EQ(log.count("spawned remote avatar"), 1);

    const uint32_t entity = entityOf(42);
    ASSERT_TRUE(registry.isAlive(entity));
    EXPECT_EQ(registry.aliveCount, aliveBefore + 5) << "the avatar and four pieces of gear";
    EXPECT_EQ(world.avatarNetworkIdOf(entity), 42u);
    const ecs::Transform& transform = registry.getComponent<ecs::Transform>(entity);
    EXPECT_EQ(transform.position, (core::Vec3{3.0f, 1.4f, -2.0f})) << "placed at its only sample";
    EXPECT_EQ(transform.rotation.y, 0.5f);
    EXPECT_EQ(transform.scale, (core::Vec3{1, 1, 1}));
    ASSERT_TRUE(registry.hasComponent<ecs::SkinnedMesh>(entity));
    EXPECT_EQ(clipOf(42), "idle");
    EXPECT_TRUE(registry.hasComponent<ecs::MeshRenderer>(entity));
    ASSERT_TRUE(registry.hasComponent<ecs::Health>(entity));
    EXPECT_EQ(registry.getComponent<ecs::Health>(entity).current, 70.0f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(entity).max, 120.0f);

    ASSERT_TRUE(registry.hasComponent<BowAttachment>(entity));
    const BowAttachment gear = registry.getComponent<BowAttachment>(entity);
    EXPECT_EQ(gear.aiming, 0);
    const uint32_t pieces[] = {gear.bowEntity, gear.arrowEntity, gear.rightWingEntity, gear.leftWingEntity};
    for (uint32_t piece : pieces) {
        EXPECT_TRUE(registry.isAlive(piece));
        EXPECT_TRUE(registry.hasComponent<ecs::MeshRenderer>(piece));
    }
    // Gear entities are created in the order bow, arrow, right wing, left wing, so their ids
    // increase in that order.
    EXPECT_LT(gear.bowEntity, gear.arrowEntity);
    EXPECT_LT(gear.arrowEntity, gear.rightWingEntity);
    EXPECT_LT(gear.rightWingEntity, gear.leftWingEntity);
    EXPECT_EQ(state.remotePlayerNames.count(entity), 1u);
    // The name tag starts empty until playerNames has an entry for the id.
    EXPECT_EQ(state.remotePlayerNames[entity], "");
}

TEST_F(RemoteAvatars, ShownBetweenTheSamplesThatBracketTheRenderTime) {
    frame({avatarBatch(10.0f, {{42, 0.0f}}), avatarBatch(10.05f, {{42, 1.0f}})});
    EXPECT_NEAR(serverClock, 10.005f, 1e-4f) << "snapped to 10.0, then a tenth of the way to 10.05";
    // 10.025 lies halfway between the samples at 10.0 and 10.05, so x is 0.5.
    world.avatars.placeAll(registry, 10.025f);
    EXPECT_NEAR(registry.getComponent<ecs::Transform>(entityOf(42)).position.x, 0.5f, 1e-4f);
}

TEST_F(RemoteAvatars, ClockJumpsOnALargeGapAndFollowsTheFrameTime) {
    frame({avatarBatch(10.0f, {{42, 0.0f}})});
    EXPECT_EQ(serverClock, 10.0f);
    // The clock first advances by dt: 10.0 + 0.5 = 10.5. A batch 5 s ahead of that makes it jump.
    frame({avatarBatch(15.5f, {{42, 0.0f}})}, 0.5f);
    EXPECT_EQ(serverClock, 15.5f) << "5 s ahead: jump";
    // 15.5 advances by 0.5 to 16.0. The batch at 16.5 is 0.5 s ahead, so the clock closes a tenth
    // and reaches 16.05. An empty frame of 0.25 s then brings it to 16.3.
    frame({avatarBatch(16.5f, {{42, 0.0f}})}, 0.5f);
    EXPECT_NEAR(serverClock, 16.05f, 1e-4f) << "0.5 s ahead: a tenth of the gap";
    frame({}, 0.25f);
    EXPECT_NEAR(serverClock, 16.3f, 1e-4f);
    // A batch too short to carry its time leaves the clock alone.
    frame({header(3), bytes({header(3), f32(0.0f)})});
    EXPECT_NEAR(serverClock, 16.3f, 1e-4f);
}

TEST_F(RemoteAvatars, RunOrIdleFromTheSpeedBetweenSamples) {
    struct Case {
        const char* name;
        float secondX;
        uint8_t state;
        const char* clip;
    };
    // The second record moves z by secondX. 0.1 m in 0.05 s is 2 m/s and counts as moving; 0.05 m
    // is 1 m/s and does not. States 2 to 6 choose their clip regardless of speed, while states 0,
    // 1 and the unknown 9 follow the speed.
    const Case cases[] = {
        {"0.1 m in 0.05 s, idle state", 0.1f, 0, "run"},
        {"0.1 m in 0.05 s, run state", 0.1f, 1, "run"},
        {"0.05 m in 0.05 s, idle state", 0.05f, 0, "idle"},
        {"0.05 m in 0.05 s, run state", 0.05f, 1, "idle"},
        {"moving but collecting", 0.1f, 2, "collect"},
        {"drawing an arrow", 0.0f, 3, "draw_arrow"},
        {"jumping", 0.0f, 4, "jump"},
        {"swimming", 0.0f, 5, "swimming"},
        {"hit", 0.0f, 6, "hit_reaction"},
        {"unknown state, moving", 0.1f, 9, "run"},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh id for each case gives each one a new avatar with only its own two samples.
        ++id;
        frame({avatarBatch(20.0f, {{id, 0.0f, 0.0f, 0.0f, c.state}}),
               avatarBatch(20.05f, {{id, 0.0f, c.secondX, 0.0f, c.state}})});
        // The threshold used here is 0.075 m per 0.05 s, or 1.5 m/s, which lies between the 1 m/s
        // and 2 m/s cases.
        EXPECT_EQ(world.avatars.avatars().at(id).moving, c.secondX > 0.075f);
        EXPECT_EQ(clipOf(id), c.clip);
        // Aiming is set only for state 3, the draw-arrow state.
        EXPECT_EQ(registry.getComponent<BowAttachment>(entityOf(id)).aiming, c.state == 3 ? 1 : 0);
    }
    // A repeated server time is no movement.
    frame({avatarBatch(20.05f, {{id, 5.0f}})});
    // A zero time gap yields no speed, even though x jumps to 5.
    EXPECT_FALSE(world.avatars.avatars().at(id).moving);
}

TEST_F(RemoteAvatars, StaleAvatarsDisappearWithTheirGearAndNameTag) {
    frame({avatarBatch(1.0f, {{42, 0.0f}, {43, 1.0f}})});
    const uint32_t entity = entityOf(42);
    const BowAttachment gear = registry.getComponent<BowAttachment>(entity);
    const uint32_t aliveBefore = registry.aliveCount;

    frame({}, 1.5f);
    // After two frames of 1.5 s, 3.0 s have passed since 42's last record, and 42 is still kept at
    // exactly that age.
    frame({avatarBatch(2.5f, {{43, 1.0f}})}, 1.5f); // 43 refreshed; 42 at exactly 3.0 s stays
    EXPECT_TRUE(registry.isAlive(entity));
    // 0.01 s more takes 42 past 3 s, which removes it along with its four gear entities and its
    // name tag.
    frame({}, 0.01f);
    EXPECT_FALSE(registry.isAlive(entity));
    for (uint32_t piece : {gear.bowEntity, gear.arrowEntity, gear.rightWingEntity, gear.leftWingEntity}) {
        EXPECT_FALSE(registry.isAlive(piece));
    }
    EXPECT_EQ(registry.aliveCount, aliveBefore - 5);
    EXPECT_EQ(state.remotePlayerNames.count(entity), 0u);
    EXPECT_EQ(entityOf(42), 0u);
    EXPECT_EQ(world.avatarNetworkIdOf(entity), 0u);
    EXPECT_NE(entityOf(43), 0u);

    // Seen again later: a new avatar.
    vendrel::test::LogCapture log;
    // An id seen again after removal spawns a new avatar and logs a spawn line again.
    frame({avatarBatch(9.0f, {{42, 0.0f}})});
    EXPECT_TRUE(log.hasInfo("spawned remote avatar for entityId=42"));
}

// Town travel: every remote player goes with its gear and name; the same ids come back as new avatars.
TEST_F(RemoteAvatars, TownTravelDropsEveryAvatarWithItsGearAndName) {
    frame({avatarBatch(1.0f, {{42, 0.0f}, {43, 1.0f}})});
    const uint32_t aliveBefore = registry.aliveCount;
    const uint32_t entity = entityOf(42);
    const BowAttachment gear = registry.getComponent<BowAttachment>(entity);

    dropEveryone();
    // Two avatars at five entities each make 10 fewer live entities.
    EXPECT_EQ(registry.aliveCount, aliveBefore - 10);
    EXPECT_FALSE(registry.isAlive(gear.bowEntity));
    EXPECT_TRUE(state.remotePlayerNames.empty());
    EXPECT_TRUE(world.avatars.avatars().empty());
    EXPECT_EQ(entityOf(43), 0u);

    frame({avatarBatch(2.0f, {{42, 0.0f}})});
    EXPECT_NE(entityOf(42), 0u);
}

TEST_F(RemoteAvatars, NameTagFollowsThePlayerNames) {
    frame({avatarBatch(1.0f, {{42, 0.0f}})});
    const uint32_t entity = entityOf(42);
    EXPECT_EQ(state.remotePlayerNames.at(entity), "");
    // A name for an id with no avatar (99) creates no tag. Names are applied on the next frame
    // even when it carries no batches.
    playerNames[42] = "Lan";
    playerNames[99] = "Nobody shown";
    frame({});
    EXPECT_EQ(state.remotePlayerNames.at(entity), "Lan");
    EXPECT_EQ(state.remotePlayerNames.size(), 1u);
    playerNames[42] = "Lan Anh";
    frame({});
    EXPECT_EQ(state.remotePlayerNames.at(entity), "Lan Anh");
}

TEST_F(RemoteAvatars, HealthFollowsEveryRecord) {
    frame({avatarBatch(1.0f, {{42, 0.0f, 0, 0, 0, 50.0f, 100.0f}})});
    // Only the Health component is removed. The next record adds it back, so health is written
    // from every record, not only at spawn.
    registry.storeOf<ecs::Health>()->entityDestroyed(entityOf(42)); // drop the component only
    frame({avatarBatch(1.1f, {{42, 0.0f, 0, 0, 0, 10.0f, 80.0f}})});
    ASSERT_TRUE(registry.hasComponent<ecs::Health>(entityOf(42)));
    EXPECT_EQ(registry.getComponent<ecs::Health>(entityOf(42)).current, 10.0f);
    EXPECT_EQ(registry.getComponent<ecs::Health>(entityOf(42)).max, 80.0f);
}

// Every refused batch or record keeps the world as it was, and the only lines ever logged are spawn lines.
TEST_F(RemoteAvatars, RefusedBatchesAndRecordsAreDroppedWithoutALine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Two records of 29 bytes each; cutting the last byte leaves the second record incomplete.
    const Bytes twoWhole = avatarBatchOfIds(4.0f, 300, 2);
    struct Case {
        const char* name;
        Bytes batch;
        std::vector<uint32_t> spawned;
        bool clockMoves;
    };
    loadGearOnce();
    // Claims above 512 and non-finite server times refuse the whole batch and leave the clock
    // alone. A non-finite field drops only its own record, so other records still spawn and the
    // clock moves. A batch that claims more records than it carries keeps the ones it does carry.
    const Case cases[] = {
        {"claims 65535 records", avatarBatchOfIds(9.0f, 100, 65535), {}, false},
        {"claims 513 records, carries 20", avatarBatchOfIds(9.0f, 100, 20, 513), {}, false},
        {"server time not a number", avatarBatch(nan, {{42, 0.0f}}), {}, false},
        {"server time infinite", avatarBatch(inf, {{42, 0.0f}}), {}, false},
        {"x not a number", avatarBatch(2.0f, {{42, nan}, {43, 0.0f}}), {43}, true},
        {"yaw infinite", avatarBatch(2.0f, {{42, 0.0f, 0.0f, inf}, {43, 0.0f}}), {43}, true},
        {"health not a number", avatarBatch(2.0f, {{42, 0.0f, 0.0f, 0.0f, 0, nan}}), {}, true},
        {"maximum health infinite", avatarBatch(2.0f, {{42, 0.0f, 0.0f, 0.0f, 0, 1.0f, -inf}}), {}, true},
        {"claims 5 records, carries 3", avatarBatchOfIds(3.0f, 200, 3, 5), {200, 201, 202}, true},
        {"cut inside its second record", vendrel::test::prefix(twoWhole, twoWhole.size() - 1), {300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dropEveryone();
        // Setting the clock to 1.0 makes any move it makes detectable.
        serverClock = 1.0f;
        const uint32_t aliveBefore = registry.aliveCount;
        vendrel::test::LogCapture log;
        frame({c.batch});

        EXPECT_EQ(world.avatars.avatars().size(), c.spawned.size());
        for (uint32_t id : c.spawned) EXPECT_NE(entityOf(id), 0u) << id;
        EXPECT_EQ(registry.aliveCount, aliveBefore + 5 * c.spawned.size());
        EXPECT_EQ(serverClock != 1.0f, c.clockMoves);
        EXPECT_EQ(log.count("RemoteAvatarSnapshotSystem: spawned remote avatar for entityId="), int(c.spawned.size()));
        EXPECT_EQ(linesOtherThanSpawns(log.all()), std::vector<std::string>{});
    }
    // A claim of exactly 512 records is a batch like any other.
    dropEveryone();
    frame({avatarBatchOfIds(9.1f, 100, 512)});
    // A claim of 512 that is fully carried is accepted, but only 32 spawn because of the per-frame
    // limit.
    EXPECT_EQ(world.avatars.avatars().size(), 32u);
}

TEST_F(RemoteAvatars, SpawnsAtMost32AFrameAndStopsAt512ShownWithoutALine) {
    loadGearOnce();
    vendrel::test::LogCapture log;
    // Two batches of 300 distinct ids give 600 candidates in each frame.
    const std::vector<Bytes> crowd{avatarBatchOfIds(1.0f, 1000, 300), avatarBatchOfIds(1.0f, 1300, 300)};
    frame(crowd, 0.02f);
    EXPECT_EQ(world.avatars.avatars().size(), 32u);
    for (int i = 1; i < 16; ++i) frame(crowd, 0.02f);
    // 16 frames of 32 spawns reach the cap of 512; later frames spawn none.
    EXPECT_EQ(world.avatars.avatars().size(), 512u);
    for (int i = 0; i < 5; ++i) frame(crowd, 0.02f);
    EXPECT_EQ(world.avatars.avatars().size(), 512u);
    EXPECT_EQ(log.count("spawned remote avatar"), 512);
    EXPECT_EQ(linesOtherThanSpawns(log.all()), std::vector<std::string>{}) << "refused spawns are silent";

    frame({}, 2.0f);
    // The ids from 1300 up have now gone 2.0 + 1.5 = 3.5 s without a record and go stale. Only ids
    // 1000 to 1299 were refreshed.
    frame({avatarBatchOfIds(1.0f, 1000, 300)}, 1.5f); // the others go stale
    ASSERT_EQ(world.avatars.avatars().size(), 300u);
    frame({avatarBatchOfIds(1.0f, 1300, 300)});
    // 212 slots are free, but only 32 spawn in one frame, so 300 + 32 = 332.
    EXPECT_EQ(world.avatars.avatars().size(), 332u) << "room again: the next 32 spawn";
}

// Without the fixture's rig files, init fails to load the player skin.
class RemoteAvatarsWithoutSkin : public test::RemoteWorldFixture {};

TEST_F(RemoteAvatarsWithoutSkin, AvatarsStillGetGearAndANameTag) {
    {
        vendrel::test::LogCapture log;
        world.init(context);
        EXPECT_TRUE(log.hasError("Failed to load player skin"));
    }
    EXPECT_FALSE(world.avatars.skinLoaded());
    // The avatar still spawns without a SkinnedMesh but with its position, gear and name tag.
    applyFrame({avatarBatch(1.0f, {{42, 2.0f}})}, {}, 0.0f);
    const uint32_t entity = world.avatarEntityOf(42);
    ASSERT_TRUE(registry.isAlive(entity));
    EXPECT_FALSE(registry.hasComponent<ecs::SkinnedMesh>(entity));
    EXPECT_EQ(registry.getComponent<ecs::Transform>(entity).position.x, 2.0f);
    EXPECT_TRUE(registry.hasComponent<BowAttachment>(entity));
    EXPECT_EQ(state.remotePlayerNames.count(entity), 1u);
}

} // namespace
} // namespace vendrel::quoravel::network

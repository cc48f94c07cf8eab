/*
 * Tests the three NPC spawners, each of which loads a skin and one idle clip from a fixed glb and
 * builds an entity with Transform, MeshRenderer and SkinnedMesh. The warrior and the peasant girl
 * are appended to state.townEntities, while the boss is stored in state.bossEntity instead. Their
 * positions come from the active town theme through the SpawnPosition functions. A skin that
 * cannot be read, a skin without a clip, a jointless skin and a null registry must each leave no
 * new entity behind and log the matching error. kNpcs drives the failure tests so every spawner is
 * held to the same rules.
 */
#include "game/spawn/NpcSpawners.h"

#include "engine/ecs/Components.h"
#include "game/state/GameplayComponents.h"
#include "tests/game/spawn/SpawnTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vendrel::quoravel {
namespace {

using test::RigKind;
using test::writeRig;

// The height every NPC stands at, compared with exact equality. It is one float step below 0.4f,
// so writing 0.4f would fail.
constexpr float kNpcY = 0.39999998f;

// One spawner under test: its function, the glb it reads, the clip name it should play, and the
// error text expected when the skin, the clip or the spawn itself fails.
struct NpcCase {
    const char* name;
    void (*spawn)(GameContext&, GameplayState&);
    const char* file;
    const char* clip;
    const char* skinFailure;
    const char* clipFailure;
    const char* spawnFailure;
};

// Each skinFailure text is followed by the file path in the logged line, which
// MissingSkinLeavesNoEntity checks by appending file.
const NpcCase kNpcs[] = {
    {"warrior", spawnWarrior, "assets/models/warrior/WarriorIdle.glb", "warrior_idle",
     "Failed to load warrior skin: ", "Failed to load warrior idle animation", "Failed to spawn skinned warrior"},
    {"peasant girl", spawnPeasantGirl, "assets/models/peasantgirl/StandingTorchLightTorch.glb", "peasant_girl_idle",
     "Failed to load peasant girl skin: ", "Failed to load peasant girl idle animation",
     "Failed to spawn skinned peasant girl"},
    {"boss", spawnBoss, "assets/models/boss/BreathingIdle.glb", "boss_idle", "Failed to load boss skin: ",
     "Failed to load boss idle animation", "Failed to spawn skinned boss"},
};

class NpcSpawnersTest : public test::SpawnFixture {};

TEST_F(NpcSpawnersTest, CoconutGroveNpcsStandAroundTheLandmark)
{
    for (const NpcCase& npc : kNpcs) {
        ASSERT_TRUE(writeRig(npc.file));
    }
    // The boss is spawned first, yet townEntities still starts with the warrior, because the boss
    // goes to bossEntity and not to the list.
    spawnBoss(context, state);
    spawnWarrior(context, state);
    spawnPeasantGirl(context, state);

    ASSERT_NE(state.bossEntity, 0u);
    ASSERT_EQ(state.townEntities.size(), 2u);
    const ecs::Entity warrior = state.townEntities[0];
    const ecs::Entity girl = state.townEntities[1];
    struct Expected {
        ecs::Entity entity;
        core::Vec3 position;
        const char* clip;
    };
    // In all four themes the expected numbers fit the warrior at landmark x + (radius + 8) and the
    // boss at landmark x − (radius + 8). The girl fits at (x − (radius + 20), z + (radius + 15)),
    // e.g. pine forest gives (−30 − 36, −24 + 31) = (−66, 7). The Coconut Grove values here fit a
    // landmark at (0, 0) with radius 20.
    for (const Expected& e : {Expected{warrior, {28.0f, kNpcY, 0.0f}, "warrior_idle"},
                              Expected{girl, {-40.0f, kNpcY, 35.0f}, "peasant_girl_idle"},
                              Expected{state.bossEntity, {-28.0f, kNpcY, 0.0f}, "boss_idle"}}) {
        SCOPED_TRACE(e.clip);
        ASSERT_TRUE(registry.hasComponent<ecs::Transform>(e.entity));
        const ecs::Transform& transform = registry.getComponent<ecs::Transform>(e.entity);
        EXPECT_EQ(transform.position.x, e.position.x);
        EXPECT_EQ(transform.position.y, e.position.y);
        EXPECT_EQ(transform.position.z, e.position.z);
        EXPECT_EQ(transform.rotation.y, 0.0f);
        EXPECT_EQ(transform.scale.x, 1.0f);
        ASSERT_TRUE(registry.hasComponent<ecs::MeshRenderer>(e.entity));
        ASSERT_TRUE(registry.hasComponent<ecs::SkinnedMesh>(e.entity));
        const ecs::SkinnedMesh& skinned = registry.getComponent<ecs::SkinnedMesh>(e.entity);
        EXPECT_EQ(skinned.skeleton.parents.size(), 2u);
        // Each NPC library holds only its single idle clip, which must loop.
        ASSERT_EQ(skinned.library->clips.size(), 1u);
        EXPECT_EQ(skinned.clipName, e.clip);
        EXPECT_NE(skinned.currentClip, nullptr);
        EXPECT_TRUE(skinned.currentClip->loop);
    }
    // Only the merchant's clip loses its root motion.
    EXPECT_FALSE(registry.getComponent<ecs::SkinnedMesh>(warrior).currentClip->rootMotion.empty());
    EXPECT_TRUE(registry.getComponent<ecs::SkinnedMesh>(girl).currentClip->rootMotion.empty());

    // Identity and link components differ per NPC: the warrior gets a sect-elder link, the girl a
    // merchant link with a value, and neither gets the other's link.
    ASSERT_TRUE(registry.hasComponent<npc::NpcIdentity>(warrior));
    const npc::NpcIdentity& elder = registry.getComponent<npc::NpcIdentity>(warrior);
    EXPECT_EQ(elder.npcId, 3u);
    EXPECT_EQ(elder.roleCode, 2u);
    EXPECT_EQ(elder.nameKey, 296u);
    EXPECT_TRUE(registry.hasComponent<npc::NpcSectElderLink>(warrior));
    EXPECT_EQ(registry.getComponent<npc::NpcSectElderLink>(warrior).linkId, 0u);
    EXPECT_FALSE(registry.hasComponent<npc::NpcMerchantLink>(warrior));

    ASSERT_TRUE(registry.hasComponent<npc::NpcIdentity>(girl));
    const npc::NpcIdentity& merchant = registry.getComponent<npc::NpcIdentity>(girl);
    EXPECT_EQ(merchant.npcId, 1u);
    EXPECT_EQ(merchant.roleCode, 0u);
    EXPECT_EQ(merchant.nameKey, 295u);
    ASSERT_TRUE(registry.hasComponent<npc::NpcMerchantLink>(girl));
    EXPECT_EQ(registry.getComponent<npc::NpcMerchantLink>(girl).linkId, 1u);
    EXPECT_EQ(registry.getComponent<npc::NpcMerchantLink>(girl).linkValue, 50u);
    EXPECT_FALSE(registry.hasComponent<npc::NpcSectElderLink>(girl));

    // The boss gets no NPC identity and no link at all.
    EXPECT_FALSE(registry.hasComponent<npc::NpcIdentity>(state.bossEntity));
    EXPECT_FALSE(registry.hasComponent<npc::NpcMerchantLink>(state.bossEntity));
    EXPECT_FALSE(registry.hasComponent<npc::NpcSectElderLink>(state.bossEntity));
}

TEST_F(NpcSpawnersTest, PositionsFollowTheActiveTownTheme)
{
    struct ThemeCase {
        shared::TownId town;
        core::Vec3 warrior;
        core::Vec3 girl;
        core::Vec3 boss;
    };
    // landmark (x, z) and radius: white stone (-5, -4) 10, golden sand (-40, -40) 8, pine forest (-30, -24) 16.
    const ThemeCase cases[] = {
        {shared::TownId::WhiteStoneTown, {13, kNpcY, -4}, {-35, kNpcY, 21}, {-23, kNpcY, -4}},
        {shared::TownId::GoldenSandTown, {-24, kNpcY, -40}, {-68, kNpcY, -17}, {-56, kNpcY, -40}},
        {shared::TownId::PineForest, {-6, kNpcY, -24}, {-66, kNpcY, 7}, {-54, kNpcY, -24}},
    };
    // Only the warrior's rig is needed, since the position functions read no file and spawnWarrior
    // is the only spawner called.
    ASSERT_TRUE(writeRig(kNpcs[0].file));
    for (const ThemeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.town));
        // Writes the global theme; the fixture destructor puts Coconut Grove back so later tests
        // start from it.
        config::g_activeTownTheme = themeForTown(c.town);
        for (const auto& [actual, expected] : {std::pair{warriorSpawnPosition(), c.warrior},
                                               std::pair{peasantGirlSpawnPosition(), c.girl},
                                               std::pair{bossSpawnPosition(), c.boss}}) {
            EXPECT_FLOAT_EQ(actual.x, expected.x);
            // y is compared exactly because it stays kNpcY in every theme.
            EXPECT_EQ(actual.y, expected.y);
            EXPECT_FLOAT_EQ(actual.z, expected.z);
        }
        // Warriors accumulate across iterations, so back() is the one just spawned.
        spawnWarrior(context, state);
        ASSERT_FALSE(state.townEntities.empty());
        const core::Vec3 placed = registry.getComponent<ecs::Transform>(state.townEntities.back()).position;
        EXPECT_FLOAT_EQ(placed.x, c.warrior.x);
        EXPECT_FLOAT_EQ(placed.z, c.warrior.z);
    }
}

TEST_F(NpcSpawnersTest, MissingSkinLeavesNoEntity)
{
    for (const NpcCase& npc : kNpcs) {
        SCOPED_TRACE(npc.name);
        // Counting alive entities before and after shows nothing is left behind, whether or not an
        // entity was created on the way.
        const uint32_t alive = registry.aliveCount;
        vendrel::test::LogCapture log;
        npc.spawn(context, state);
        EXPECT_TRUE(log.hasError(std::string(npc.skinFailure) + npc.file));
        EXPECT_EQ(registry.aliveCount, alive);
    }
    EXPECT_TRUE(state.townEntities.empty());
    EXPECT_EQ(state.bossEntity, 0u);
}

TEST_F(NpcSpawnersTest, SkinWithoutClipLeavesNoEntity)
{
    for (const NpcCase& npc : kNpcs) {
        SCOPED_TRACE(npc.name);
        // An unanimated rig lets the skin load, so the failure moves on to the idle clip.
        ASSERT_TRUE(writeRig(npc.file, RigKind::Unanimated));
        const uint32_t alive = registry.aliveCount;
        vendrel::test::LogCapture log;
        npc.spawn(context, state);
        EXPECT_TRUE(log.hasError(npc.clipFailure));
        EXPECT_EQ(registry.aliveCount, alive);
    }
    EXPECT_TRUE(state.townEntities.empty());
    EXPECT_EQ(state.bossEntity, 0u);
}

TEST_F(NpcSpawnersTest, SkinWithoutJointsIsSpawnedAndDestroyed)
{
    for (const NpcCase& npc : kNpcs) {
        SCOPED_TRACE(npc.name);
        // A jointless rig loads both skin and clip; the spawn step then fails and its entity must
        // be destroyed again.
        ASSERT_TRUE(writeRig(npc.file, RigKind::Jointless));
        const uint32_t alive = registry.aliveCount;
        vendrel::test::LogCapture log;
        npc.spawn(context, state);
        EXPECT_TRUE(log.hasError(npc.spawnFailure));
        EXPECT_EQ(registry.aliveCount, alive);
    }
    EXPECT_TRUE(state.townEntities.empty());
    EXPECT_EQ(state.bossEntity, 0u);
    // No createBuffer call reaches the recording device, so no GPU buffer is made for a jointless
    // skin.
    EXPECT_TRUE(device.callsStartingWith("createBuffer").empty());
}

TEST_F(NpcSpawnersTest, WithoutRegistryNothingHappens)
{
    // No rig is written, yet no skin error appears in the log, so the registry check comes before
    // the skin load reports anything.
    context.registry = nullptr;
    vendrel::test::LogCapture log;
    spawnWarrior(context, state);
    // A spawn without a registry fails with the warrior's spawn-failure line and no other.
    EXPECT_EQ(log.count("] [ERROR] Failed to spawn skinned warrior\n"), 1) << log.all();
    EXPECT_EQ(log.count("\n"), 1) << log.all();
    EXPECT_TRUE(state.townEntities.empty());
}

} // namespace
} // namespace vendrel::quoravel

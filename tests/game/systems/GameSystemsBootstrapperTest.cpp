/*
 * Runs GameSystemsBootstrapper::initSystems over a recording device, an asset manager, a scratch
 * asset directory and a registry with the gameplay components registered, then inspects what it
 * set up. The checked results are the effect entities, particle pools, aura defaults, collider
 * outlines, network hooks, hotbar slots, skill profiles and custom arrow meshes. The fixture
 * replaces the network transport with a ScriptedTransport through a factory that counts the
 * transports it makes. Tests can therefore tell whether a connection was attempted and feed it
 * inbound messages. The server address comes from QUORAVEL_SERVER_URL, which TearDown unsets so
 * one test's value cannot reach the next.
 */
#include "game/systems/GameSystemsBootstrapper.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/profiles/SkillId.h"
#include "game/render/GameContext.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayComponents.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/systems/GameSystems.h"
#include "game/world/TownThemes.h"
#include "tests/game/network/NetworkTestSupport.h"
#include "tests/game/network/ScriptedTransport.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace vendrel::test {
namespace {

using namespace quoravel;

// Skill ids are derived from their keys at compile time, the same way the skill registry looks
// them up.
constexpr combat::SkillId kNormalShoot = combat::skillIdFromKey("core_actions.normal_shoot");
constexpr combat::SkillId kClusterShoot = combat::skillIdFromKey("core_actions.cluster_shoot");

// One triangle with a material-less face: enough for a mesh with vertices.
constexpr const char* kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

class Bootstrap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration comes first so the context, the default textures and the player created
        // next all find their component arrays.
        registerGameplayComponents(registry);
        resources.createDefaultTextures(&device, &assets);
        context = resources.makeGameContext(registry, &device, &assets);
        state.playerEntity = registry.createEntity();
        registry.addComponent(state.playerEntity, ecs::Transform{});
        // Every test starts offline; the online tests clear this before calling initSystems.
        state.offlineMode = 1;
        // The network system calls this factory for each transport it opens; the fixture keeps a
        // raw pointer for inspection while the network system owns the object.
        systems.network.setTransportFactory([this]() -> platform::NetworkTransport* {
            ++transportsMade;
            transport = new ScriptedTransport();
            return transport;
        });
    }
    void TearDown() override { unsetenv("QUORAVEL_SERVER_URL"); }

    void initSystems()
    {
        GameSystemsBootstrapper::initSystems(context, registry, &device, &assets, state, systems, resources);
    }

    ScratchAssetsDirectory scratch;
    ecs::Registry registry;
    rhi::RecordingDevice device;
    // Members are constructed in declaration order, and assets takes the device's address, so
    // device must stay declared before it.
    core::AssetManager assets{&device};
    GameRenderResources resources;
    GameContext context;
    GameplayState state;
    GameSystems systems;
    int transportsMade = 0;
    ScriptedTransport* transport = nullptr; // owned by the network system
};

TEST_F(Bootstrap, EveryEffectGetsItsEntityAndThePoolsTheirRoom)
{
    // Two colliders are set up before initialisation, so two outline entities are expected.
    state.colliders.push_back(Collider{{3, 0.4f, 3}, 1.0f, 0, {}});
    state.colliders.push_back(Collider{{-3, 0.4f, 8}, 0.5f, 0, {2, 0, 0}});
    initSystems();

    const std::pair<const char*, uint32_t> entities[] = {
        {"click marker", systems.clickMarker.entity},
        {"light pillars", systems.lightPillars.pillarEntity},
        {"rain", systems.rain.entity},
        {"splashes outside", systems.splashRingsOutside.entity},
        {"splashes inside", systems.splashRingsInside.entity},
        {"rain droplets", systems.rainDropletParticles.entity},
        {"skill fire", systems.skillFireParticles.entity},
        {"skill glow", systems.skillGlowParticles.entity},
        {"ambient glow", systems.ambientGlowParticles.entity},
        {"loot glow", systems.lootGlowParticles.entity},
        {"aura ring", systems.playerAura.ringEntity},
    };
    // The set drops duplicates, so its size equal to the list's size proves each effect got an
    // entity of its own.
    std::set<uint32_t> distinct;
    for (const auto& [name, entity] : entities) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(registry.isAlive(entity));
        distinct.insert(entity);
    }
    EXPECT_EQ(distinct.size(), std::size(entities));
    for (const vendrel::systems::ParticleSystem* pool :
         {&systems.rainDropletParticles, &systems.skillFireParticles, &systems.skillGlowParticles,
          &systems.ambientGlowParticles, &systems.lootGlowParticles}) {
        // A capacity of at least kMaxParticles shows that each pool reserved its room during
        // initialisation rather than growing later.
        EXPECT_GE(pool->particles.capacity(), vendrel::systems::kMaxParticles);
    }
    // The default aura: nature ring, diamond sparks, green.
    EXPECT_EQ(state.auraRingIndex, 4);
    EXPECT_EQ(state.auraSparkIndex, 4);
    EXPECT_EQ(state.auraColorIndex, 1);
    ASSERT_NE(systems.colliderOutlines.material, nullptr);
    EXPECT_EQ(systems.colliderOutlines.entities.size(), 2u);
    EXPECT_GT(systems.skillRegistry.registeredSkillCount(), 0u);
    // The bootstrapper registers skills but no quests.
    EXPECT_EQ(systems.quests.registeredQuestCount(), 0u);
}

TEST_F(Bootstrap, AnOfflineRunConnectsNowhereButEveryNetworkHookIsLive)
{
    // The town theme is a process-wide global, so its limit is saved here and restored at the end;
    // 0.25 lies below the server's values, so the clamp is visible.
    const float savedLimit = config::g_activeTownTheme.maxWeatherIntensity;
    config::g_activeTownTheme.maxWeatherIntensity = 0.25f;
    initSystems();
    // Offline, the factory is never called.
    EXPECT_EQ(transportsMade, 0);
    EXPECT_FALSE(systems.network.online());

    // The session's receive side and remote world exist offline too.
    ASSERT_NE(systems.network.handlers, nullptr);
    ASSERT_NE(systems.network.ingestor, nullptr);

    // The server's weather reaches the environment, capped by the town on screen.
    uint8_t sync[21] = {9};
    // Three floats are copied at byte 9 of a 21-byte message whose first byte is 9; all other
    // bytes stay zero.
    const float values[3] = {0.6f, 0.9f, 0.0f};
    std::memcpy(sync + 9, values, sizeof values);
    // The message goes straight to the handlers, with no transport involved.
    systems.network.handlers->dispatch(sync, sizeof sync);
    EXPECT_EQ(systems.environment.serverDriven, 1);
    EXPECT_FLOAT_EQ(systems.environment.timeOfDay, 0.6f);
    // The result comes out at the town's 0.25 cap, not the value the server sent.
    EXPECT_FLOAT_EQ(systems.environment.state.weatherIntensity, 0.25f);
    config::g_activeTownTheme.maxWeatherIntensity = savedLimit;
}

TEST_F(Bootstrap, AnOnlineRunOpensTheGameConnectionToTheChosenAddress)
{
    state.offlineMode = 0;
    // The last argument 1 overwrites any value already set in the environment.
    setenv("QUORAVEL_SERVER_URL", "ws://127.0.0.1:9100", 1);
    initSystems();
    // Exactly one transport was made, and it connected once to the address from the environment.
    ASSERT_EQ(transportsMade, 1);
    EXPECT_TRUE(systems.network.online());
    EXPECT_EQ(transport->url, "ws://127.0.0.1:9100");
    EXPECT_EQ(transport->connectCalls, 1);

    // Another player's arrow volley becomes a visual projectile, with the arrow model, in the registry
    // of the context the frame hands the session.
    transport->openOnNextPoll = true;
    // The transport opens on the next poll and then delivers these two messages in order; the
    // second one carries the origin (1, 2, 3).
    transport->inbound.push_back(bytes({header(1), u32(7), u64(1)}));
    transport->inbound.push_back(
        bytes({header(12, 31), f32(1), f32(2), f32(3), f32(0), f32(0), f32(20), {0}, u32(0)}));
    // The update polls the transport, dispatches its messages and spawns the projectile into the
    // registry reached through the context.
    systems.network.update(registry, 0.0f, state, state.playerEntity, systems.skillFireParticles, context);
    const auto* projectiles = registry.storeOf<VisualProjectile>();
    ASSERT_NE(projectiles, nullptr);
    ASSERT_EQ(projectiles->entities.size(), 1u);
    EXPECT_EQ(projectiles->components[0].origin, (core::Vec3{1, 2, 3}));
    EXPECT_TRUE(registry.hasComponent<ecs::MeshRenderer>(projectiles->entities[0]));
}

TEST_F(Bootstrap, ARefusedAddressKeepsTheGameOffline)
{
    LogCapture log;
    state.offlineMode = 0;
    setenv("QUORAVEL_SERVER_URL", "ws://game.example.com:9100", 1); // plain text to another host
    initSystems();
    EXPECT_EQ(transportsMade, 0);
    EXPECT_FALSE(systems.network.online());
    // A refused address is logged as an error and no transport is ever made.
    EXPECT_TRUE(log.hasError("GameSystemsBootstrapper: no usable server address, the game stays offline"));
}

TEST_F(Bootstrap, HotbarSlotsTakeTheWuxiaSkillsOfTheTreeNodesAfterTheRoot)
{
    initSystems();
    const char* icons[] = {"skill_vitality_recovery",  "skill_palm_technique",  "skill_sect_signature_art",
                           "skill_lightness",          "skill_basic_swordsmanship", "skill_fire_technique",
                           "skill_earth_escape",       "skill_diamond_body_guard", "skill_critical_strike",
                           "skill_ultimate"};
    for (size_t slot = 0; slot < kSkillSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        // Slot i takes the node two past it: slot 0 gets wuxia_skill_2, because the tree's root is
        // skipped.
        EXPECT_EQ(state.skillSlots[slot].skillId, combat::skillIdFromKey("wuxia_skill_" + std::to_string(slot + 2)));
        EXPECT_EQ(state.skillSlots[slot].iconName, icons[slot]);
    }
}

TEST_F(Bootstrap, AShortTreeFillsOnlyTheSlotsItHasNodesFor)
{
    // Every slot is prefilled with id 7 and the icon "kept", so any slot the binding leaves alone
    // stays visible.
    for (SkillSlot& slot : state.skillSlots) {
        slot = {combat::SkillId{7}, "kept"};
    }
    // Three nodes with ids 1 to 3; skipping the root leaves two nodes, so only slots 0 and 1
    // change.
    std::vector<vendrel::systems::hud::MockSkillNode> nodes(3);
    for (int32_t i = 0; i < 3; ++i) {
        nodes[size_t(i)].id = i + 1;
        nodes[size_t(i)].iconName = i == 0 ? "root" : i == 1 ? "a" : "b";
    }
    bindSkillSlots(state, nodes);
    EXPECT_EQ(state.skillSlots[0].iconName, "a");
    // Slot 1 gets node id 3, so the skill id comes from the node's id and not from the slot index.
    EXPECT_EQ(state.skillSlots[1].skillId, combat::skillIdFromKey("wuxia_skill_3"));
    for (size_t slot = 2; slot < kSkillSlotCount; ++slot) {
        EXPECT_EQ(state.skillSlots[slot].skillId, combat::SkillId{7});
        EXPECT_EQ(state.skillSlots[slot].iconName, "kept");
    }
}

TEST_F(Bootstrap, SkillProfilesStartFromTheBuiltInsAndTakeTheFileOverlays)
{
    // The overlay file sets only the wind-up of the normal shot.
    ASSERT_TRUE(scratch.writeText("assets/skills/core_actions/normal_shoot.vfx.json",
                                  "{\"windupDurationSeconds\": 0.75}"));
    initSystems();
    EXPECT_FLOAT_EQ(state.profiles.skillVfxFor(kNormalShoot).windupDurationSeconds, 0.75f);
    const combat::SkillDefinition* cluster = systems.skillRegistry.find(kClusterShoot);
    ASSERT_NE(cluster, nullptr);
    // The cluster shot has no overlay file, so its profile keeps the definition's built-in value.
    EXPECT_FLOAT_EQ(state.profiles.skillVfxFor(kClusterShoot).windupDurationSeconds,
                    cluster->defaultVfx.windupDurationSeconds);
    // One profile entry exists for each registered skill.
    EXPECT_EQ(state.profiles.skillVfx.size(), systems.skillRegistry.registeredSkillCount());
}

TEST_F(Bootstrap, EveryCustomArrowGetsAHiddenMeshEntityWhetherOrNotItsModelExists)
{
    // Only the crystal model is written, so the other custom arrows have no model file.
    ASSERT_TRUE(scratch.writeText("assets/models/arrows/arrow_crystal.obj", kTriangleObj));
    initSystems();
    // The four entries are those named in kCustomArrowNames.
    ASSERT_EQ(state.customArrowMeshEntities.size(), 4u);
    for (const char* name : kCustomArrowNames) {
        SCOPED_TRACE(name);
        ASSERT_EQ(state.customArrowMeshEntities.count(name), 1u);
        const uint32_t entity = state.customArrowMeshEntities[name];
        ASSERT_TRUE(registry.isAlive(entity));
        // The mesh entity is created without a Transform.
        EXPECT_FALSE(registry.hasComponent<ecs::Transform>(entity));
        const auto& renderer = registry.getComponent<ecs::MeshRenderer>(entity);
        ASSERT_EQ(renderer.instanceTransforms.size(), 1u);
        // A single instance matrix with m[15] equal to 1 and m[0] equal to 0.
        EXPECT_EQ(renderer.instanceTransforms[0].m[15], 1.0f);
        EXPECT_EQ(renderer.instanceTransforms[0].m[0], 0.0f);
        EXPECT_FLOAT_EQ(renderer.boundingRadius, 1.0f);
        // A vertex buffer exists only for the arrow whose model file was written; the arrows
        // without a file still get their entity and renderer.
        EXPECT_EQ(renderer.vertexBuffer != nullptr, std::string(name) == "arrow_crystal");
    }
}

} // namespace
} // namespace vendrel::test

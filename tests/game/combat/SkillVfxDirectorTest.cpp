/*
 * Exercises the skill effect path through SkillVfxDirector::update. Each update drains
 * pendingSkillPhaseRequests and hands each request to the skill's ISkillVfxProvider or the
 * director's own fallback. It also trails particles behind flying arrows, keeps a caster light on
 * the nocked arrow while a cast is pending, and times out burst lights. The SkillVfx fixture
 * registers the core skills and copies each default profile into state.profiles.skillVfx, so a
 * test can edit a phase through phaseOf without touching the definitions. ParticleSkillVfxEmitter
 * writes into glow and fire vectors and draws four rand() values per particle, so several tests
 * seed rand() and replay the same draws. The last test swaps in a real ParticleSystem to watch
 * sparks age and vanish.
 */
#include "engine/systems/EffectRandom.h"
#include "engine/systems/ParticleSystem.h"
#include "game/combat/CoreActionsManifest.h"
#include "game/combat/ParticleSkillVfxEmitter.h"
#include "game/combat/SkillRegistry.h"
#include "game/combat/ProfileDrivenSkillVfx.h"
#include "game/combat/SkillVfxDirector.h"
#include "tests/game/combat/ArrowTestSupport.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <memory>
#include <cstdlib>

namespace vendrel::test {
namespace {

using namespace quoravel;
using combat::SkillParticleEmission;
using combat::SkillParticlePool;
using combat::SkillPhaseLight;
using combat::SkillVfxPhase;
using combat::skillIdFromKey;
using systems::ParticleData;
using systems::skillvfx::ParticleSkillVfxEmitter;
using systems::skillvfx::SkillParticlePools;
using systems::skillvfx::SkillVfxDirector;

// Computed once at namespace scope; the rest of the file refers to these two skills by these ids.
const combat::SkillId kNormalShot = skillIdFromKey("core_actions.normal_shoot");
const combat::SkillId kClusterShot = skillIdFromKey("core_actions.cluster_shoot");

// A registry with the fifteen skills, their built-in profiles copied into the store as at world entry,
// two particle pools and the director.
class SkillVfx : public ArrowFixture {
protected:
    void SetUp() override
    {
        ArrowFixture::SetUp();
        combat::registerCoreActionSkills(skills);
        for (const combat::SkillDefinition* definition : skills.definitionsSortedByKey()) {
            // Keyed by the id's integer value. Tests then edit these copies, never
            // definition->defaultVfx.
            state.profiles.skillVfx[static_cast<uint32_t>(definition->id)] = definition->defaultVfx;
        }
        // The aggregate order is glow then fire; tests later replace pools.fire alone.
        pools = {&glow, &fire};
    }

    // Defaults to one 60 Hz frame.
    void update(float dt = 1.0f / 60.0f) { director.update(registry, state, skills, pools, dt); }

    combat::SkillPhaseVfx& phaseOf(combat::SkillId id, SkillVfxPhase phase)
    {
        return state.profiles.skillVfx[static_cast<uint32_t>(id)].phases[static_cast<size_t>(phase)];
    }

    std::vector<uint32_t> lights()
    {
        std::vector<uint32_t> out;
        // storeOf yields null until some Light exists, which reads here as no lights.
        if (auto* store = registry.storeOf<ecs::Light>()) {
            out.assign(store->entities.begin(), store->entities.end());
        }
        return out;
    }

    uint32_t spawnArrow(combat::SkillId skill, const core::Vec3& position)
    {
        const uint32_t arrow = spawnAt(position);
        systems::combat::ArrowComponent component;
        component.skillId = skill;
        registry.addComponent(arrow, component);
        return arrow;
    }

    combat::SkillRegistry skills;
    std::vector<ParticleData> glow;
    std::vector<ParticleData> fire;
    SkillParticlePools pools;
    SkillVfxDirector director;
};

// rand() values after `skip` draws from a seed.
int randAfter(unsigned seed, int skip)
{
    // Reseeds and discards skip draws, so the result is what rand() gives after exactly skip
    // draws. Comparing against it counts how many draws an emission used.
    std::srand(seed);
    for (int i = 0; i < skip; ++i) {
        std::rand();
    }
    return std::rand();
}

TEST_F(SkillVfx, EmittedParticleFollowsTheEmissionAndFourRandomNumbers)
{
    SkillParticleEmission e;
    e.enabled = true;
    e.pool = SkillParticlePool::Fire;
    e.particlesPerEmission = 1;
    e.spreadSpeedMin = 2.0f;
    e.spreadSpeedSpan = 1.0f;
    e.riseSpeedMin = 3.0f;
    e.riseSpeedSpan = 0.5f;
    e.gravityScale = 0.25f;
    e.lifetimeMin = 0.5f;
    e.lifetimeSpan = 0.4f;
    e.startScale = 0.9f;
    e.endScale = 0.05f;

    // The four fractions are drawn first and rand() is reseeded, so the emitter consumes exactly
    // these values in the same order.
    std::srand(42);
    const float u[4] = {systems::randomFraction(), systems::randomFraction(), systems::randomFraction(),
                        systems::randomFraction()};
    std::srand(42);
    ParticleSkillVfxEmitter emitter(registry, pools, director);
    emitter.emitParticles(e, {1, 2, 3});

    EXPECT_TRUE(glow.empty());
    ASSERT_EQ(fire.size(), 1u);
    const ParticleData& p = fire.front();
    // The angle is u0 of a full turn, and horizontal speed is spreadSpeedMin + u1 x
    // spreadSpeedSpan; for u1 = 0.5 that is 2.5.
    const float angle = u[0] * 6.28318530718f;
    const float speed = 2.0f + u[1] * 1.0f;
    expectVecNear(p.position, {1, 2, 3}, 0.0f);
    // Vertical speed is riseSpeedMin + u2 x riseSpeedSpan. Lifetime below uses u3, so 0.5 + u3 x
    // 0.4 stays within 0.5 .. 0.9.
    expectVecNear(p.velocity, {std::cos(angle) * speed, 3.0f + u[2] * 0.5f, std::sin(angle) * speed});
    EXPECT_FLOAT_EQ(p.age, 0.0f);
    EXPECT_FLOAT_EQ(p.lifetime, 0.5f + u[3] * 0.4f);
    EXPECT_FLOAT_EQ(p.startScale, 0.9f);
    EXPECT_FLOAT_EQ(p.endScale, 0.05f);
    EXPECT_FLOAT_EQ(p.gravityScale, 0.25f);
}

struct PoolRoomCase {
    const char* name;
    size_t glowBefore;
    int32_t perEmission;
    size_t glowAfter;
    int randomDraws;
};

TEST_F(SkillVfx, FullPoolDropsParticlesButStillConsumesTheirRandomNumbers)
{
    // The pool holds at most 10000 particles, and each attempted particle draws four numbers
    // whether it is stored or not. So "room for two of five" ends at 10000 after 5 x 4 = 20 draws,
    // and a full pool still takes 3 x 4 = 12.
    const PoolRoomCase cases[] = {
        {"room for two of five", 9998, 5, 10000, 20},
        {"already full", 10000, 3, 10000, 12},
        {"empty pool", 0, 4, 4, 16},
        {"zero per emission draws nothing", 0, 0, 0, 0},
        {"negative per emission draws nothing", 0, -3, 0, 0},
    };
    for (const PoolRoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The pool is pre-filled with blank particles to set how much room is left.
        glow.assign(c.glowBefore, ParticleData{});
        SkillParticleEmission e;
        e.enabled = true;
        e.particlesPerEmission = c.perEmission;
        std::srand(99);
        // The emission's pool is left at its default, which the expected sizes place in glow.
        ParticleSkillVfxEmitter(registry, pools, director).emitParticles(e, {0, 1, 0});
        // Read straight after emitting, before anything else draws from rand().
        const int next = std::rand();
        EXPECT_EQ(glow.size(), c.glowAfter);
        EXPECT_EQ(next, randAfter(99, c.randomDraws));
    }
}

TEST_F(SkillVfx, MissingPoolTakesNothing)
{
    // With the fire pool missing, the ten particles are not redirected into glow.
    pools.fire = nullptr;
    SkillParticleEmission e;
    e.pool = SkillParticlePool::Fire;
    e.particlesPerEmission = 10;
    ParticleSkillVfxEmitter(registry, pools, director).emitParticles(e, {});
    EXPECT_TRUE(glow.empty());
}

struct PhaseEmissionCase {
    const char* skill;
    SkillVfxPhase phase;
    size_t glowParticles;
    size_t fireParticles;
};

TEST_F(SkillVfx, QueuedPhasesEmitWhatEachBuiltInProfileEnables)
{
    // In the built-in profiles, the shot skills trail one glow particle in flight and throw 50
    // fire sparks on impact. Their release and windup emit none, and jump and normal attack emit
    // nothing.
    const PhaseEmissionCase cases[] = {
        {"core_actions.normal_shoot", SkillVfxPhase::Release, 0, 0},
        {"core_actions.normal_shoot", SkillVfxPhase::Flight, 1, 0},
        {"core_actions.normal_shoot", SkillVfxPhase::Impact, 0, 50},
        {"core_actions.cluster_shoot", SkillVfxPhase::Windup, 0, 0},
        {"core_actions.cluster_shoot", SkillVfxPhase::Impact, 0, 50},
        {"wuxia_skill_7", SkillVfxPhase::Flight, 1, 0},
        {"wuxia_skill_7", SkillVfxPhase::Impact, 0, 50},
        {"core_actions.jump", SkillVfxPhase::Impact, 0, 0},
        {"core_actions.normal_attack", SkillVfxPhase::Flight, 0, 0},
        // Not registered: the fallback provider with the untagged-arrow profile.
        {"no_such.skill", SkillVfxPhase::Flight, 1, 0},
        {"no_such.skill", SkillVfxPhase::Impact, 0, 50},
    };
    for (const PhaseEmissionCase& c : cases) {
        SCOPED_TRACE(std::string(c.skill) + " phase " + std::to_string(static_cast<int>(c.phase)));
        glow.clear();
        fire.clear();
        // The fields are skill id, phase as a byte and world position; the sparks must appear
        // exactly there.
        state.pendingSkillPhaseRequests.push_back({skillIdFromKey(c.skill), static_cast<uint8_t>(c.phase), {4, 1, 4}});
        update();
        // Each update drains the whole queue.
        EXPECT_TRUE(state.pendingSkillPhaseRequests.empty());
        EXPECT_EQ(glow.size(), c.glowParticles);
        EXPECT_EQ(fire.size(), c.fireParticles);
        // Release and impact lights are off in every built-in profile; flight lights ride the arrows.
        EXPECT_TRUE(lights().empty());
        for (const ParticleData& p : fire) {
            expectVecNear(p.position, {4, 1, 4}, 0.0f);
        }
    }
}

TEST_F(SkillVfx, EveryFlyingArrowTrailsItsSkillsFlightPhase)
{
    spawnArrow(kNormalShot, {1, 2, 3});
    spawnArrow(kClusterShot, {4, 5, 6});
    spawnArrow(skillIdFromKey("core_actions.jump"), {7, 8, 9}); // no flight particles
    // Three per emission at {4, 5, 6}, shifted up by the anchor offset, puts the cluster particles
    // at {4, 6, 6}. With normal shoot's one, that makes 4 in glow.
    phaseOf(kClusterShot, SkillVfxPhase::Flight).particles.particlesPerEmission = 3;
    phaseOf(kClusterShot, SkillVfxPhase::Flight).anchorOffset = {0, 1, 0};

    update();

    ASSERT_EQ(glow.size(), 4u);
    size_t atNormal = 0;
    size_t atCluster = 0;
    for (const ParticleData& p : glow) {
        // Exact comparison works here because the positions are copied and offset by whole
        // numbers.
        atNormal += p.position == core::Vec3{1, 2, 3};
        atCluster += p.position == core::Vec3{4, 6, 6};
    }
    EXPECT_EQ(atNormal, 1u);
    EXPECT_EQ(atCluster, 3u);
    EXPECT_TRUE(fire.empty());
}

TEST_F(SkillVfx, BurstLightLivesForItsDurationThenGoes)
{
    SkillPhaseLight& light = phaseOf(kClusterShot, SkillVfxPhase::Impact).light;
    light.enabled = true;
    light.color = {1, 0.5f, 0};
    light.intensity = 7;
    light.range = 4;

    // No duration: no light, even though it is enabled.
    state.pendingSkillPhaseRequests.push_back({kClusterShot, static_cast<uint8_t>(SkillVfxPhase::Impact), {}});
    update(0.125f);
    EXPECT_TRUE(lights().empty());
    EXPECT_TRUE(director.burstLights.empty());

    light.burstDurationSeconds = 0.3f;
    state.pendingSkillPhaseRequests.push_back({kClusterShot, static_cast<uint8_t>(SkillVfxPhase::Impact), {3, 1, 2}});
    // The creating update already counts against the duration: 0.3 - 0.125 leaves 0.175 s.
    update(0.125f);
    ASSERT_EQ(lights().size(), 1u);
    const uint32_t entity = lights().front();
    const ecs::Light& made = registry.getComponent<ecs::Light>(entity);
    EXPECT_EQ(made.type, 1u);
    EXPECT_EQ(made.color, (core::Vec3{1, 0.5f, 0}));
    EXPECT_FLOAT_EQ(made.intensity, 7.0f);
    EXPECT_FLOAT_EQ(made.range, 4.0f);
    expectVecNear(registry.getComponent<ecs::Transform>(entity).position, {3, 1, 2}, 0.0f);

    update(0.125f); // 0.05 s left
    EXPECT_TRUE(registry.isAlive(entity));
    // 0.05 - 0.125 goes below zero, so this update destroys the light and drops its record.
    update(0.125f);
    EXPECT_FALSE(registry.isAlive(entity));
    EXPECT_TRUE(director.burstLights.empty());
}

TEST_F(SkillVfx, ExpiringBurstLightsAreAllRemovedIncludingTheOneMovedIntoTheHole)
{
    SkillPhaseLight& light = phaseOf(kClusterShot, SkillVfxPhase::Release).light;
    light.enabled = true;
    light.burstDurationSeconds = 0.1f;
    for (int i = 0; i < 3; ++i) {
        state.pendingSkillPhaseRequests.push_back({kClusterShot, static_cast<uint8_t>(SkillVfxPhase::Release), {}});
    }
    // dt 0 creates the three lights without ageing them. A single 0.2 s step then expires all
    // three at once, so removal must not skip an entry moved into a freed slot.
    update(0.0f);
    EXPECT_EQ(lights().size(), 3u);
    update(0.2f);
    EXPECT_TRUE(lights().empty());
    EXPECT_TRUE(director.burstLights.empty());
}

TEST_F(SkillVfx, WindupLightFollowsTheNockedArrowAndGoesWhenTheWindupEnds)
{
    // The player stands at height 0.4; the fallbacks below place the windup 1.2 higher, at 1.6.
    state.playerEntity = spawnAt({10, 0.4f, 10});
    state.arrowEntity = registry.createEntity();
    ecs::MeshRenderer held;
    core::Mat4 hand = core::Mat4::identity();
    // Elements 12 to 14 hold the translation, so the held arrow's first instance sits at {5, 6,
    // 7}.
    hand.m[12] = 5;
    hand.m[13] = 6;
    hand.m[14] = 7;
    held.instanceTransforms.push_back(hand);
    registry.addComponent(state.arrowEntity, held);
    // A pending cast with a skill id is what the director treats as a windup in progress.
    state.castPending = 1;
    state.pendingSkillId = kNormalShot;

    update();
    ASSERT_EQ(lights().size(), 1u);
    const uint32_t casterLight = lights().front();
    EXPECT_EQ(director.casterLight.entity, casterLight);
    expectVecNear(registry.getComponent<ecs::Transform>(casterLight).position, {5, 6, 7}, 0.0f);
    EXPECT_EQ(registry.getComponent<ecs::Light>(casterLight).color, combat::kNormalShootGlowColor);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Light>(casterLight).intensity, 2.0f);
    EXPECT_FLOAT_EQ(registry.getComponent<ecs::Light>(casterLight).range, 3.0f);
    ASSERT_EQ(glow.size(), 1u);
    expectVecNear(glow.front().position, {5, 6, 7}, 0.0f);

    // Moving the instance should move the existing light, not create a new one.
    registry.getComponent<ecs::MeshRenderer>(state.arrowEntity).instanceTransforms.front().m[12] = 8;
    update();
    ASSERT_EQ(lights().size(), 1u);
    EXPECT_EQ(lights().front(), casterLight); // moved, not recreated
    expectVecNear(registry.getComponent<ecs::Transform>(casterLight).position, {8, 6, 7}, 0.0f);

    // Ending the cast destroys the light and resets the stored entity to 0.
    state.castPending = 0;
    update();
    EXPECT_TRUE(lights().empty());
    EXPECT_EQ(director.casterLight.entity, 0u);
}

struct CasterPointCase {
    const char* name;
    bool player;
    bool heldArrowWithInstance;
    bool heldArrowWithoutInstance;
    core::Vec3 expected;
};

TEST_F(SkillVfx, WindupIsEmittedAtTheNockedArrowElseAboveThePlayerElseTheOrigin)
{
    // The order of preference is the held arrow's first instance, then the player's position
    // raised to 1.6, then kWorldOrigin. An arrow entity whose renderer has no instances counts as
    // no arrow.
    const CasterPointCase cases[] = {
        {"nocked arrow drawn", true, true, false, {5, 6, 7}},
        {"arrow hidden: player plus the bow's spawn offset", true, false, true, {10, 1.6f, 10}},
        {"no arrow entity", true, false, false, {10, 1.6f, 10}},
        {"no player", false, false, false, SkillVfxDirector::kWorldOrigin},
    };
    for (const CasterPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        glow.clear();
        // Each case spawns its own player; 0 means none.
        state.playerEntity = c.player ? spawnAt({10, 0.4f, 10}) : 0;
        state.arrowEntity = 0;
        if (c.heldArrowWithInstance || c.heldArrowWithoutInstance) {
            state.arrowEntity = registry.createEntity();
            ecs::MeshRenderer held;
            if (c.heldArrowWithInstance) {
                core::Mat4 hand = core::Mat4::identity();
                hand.m[12] = 5;
                hand.m[13] = 6;
                hand.m[14] = 7;
                held.instanceTransforms.push_back(hand);
            }
            registry.addComponent(state.arrowEntity, held);
        }
        state.castPending = 1;
        state.pendingSkillId = kNormalShot;
        update();
        ASSERT_EQ(glow.size(), 1u);
        expectVecNear(glow.front().position, c.expected);
        ASSERT_NE(director.casterLight.entity, 0u);
        expectVecNear(registry.getComponent<ecs::Transform>(director.casterLight.entity).position, c.expected);
    }
}

TEST_F(SkillVfx, CasterLightDestroyedElsewhereIsRecreated)
{
    state.castPending = 1;
    state.pendingSkillId = kNormalShot;
    update();
    const uint32_t first = director.casterLight.entity;
    ASSERT_NE(first, 0u);
    registry.destroyEntity(first); // a town travel clears the scene
    // Capture starts after the first update, so only the recreating update's output is checked.
    LogCapture log;
    update();
    EXPECT_NE(director.casterLight.entity, first);
    EXPECT_EQ(lights().size(), 1u);
    EXPECT_FALSE(log.hasError("stale handle"));
}

TEST_F(SkillVfx, PhaseRequestWithUnknownPhaseIsDroppedSilently)
{
    LogCapture log;
    // Phase 9 lies outside the enum. It is discarded, while the valid request behind it still
    // emits its 50 sparks.
    state.pendingSkillPhaseRequests.push_back({kClusterShot, 9, {}});
    state.pendingSkillPhaseRequests.push_back({kClusterShot, static_cast<uint8_t>(SkillVfxPhase::Impact), {}});
    update();
    EXPECT_EQ(log.all(), "");
    EXPECT_EQ(fire.size(), 50u);
    EXPECT_TRUE(state.pendingSkillPhaseRequests.empty());
}

// A skill's own provider takes its phases; a skill without one is played by the director's own
// profile-driven fallback, which a default-built director already holds.
TEST_F(SkillVfx, SkillsWithoutAProviderUseTheDirectorsOwnFallback)
{
    // Records each request's position, so the test can see which requests reached this provider.
    struct CountingProvider final : combat::ISkillVfxProvider {
        explicit CountingProvider(std::vector<core::Vec3>& positions) : positions(positions) {}
        void emitPhase(const combat::SkillPhaseVfxRequest& request, combat::ISkillVfxEmitter&) override
        {
            positions.push_back(request.position);
        }
        std::vector<core::Vec3>& positions;
    };
    std::vector<core::Vec3> counted;
    combat::SkillDefinition counting;
    // The id is set directly rather than hashed from the key.
    counting.id = combat::SkillId{777};
    counting.key = "test.counting";
    ASSERT_TRUE(skills.registerSkill(counting, nullptr, std::make_unique<CountingProvider>(counted)));

    // Default-constructed with no setup, so it must already hold the fallback.
    SkillVfxDirector fresh;
    // Id 12345 is registered nowhere, so its request goes to the fallback.
    state.pendingSkillPhaseRequests.push_back({combat::SkillId{12345}, static_cast<uint8_t>(SkillVfxPhase::Impact),
                                               {2, 1, 3}});
    state.pendingSkillPhaseRequests.push_back({combat::SkillId{777}, static_cast<uint8_t>(SkillVfxPhase::Impact),
                                               {5, 1, 5}});
    fresh.update(registry, state, skills, pools, 1.0f / 60.0f);
    ASSERT_EQ(counted.size(), 1u) << "only the registered skill reaches its own provider";
    EXPECT_EQ(counted[0], (core::Vec3{5, 1, 5}));
    ASSERT_EQ(fire.size(), 50u) << "the unregistered skill's impact sparks from the untagged-arrow profile";
    for (const ParticleData& p : fire) {
        expectVecNear(p.position, {2, 1, 3}, 0.0f);
    }
}

TEST_F(SkillVfx, ImpactSparksAgeAndVanishInARealParticlePool)
{
    systems::ParticleSystem firePool;
    // A real particle batch; the test asserts a nonzero owner entity before relying on it.
    firePool.entity = systems::createParticleBatchMeshOwner(registry, &device, nullptr, {1, 0.5f, 0.1f}, true);
    ASSERT_NE(firePool.entity, 0u);
    pools.fire = &firePool.particles;

    state.pendingSkillPhaseRequests.push_back({kClusterShot, static_cast<uint8_t>(SkillVfxPhase::Impact), {0, 1, 0}});
    update();
    ASSERT_EQ(firePool.particles.size(), 50u);
    for (const ParticleData& p : firePool.particles) {
        // Impact sparks are expected to live 0.5 to 1.0 s and to spread horizontally at 2 to 3
        // m/s.
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.0f);
        const float horizontal = std::sqrt(p.velocity.x * p.velocity.x + p.velocity.z * p.velocity.z);
        EXPECT_GE(horizontal, 2.0f - 1e-4f);
        EXPECT_LE(horizontal, 3.0f + 1e-4f);
    }

    // After 0.1 s nothing has expired, since the shortest lifetime is 0.5 s, and one instance
    // transform is drawn per particle.
    firePool.update(registry, 0.1f, {0, 5, 10});
    EXPECT_EQ(firePool.particles.size(), 50u);
    const ecs::MeshRenderer& drawn = registry.getComponent<ecs::MeshRenderer>(firePool.entity);
    EXPECT_EQ(drawn.instanceTransforms.size(), 50u);
    for (const ParticleData& p : firePool.particles) {
        EXPECT_GT(p.position.y, 1.0f); // thrown upwards at 3 to 4 m/s
    }

    // Every spark lives at most 1 s.
    firePool.update(registry, 0.95f, {0, 5, 10});
    // 0.1 + 0.95 = 1.05 s exceeds the longest lifetime of 1.0 s, so the pool is empty.
    EXPECT_TRUE(firePool.particles.empty());
}

} // namespace
} // namespace vendrel::test

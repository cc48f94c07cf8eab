/*
 * Exercises the campfire embers, the campfire proximity flag, the player aura ring with its spark
 * emitter, and the weather-to-wind curve, each against fixed numbers. The fixture seeds the shared
 * effect generator and builds a registry with a player entity and a ring entity. It keeps the fire
 * particles in a plain vector, so every emission can be counted and nothing ages away. All random
 * draws come from that one seeded generator, so a test that predicts positions reseeds it and
 * repeats the same draws in the same order.
 */
#include "game/effects/CampfireEmbers.h"
#include "game/effects/PlayerAuraMotion.h"
#include "game/effects/WindStrength.h"

#include "engine/ecs/Components.h"
#include "engine/systems/EffectRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vendrel::quoravel {
namespace {

using core::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

struct WorldEffectsTest : ::testing::Test {
    WorldEffectsTest()
    {
        // A fixed seed makes the random spark and ember values repeat on every run.
        systems::seedEffectRandom(1337);
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        state = std::make_unique<GameplayState>();
        state->playerEntity = registry.createEntity();
        ecs::Transform player;
        // The player stands at x 10, z -4. Sparks and the ring are checked against those
        // coordinates, but their heights are checked from 0.4, not from the player's 0.9.
        player.position = {10.0f, 0.9f, -4.0f};
        registry.addComponent(state->playerEntity, player);
        aura.ringEntity = registry.createEntity();
        registry.addComponent(aura.ringEntity, ecs::Transform{});
    }

    ecs::Transform& ring() { return registry.getComponent<ecs::Transform>(aura.ringEntity); }

    // Sparks emitted over `frames` frames: the pool has no draw entity, so nothing ages away.
    size_t sparksAfter(int frames, float dt = kFrame)
    {
        for (int i = 0; i < frames; ++i) {
            updatePlayerAuraMotion(registry, aura, *state, dt, {});
        }
        return aura.sparks.particles.size();
    }

    ecs::Registry registry;
    std::unique_ptr<GameplayState> state;
    systems::PlayerAuraSystem aura;
    std::vector<systems::ParticleData> fire;
    // This campfire position is passed to the ember and proximity functions; the fuel and the
    // ember timer live in the gameplay state.
    const Vec3 campfire{19.54f, 0.4f, 28.23f};
};

TEST_F(WorldEffectsTest, EmbersBurstTwiceWhenTheTimerRunsOutAndRestartItAtSevenHundredths)
{
    // The burst points take two percent draws each from the effect generator, in order.
    systems::seedEffectRandom(77);
    Vec3 expected[2];
    for (Vec3& point : expected) {
        const float u1 = systems::effectRandPercent();
        const float u2 = systems::effectRandPercent();
        point = campfire + Vec3{(u1 - 0.5f) * 0.5f, 2.0f, (u2 - 0.5f) * 0.5f};
    }
    // Reseeding to the same value makes updateCampfireEmbers take exactly the draws just used to
    // build expected.
    systems::seedEffectRandom(77);

    state->emberTimer = 0.01f;
    updateCampfireEmbers(*state, fire, campfire, 0.02f);
    EXPECT_FLOAT_EQ(state->emberTimer, 0.07f);
    ASSERT_EQ(fire.size(), 10u); // two bursts of five flames
    // All five flames of a burst share one point, so entry i matches expected[i / 5]: entries 0–4
    // come from the first burst and entries 5–9 from the second.
    for (size_t i = 0; i < fire.size(); ++i) {
        EXPECT_EQ(fire[i].position, expected[i / 5]) << i;
    }

    const size_t afterBurst = fire.size();
    // A 0.05 s step takes the timer from 0.07 to 0.02 without running it out, so no flames are
    // added.
    updateCampfireEmbers(*state, fire, campfire, 0.05f);
    EXPECT_FLOAT_EQ(state->emberTimer, 0.02f);
    EXPECT_EQ(fire.size(), afterBurst);
}

TEST_F(WorldEffectsTest, NoFuelNoEmbersAndTheTimerWaits)
{
    state->campfireFuel = 0.0f;
    // Without fuel the timer is not counted down, so ten 0.02 s steps leave it at exactly 0.03.
    state->emberTimer = 0.03f;
    for (int i = 0; i < 10; ++i) {
        updateCampfireEmbers(*state, fire, campfire, 0.02f);
    }
    EXPECT_TRUE(fire.empty());
    EXPECT_EQ(state->emberTimer, 0.03f);

    state->campfireFuel = 40.0f; // relit: bursts as soon as the old time runs out
    // The first step after relighting takes the timer from 0.03 to 0.01, which is still positive,
    // so there is no burst yet; the second step runs it out.
    updateCampfireEmbers(*state, fire, campfire, 0.02f);
    EXPECT_TRUE(fire.empty());
    updateCampfireEmbers(*state, fire, campfire, 0.02f);
    EXPECT_FALSE(fire.empty());
}

TEST_F(WorldEffectsTest, FullFirePoolTakesNoEmbers)
{
    // A pool already at kMaxParticles receives no flames and does not grow past the cap.
    fire.resize(systems::kMaxParticles);
    updateCampfireEmbers(*state, fire, campfire, 0.02f);
    EXPECT_EQ(fire.size(), systems::kMaxParticles);
}

TEST_F(WorldEffectsTest, NearCampfireBelowOneAndAHalfMetresWithFuel)
{
    struct Case {
        float distance;
        float fuel;
        uint8_t near;
    };
    // Each case is distance, fuel and expected flag. 1.49 m is near and 1.5 m is not, so the bound
    // is strict. Zero fuel clears the flag even at 0.2 m, while a small positive fuel such as 0.5
    // keeps it set.
    const Case cases[] = {{1.49f, 100.0f, 1}, {1.5f, 100.0f, 0}, {0.2f, 0.0f, 0}, {0.0f, 0.5f, 1}, {30.0f, 100.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " m, fuel " << c.fuel);
        state->campfireFuel = c.fuel;
        // Starting from the opposite value shows that updateNearCampfire wrote the flag rather
        // than leaving it alone.
        state->nearCampfire = 1 - c.near;
        // Measured in three dimensions: part of the distance is height.
        const float dy = c.distance * 0.6f;
        // 0.6 and 0.8 form a 3-4-5 triangle, so the offset has length c.distance.
        const float dx = c.distance * 0.8f;
        registry.getComponent<ecs::Transform>(state->playerEntity).position = campfire + Vec3{dx, dy, 0.0f};
        updateNearCampfire(registry, *state, campfire);
        EXPECT_EQ(state->nearCampfire, c.near);
    }

    // With the player's Transform gone, the flag keeps its old value, even though zero fuel would
    // otherwise clear it.
    registry.destroyEntity(state->playerEntity);
    state->nearCampfire = 1;
    state->campfireFuel = 0.0f;
    updateNearCampfire(registry, *state, campfire);
    EXPECT_EQ(state->nearCampfire, 1) << "kept while the player has no Transform";
}

TEST_F(WorldEffectsTest, AuraEmitsAboutTwelveSparksPerIntervalFasterDuringTheTravelFade)
{
    struct Case {
        const char* name;
        uint8_t travelActive;
        float travelSeconds;
        float factor;
    };
    const Case cases[] = {{"at rest", 0, 0.0f, 1.0f},
                          {"travel fade", 1, 0.3f, 4.0f},
                          {"travel after the fade", 1, 0.6f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aura.sparks.particles.clear();
        aura.sparkAccumulator = 0.0f;
        state->travelActive = c.travelActive;
        state->travelSeconds = c.travelSeconds;
        // 60 frames: 1 s of emission (times the factor) at 12.105133 sparks per 0.163381 s.
        const float expected = c.factor * 1.0f / 0.163381f * 12.105133f;
        const size_t sparks = sparksAfter(60);
        // At rest this comes to about 74 sparks (12.105133 / 0.163381). The rate is four times
        // higher while travelSeconds 0.3 is inside the fade, and the tolerance grows with the
        // factor.
        EXPECT_NEAR(static_cast<float>(sparks), expected, 13.0f * c.factor);
    }
}

TEST_F(WorldEffectsTest, SparkFractionGivesZeroOrOneSparkPerInterval)
{
    // Half a spark per interval, with one interval of time per call. Both outcomes must occur more
    // than 50 times in 200 calls, so neither may be fixed.
    state->auraGlowTuning.particlesPerFrame = 0.5f;
    int perInterval[2] = {0, 0};
    for (int i = 0; i < 200; ++i) {
        const size_t before = aura.sparks.particles.size();
        updatePlayerAuraMotion(registry, aura, *state, state->auraSparkSpawnInterval, {});
        const size_t emitted = aura.sparks.particles.size() - before;
        ASSERT_LE(emitted, 1u);
        ++perInterval[emitted];
    }
    EXPECT_GT(perInterval[0], 50);
    EXPECT_GT(perInterval[1], 50);
}

TEST_F(WorldEffectsTest, SparksRiseFromTheRingAroundThePlayerAndFall)
{
    sparksAfter(30);
    ASSERT_FALSE(aura.sparks.particles.empty());
    const ParticleGlowTuning& t = state->auraGlowTuning;
    // Sparks start on a circle of this radius around the player's x and z; the radius is the
    // scatter radius plus the spawn radius.
    const float rho = t.scatterRadius + state->auraSparkSpawnRadius;
    for (const systems::ParticleData& spark : aura.sparks.particles) {
        EXPECT_NEAR(std::hypot(spark.position.x - 10.0f, spark.position.z + 4.0f), rho, 1e-4f);
        EXPECT_GE(spark.position.y, 0.4f);
        EXPECT_LT(spark.position.y, 0.4f + state->auraSparkHeightVariance);
        // Sparks start with no vertical speed and a gravityScale of 1, so from their spawn height
        // they only fall.
        EXPECT_EQ(spark.velocity.y, 0.0f);
        EXPECT_LE(std::hypot(spark.velocity.x, spark.velocity.z), t.driftSpeedMax + 1e-4f);
        EXPECT_GE(spark.lifetime, t.lifetimeMin);
        EXPECT_LE(spark.lifetime, t.lifetimeMin + t.lifetimeSpan);
        EXPECT_EQ(spark.startScale, t.startScale);
        EXPECT_EQ(spark.endScale, t.endScale);
        EXPECT_EQ(spark.gravityScale, 1.0f);
        EXPECT_EQ(spark.age, 0.0f);
    }
}

TEST_F(WorldEffectsTest, RingFollowsThePlayerOnTheGroundSpinsAndPulses)
{
    updatePlayerAuraMotion(registry, aura, *state, 0.5f, {});
    // After 0.5 s the ring sits at the player's x and z at height 0.4 + 0.148638. At a spin rate
    // of 0.8 per second it has turned 0.4.
    EXPECT_EQ(ring().position, (Vec3{10.0f, 0.4f + 0.148638f, -4.0f}));
    EXPECT_FLOAT_EQ(ring().rotation.y, 0.8f * 0.5f);
    // The horizontal scale pulses with sin(time · 2.2) at amplitude 0.06 around the ratio 5.471105
    // / 5.4, while the y scale stays 1.
    const float s = (1.0f + std::sin(0.5f * 2.2f) * 0.06f) * 5.471105f / 5.4f;
    EXPECT_FLOAT_EQ(ring().scale.x, s);
    EXPECT_EQ(ring().scale.y, 1.0f);
    EXPECT_FLOAT_EQ(ring().scale.z, s);

    // With the pulse amplitude at zero, the scale is exactly the ratio. travelActive with
    // travelSeconds 0.1 makes the ring spin six times faster: 0.4 + 6 · 0.8 · 0.25 = 1.6.
    state->auraRingPulseAmplitude = 0.0f;
    state->travelActive = 1;
    state->travelSeconds = 0.1f;
    updatePlayerAuraMotion(registry, aura, *state, 0.25f, {});
    EXPECT_FLOAT_EQ(ring().rotation.y, 0.8f * 0.5f + 6.0f * 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(ring().scale.x * 5.4f, 5.471105f);
}

TEST_F(WorldEffectsTest, WithoutPlayerNothingMovesAndWithoutRingSparksStillCome)
{
    // With no player there are no sparks, the ring stays where it was set, and the accumulator
    // gains no time.
    registry.destroyEntity(state->playerEntity);
    ring().position = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(sparksAfter(30), 0u);
    EXPECT_EQ(ring().position, (Vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(aura.sparkAccumulator, 0.0f);

    state->playerEntity = registry.createEntity();
    registry.addComponent(state->playerEntity, ecs::Transform{});
    // With the ring gone, sparks are still emitted around the new player, but spinAngle does not
    // advance.
    registry.destroyEntity(aura.ringEntity);
    EXPECT_GT(sparksAfter(30), 0u);
    EXPECT_EQ(aura.spinAngle, 0.0f);
}

TEST_F(WorldEffectsTest, FullSparkPoolDrainsTheAccumulatorWithoutABacklog)
{
    // With the pool at the cap, no spark can be added for 120 frames. The accumulator must still
    // stay under one interval, so time is not saved up while the pool is full.
    aura.sparks.particles.resize(systems::kMaxParticles);
    sparksAfter(120);
    EXPECT_EQ(aura.sparks.particles.size(), systems::kMaxParticles);
    EXPECT_LT(aura.sparkAccumulator, state->auraSparkSpawnInterval);
}

TEST_F(WorldEffectsTest, NonPositiveSpawnIntervalEmitsNothingAndOwesNothing)
{
    constexpr float kTiny = 1e-12f;
    // Zero, negative and NaN intervals all emit nothing and clear the 0.3 s left in the
    // accumulator.
    for (const float interval : {0.0f, -0.5f, std::nanf("")}) {
        SCOPED_TRACE(interval);
        state->auraSparkSpawnInterval = interval;
        aura.sparkAccumulator = 0.3f;
        EXPECT_EQ(sparksAfter(10), 0u);
        EXPECT_EQ(aura.sparkAccumulator, 0.0f);
    }
    // An interval too small to count down still ends the frame.
    state->auraSparkSpawnInterval = kTiny;
    state->auraGlowTuning.particlesPerFrame = 0.0f;
    // Counting 1.0 down in steps of 1e-12 would take about 10^12 steps; the check only requires
    // that the single frame ends and the accumulator has dropped.
    aura.sparkAccumulator = 1.0f;
    sparksAfter(1);
    EXPECT_LT(aura.sparkAccumulator, 1.0f);
}

TEST(WindStrengthTest, FromClearSkyToStorm)
{
    struct Case {
        float intensity;
        float strength;
    };
    // w belongs to the 0.5 intensity case: 0.1 · (7.75 / 1.5)² ≈ 2.67, which gives 0.5 · w / (w +
    // 1) ≈ 0.364.
    const float w = 0.1f * (7.75f / 1.5f) * (7.75f / 1.5f);
    const Case cases[] = {{0.0f, 0.0454545f}, {1.0f, 0.448513f}, {0.5f, 0.5f * w / (w + 1.0f)}};
    for (const Case& c : cases) {
        EXPECT_NEAR(windStrengthForWeather(c.intensity), c.strength, 1e-6f) << c.intensity;
    }
    // Intensities far past 1 are accepted, and the strength still stays under 0.5.
    EXPECT_LT(windStrengthForWeather(100.0f), 0.5f);
}

} // namespace
} // namespace vendrel::quoravel

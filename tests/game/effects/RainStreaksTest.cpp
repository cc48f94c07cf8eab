/*
 * Tests the rain effect. It checks how many streaks show at a given weather intensity and how
 * updateRainStreaks moves the visible streaks along a fixed fall velocity and turns them toward
 * the centre. It also checks that landings become splashes inside or outside the town plus droplet
 * particles, and that streaks which stray from the ring around the centre are placed again. The
 * fixture seeds the effect generator, builds a RainSystem, two splash systems and a droplet
 * particle system on one material, and bundles them in RainStreakTargets so step can drive all of
 * them at once. The streak mesh and RainSystem initialisation are checked directly on the effect
 * fixture.
 */
#include "engine/systems/EffectRandom.h"
#include "game/effects/EnvironmentSystem.h"
#include "engine/systems/ParticleSystem.h"
#include "engine/systems/RainSplashSystem.h"
#include "game/effects/RainSystem.h"
#include "game/state/GameConfigColors.h"

#include "tests/engine/systems/EffectTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using vendrel::core::Mat4;
using vendrel::core::Vec3;
using vendrel::quoravel::EnvironmentState;
using vendrel::test::EffectFixture;
using vendrel::test::expectVec3Near;
using namespace vendrel::systems;

constexpr const Vec3& kRainTint = vendrel::quoravel::config::kRainTintColor;

struct RainStreaksTest : EffectFixture {
    RainStreaksTest()
    {
        // Seeded so the random placements and droplets of each update repeat from run to run.
        seedEffectRandom(1337);
        const auto material = std::make_shared<vendrel::rhi::Material>();
        rain.init(registry, &device, material);
        outside.init(registry, &device, material, kRainTint);
        inside.init(registry, &device, material, kRainTint);
        // The droplets only need a mesh owner entity in the rain tint.
        droplets.entity = createParticleBatchMeshOwner(registry, &device, material, kRainTint, true);
        // Full intensity, so every streak is visible in the landing tests.
        storm.weatherIntensity = 1.0f;
    }

    const std::vector<Mat4>& streakInstances() { return rendererOf(rain.entity).instanceTransforms; }

    // The same half extent is used for both town axes; a value of 20 makes the town reach ±20 m.
    void step(const EnvironmentState& state, const Vec3& centre, float dt, float halfExtent = 50.0f)
    {
        updateRainStreaks(targets, state, centre, halfExtent, halfExtent, dt);
    }

    RainSystem rain;
    RainSplashSystem outside;
    RainSplashSystem inside;
    ParticleSystem droplets;
    RainStreakTargets targets{registry, rain, outside, inside, droplets};
    EnvironmentState storm;
};

// Distance in the ground plane, ignoring height.
float horizontalDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(RainStreakCountTest, RampsFromOneThirdToThreeQuarters)
{
    struct Case {
        float intensity;
        uint32_t visible;
    };
    // The counts fit a linear ramp from 0 at 0.33 to 400 at 0.75, truncated. For example 0.4 gives
    // 0.07/0.42 of 400, about 66.7, so 66, and 0.54 gives exactly half, 200.
    const Case cases[] = {{0.0f, 0}, {0.33f, 0}, {0.4f, 66}, {0.54f, 200}, {0.75f, 400}, {1.0f, 400}};
    for (const Case& c : cases) {
        EXPECT_EQ(visibleRainStreakCount(c.intensity, 400), c.visible) << c.intensity;
    }
    // Weather at or below 0.2 gives no rain level, and 0.9 gives the full level.
    EXPECT_EQ(rainLevelForWeather(0.2f), 0.0f);
    EXPECT_EQ(rainLevelForWeather(0.9f), 1.0f);
}

TEST_F(RainStreaksTest, ClearWeatherLeavesStreaksStillAndUndrawn)
{
    const std::vector<Vec3> before = rain.streakOffsets;
    EnvironmentState clear; // the default start: weather 0
    for (int i = 0; i < 30; ++i) {
        step(clear, {}, 1.0f / 60.0f);
    }
    EXPECT_TRUE(streakInstances().empty());
    // In clear weather no streak moved.
    EXPECT_EQ(rain.streakOffsets, before);
    EXPECT_TRUE(droplets.particles.empty());
}

TEST_F(RainStreaksTest, OnlyTheVisibleStreaksMoveAndEachFacesTheCentre)
{
    const std::vector<Vec3> before = rain.streakOffsets;
    EnvironmentState drizzle;
    drizzle.weatherIntensity = 0.54f; // half of the streaks
    const Vec3 centre{0.0f, 1.0f, 0.0f};
    const float dt = 0.001f;
    step(drizzle, centre, dt);
    // Only the first 200 of the 400 streaks are drawn and moved; the rest keep their offsets.
    ASSERT_EQ(streakInstances().size(), 200u);
    // The fall velocity is (4, -18, 1.5) m/s, and each instance's y axis is its unit direction.
    const Vec3 fall = Vec3{4.0f, -18.0f, 1.5f}.normalize();
    for (size_t i = 0; i < 400; ++i) {
        if (i >= 200) {
            EXPECT_EQ(rain.streakOffsets[i], before[i]) << i;
            continue;
        }
        // Each visible streak moves by velocity × dt.
        const Vec3 moved = before[i] + Vec3{4.0f, -18.0f, 1.5f} * dt;
        expectVec3Near(rain.streakOffsets[i], moved, 1e-4f);
        const Mat4& m = streakInstances()[i];
        const Vec3 x{m.m[0], m.m[1], m.m[2]};
        const Vec3 y{m.m[4], m.m[5], m.m[6]};
        const Vec3 z{m.m[8], m.m[9], m.m[10]};
        expectVec3Near(y, fall);
        EXPECT_NEAR(x.length(), 1.0f, 1e-4f);
        // The x axis is a unit vector at right angles to both the fall direction and the direction
        // to the centre, so the quad turns to face the centre.
        EXPECT_NEAR(vendrel::core::dot(x, centre - moved), 0.0f, 1e-3f);
        EXPECT_NEAR(vendrel::core::dot(x, y), 0.0f, 1e-5f);
        // z completes the basis as cross(x, fall), and the translation is the moved position.
        expectVec3Near(z, vendrel::core::cross(x, fall), 1e-5f);
        expectVec3Near({m.m[12], m.m[13], m.m[14]}, moved, 1e-4f);
        EXPECT_EQ(m.m[15], 1.0f);
    }
}

TEST_F(RainStreaksTest, LandingSplashesInsideOrOutsideTheTownAndReplacesTheStreak)
{
    const float dt = 0.0625f; // binary-exact, so the edge case lands exactly on the edge
    struct Case {
        const char* name;
        Vec3 start;
        bool outsideTown;
    };
    // The town rectangle reaches 20 m from the origin on both axes; a landing on its edge is inside.
    const float edgeStart = 20.0f - 4.0f * dt;
    const Case cases[] = {
        {"inside", {5.0f, 0.41f, 5.0f}, false},
        {"on the x edge", {edgeStart, 0.41f, 0.0f}, false},
        {"past the x edge", {edgeStart + 0.01f, 0.41f, 0.0f}, true},
        {"past the z edge", {0.0f, 0.41f, 21.0f}, true},
    };
    // Each start at y 0.41 falls 18 × 0.0625 = 1.125 m in one step, which carries it below the 0.4
    // m splash height.
    const Vec3 centre{2.0f, 1.0f, -3.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rain.streakOffsets.assign(1, c.start);
        inside.splashes.clear();
        outside.splashes.clear();
        droplets.particles.clear();
        const Vec3 landing = c.start + Vec3{4.0f, -18.0f, 1.5f} * dt;
        step(storm, centre, dt, 20.0f);

        RainSplashSystem& hit = c.outsideTown ? outside : inside;
        RainSplashSystem& missed = c.outsideTown ? inside : outside;
        ASSERT_EQ(hit.splashes.size(), 1u);
        EXPECT_TRUE(missed.splashes.empty());
        // The splash sits at the landing's x and z but at a fixed height of 0.4, not where the
        // streak ended.
        expectVec3Near(hit.splashes[0].position, {landing.x, 0.4f, landing.z});
        EXPECT_EQ(hit.splashes[0].age, 0.0f);
        EXPECT_EQ(hit.splashes[0].lifetime, 0.4f);

        // Each landing throws four droplets with randomised outward speed, upward speed and
        // lifetime within the checked ranges.
        ASSERT_EQ(droplets.particles.size(), 4u);
        for (const ParticleData& d : droplets.particles) {
            expectVec3Near(d.position, {landing.x, 0.4f, landing.z});
            const float speed = std::hypot(d.velocity.x, d.velocity.z);
            EXPECT_GE(speed, 0.6f - 1e-4f);
            EXPECT_LE(speed, 1.2f);
            EXPECT_GE(d.velocity.y, 1.4f);
            EXPECT_LE(d.velocity.y, 2.2f);
            EXPECT_GE(d.lifetime, 0.18f);
            EXPECT_LE(d.lifetime, 0.3f);
            EXPECT_EQ(d.startScale, 0.05f);
            EXPECT_EQ(d.endScale, 0.01f);
            EXPECT_EQ(d.gravityScale, 1.0f);
        }

        // The landed streak is placed again 3 to 45 m from the centre and 5 to 35 m above it, and
        // is drawn there.
        const Vec3 placed = rain.streakOffsets[0];
        EXPECT_GE(horizontalDistance(placed, centre), 3.0f - 1e-3f);
        EXPECT_LE(horizontalDistance(placed, centre), 45.0f + 1e-3f);
        EXPECT_GE(placed.y, centre.y + 5.0f);
        EXPECT_LE(placed.y, centre.y + 35.0f);
        ASSERT_EQ(streakInstances().size(), 1u);
        expectVec3Near({streakInstances()[0].m[12], streakInstances()[0].m[13], streakInstances()[0].m[14]}, placed);
    }
}

TEST_F(RainStreaksTest, FullPoolsTakeNoMoreSplashes)
{
    rain.streakOffsets.assign(1, Vec3{1.0f, 0.41f, 1.0f});
    // At 10000 droplets and 200 splashes both pools are full, so a landing adds nothing to either.
    droplets.particles.resize(10000);
    inside.splashes.resize(200);
    step(storm, {}, 0.01f);
    EXPECT_EQ(droplets.particles.size(), 10000u);
    EXPECT_EQ(inside.splashes.size(), 200u);

    rain.streakOffsets.assign(1, Vec3{1.0f, 0.41f, 1.0f});
    // One splash and two droplets short of the caps: the landing fills the splash pool and adds
    // only two of its four droplets.
    droplets.particles.resize(9998);
    inside.splashes.resize(199);
    step(storm, {}, 0.01f);
    EXPECT_EQ(droplets.particles.size(), 10000u);
    EXPECT_EQ(inside.splashes.size(), 200u);
}

TEST_F(RainStreaksTest, StreaksTooFarOrTooCloseAreReplacedAroundTheCentre)
{
    const Vec3 centre{100.0f, 2.0f, 100.0f};
    struct Case {
        const char* name;
        Vec3 start;
        bool replaced;
    };
    const Case cases[] = {
        {"far outside the radius", {0.0f, 20.0f, 0.0f}, true},
        {"inside the inner ring", {101.0f, 3.0f, 100.0f}, true},
        {"in the ring", {120.0f, 20.0f, 100.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rain.streakOffsets.assign(1, c.start);
        // With dt 0 nothing falls, so only the distance check acts.
        step(storm, centre, 0.0f);
        if (c.replaced) {
            const float d = horizontalDistance(rain.streakOffsets[0], centre);
            EXPECT_GE(d, 3.0f - 1e-3f);
            EXPECT_LE(d, 45.0f + 1e-3f);
        } else {
            EXPECT_EQ(rain.streakOffsets[0], c.start);
        }
    }
}

TEST_F(RainStreaksTest, ReseedScattersEveryStreakAroundTheCentreOnce)
{
    const Vec3 centre{-60.0f, 0.4f, 30.0f};
    // A reseed happens even in clear weather.
    rain.reseedRequested = true;
    EnvironmentState clear;
    step(clear, centre, 0.0f);
    // The flag is cleared, so the scatter runs only once per request.
    EXPECT_FALSE(rain.reseedRequested);
    ASSERT_EQ(rain.streakOffsets.size(), kRainStreakCount);
    for (const Vec3& streak : rain.streakOffsets) {
        const float d = horizontalDistance(streak, centre);
        EXPECT_GE(d, 3.0f - 1e-3f);
        EXPECT_LE(d, 45.0f + 1e-3f);
        EXPECT_GE(streak.y, centre.y + 5.0f);
        EXPECT_LE(streak.y, centre.y + 35.0f);
    }
}

TEST(RainStreakMeshTest, ThinUprightQuadInTheRainTint)
{
    const vendrel::core::MeshData streak = buildRainStreakMesh();
    // A quad 0.09 m wide and 1.3 m tall in the xy plane, drawn as triangles 0-1-2 and 0-2-3, with
    // v = 1 at the bottom edge.
    const Vec3 corners[4] = {{-0.045f, -0.65f, 0}, {0.045f, -0.65f, 0}, {0.045f, 0.65f, 0}, {-0.045f, 0.65f, 0}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(streak.vertices.size, 4u);
    ASSERT_EQ(streak.indices.size, 6u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(streak.vertices.data[i].position, corners[i]);
        EXPECT_EQ(streak.vertices.data[i].uv.x, uvs[i][0]);
        EXPECT_EQ(streak.vertices.data[i].uv.y, uvs[i][1]);
        EXPECT_EQ(streak.vertices.data[i].normal, (Vec3{0, 0, 1}));
        EXPECT_EQ(streak.vertices.data[i].tangent, (Vec3{1, 0, 0}));
        EXPECT_EQ(streak.vertices.data[i].color, kRainTint);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(streak.indices.data[i], indices[i]);
    }
    EXPECT_EQ(kRainTint, (Vec3{0.75f, 0.85f, 0.95f}));
}

TEST_F(EffectFixture, RainInitScattersExactly400StreaksFromTheSeed)
{
    auto material = std::make_shared<vendrel::rhi::Material>();
    // Whatever the offsets held before, init leaves exactly 400.
    for (size_t previous : {0u, 7u, 400u, 1000u}) {
        RainSystem rain;
        rain.streakOffsets.assign(previous, Vec3{999, 999, 999});
        // init's scatter draws from std::rand, not the effect generator, so it is seeded with
        // srand.
        std::srand(1337);
        rain.init(registry, &device, material);
        ASSERT_EQ(rain.streakOffsets.size(), 400u) << previous;
        // From glibc rand() after srand(1337), three draws per streak divided by RAND_MAX.
        expectVec3Near(rain.streakOffsets[0], {0.72095f, 8.57218f, -8.69309f}, 1e-4f);
        expectVec3Near(rain.streakOffsets[1], {-3.36688f, 26.51766f, 22.22235f}, 1e-4f);
        expectVec3Near(rain.streakOffsets[2], {-8.53834f, 17.55232f, 4.63760f}, 1e-4f);
        expectVec3Near(rain.streakOffsets[399], {-5.54921f, 13.39327f, 16.74165f}, 1e-4f);
        // Every offset lies 3 to 45 m from the origin horizontally and 5 to 35 m up.
        for (const Vec3& offset : rain.streakOffsets) {
            const float ring = std::sqrt(offset.x * offset.x + offset.z * offset.z);
            EXPECT_GE(ring, 3.0f - 1e-4f);
            EXPECT_LE(ring, 45.0f + 1e-4f);
            EXPECT_GE(offset.y, 5.0f);
            EXPECT_LE(offset.y, 35.0f);
        }
    }
}

TEST_F(EffectFixture, RainStreakEntityIsAlphaBlendedRainPass)
{
    auto material = std::make_shared<vendrel::rhi::Material>();
    RainSystem rain;
    EXPECT_EQ(rain.radius, 45.0f);
    EXPECT_FALSE(rain.reseedRequested);
    rain.init(registry, &device, material);
    const vendrel::ecs::MeshRenderer& renderer = rendererOf(rain.entity);
    EXPECT_EQ(renderer.material, material);
    EXPECT_EQ(renderer.blendMode, 1u);
    EXPECT_TRUE(renderer.isRain);
    EXPECT_TRUE(renderer.unlit);
    // Six indices and four uploaded vertices: the streak quad.
    EXPECT_EQ(renderer.indexCount, 6u);
    EXPECT_EQ(uploadedVertices(renderer).size(), 4u);
}

TEST_F(EffectFixture, RainWithoutDeviceLogsAndStillScatters)
{
    vendrel::test::LogCapture log;
    RainSystem rain;
    // With no device, init logs an error yet still scatters all 400 offsets.
    rain.init(registry, nullptr, nullptr);
    EXPECT_TRUE(log.hasError("RainSystem: no device"));
    EXPECT_EQ(rain.streakOffsets.size(), 400u);
}

} // namespace

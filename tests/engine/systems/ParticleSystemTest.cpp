/*
 * Exercises the particle pool: its quad mesh and renderer entity, billboard matrices, and the
 * per-frame ageing, motion, gravity and swap-removal expiry done by update. It also covers the
 * instance list that update rebuilds and caps at 900, and the seeded spawners with their limits.
 * PoolFixture gives each test a pool entity on the recording device, and update takes a camera
 * position to build one billboard matrix per drawn particle. Spawner tests reseed std::rand and
 * compare with values taken from glibc's sequence, so they hold only for that rand.
 */
#include "engine/systems/ParticleSystem.h"

#include "engine/renderer/UniformData.h"
#include "tests/engine/systems/EffectTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

using vendrel::core::Mat4;
using vendrel::core::Vec3;
using vendrel::ecs::MeshRenderer;
using vendrel::test::EffectFixture;
using vendrel::test::expectMatrixNear;
using vendrel::test::expectVec3Near;
using namespace vendrel::systems;

// Start and end scale are both 1 and gravity is off unless passed, so only the fields a test sets
// change over time.
ParticleData particle(float age, float lifetime, Vec3 position = {}, Vec3 velocity = {}, float gravity = 0.0f)
{
    ParticleData p;
    p.position = position;
    p.velocity = velocity;
    p.age = age;
    p.lifetime = lifetime;
    p.startScale = 1.0f;
    p.endScale = 1.0f;
    p.gravityScale = gravity;
    return p;
}

struct PoolFixture : EffectFixture {
    PoolFixture()
    {
        material = std::make_shared<vendrel::rhi::Material>();
        // The pool entity is unlit and coloured 1, 0.4, 0;
        // PoolEntityIsAdditiveQuadWithoutTransform reads both back.
        pool.entity = createParticleBatchMeshOwner(registry, &device, material, {1.0f, 0.4f, 0.0f}, true);
    }
    MeshRenderer& poolRenderer() { return rendererOf(pool.entity); }

    std::shared_ptr<vendrel::rhi::Material> material;
    ParticleSystem pool;
};

TEST(ParticleQuadMesh, UnitQuadFacingPlusZInPoolColour)
{
    const Vec3 color{1.0f, 0.85f, 0.3f};
    const vendrel::core::MeshData mesh = buildParticleQuadMesh(color);
    ASSERT_EQ(mesh.vertices.size, 4u);
    ASSERT_EQ(mesh.indices.size, 6u);
    // Corners run counter-clockwise from bottom-left, and v is 1 at the bottom and 0 at the top.
    const Vec3 corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.vertices.data[i].position, corners[i]);
        EXPECT_EQ(mesh.vertices.data[i].uv.x, uvs[i][0]);
        EXPECT_EQ(mesh.vertices.data[i].uv.y, uvs[i][1]);
        EXPECT_EQ(mesh.vertices.data[i].normal, (Vec3{0, 0, 1}));
        EXPECT_EQ(mesh.vertices.data[i].tangent, (Vec3{1, 0, 0}));
        EXPECT_EQ(mesh.vertices.data[i].color, color);
    }
    // Two triangles, 0-1-2 and 0-2-3, sharing the 0-2 diagonal.
    const uint32_t expected[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.indices.data[i], expected[i]);
    }
}

TEST_F(PoolFixture, PoolEntityIsAdditiveQuadWithoutTransform)
{
    ASSERT_NE(pool.entity, 0u);
    const MeshRenderer& renderer = poolRenderer();
    EXPECT_EQ(renderer.blendMode, 2u);
    EXPECT_TRUE(renderer.unlit);
    EXPECT_EQ(renderer.material, material);
    EXPECT_EQ(renderer.indexCount, 6u);
    ASSERT_TRUE(renderer.uniformBuffer);
    // No Transform: each particle's placement comes only from its instance matrix.
    EXPECT_FALSE(registry.hasComponent<vendrel::ecs::Transform>(pool.entity));
    const auto vertices = uploadedVertices(renderer);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].color, (Vec3{1.0f, 0.4f, 0.0f}));

    // Passing false for the last argument gives a lit renderer.
    const vendrel::ecs::Entity lit = createParticleBatchMeshOwner(registry, &device, material, {1, 1, 1}, false);
    EXPECT_FALSE(rendererOf(lit).unlit);
}

TEST_F(PoolFixture, WithoutMeshRendererStorageNoEntityIsLeft)
{
    vendrel::ecs::Registry bare;
    vendrel::test::LogCapture log;
    // The bare registry has no MeshRenderer storage, so creation fails with 0 and an error, and no
    // entity is left behind.
    EXPECT_EQ(createParticleBatchMeshOwner(bare, &device, material, {1, 1, 1}, true), 0u);
    EXPECT_TRUE(log.hasError("ParticleSystem: "));
}

TEST_F(PoolFixture, NullDeviceStillGivesAPoolThatAges)
{
    vendrel::test::LogCapture log;
    ParticleSystem headless;
    headless.entity = createParticleBatchMeshOwner(registry, nullptr, material, {1, 1, 1}, true);
    EXPECT_TRUE(log.hasError("ParticleSystem: no device"));
    ASSERT_NE(headless.entity, 0u);
    // Without a device the renderer has no vertex buffer, yet update still ages the particles.
    EXPECT_FALSE(rendererOf(headless.entity).vertexBuffer);
    headless.particles.push_back(particle(0.0f, 1.0f));
    headless.update(registry, 0.25f, {0, 0, 5});
    EXPECT_FLOAT_EQ(headless.particles[0].age, 0.25f);
}

TEST(ParticleBillboard, MatchesTranslationYawPitchScaleProduct)
{
    struct Case {
        Vec3 position;
        Vec3 camera;
        float scale;
    };
    // The cases include a camera straight above and straight below (pitch of minus and plus 90
    // degrees), a camera at the particle itself, and a far camera with a tiny scale.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 5}, 1.0f},      {{1, 2, 3}, {-4, 7, 9}, 0.5f},  {{0, 0, 0}, {3, -2, -1}, 2.0f},
        {{5, 5, 5}, {5, 9, 5}, 0.3f},      {{5, 5, 5}, {5, 1, 5}, 0.3f},   {{2, 0, 2}, {2, 0, 2}, 0.7f},
        {{-3, 1, 0}, {10, 1, -10}, 0.05f},
    };
    for (const Case& c : cases) {
        // Yaw turns toward the camera in the xz plane, and pitch tilts by the height difference
        // over the horizontal distance. For d = (0, 0, 5) both are 0, so the matrix is just
        // translation times scale.
        const Vec3 d = c.camera - c.position;
        const float yaw = std::atan2(d.x, d.z);
        const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
        const Mat4 expected = Mat4::translate(c.position) * Mat4::rotateY(yaw) * Mat4::rotateX(pitch) *
                              Mat4::scale({c.scale, c.scale, c.scale});
        expectMatrixNear(particleBillboardMatrix(c.position, c.camera, c.scale), expected);
    }
    // The quad's +Z face points at the camera.
    const Vec3 position{1, 2, 3}, camera{-4, 7, 9};
    const Mat4 m = particleBillboardMatrix(position, camera, 1.0f);
    // Elements 8 to 10 are the third column, the image of the quad's +Z axis.
    const Vec3 facing = Vec3{m.m[8], m.m[9], m.m[10]};
    expectVec3Near(facing, (camera - position).normalize());
}

TEST_F(PoolFixture, UpdateAgesMovesFallsAndScales)
{
    // Expected values: position (1,2,3) + (1,4,-2)*0.5 = (1.5,4,2), and velocity y 4 → -1 means a
    // pull of 10 per second squared times gravityScale. The scale at age/lifetime 0.25 is 0.9 +
    // (0.1 - 0.9)*0.25 = 0.7.
    ParticleData p = particle(0.0f, 2.0f, {1, 2, 3}, {1, 4, -2}, 1.0f);
    p.startScale = 0.9f;
    p.endScale = 0.1f;
    pool.particles.push_back(p);
    const Vec3 camera{0, 10, 20};
    pool.update(registry, 0.5f, camera);

    ASSERT_EQ(pool.particles.size(), 1u);
    const ParticleData& q = pool.particles[0];
    EXPECT_FLOAT_EQ(q.age, 0.5f);
    expectVec3Near(q.position, {1.5f, 4.0f, 2.0f}); // moved with the velocity from before gravity
    expectVec3Near(q.velocity, {1.0f, -1.0f, -2.0f});
    ASSERT_EQ(poolRenderer().instanceTransforms.size(), 1u);
    expectMatrixNear(poolRenderer().instanceTransforms[0], particleBillboardMatrix(q.position, camera, 0.7f));

    // With gravityScale 0 the velocity is left unchanged.
    ParticleData floating = particle(0.0f, 2.0f, {}, {0, 1, 0}, 0.0f);
    pool.particles = {floating};
    pool.update(registry, 1.0f, camera);
    expectVec3Near(pool.particles[0].velocity, {0, 1, 0});
}

TEST_F(PoolFixture, ExpiryAtExactLifetimeSwapsLastIntoSlotAndAgesIt)
{
    // Slot 0 expires exactly; the last particle moves into slot 0 and is still aged this frame.
    pool.particles = {particle(0.5f, 1.0f, {0, 0, 0}), particle(0.0f, 5.0f, {1, 0, 0}),
                      particle(0.0f, 5.0f, {2, 0, 0}, {1, 0, 0})};
    // Slot 0 reaches age 1.0, equal to its lifetime, and expires. Slot 2 moves into slot 0 and
    // moves 0.5 to x 2.5, while slot 1 stays at x 1, and element 12 of each matrix carries that x.
    pool.update(registry, 0.5f, {0, 0, 10});
    ASSERT_EQ(pool.particles.size(), 2u);
    EXPECT_FLOAT_EQ(pool.particles[0].age, 0.5f);
    expectVec3Near(pool.particles[0].position, {2.5f, 0, 0});
    expectVec3Near(pool.particles[1].position, {1, 0, 0});
    ASSERT_EQ(poolRenderer().instanceTransforms.size(), 2u);
    EXPECT_FLOAT_EQ(poolRenderer().instanceTransforms[0].m[12], 2.5f);
    EXPECT_FLOAT_EQ(poolRenderer().instanceTransforms[1].m[12], 1.0f);
}

TEST_F(PoolFixture, InstanceListIsRebuiltEveryFrameAndEmptyWhenPoolIsEmpty)
{
    // Lifetimes 0.3 and 0.6: after 0.1 both live, after 0.35 the first is gone, and at 0.6 the
    // second reaches its lifetime exactly and is removed.
    pool.particles = {particle(0.0f, 0.3f), particle(0.0f, 0.6f)};
    pool.update(registry, 0.1f, {0, 0, 1});
    EXPECT_EQ(poolRenderer().instanceTransforms.size(), 2u);
    pool.update(registry, 0.25f, {0, 0, 1});
    EXPECT_EQ(poolRenderer().instanceTransforms.size(), 1u);
    pool.update(registry, 0.25f, {0, 0, 1});
    EXPECT_TRUE(pool.particles.empty());
    // No hidden matrix for an empty pool: the list is simply empty.
    EXPECT_TRUE(poolRenderer().instanceTransforms.empty());
}

TEST_F(PoolFixture, PoolWithoutMeshRendererIsFrozen)
{
    pool.particles = {particle(0.25f, 1.0f, {1, 1, 1}, {1, 0, 0})};
    // With the entity destroyed, and below with a pool that never had one, update leaves age and
    // position untouched.
    registry.destroyEntity(pool.entity);
    pool.update(registry, 0.5f, {});
    EXPECT_FLOAT_EQ(pool.particles[0].age, 0.25f);
    expectVec3Near(pool.particles[0].position, {1, 1, 1});

    ParticleSystem unbound;
    unbound.particles = {particle(0.0f, 1.0f)};
    unbound.update(registry, 0.5f, {});
    EXPECT_FLOAT_EQ(unbound.particles[0].age, 0.0f);
}

TEST_F(PoolFixture, OddTimeSteps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float dt;
        size_t survivors;
        float age;
    };
    // A zero, negative or NaN step leaves the ages at 0.5 and the values finite. A huge or
    // infinite step expires both particles instead of producing infinities.
    const Case cases[] = {{0.0f, 2, 0.5f}, {-1.0f, 2, 0.5f}, {nan, 2, 0.5f}, {1e30f, 0, 0.0f}, {inf, 0, 0.0f}};
    for (const Case& c : cases) {
        pool.particles = {particle(0.5f, 1.0f, {1, 2, 3}, {1, 1, 1}, 1.0f), particle(0.5f, 2.0f)};
        pool.update(registry, c.dt, {0, 0, 10});
        ASSERT_EQ(pool.particles.size(), c.survivors) << c.dt;
        EXPECT_EQ(poolRenderer().instanceTransforms.size(), c.survivors);
        for (const ParticleData& p : pool.particles) {
            EXPECT_FLOAT_EQ(p.age, c.age);
            EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.velocity.y));
        }
        for (const Mat4& m : poolRenderer().instanceTransforms) {
            for (float v : m.m) {
                EXPECT_TRUE(std::isfinite(v));
            }
        }
    }
}

TEST_F(PoolFixture, NanLifetimeExpiresInsteadOfLivingForever)
{
    // A lifetime of NaN never compares as reached, yet the particle must still be removed after
    // one update.
    pool.particles = {particle(0.0f, std::numeric_limits<float>::quiet_NaN())};
    pool.update(registry, 0.1f, {});
    EXPECT_TRUE(pool.particles.empty());
}

TEST_F(PoolFixture, FullPoolDrawsOnlyTheFirst900ButAgesAll)
{
    // The pool holds kMaxParticles, more than the 900 instance matrices the renderer takes.
    for (size_t i = 0; i < kMaxParticles; ++i) {
        pool.particles.push_back(particle(0.0f, 10.0f, {static_cast<float>(i), 0, 0}, {0, 1, 0}));
    }
    pool.update(registry, 0.5f, {0, 0, -10});
    ASSERT_EQ(pool.particles.size(), kMaxParticles);
    const auto& instances = poolRenderer().instanceTransforms;
    ASSERT_EQ(instances.size(), vendrel::renderer::kMaxInstanceMatrices);
    ASSERT_EQ(instances.size(), 900u);
    // Drawn instances are the first 900 in pool order, while the last particle beyond them is
    // still aged and moved: 0.5 s at speed 1 gives y 0.5.
    EXPECT_FLOAT_EQ(instances[899].m[12], 899.0f);
    EXPECT_FLOAT_EQ(pool.particles.back().age, 0.5f);
    EXPECT_FLOAT_EQ(pool.particles.back().position.y, 0.5f);
}

TEST(ParticleSpawners, FireBurstDrawsInOrderFromSeed)
{
    // Computed separately from glibc rand() after srand(1337): vx, vy, vz, lifetime.
    const float expected[5][4] = {
        {1.977340f, 3.270000f, 1.718873f, 0.935000f},  {1.187328f, 3.210000f, 1.634213f, 0.960000f},
        {-1.816197f, 3.870000f, 2.324635f, 0.775000f}, {-2.412765f, 3.600000f, 0.691856f, 0.615000f},
        {-1.651896f, 3.260000f, 2.359161f, 0.630000f},
    };
    std::srand(1337);
    std::vector<ParticleData> particles;
    const Vec3 point{4, 0.4f, -2};
    // One fire call adds a burst of five particles, all at the spawn point with age 0.
    spawnFireParticles(particles, kMaxParticles, point);
    ASSERT_EQ(particles.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const ParticleData& p = particles[i];
        expectVec3Near(p.velocity, {expected[i][0], expected[i][1], expected[i][2]});
        EXPECT_NEAR(p.lifetime, expected[i][3], 1e-6f);
        EXPECT_EQ(p.position, point);
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_EQ(p.startScale, 0.9f);
        EXPECT_EQ(p.endScale, 0.05f);
        EXPECT_EQ(p.gravityScale, 1.0f);
    }
}

TEST(ParticleSpawners, GlowAndWingGlowDrawInOrderFromSeed)
{
    // vx, vz, lifetime from glibc rand() after srand(1337).
    const float glow[3][3] = {{0.070188f, 0.061013f, 0.141600f},
                              {-0.007380f, -0.140807f, 0.121600f},
                              {0.066904f, 0.120697f, 0.158400f}};
    std::srand(1337);
    std::vector<ParticleData> particles;
    for (int i = 0; i < 3; ++i) {
        // Each glow call adds one particle that drifts only in x and z.
        spawnGlowParticles(particles, kMaxParticles, {1, 2, 3});
    }
    ASSERT_EQ(particles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        expectVec3Near(particles[i].velocity, {glow[i][0], 0.0f, glow[i][1]});
        EXPECT_NEAR(particles[i].lifetime, glow[i][2], 1e-6f);
        EXPECT_EQ(particles[i].startScale, 0.22f);
        EXPECT_EQ(particles[i].endScale, 0.04f);
        EXPECT_EQ(particles[i].gravityScale, 1.0f);
    }

    // Drift 2, lifetime 0.3 + 0.4 u.
    const float wing[3][3] = {{0.935840f, 0.813513f, 0.408000f},
                              {-0.098399f, -1.877423f, 0.308000f},
                              {0.892051f, 1.609299f, 0.492000f}};
    std::srand(1337);
    particles.clear();
    for (int i = 0; i < 3; ++i) {
        // The arguments after the point are drift, lifetime base and range, start scale and end
        // scale.
        spawnWingGlowParticles(particles, kMaxParticles, {1, 2, 3}, 2.0f, 0.3f, 0.4f, 0.5f, 0.01f);
    }
    ASSERT_EQ(particles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        expectVec3Near(particles[i].velocity, {wing[i][0], 0.0f, wing[i][1]});
        EXPECT_NEAR(particles[i].lifetime, wing[i][2], 1e-6f);
        EXPECT_EQ(particles[i].startScale, 0.5f);
        EXPECT_EQ(particles[i].endScale, 0.01f);
        EXPECT_EQ(particles[i].position, (Vec3{1, 2, 3}));
    }
}

TEST(ParticleSpawners, LimitsAreCheckedBeforeEachParticle)
{
    struct Case {
        const char* name;
        size_t start;
        uint64_t limit;
        size_t afterFire;
        size_t afterGlow;
    };
    // Each spawner checks the size against the limit before adding each particle. From 9998 the
    // fire burst adds 2 and glow adds 1, and a limit of 50000 still stops at 10000, the pool's own
    // cap.
    const Case cases[] = {
        {"room for all", 0, 10000, 5, 1},
        {"9998 of 10000 adds 2", 9998, 10000, 10000, 9998 + 1},
        {"full", 10000, 10000, 10000, 10000},
        {"small limit", 3, 4, 4, 4},
        {"limit above the pool cap", 9999, 50000, 10000, 10000},
        {"limit 0", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each vector starts with `start` default particles, so only the spawner's own additions
        // change its size.
        std::vector<ParticleData> fire(c.start), glow(c.start), wing(c.start);
        spawnFireParticles(fire, c.limit, {});
        spawnGlowParticles(glow, c.limit, {});
        spawnWingGlowParticles(wing, c.limit, {}, 1, 1, 1, 1, 1);
        EXPECT_EQ(fire.size(), c.afterFire) << c.name;
        EXPECT_EQ(glow.size(), c.afterGlow) << c.name;
        EXPECT_EQ(wing.size(), c.afterGlow) << c.name;
    }
}

TEST(ParticleSpawners, SkippedSpawnsDrawNoRandomValues)
{
    std::srand(99);
    const int first = std::rand();
    std::srand(99);
    std::vector<ParticleData> full(kMaxParticles);
    spawnFireParticles(full, kMaxParticles, {});
    spawnGlowParticles(full, kMaxParticles, {});
    spawnWingGlowParticles(full, kMaxParticles, {}, 1, 1, 1, 1, 1);
    // After reseeding, the next rand equals the first draw, so spawners refused by a full pool
    // consumed no random values.
    EXPECT_EQ(std::rand(), first);
}

TEST(HiddenInstanceMatrix, AllZeroButTheLast)
{
    // With every entry zero except m[15], this matrix sends any point to the origin.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(kHiddenInstanceMatrix.m[i], 0.0f) << i;
    }
    EXPECT_EQ(kHiddenInstanceMatrix.m[15], 1.0f);
}

} // namespace

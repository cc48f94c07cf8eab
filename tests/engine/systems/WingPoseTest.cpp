/*
 * Drives poseWing against an EffectFixture registry and checks two outputs: the wing's instance
 * matrix and the glow motes it emits. Each test starts from a WingFixture whose request entity
 * carries a MeshRenderer, whose tip sits two units up, and whose glow tuning has fixed scales and
 * lifetimes. The tests then call poseWing once or once per frame and read back the renderer's
 * instanceTransforms and the ParticleSystem pool. Tests that pin exact mote values or emission
 * counts reseed std::srand first, because poseWing draws from rand() in a fixed order. The
 * hidden-wing test uses the same seeding to prove that no draw happens at all.
 */
#include "engine/systems/WingPose.h"

#include "tests/engine/systems/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

using vendrel::core::Mat4;
using vendrel::core::Vec3;
using vendrel::ecs::SkinnedMesh;
using vendrel::test::EffectFixture;
using vendrel::test::expectMatrixNear;
using vendrel::test::expectVec3Near;
using namespace vendrel::systems;

// Field names of the game's glow tuning record, to reach poseWing through its template overload.
struct GlowTuning {
    // The tests read this as a per-frame rate. 2.0 over 10 frames must give exactly 20 motes, 0.5
    // over 400 frames must give at most one mote per frame, and zero, negative or NaN must give
    // none.
    float particlesPerFrame = 0.0f;
    Vec3 leftWingTipLocal;
    Vec3 rightWingTipLocal;
    float scatterRadius = 0.0f;
    float startScale = 0.0f;
    float endScale = 0.0f;
    float lifetimeMin = 0.0f;
    float lifetimeSpan = 0.0f;
    float driftSpeedMax = 0.0f;
};

// The MeshRenderer gives poseWing an instance list to write into. The skin starts with no joint
// matrices, so the wing follows only the owner matrix until a test fills jointMatrices.
struct WingFixture : EffectFixture {
    WingFixture()
    {
        request.entity = registry.createEntity();
        registry.addComponent(request.entity, vendrel::ecs::MeshRenderer{});
        request.tipLocal = {0, 2, 0};
        tuning.particlesPerFrame = 1.5f;
        tuning.scatterRadius = 0.1f;
        tuning.startScale = 0.3f;
        tuning.endScale = 0.02f;
        tuning.lifetimeMin = 0.5f;
        tuning.lifetimeSpan = 0.25f;
        tuning.driftSpeedMax = 1.0f;
    }
    // This returns a reference into the registry's component storage, so it is read again after
    // each poseWing call rather than kept.
    const std::vector<Mat4>& wingInstances() { return rendererOf(request.entity).instanceTransforms; }

    WingPoseRequest request;
    GlowTuning tuning;
    SkinnedMesh skinned;
    ParticleSystem glow;
};

// Every expected number is pinned to the rand() sequence after this seed. Adding, removing or
// reordering a draw inside poseWing shifts every value below. The lifetime of 0.73 lies inside
// lifetimeMin 0.5 plus lifetimeSpan 0.25.
TEST_F(WingFixture, GlowMotesFollowTheSeededDrawOrder)
{
    // From glibc rand() after srand(1337): one draw for the fraction (0.5 > 0.xx gives no extra mote),
    // then t, three jitters, the angle, u1, u2.
    std::srand(1337);
    poseWing(registry, skinned, Mat4::identity(), request, true, tuning, glow);
    ASSERT_EQ(wingInstances().size(), 1u);
    expectMatrixNear(wingInstances()[0], Mat4::identity());
    ASSERT_EQ(glow.particles.size(), 1u);
    const ParticleData& p = glow.particles[0];
    expectVec3Near(p.position, {-0.046f, 1.600338f, 0.088f});
    expectVec3Near(p.velocity, {0.165482f, 0.0f, -0.129290f});
    EXPECT_NEAR(p.lifetime, 0.73f, 1e-6f);
    EXPECT_EQ(p.startScale, 0.3f);
    EXPECT_EQ(p.endScale, 0.02f);
    EXPECT_EQ(p.gravityScale, 1.0f);
    EXPECT_EQ(p.age, 0.0f);
}

// The wing's local matrix is translate(offset) · rotZ · rotX · rotY · translate(−pivot) · scale.
// The pivot is negated, so {0.05, 0.1, −0.15} becomes {−0.05, −0.1, 0.15}.
TEST_F(WingFixture, WingMatrixUsesJointFourOnlyWhenTheSkinHasMoreThanFourJoints)
{
    request.offset = {0.1f, -0.2f, 0.3f};
    request.pivot = {0.05f, 0.1f, -0.15f};
    request.rotationRadians = {0.4f, -0.7f, 1.1f};
    request.scale = {1.0f, 2.0f, 0.5f};
    const Mat4 local = Mat4::translate(request.offset) * Mat4::rotateZ(1.1f) * Mat4::rotateX(0.4f) *
                       Mat4::rotateY(-0.7f) * Mat4::translate({-0.05f, -0.1f, 0.15f}) *
                       Mat4::scale(request.scale);
    expectMatrixNear(wingLocalMatrix(request), local);

    const Mat4 owner = Mat4::translate({3, 0.4f, -7}) * Mat4::rotateY(0.9f);
    const Mat4 joint4 = Mat4::translate({0, 1.4f, -0.1f}) * Mat4::rotateX(0.2f);
    // A zero rate keeps the pool empty, so the final check shows that matrix posing alone spawns
    // nothing.
    tuning.particlesPerFrame = 0.0f;

    // With exactly four joints, all of them far off at 9, 9, 9, none may be used: the result must
    // be owner · local.
    skinned.jointMatrices.assign(4, Mat4::translate({9, 9, 9}));
    poseWing(registry, skinned, owner, request, true, tuning, glow);
    ASSERT_EQ(wingInstances().size(), 1u);
    expectMatrixNear(wingInstances()[0], owner * local);

    // A fifth joint switches the wing onto joint index 4, inserted between the owner and local
    // matrices.
    skinned.jointMatrices.assign(5, Mat4::identity());
    skinned.jointMatrices[4] = joint4;
    poseWing(registry, skinned, owner, request, true, tuning, glow);
    ASSERT_EQ(wingInstances().size(), 1u);
    expectMatrixNear(wingInstances()[0], owner * joint4 * local);
    EXPECT_TRUE(glow.particles.empty());
}

TEST_F(WingFixture, HiddenWingGetsOnlyTheHiddenMatrixAndDrawsNothing)
{
    // Three stale instances show that hiding replaces the list with exactly one entry instead of
    // appending to it.
    rendererOf(request.entity).instanceTransforms.assign(3, Mat4::identity());
    // Records the next rand() value for seed 5 and then reseeds. If rand() still returns that
    // value after poseWing, the hidden path made no draws.
    std::srand(5);
    const int next = std::rand();
    std::srand(5);
    poseWing(registry, skinned, Mat4::identity(), request, false, tuning, glow);
    ASSERT_EQ(wingInstances().size(), 1u);
    expectMatrixNear(wingInstances()[0], kHiddenInstanceMatrix, 0.0f);
    EXPECT_TRUE(glow.particles.empty());
    EXPECT_EQ(std::rand(), next);
}

TEST_F(WingFixture, MissingEntityOrRendererIsLeftAlone)
{
    // Entity 0 and an entity with no MeshRenderer must both be skipped. Neither case may emit
    // motes, and the bare entity must not gain a renderer.
    WingPoseRequest none = request;
    none.entity = 0;
    poseWing(registry, skinned, Mat4::identity(), none, true, tuning, glow);
    WingPoseRequest bare = request;
    bare.entity = registry.createEntity();
    poseWing(registry, skinned, Mat4::identity(), bare, true, tuning, glow);
    EXPECT_TRUE(glow.particles.empty());
    EXPECT_FALSE(registry.hasComponent<vendrel::ecs::MeshRenderer>(bare.entity));
}

TEST_F(WingFixture, EmissionRates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float rate;
        int frames;
        size_t least;
        size_t most;
    };
    const Case cases[] = {
        {0.0f, 50, 0, 0},     {-3.0f, 50, 0, 0}, {nan, 50, 0, 0},
        {2.0f, 10, 20, 20},   {0.5f, 400, 120, 280},
        {1e12f, 2, kMaxParticles, kMaxParticles}, // bounded by the pool, not the tuning
    };
    for (const Case& c : cases) {
        std::srand(1337);
        glow.particles.clear();
        tuning.particlesPerFrame = c.rate;
        for (int f = 0; f < c.frames; ++f) {
            const size_t before = glow.particles.size();
            poseWing(registry, skinned, Mat4::identity(), request, true, tuning, glow);
            // Only the fractional rate is checked frame by frame: it may add at most one mote per
            // call.
            if (c.rate == 0.5f) {
                EXPECT_LE(glow.particles.size() - before, 1u);
            }
        }
        EXPECT_GE(glow.particles.size(), c.least) << c.rate;
        EXPECT_LE(glow.particles.size(), c.most) << c.rate;
    }
}

TEST_F(WingFixture, FullPoolTakesNoMore)
{
    // With the pool full, nothing is added. With one free slot, a rate of 3 fills only that slot,
    // so the pool size never exceeds kMaxParticles.
    glow.particles.resize(kMaxParticles);
    tuning.particlesPerFrame = 3.0f;
    poseWing(registry, skinned, Mat4::identity(), request, true, tuning, glow);
    EXPECT_EQ(glow.particles.size(), kMaxParticles);
    glow.particles.resize(kMaxParticles - 1);
    poseWing(registry, skinned, Mat4::identity(), request, true, tuning, glow);
    EXPECT_EQ(glow.particles.size(), kMaxParticles);
}

} // namespace

/*
 * Checks how a collider becomes a debug outline. buildColliderOutlineMesh fills a flat band mesh:
 * a 33-sample ring when the half-segment is near zero in x and z, otherwise a 25-sample stadium
 * along local +x. It returns the yaw that turns local +x onto the half-segment.
 * ColliderDebugRenderSystem then makes one hidden outline entity per collider in rebuild, scales
 * them in or out with applyVisibility and removes them with destroyOutlines. The fixture wires a
 * RecordingDevice and a registry into a GameContext and builds the shared material before any test
 * calls rebuild.
 */
#include "game/devtools/ColliderDebugRenderSystem.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"
#include "game/world/Collider.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using vendrel::core::MeshData;
using vendrel::core::Vec3;
using vendrel::quoravel::Collider;
using namespace vendrel::systems;

constexpr float kPi = std::numbers::pi_v<float>;

// Builds a Collider with only the three shape fields set; every other field keeps its default.
Collider collider(Vec3 centre, float radius, Vec3 halfSegment)
{
    Collider c;
    c.center = centre;
    c.radius = radius;
    c.halfSegment = halfSegment;
    return c;
}

void expectNear(const Vec3& a, const Vec3& b, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Where the entity's transform puts a local point.
Vec3 toWorld(const vendrel::ecs::Transform& t, const Vec3& p)
{
    // Applies the upper three rows of the matrix as an affine map, m.at(row, column) times the
    // point with w = 1; the bottom row is not read.
    const vendrel::core::Mat4 m = t.getMatrix();
    return Vec3{m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
                m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
                m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

TEST(ColliderOutlineMeshTest, RingHas33SamplesOuterThenInnerAndCloses)
{
    MeshData mesh;
    // Radius 2 with a zero half-segment takes the ring path, which returns yaw 0.
    const float yaw = buildColliderOutlineMesh(mesh, collider(Vec3{5, 1, 5}, 2.0f, Vec3{}));
    EXPECT_EQ(yaw, 0.0f);
    // Samples 0 to 32 each give an outer vertex at 2i and an inner one at 2i + 1: 33 × 2 = 66.
    ASSERT_EQ(mesh.vertices.size, 66u);
    // 32 quads between neighbouring samples, two triangles each: 32 × 6 = 192.
    ASSERT_EQ(mesh.indices.size, 192u);
    for (uint32_t i = 0; i < 33; ++i) {
        const float theta = 2.0f * kPi * static_cast<float>(i) / 32.0f;
        const auto& outer = mesh.vertices.data[2 * i];
        const auto& inner = mesh.vertices.data[2 * i + 1];
        expectNear(outer.position, Vec3{2.0f * std::cos(theta), 0.0f, 2.0f * std::sin(theta)}, "outer");
        // The inner edge sits 0.08 inside the outer one: 2 - 0.08 = 1.92.
        expectNear(inner.position, Vec3{1.92f * std::cos(theta), 0.0f, 1.92f * std::sin(theta)}, "inner");
        EXPECT_FLOAT_EQ(outer.uv.x, static_cast<float>(i) / 32.0f);
        EXPECT_EQ(outer.uv.y, 0.0f);
        EXPECT_EQ(inner.uv.y, 1.0f);
        expectNear(outer.normal, Vec3{0, 1, 0}, "normal");
        expectNear(inner.tangent, Vec3{1, 0, 0}, "tangent");
        expectNear(inner.color, Vec3{1, 1, 1}, "colour");
        EXPECT_EQ(outer.weights[0] + outer.jointIndices[0], 0.0f);
    }
    // Sample 32 repeats sample 0's position but carries u = 1, so the seam closes with its own
    // vertex rather than by wrapping indices back to 0.
    expectNear(mesh.vertices.data[64].position, mesh.vertices.data[0].position, "sample 32 on sample 0");
    // Quad 31 joins outer 62 and inner 63 to outer 64 and inner 65, and its indices start at 31 ×
    // 6 = 186.
    const uint32_t lastQuad[6] = {62, 63, 64, 64, 63, 65};
    for (uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(mesh.indices.data[186 + k], lastQuad[k]);
    }
    EXPECT_TRUE(mesh.subMeshRanges.size == 0);
    EXPECT_TRUE(mesh.diffuseTexturePath.empty());
}

TEST(ColliderOutlineMeshTest, HalfSegmentsAtOrBelowTheThresholdGiveARing)
{
    // The float whose square is 0.0001 or the nearest one below it.
    float edge = 0.01f;
    // Stepping down one float at a time finds the largest edge whose float square does not exceed
    // 0.0001, which rounding may keep from being 0.01 itself.
    while (edge * edge > 0.0001f) {
        edge = std::nextafter(edge, 0.0f);
    }
    // (0, 5, 0) is still a ring because y plays no part in the choice; (0.005, 0, 0.005) has a
    // squared x-z length of only 0.00005.
    const Vec3 rings[] = {Vec3{}, Vec3{0.0f, 5.0f, 0.0f}, Vec3{edge, 0.0f, 0.0f}, Vec3{0.005f, 0.0f, 0.005f}};
    for (const Vec3& h : rings) {
        MeshData mesh;
        buildColliderOutlineMesh(mesh, collider(Vec3{}, 1.0f, h));
        EXPECT_EQ(mesh.vertices.size, 66u) << h.x << " " << h.y << " " << h.z;
    }
    MeshData capsule;
    // The next float above 0.01 already crosses the threshold and gives the 25-sample capsule: 25
    // × 2 = 50 vertices.
    buildColliderOutlineMesh(capsule, collider(Vec3{}, 1.0f, Vec3{std::nextafter(0.01f, 1.0f), 0.0f, 0.0f}));
    EXPECT_EQ(capsule.vertices.size, 50u);
}

TEST(ColliderOutlineMeshTest, CapsuleIsAClosedStadiumAlongLocalX)
{
    MeshData mesh;
    // Half-segment (3, 0, 4): L = 5.
    const float yaw = buildColliderOutlineMesh(mesh, collider(Vec3{}, 1.0f, Vec3{3.0f, 0.0f, 4.0f}));
    // The yaw is atan2(-z, x) of the half-segment, here atan2(-4, 3).
    EXPECT_FLOAT_EQ(yaw, std::atan2(-4.0f, 3.0f));
    ASSERT_EQ(mesh.vertices.size, 50u);
    // 25 quads of 6 indices: 24 between neighbouring samples plus the one closing the outline.
    ASSERT_EQ(mesh.indices.size, 150u);
    struct SampleCase {
        uint32_t sample;
        Vec3 outer;
    } cases[] = {
        {0, Vec3{5.0f, 0.0f, -1.0f}},                                           // -90 degrees on the +x cap
        {6, Vec3{6.0f, 0.0f, 0.0f}},                                            // the +x tip
        {11, Vec3{5.0f + std::cos(75.0f * kPi / 180.0f), 0.0f, std::sin(75.0f * kPi / 180.0f)}},
        {12, Vec3{-5.0f, 0.0f, 1.0f}},                                          // +90 degrees on the -x cap
        {18, Vec3{-6.0f, 0.0f, 0.0f}},                                          // the -x tip
        {24, Vec3{-5.0f, 0.0f, -1.0f}},                                         // 270 degrees
    };
    // Samples 0 to 11 step 15 degrees round the +x cap centred on (L, 0) = (5, 0), from -90 to 75;
    // samples 12 to 24 go round the -x cap on (-5, 0) from 90 to 270.
    for (const SampleCase& c : cases) {
        expectNear(mesh.vertices.data[2 * c.sample].position, c.outer, "outer sample");
    }
    // The side from sample 24 (-L, -r) back to sample 0 (L, -r) is a quad too.
    const uint32_t closing[6] = {48, 49, 0, 0, 49, 1};
    // The closing quad's six indices begin at 24 × 6 = 144.
    for (uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(mesh.indices.data[144 + k], closing[k]);
    }
}

TEST(ColliderOutlineMeshTest, RadiusOfTheBandWidthPutsInnerVerticesOnTheCapCentres)
{
    MeshData capsule;
    buildColliderOutlineMesh(capsule, collider(Vec3{}, 0.08f, Vec3{2.0f, 0.0f, 0.0f}));
    // With radius equal to the 0.08 band, radius - 0.08 is zero, so each inner vertex falls on its
    // cap centre: samples below 12 on (2, 0, 0), the rest on (-2, 0, 0).
    for (uint32_t i = 0; i < 25; ++i) {
        expectNear(capsule.vertices.data[2 * i + 1].position, Vec3{i < 12 ? 2.0f : -2.0f, 0.0f, 0.0f}, "inner");
    }
    MeshData ring;
    buildColliderOutlineMesh(ring, collider(Vec3{}, 0.08f, Vec3{}));
    for (uint32_t i = 0; i < 33; ++i) {
        expectNear(ring.vertices.data[2 * i + 1].position, Vec3{}, "inner");
    }
    // Thinner than the band: the inner edge crosses to the far side of the centre.
    MeshData thin;
    buildColliderOutlineMesh(thin, collider(Vec3{}, 0.05f, Vec3{}));
    // Inner radius 0.05 - 0.08 = -0.03, so sample 0's inner vertex, at angle 0, lands at x =
    // -0.03.
    EXPECT_NEAR(thin.vertices.data[1].position.x, -0.03f, 1e-6f);
}

struct OutlineFixture : ::testing::Test {
    // Registers both components before any entity uses them, and creates the 1×1 normal and
    // roughness textures before createColliderOutlineMaterial, which the material test expects to
    // find them in.
    OutlineFixture()
    {
        registry.registerComponent<vendrel::ecs::Transform>();
        registry.registerComponent<vendrel::ecs::MeshRenderer>();
        context.registry = &registry;
        context.device = &device;
        context.flatNormalTexture.reset(
            device.createTexture(1, 1, vendrel::rhi::Format::RGBA8, vendrel::rhi::TextureUsage::Sampled, 1));
        context.defaultRoughnessTexture.reset(
            device.createTexture(1, 1, vendrel::rhi::Format::RGBA8, vendrel::rhi::TextureUsage::Sampled, 1));
        system.material = createColliderOutlineMaterial(context);
    }

    // Members are built in declaration order, so device and registry exist before context points
    // at them and are destroyed after it.
    vendrel::rhi::RecordingDevice device;
    vendrel::ecs::Registry registry;
    vendrel::quoravel::GameContext context;
    vendrel::quoravel::GameplayState state;
    ColliderDebugRenderSystem system;
};

TEST_F(OutlineFixture, MaterialHoldsTheRedTexelAndTheSharedTextures)
{
    ASSERT_TRUE(system.material);
    // The material's normal and roughness entries compare equal to the context's own textures.
    EXPECT_EQ(system.material->textures.at("normal"), context.flatNormalTexture);
    EXPECT_EQ(system.material->textures.at("roughness"), context.defaultRoughnessTexture);
    const auto diffuse = system.material->textures.at("diffuse");
    ASSERT_TRUE(diffuse);
    // The diffuse texture gets exactly one updateTexture call, found by its recorded name.
    EXPECT_EQ(device.callsStartingWith("updateTexture " + vendrel::rhi::RecordingDevice::nameOf(diffuse.get())).size(),
              1u);

    vendrel::test::LogCapture log;
    vendrel::quoravel::GameContext none;
    EXPECT_FALSE(createColliderOutlineMaterial(none));
    EXPECT_TRUE(log.hasError("ColliderDebugRenderSystem: no device"));
}

TEST_F(OutlineFixture, RebuildAddsOneHiddenAdditiveOutlinePerCollider)
{
    state.colliders.push_back(collider(Vec3{10.0f, 0.4f, -3.0f}, 1.5f, Vec3{}));
    state.colliders.push_back(collider(Vec3{-2.0f, 0.4f, 7.0f}, 0.5f, Vec3{0.0f, 0.0f, 2.0f}));
    // The first collider is a ring (192 indices), the second a capsule along z with L = 2 and r =
    // 0.5 (150 indices).
    system.rebuild(context, state);
    ASSERT_EQ(system.entities.size(), 2u);

    const uint32_t indexCounts[2] = {192, 150};
    for (size_t i = 0; i < 2; ++i) {
        const auto entity = system.entities[i];
        const auto& t = registry.getComponent<vendrel::ecs::Transform>(entity);
        const Collider& c = state.colliders[i];
        expectNear(t.position, Vec3{c.center.x, c.center.y + 0.05f, c.center.z}, "lifted centre");
        // Scale starts at zero so a fresh outline is invisible until applyVisibility runs.
        expectNear(t.scale, Vec3{0, 0, 0}, "hidden until the next update");
        const auto& mr = registry.getComponent<vendrel::ecs::MeshRenderer>(entity);
        EXPECT_EQ(mr.blendMode, 2u);
        EXPECT_EQ(mr.material, system.material);
        EXPECT_EQ(mr.indexCount, indexCounts[i]);
        EXPECT_TRUE(mr.vertexBuffer);
    }

    // The yaw lays local +x along the half-segment: the +x tip lands at centre + (L + r) along (0, 0, 1).
    auto& capsule = registry.getComponent<vendrel::ecs::Transform>(system.entities[1]);
    // Rebuild left the scale at zero, which would collapse every point onto the centre, so it is
    // set to 1 before mapping.
    capsule.scale = Vec3{1, 1, 1};
    // Half-segment (0, 0, 2) gives yaw atan2(-2, 0) and a tip at local x = L + r = 2.5; it maps to
    // (-2, 0.4 + 0.05, 7 + 2.5).
    expectNear(toWorld(capsule, Vec3{2.5f, 0.0f, 0.0f}), Vec3{-2.0f, 0.45f, 9.5f}, "tip", 1e-4f);

    // A second rebuild appends without touching the earlier outlines.
    system.rebuild(context, state);
    // Rebuild never clears: two rebuilds over two colliders leave 2 + 2 entities.
    EXPECT_EQ(system.entities.size(), 4u);
    EXPECT_TRUE(registry.isAlive(system.entities[0]));
}

TEST_F(OutlineFixture, TravelDestroysTheOutlinesAndATownWithoutCollidersHasNone)
{
    state.colliders.push_back(collider(Vec3{}, 1.0f, Vec3{}));
    state.colliders.push_back(collider(Vec3{}, 1.0f, Vec3{}));
    system.rebuild(context, state);
    const auto first = system.entities;
    registry.destroyEntity(first[0]); // already gone: skipped without a stale-handle complaint
    vendrel::test::LogCapture log;
    // The dead first handle produces no destroyEntity log, while the live second outline is
    // destroyed and the list emptied.
    system.destroyOutlines(registry);
    EXPECT_TRUE(system.entities.empty());
    EXPECT_FALSE(registry.isAlive(first[1]));
    EXPECT_FALSE(log.has("destroyEntity"));

    state.colliders.clear();
    system.rebuild(context, state);
    EXPECT_TRUE(system.entities.empty());
}

TEST_F(OutlineFixture, VisibilityFlagScalesOutlinesWithoutDestroyingThem)
{
    EXPECT_EQ(state.colliderOutlinesVisible, 1);
    state.colliders.push_back(collider(Vec3{}, 1.0f, Vec3{1.0f, 0.0f, 0.0f}));
    system.rebuild(context, state);
    const auto entity = system.entities[0];
    for (bool visible : {true, false, true}) {
        // Visibility only rewrites the scale to 1 or 0; the entity stays alive through every
        // toggle.
        system.applyVisibility(registry, visible);
        const float s = visible ? 1.0f : 0.0f;
        expectNear(registry.getComponent<vendrel::ecs::Transform>(entity).scale, Vec3{s, s, s}, "scale");
        EXPECT_TRUE(registry.isAlive(entity));
    }
}

TEST_F(OutlineFixture, NonFiniteCollidersAndMissingWiringAreLoggedAndSkipped)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The first three colliders each carry one non-finite value, in centre, radius and
    // half-segment in turn.
    state.colliders.push_back(collider(Vec3{kNaN, 0, 0}, 1.0f, Vec3{}));
    state.colliders.push_back(collider(Vec3{}, kInf, Vec3{}));
    state.colliders.push_back(collider(Vec3{}, 1.0f, Vec3{0, 0, kNaN}));
    state.colliders.push_back(collider(Vec3{1, 0, 1}, 1.0f, Vec3{}));
    vendrel::test::LogCapture log;
    system.rebuild(context, state);
    ASSERT_EQ(system.entities.size(), 1u);
    // One warning per bad collider, named by its index from 0; only the finite fourth collider
    // gets an entity.
    EXPECT_EQ(log.count("ColliderDebugRenderSystem: collider "), 3);
    EXPECT_TRUE(log.hasWarn("ColliderDebugRenderSystem: collider 2 has a non-finite shape"));

    vendrel::quoravel::GameContext none;
    // Without registry or device, rebuild logs an error and leaves the entity list as it was.
    system.rebuild(none, state);
    EXPECT_EQ(system.entities.size(), 1u);
    EXPECT_TRUE(log.hasError("ColliderDebugRenderSystem: rebuild without a registry or device"));
}

} // namespace

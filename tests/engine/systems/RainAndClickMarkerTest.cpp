/*
 * Tests the rain splash and click marker effects: each mesh builder, RainSplashSystem's per-frame
 * ageing of splashes into instance transforms, and ClickMarkerSystem's hidden starting placement.
 * extentsOf and expectTrianglesFace are shared helpers; they measure a mesh's bounding box and
 * check winding against an up vector, and a table test runs both meshes through them.
 * SplashFixture initialises one splash system on the fixture's device, so each splash test starts
 * from a fresh entity. After calling update, each test reads that entity's instance list.
 */
#include "engine/systems/ClickMarkerSystem.h"
#include "engine/systems/RainSplashSystem.h"

#include "tests/engine/systems/EffectTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

using vendrel::core::Mat4;
using vendrel::core::MeshData;
using vendrel::core::Vec3;
using vendrel::ecs::MeshRenderer;
using vendrel::ecs::Transform;
using vendrel::test::EffectFixture;
using vendrel::test::expectMatrixNear;
using vendrel::test::expectVec3Near;
using namespace vendrel::systems;

struct Extents {
    // The bounds start at ±1e9 so the first vertex replaces both; an empty mesh leaves these
    // starting values in place.
    Vec3 min{1e9f, 1e9f, 1e9f};
    Vec3 max{-1e9f, -1e9f, -1e9f};
};

Extents extentsOf(const MeshData& mesh)
{
    Extents e;
    for (uint64_t i = 0; i < mesh.vertices.size; ++i) {
        const Vec3& p = mesh.vertices.data[i].position;
        // The minimum and maximum are taken per axis, so the box can span corners that belong to
        // different vertices.
        e.min = {std::fmin(e.min.x, p.x), std::fmin(e.min.y, p.y), std::fmin(e.min.z, p.z)};
        e.max = {std::fmax(e.max.x, p.x), std::fmax(e.max.y, p.y), std::fmax(e.max.z, p.z)};
    }
    return e;
}

// Every triangle's face normal points along `up` and every index names a vertex.
void expectTrianglesFace(const MeshData& mesh, const Vec3& up)
{
    // A count not divisible by three would leave a partial triangle, so the test stops here before
    // the loop reads past the end.
    ASSERT_EQ(mesh.indices.size % 3, 0u);
    for (uint64_t t = 0; t < mesh.indices.size; t += 3) {
        for (int k = 0; k < 3; ++k) {
            // Each index is checked before it is used to dereference, so a bad index fails the
            // test instead of reading out of bounds.
            ASSERT_LT(mesh.indices.data[t + k], mesh.vertices.size);
        }
        const Vec3 a = mesh.vertices.data[mesh.indices.data[t]].position;
        const Vec3 b = mesh.vertices.data[mesh.indices.data[t + 1]].position;
        const Vec3 c = mesh.vertices.data[mesh.indices.data[t + 2]].position;
        // A positive dot with up means the face normal leans along up; a degenerate triangle gives
        // zero and fails too.
        EXPECT_GT(vendrel::core::dot(vendrel::core::cross(b - a, c - a), up), 0.0f) << "triangle " << t / 3;
    }
}

TEST(EffectMeshes, CountsExtentsAndFacing)
{
    struct Case {
        const char* name;
        MeshData mesh;
        uint64_t vertices;
        uint64_t indices;
        Vec3 min;
        Vec3 max;
        Vec3 facing;
        Vec3 color;
    };
    const Vec3 tint{0.75f, 0.85f, 0.95f};
    // Splash ring: 4 vertices and 6 indices on a 1 m square. Click marker: 50 vertices and 144
    // indices, which is 24 segments of 6 indices each.
    const Case cases[] = {
        {"splash ring", buildRainSplashRingMesh(tint), 4, 6, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0, 1, 0}, tint},
        {"click marker", buildClickMarkerMesh(), 50, 144, {-0.75f, 0, -0.75f}, {0.75f, 0, 0.75f}, {0, 1, 0},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mesh.vertices.size, c.vertices);
        EXPECT_EQ(c.mesh.indices.size, c.indices);
        const Extents e = extentsOf(c.mesh);
        expectVec3Near(e.min, c.min);
        expectVec3Near(e.max, c.max);
        expectTrianglesFace(c.mesh, c.facing);
        for (uint64_t i = 0; i < c.mesh.vertices.size; ++i) {
            EXPECT_EQ(c.mesh.vertices.data[i].normal, c.facing);
            // Every effect vertex is expected to carry the tangent +X alongside the +Y normal.
            EXPECT_EQ(c.mesh.vertices.data[i].tangent, (Vec3{1, 0, 0}));
            EXPECT_EQ(c.mesh.vertices.data[i].color, c.color);
        }
    }
}

TEST(EffectMeshes, SplashQuadCornersAndUvs)
{
    const MeshData splash = buildRainSplashRingMesh({1, 1, 1});
    // This uses the same corner order, UV table and index split as the aura ring, at a half-width
    // of 0.5.
    const Vec3 splashCorners[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    const float splashUvs[4][2] = {{0, 0}, {1, 0}, {0, -1}, {1, -1}};
    const uint32_t splashIndices[6] = {0, 3, 1, 0, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(splash.vertices.data[i].position, splashCorners[i]);
        EXPECT_EQ(splash.vertices.data[i].uv.x, splashUvs[i][0]);
        EXPECT_EQ(splash.vertices.data[i].uv.y, splashUvs[i][1]);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(splash.indices.data[i], splashIndices[i]);
    }
}

TEST(EffectMeshes, ClickMarkerAnnulusPairsAndSeam)
{
    const MeshData mesh = buildClickMarkerMesh();
    ASSERT_EQ(mesh.vertices.size, 50u);
    // j runs from 0 to 24 inclusive, giving 25 outer/inner pairs and 50 vertices; even slots sit
    // at radius 0.75 and odd slots at 0.5.
    for (uint32_t j = 0; j <= 24; ++j) {
        const vendrel::core::Vertex& outer = mesh.vertices.data[2 * j];
        const vendrel::core::Vertex& inner = mesh.vertices.data[2 * j + 1];
        // For example, j = 6 gives theta = π/2, which puts the outer vertex at (0,0,0.75) and the
        // inner one at (0,0,0.5).
        const float theta = 2.0f * 3.14159265f * static_cast<float>(j) / 24.0f;
        expectVec3Near(outer.position, {0.75f * std::cos(theta), 0, 0.75f * std::sin(theta)});
        expectVec3Near(inner.position, {0.5f * std::cos(theta), 0, 0.5f * std::sin(theta)});
        EXPECT_FLOAT_EQ(outer.uv.x, static_cast<float>(j) / 24.0f);
        EXPECT_EQ(outer.uv.y, 0.0f);
        EXPECT_FLOAT_EQ(inner.uv.x, static_cast<float>(j) / 24.0f);
        EXPECT_EQ(inner.uv.y, 1.0f);
    }
    // Pair 24 sits on pair 0 with the texture wrapped once.
    expectVec3Near(mesh.vertices.data[48].position, mesh.vertices.data[0].position);
    EXPECT_EQ(mesh.vertices.data[48].uv.x, 1.0f);
    // Segment j uses vertices 2j to 2j+3 as (2j,2j+1,2j+2) and (2j+2,2j+1,2j+3); the last segment,
    // j = 23, starts at index 23·6 = 138.
    const uint32_t firstSegment[6] = {0, 1, 2, 2, 1, 3};
    const uint32_t lastSegment[6] = {46, 47, 48, 48, 47, 49};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.indices.data[i], firstSegment[i]);
        EXPECT_EQ(mesh.indices.data[138 + i], lastSegment[i]);
    }
}

// The game's rain tint; any colour would do.
constexpr Vec3 kTint{0.75f, 0.85f, 0.95f};

struct SplashFixture : EffectFixture {
    SplashFixture()
    {
        material = std::make_shared<vendrel::rhi::Material>();
        splashes.init(registry, &device, material, kTint);
    }
    // The renderer is looked up again on every call, so each read reflects the latest update.
    const std::vector<Mat4>& instances() { return rendererOf(splashes.entity).instanceTransforms; }

    std::shared_ptr<vendrel::rhi::Material> material;
    RainSplashSystem splashes;
};

TEST_F(SplashFixture, SplashEntityAndReservedRoom)
{
    const MeshRenderer& renderer = rendererOf(splashes.entity);
    EXPECT_EQ(renderer.material, material);
    EXPECT_EQ(renderer.blendMode, 1u);
    EXPECT_TRUE(renderer.isRain);
    EXPECT_TRUE(renderer.unlit);
    // At least 200 splashes are reserved before any splash is spawned.
    EXPECT_GE(splashes.splashes.capacity(), 200u);
    EXPECT_EQ(uploadedVertices(renderer)[2].color, kTint);
    splashes.update(registry, 0.1f);
    // With no live splashes, update leaves the instance list empty.
    EXPECT_TRUE(instances().empty());
}

TEST_F(SplashFixture, RingsGrowSitAboveTheirPointAndExpireAtLifetime)
{
    // Each entry is position, age and lifetime; the ages 0, 0.5 and 0.75 all share a lifetime of
    // 1.
    splashes.splashes = {{{1, 0.4f, 2}, 0.0f, 1.0f}, {{-3, 0.4f, 5}, 0.5f, 1.0f}, {{7, 0.4f, 7}, 0.75f, 1.0f}};
    // After this 0.25 s step the ages are 0.25, 0.75 and 1.0, so the third splash reaches its
    // lifetime.
    splashes.update(registry, 0.25f);
    // The third splash reaches its lifetime exactly and is gone; the others grew.
    ASSERT_EQ(splashes.splashes.size(), 2u);
    ASSERT_EQ(instances().size(), 2u);
    // Each ring is lifted 0.015 above its point. The expected scales (0.3 at age 0.25, 0.7 at age
    // 0.75, and 0.5 at age 0.5 below) all fit 0.1 + 0.8 × age.
    expectMatrixNear(instances()[0], Mat4::translate({1, 0.415f, 2}) * Mat4::scale({0.3f, 1, 0.3f}));
    expectMatrixNear(instances()[1], Mat4::translate({-3, 0.415f, 5}) * Mat4::scale({0.7f, 1, 0.7f}));

    // The first expires; the last moves into its slot and is aged in the same frame, never drawn full size.
    splashes.update(registry, 0.75f);
    EXPECT_TRUE(splashes.splashes.empty());
    EXPECT_TRUE(instances().empty());
}

TEST_F(SplashFixture, OddStepsAndMissingRenderer)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A zero, negative or NaN step must leave the age at 0.5 while the instance is still drawn at
    // scale 0.5.
    for (float dt : {0.0f, -2.0f, nan}) {
        splashes.splashes = {{{0, 0, 0}, 0.5f, 1.0f}};
        splashes.update(registry, dt);
        ASSERT_EQ(splashes.splashes.size(), 1u);
        EXPECT_EQ(splashes.splashes[0].age, 0.5f);
        EXPECT_FLOAT_EQ(instances()[0].m[0], 0.5f);
    }
    // A NaN lifetime makes update remove the splash.
    splashes.splashes = {{{0, 0, 0}, 0.5f, nan}};
    splashes.update(registry, 0.1f);
    EXPECT_TRUE(splashes.splashes.empty());

    splashes.splashes = {{{0, 0, 0}, 0.5f, 1.0f}};
    // Once the renderer's entity is gone, update leaves the splash ages untouched.
    registry.destroyEntity(splashes.entity);
    splashes.update(registry, 0.25f);
    EXPECT_EQ(splashes.splashes[0].age, 0.5f);
}

TEST_F(EffectFixture, ClickMarkerStartsHiddenWithWhiteBaseVertices)
{
    auto material = std::make_shared<vendrel::rhi::Material>();
    ClickMarkerSystem marker;
    // These are the defaults before init: a white colour and size 1.
    EXPECT_EQ(marker.markerColor, (Vec3{1, 1, 1}));
    EXPECT_EQ(marker.markerSize, 1.0f);
    marker.init(registry, &device, material);

    EXPECT_EQ(marker.device, &device);
    ASSERT_EQ(marker.baseVertices.size(), 50u);
    const MeshRenderer& renderer = rendererOf(marker.entity);
    EXPECT_EQ(renderer.material, material);
    EXPECT_EQ(renderer.blendMode, 2u);
    EXPECT_EQ(renderer.indexCount, 144u);
    const auto uploaded = uploadedVertices(renderer);
    ASSERT_EQ(uploaded.size(), 50u);
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(marker.baseVertices[i].color, (Vec3{1, 1, 1}));
        // The device copy starts as exactly the base positions, and every base vertex colour is
        // white.
        EXPECT_EQ(uploaded[i].position, marker.baseVertices[i].position);
    }
    ASSERT_TRUE(registry.hasComponent<Transform>(marker.entity));
    const Transform& placed = registry.getComponent<Transform>(marker.entity);
    // The marker starts hidden by being parked at Y −1000 with zero scale and no active flag.
    EXPECT_EQ(placed.position, (Vec3{0, -1000, 0}));
    EXPECT_EQ(placed.rotation, (Vec3{}));
    EXPECT_EQ(placed.scale, (Vec3{0, 0, 0}));
    EXPECT_EQ(marker.active, 0);
}

TEST_F(EffectFixture, EffectsWithoutDeviceLogAndStillHoldTheirEntities)
{
    vendrel::test::LogCapture log;
    RainSplashSystem splash;
    splash.init(registry, nullptr, nullptr, kTint);
    ClickMarkerSystem marker;
    marker.init(registry, nullptr, nullptr);
    EXPECT_TRUE(log.hasError("RainSplashSystem: no device"));
    EXPECT_TRUE(log.hasError("ClickMarkerSystem: no device"));
    // The base vertices are built even without a device, so later recolouring has a source to work
    // from.
    EXPECT_EQ(marker.baseVertices.size(), 50u);
    // The splash entity still gets its MeshRenderer even though there was nothing to upload.
    EXPECT_TRUE(registry.hasComponent<MeshRenderer>(splash.entity));
}

} // namespace

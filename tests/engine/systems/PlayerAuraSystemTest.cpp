/*
 * Tests the player aura effect in two parts: the standalone ring-mesh builder, and
 * PlayerAuraSystem::init, which creates a ring entity and a spark-pool entity in the fixture's
 * registry. The mesh test checks exact corner positions, UVs, normals, colour and triangle
 * winding. The init tests read back the MeshRenderer and Transform components and the vertices
 * uploaded to the fixture's device. They also confirm that a null device logs an error but still
 * leaves the ring entity in place.
 */
#include "engine/systems/PlayerAuraSystem.h"

#include "tests/engine/systems/EffectTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using vendrel::core::Vec3;
using vendrel::ecs::MeshRenderer;
using vendrel::ecs::Transform;
using vendrel::test::EffectFixture;
using namespace vendrel::systems;

TEST(AuraRingMesh, FlatSquareOf5Point4MetresFacingUp)
{
    const Vec3 color{0.2f, 1.0f, 0.2f};
    const vendrel::core::MeshData mesh = buildAuraRingMesh(color);
    ASSERT_EQ(mesh.vertices.size, 4u);
    // The corner order is (-x,-z), (+x,-z), (-x,+z), (+x,+z); a half-width of 2.7 on each side
    // gives the 5.4 m square in the test name.
    const Vec3 corners[4] = {{-2.7f, 0, -2.7f}, {2.7f, 0, -2.7f}, {-2.7f, 0, 2.7f}, {2.7f, 0, 2.7f}};
    // V runs from 0 down to -1 as Z grows, while U runs from 0 to 1 as X grows.
    const float uvs[4][2] = {{0, 0}, {1, 0}, {0, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.vertices.data[i].position, corners[i]);
        EXPECT_EQ(mesh.vertices.data[i].uv.x, uvs[i][0]);
        EXPECT_EQ(mesh.vertices.data[i].uv.y, uvs[i][1]);
        EXPECT_EQ(mesh.vertices.data[i].normal, (Vec3{0, 1, 0}));
        EXPECT_EQ(mesh.vertices.data[i].color, color);
    }
    // The two triangles are (0,3,1) and (0,2,3), so the quad is split along the diagonal from
    // corner 0 to corner 3.
    const uint32_t indices[6] = {0, 3, 1, 0, 2, 3};
    ASSERT_EQ(mesh.indices.size, 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.indices.data[i], indices[i]);
    }
    // Both triangles wind so that their face normal points up (+Y).
    for (int t = 0; t < 2; ++t) {
        const Vec3 a = corners[indices[3 * t]], b = corners[indices[3 * t + 1]], c = corners[indices[3 * t + 2]];
        // Worked example for triangle 0: b-a = (5.4,0,5.4) and c-a = (5.4,0,0), so the Y of the
        // cross product is 5.4·5.4 − 5.4·0 = 29.16, which is positive.
        EXPECT_GT(vendrel::core::cross(b - a, c - a).y, 0.0f);
    }
}

TEST_F(EffectFixture, AuraInitBuildsRingAndSparkPool)
{
    auto ringMaterial = std::make_shared<vendrel::rhi::Material>();
    auto sparkMaterial = std::make_shared<vendrel::rhi::Material>();
    PlayerAuraSystem aura;
    // Both materials are passed, with a green colour that the later checks look for in the
    // uploaded vertices.
    aura.init(registry, &device, ringMaterial, sparkMaterial, {0.2f, 1.0f, 0.2f});

    ASSERT_NE(aura.ringEntity, 0u);
    const MeshRenderer& ring = rendererOf(aura.ringEntity);
    EXPECT_EQ(ring.material, ringMaterial);
    EXPECT_EQ(ring.blendMode, 2u);
    EXPECT_TRUE(ring.unlit);
    EXPECT_EQ(ring.indexCount, 6u);
    ASSERT_TRUE(registry.hasComponent<Transform>(aura.ringEntity));
    const Transform& placed = registry.getComponent<Transform>(aura.ringEntity);
    EXPECT_EQ(placed.position, (Vec3{}));
    EXPECT_EQ(placed.rotation, (Vec3{}));
    EXPECT_EQ(placed.scale, (Vec3{1, 1, 1}));
    // Vertex 3 of the buffer on the device carries the init colour, which shows the colour reaches
    // the uploaded ring mesh and not only the CPU copy.
    EXPECT_EQ(uploadedVertices(ring)[3].color, (Vec3{0.2f, 1.0f, 0.2f}));

    ASSERT_NE(aura.sparks.entity, 0u);
    const MeshRenderer& sparks = rendererOf(aura.sparks.entity);
    EXPECT_EQ(sparks.material, sparkMaterial);
    EXPECT_EQ(sparks.blendMode, 2u);
    EXPECT_TRUE(sparks.unlit);
    EXPECT_EQ(uploadedVertices(sparks)[0].color, (Vec3{0.2f, 1.0f, 0.2f}));
    // Capacity rather than size is checked, so this holds however many particles happen to be
    // live.
    EXPECT_GE(aura.sparks.particles.capacity(), kMaxParticles);
    EXPECT_EQ(aura.spinAngle, 0.0f);
    EXPECT_EQ(aura.pulseTime, 0.0f);
    EXPECT_EQ(aura.sparkAccumulator, 0.0f);
}

TEST_F(EffectFixture, AuraInitWithoutDeviceLogsAndKeepsEntities)
{
    vendrel::test::LogCapture log;
    PlayerAuraSystem aura;
    // Device and both materials are null here, which is the path that must log instead of
    // uploading.
    aura.init(registry, nullptr, nullptr, nullptr, {1, 1, 1});
    EXPECT_TRUE(log.hasError("PlayerAuraSystem: no device"));
    EXPECT_NE(aura.ringEntity, 0u);
    // The ring entity still exists, but it has no vertex buffer because nothing could be uploaded.
    EXPECT_FALSE(rendererOf(aura.ringEntity).vertexBuffer);
}

} // namespace

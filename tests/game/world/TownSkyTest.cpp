/*
 * Tests the sky sphere mesh from buildSkyDomeMesh and the single entity spawnSky creates for it.
 * The mesh is 17 rings of 25 vertices on a radius of 260, each ring repeating its first vertex as
 * a seam with u = 1. Ring 0 collapses to the top pole and the last ring to the bottom pole.
 * spawnSky returns the entity to its caller rather than adding it to the town's list, and returns
 * 0 with an error line when the context has no registry.
 */
#include "game/world/TownSky.h"

#include "tests/game/world/TownGroundTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vendrel::quoravel {
namespace {

using test::bufferContents;

TEST(SkyDomeMeshTest, SphereOfRadius260WithSeamAndPoles)
{
    core::MeshData mesh;
    buildSkyDomeMesh(mesh);
    // 17 rings × 25 vertices = 425; 16 bands × 24 quads × 6 indices = 2304.
    ASSERT_EQ(mesh.vertices.size, 425u);
    ASSERT_EQ(mesh.indices.size, 2304u);

    for (uint64_t j = 0; j <= 24; ++j) { // ring 0 is the top pole
        EXPECT_NEAR(mesh.vertices[j].position.x, 0.0f, 1e-4f) << j;
        EXPECT_EQ(mesh.vertices[j].position.y, 260.0f) << j;
        EXPECT_NEAR(mesh.vertices[j].position.z, 0.0f, 1e-4f) << j;
    }
    EXPECT_EQ(mesh.vertices[0].uv.x, 0.0f);
    EXPECT_EQ(mesh.vertices[0].uv.y, 0.0f);
    const core::Vertex& bottom = mesh.vertices[424];
    EXPECT_NEAR(bottom.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(bottom.position.y, -260.0f, 1e-3f);
    EXPECT_NEAR(bottom.position.z, 0.0f, 1e-3f);
    EXPECT_EQ(bottom.uv.x, 1.0f);
    // v falls from 0 at the top to -1 at the bottom pole.
    EXPECT_EQ(bottom.uv.y, -1.0f);

    // On the equator (ring 8): j = 6 faces +Z, the seam vertex j = 24 repeats j = 0 with u = 1.
    const core::Vertex& south = mesh.vertices[8 * 25 + 6];
    EXPECT_NEAR(south.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(south.position.y, 0.0f, 1e-3f);
    EXPECT_NEAR(south.position.z, 260.0f, 1e-3f);
    EXPECT_NEAR(south.normal.z, 1.0f, 1e-6f);
    // u = 6 / 24 = 0.25 and v = -8 / 16 = -0.5.
    EXPECT_FLOAT_EQ(south.uv.x, 0.25f);
    EXPECT_FLOAT_EQ(south.uv.y, -0.5f);
    const core::Vertex& seamStart = mesh.vertices[8 * 25];
    const core::Vertex& seamEnd = mesh.vertices[8 * 25 + 24];
    EXPECT_NEAR(seamEnd.position.x, seamStart.position.x, 1e-3f);
    EXPECT_NEAR(seamEnd.position.z, seamStart.position.z, 1e-3f);
    EXPECT_EQ(seamEnd.uv.x, 1.0f);

    for (const core::Vertex& v : mesh.vertices) {
        EXPECT_NEAR(std::hypot(v.position.x, v.position.y, v.position.z), 260.0f, 1e-3f);
        EXPECT_NEAR(v.normal.x * 260.0f, v.position.x, 1e-3f);
        EXPECT_EQ(v.tangent.x, 1.0f);
        EXPECT_EQ(v.color.x, 1.0f);
    }
    // Ring 0 vertices 0 and 1 with ring 1 vertices 26 and 25, split into two triangles.
    const uint32_t firstQuad[6] = {0, 1, 26, 0, 26, 25};
    for (uint64_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.indices[i], firstQuad[i]);
    }
    // The last quad's last index, one ring of 25 on from ring 15 vertex 23: 423, vertex 23 of the
    // final ring.
    EXPECT_EQ(mesh.indices[2303], 15u * 25u + 23u + 25u);
}

// The fixture supplies the registry, context and state the spawn tests use.
class SpawnSkyTest : public test::TownGroundFixture {};

TEST_F(SpawnSkyTest, OneSkyPassEntityAtTheOriginOwnedByTheCaller)
{
    const uint32_t sky = spawnSky(context);
    ASSERT_TRUE(registry.isAlive(sky));
    const ecs::Transform& t = registry.getComponent<ecs::Transform>(sky);
    EXPECT_EQ(t.position.x, 0.0f);
    EXPECT_EQ(t.position.y, 0.0f);
    EXPECT_EQ(t.position.z, 0.0f);
    EXPECT_EQ(t.rotation.y, 0.0f);
    EXPECT_EQ(t.scale.y, 1.0f);
    const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(sky);
    EXPECT_TRUE(renderer.isSky);
    EXPECT_FALSE(renderer.material);
    EXPECT_FALSE(renderer.isWater);
    EXPECT_EQ(renderer.shaderFlag, 0);
    EXPECT_EQ(renderer.indexCount, 2304u);
    EXPECT_EQ(bufferContents<core::Vertex>(renderer.vertexBuffer).size(), 425u);
    // The sky is not put in townEntities, so the caller must keep and destroy it.
    EXPECT_TRUE(state.townEntities.empty());

    // Each spawn builds a new sphere.
    const uint32_t second = spawnSky(context);
    EXPECT_NE(second, sky);
    EXPECT_TRUE(registry.isAlive(second));
}

TEST_F(SpawnSkyTest, WithoutRegistryNoSky)
{
    context.registry = nullptr;
    vendrel::test::LogCapture log;
    // Returns the null handle 0 and logs an error.
    EXPECT_EQ(spawnSky(context), 0u);
    EXPECT_TRUE(log.hasError("spawnSky: no registry"));
}

} // namespace
} // namespace vendrel::quoravel

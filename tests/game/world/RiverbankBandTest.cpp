/*
 * Tests the riverbank band, a ground mesh that runs from the town's square edge outward by
 * riverbankBandWidth(). That width follows the edge-to-river transition width and the chasm drop
 * depth. The mesh has 17 rings of 257 vertices: 256 steps around, plus a seam vertex repeating
 * step 0. Each of the 16 ring gaps gives 256 quads, so 16 × 256 × 6 = 24576 indices. The band
 * entity is spawned empty and filled only by a rebuild. A rebuild needs a live entity that has a
 * MeshRenderer.
 */
#include "game/world/RiverbankBand.h"

#include "game/world/GroundSurfaceHeight.h"
#include "tests/game/world/TownGroundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vendrel::quoravel {
namespace {

using test::bufferContents;

class RiverbankBandTest : public test::TownGroundFixture {
protected:
    RiverbankBandTest() { applyTheme(config::kCoconutGroveTownTheme); } // 90 x 90 m
    // WidthFollowsTheTuningAndTheChasm changes this global, so it is put back to 6 for later
    // tests.
    ~RiverbankBandTest() override { config::kTownEdgeToRiverTransitionWidth = 6.0f; }

    // This makes the entity a rebuild accepts, with a transform and a renderer, and records its
    // handle in the state.
    uint32_t bandEntity()
    {
        const uint32_t entity = registry.createEntity();
        registry.addComponent(entity, ecs::Transform{});
        registry.addComponent(entity, ecs::MeshRenderer{});
        state.riverbankBandEntity = entity;
        return entity;
    }
};

float distanceFromCentre(const core::Vertex& v)
{
    return std::hypot(v.position.x, v.position.z);
}

TEST_F(RiverbankBandTest, BandRunsFromTheTownEdgeOutOverTheChasmTransition)
{
    const uint32_t entity = bandEntity();
    rebuildRiverbankBandMesh(context, state);
    const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(entity);
    EXPECT_EQ(renderer.indexCount, 24576u);
    EXPECT_EQ(renderer.shaderFlag, 1);
    EXPECT_EQ(renderer.material, context.groundMaterial);
    // 90√2 is the corner's distance; the band reaches the full width beyond it.
    EXPECT_FLOAT_EQ(renderer.boundingRadius, std::sqrt(2.0f) * 90.0f + 6.0f + 20.117f);

    const std::vector<core::Vertex> vertices = bufferContents<core::Vertex>(renderer.vertexBuffer);
    ASSERT_EQ(vertices.size(), 4369u);
    const float width = 20.117f + 6.0f;
    struct Case {
        uint32_t index;
        float x;
        float z;
    };
    // On the 45° ray the outer ring lies 90√2 + width out, so each coordinate is that distance
    // over √2.
    const float diagonal = (std::sqrt(2.0f) * 90.0f + width) / std::sqrt(2.0f);
    // The vertex index is ring × 257 + step, and 256 steps make a full turn: step 32 is 45°, 64 is
    // 90° and 128 is 180°. Ring r pushes the edge point out along its ray by r/16 of the width, so
    // ring 8 at 180° sits at −(90 + width/2).
    const Case cases[] = {
        {0, 90.0f, 0.0f},                      // ring 0 on the east edge
        {32, 90.0f, 90.0f},                    // ring 0 through the corner at 45°
        {64, 0.0f, 90.0f},                     // north edge
        {256, 90.0f, 0.0f},                    // the seam repeats vertex 0
        {16 * 257, 90.0f + width, 0.0f},       // ring 16, the full width further out
        {16 * 257 + 32, diagonal, diagonal},   // ring 16 along the diagonal ray
        {8 * 257 + 128, -(90.0f + width / 2), 0.0f},
    };
    for (const Case& c : cases) {
        const core::Vertex& v = vertices[c.index];
        EXPECT_NEAR(v.position.x, c.x, 1e-3f) << c.index;
        EXPECT_NEAR(v.position.z, c.z, 1e-3f) << c.index;
        EXPECT_EQ(v.position.y, config::kGroundSurfaceY) << c.index;
        // UVs are world x/8 and −z/8, so the texture lines up across the seam and with the
        // surrounding ground.
        EXPECT_NEAR(v.uv.x, c.x * 0.125f, 1e-3f) << c.index;
        EXPECT_NEAR(v.uv.y, -c.z * 0.125f, 1e-3f) << c.index;
        EXPECT_EQ(v.normal.y, 1.0f);
    }
    const std::vector<uint32_t> indices = bufferContents<uint32_t>(renderer.indexBuffer);
    ASSERT_EQ(indices.size(), 24576u);
    // The first quad joins steps 0 and 1 of ring 0 (vertices 0 and 1) with the same steps on ring
    // 1 (257 and 258).
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 258, 0, 258, 257}));
    EXPECT_EQ(indices.back(), 16u * 257u + 255u);
}

TEST_F(RiverbankBandTest, WidthFollowsTheTuningAndTheChasm)
{
    struct Case {
        float dropDepth;
        float edgeToRiver;
        float expected;
    };
    const Case cases[] = {{49.311f, 6.0f, 26.117f}, {49.311f, 10.0f, 30.117f}, {0.0f, 6.0f, 6.0f}};
    for (const Case& c : cases) {
        config::g_activeTownTheme.chasmDropDepth = c.dropDepth;
        config::kTownEdgeToRiverTransitionWidth = c.edgeToRiver;
        EXPECT_FLOAT_EQ(riverbankBandWidth(), c.expected);

        const uint32_t entity = bandEntity();
        rebuildRiverbankBandMesh(context, state);
        const std::vector<core::Vertex> vertices =
            bufferContents<core::Vertex>(registry.getComponent<ecs::MeshRenderer>(entity).vertexBuffer);
        ASSERT_EQ(vertices.size(), 4369u);
        // Vertex 64 is on the north edge, and ring 16 along the same ray lies exactly one width
        // further out.
        EXPECT_NEAR(distanceFromCentre(vertices[16 * 257 + 64]) - distanceFromCentre(vertices[64]), c.expected, 1e-3f);
    }
}

TEST_F(RiverbankBandTest, TheSpawnedBandStaysEmptyUntilARebuildFillsIt)
{
    // Spawning creates the entity with an empty renderer. The entity is kept out of townEntities
    // and tracked only through riverbankBandEntity.
    spawnRiverbankBand(context, state);
    const uint32_t entity = state.riverbankBandEntity;
    ASSERT_TRUE(registry.isAlive(entity));
    EXPECT_EQ(registry.getComponent<ecs::Transform>(entity).position.y, 0.0f);
    EXPECT_EQ(registry.getComponent<ecs::MeshRenderer>(entity).indexCount, 0u);
    EXPECT_TRUE(state.townEntities.empty()) << "travel destroys it by its handle";
    rebuildRiverbankBandMesh(context, state);
    EXPECT_EQ(registry.getComponent<ecs::MeshRenderer>(entity).indexCount, 24576u);

    // Without a registry, spawning leaves the handle at 0.
    GameContext noRegistry = context;
    noRegistry.registry = nullptr;
    GameplayState other;
    spawnRiverbankBand(noRegistry, other);
    EXPECT_EQ(other.riverbankBandEntity, 0u);
}

TEST_F(RiverbankBandTest, RebuildNeedsALiveEntityWithARenderer)
{
    // None of the three rebuilds below may create a buffer: the one with handle 0, the bare entity
    // and the destroyed one.
    rebuildRiverbankBandMesh(context, state); // handle 0: nothing to do
    const size_t buffersBefore = device.callsStartingWith("createBuffer").size();

    const uint32_t bare = registry.createEntity();
    state.riverbankBandEntity = bare;
    rebuildRiverbankBandMesh(context, state);
    // A rebuild does not add a renderer to an entity that lacks one.
    EXPECT_FALSE(registry.hasComponent<ecs::MeshRenderer>(bare));

    const uint32_t stale = bandEntity();
    registry.destroyEntity(stale);
    rebuildRiverbankBandMesh(context, state);
    EXPECT_EQ(device.callsStartingWith("createBuffer").size(), buffersBefore);
}

} // namespace
} // namespace vendrel::quoravel

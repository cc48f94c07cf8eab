/*
 * Tests the geometry built for mined stone and for the light pillars over dropped items.
 * appendRockLump appends a 7-row by 9-column sphere grid whose vertex indices continue after
 * earlier lumps. finishMineStone draws from std::rand to place two or three rocks of two to four
 * lumps around the player, all sharing one new material. DroppedItemLightPillarSystem builds a
 * three-shell, sixteen-sided pillar mesh and, on each update, writes one instance transform per
 * loot drop into a single pillar entity, or the hidden matrix when there are none.
 */
#include "game/combat/DroppedItemLightPillars.h"
#include "game/combat/MinedStone.h"
#include "engine/systems/ParticleSystem.h"
#include "game/render/GameContext.h"
#include "tests/game/combat/ArrowTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace vendrel::test {
namespace {

using namespace quoravel;

// Reuses ArrowFixture's registry and state and adds a GameContext for the mesh builders.
class MinedStone : public ArrowFixture {
protected:
    void SetUp() override
    {
        ArrowFixture::SetUp();
        // Points the context at the fixture's registry and device, so spawned renderers land where
        // the tests read them.
        context.registry = &registry;
        context.device = &device;
        // Needs a non-null default material; the pillar entity takes this very pointer.
        context.defaultMaterial = std::make_shared<rhi::Material>();
    }
    GameContext context;
};

TEST_F(MinedStone, ALumpIsASevenByNineSphereStandingOnItsOffset)
{
    core::MeshData mesh;
    // Lump of radius 0.5 at x 0.1, z -0.2, appended twice to check that indices are offset by the
    // vertex count already in the mesh.
    systems::appendRockLump(mesh, 0.5f, 0.1f, -0.2f, {1, 0.97f, 0.94f});
    systems::appendRockLump(mesh, 0.5f, 0.1f, -0.2f, {1, 1, 1});
    // 63 vertices per lump (7 rows × 9 columns) and 288 indices per lump (6 row gaps × 8 quads ×
    // 6): twice each for two lumps.
    ASSERT_EQ(mesh.vertices.size, 126u);
    ASSERT_EQ(mesh.indices.size, 576u);
    // Pole first, 1.5 r above the ground; the last row at -r / 2.
    expectVecNear(mesh.vertices[0].position, {0.1f, 0.75f, -0.2f});
    expectVecNear(mesh.vertices[62].position, {0.1f, -0.25f, -0.2f});
    // Column 8 closes the seam at column 0's place, with u = 1.
    const core::Vertex& seam = mesh.vertices[9 * 3 + 8];
    expectVecNear(seam.position, mesh.vertices[9 * 3].position);
    EXPECT_FLOAT_EQ(seam.uv.x, 1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[9 * 3].uv.y, -0.5f);
    EXPECT_EQ(mesh.vertices[0].color, (core::Vec3{1, 0.97f, 0.94f}));
    EXPECT_EQ(mesh.vertices[0].tangent, (core::Vec3{1, 0, 0}));
    // With 9 vertices per row, the first quad joins row 0 columns 0–1 to row 1 columns 1 and 0,
    // which are vertices 10 and 9.
    const uint32_t firstTriangles[] = {0, 1, 10, 0, 10, 9};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.indices[i], firstTriangles[i]);
        // The second lump's indices start at 288 and are shifted by the 63 vertices of the first
        // lump.
        EXPECT_EQ(mesh.indices[288 + i], firstTriangles[i] + 63u); // the second lump follows the first
    }
}

TEST_F(MinedStone, TwoOrThreeRocksOfTwoToFourLumpsLandAroundThePlayer)
{
    state.playerEntity = spawnAt({10, 0.4f, -5});
    std::set<size_t> rockCounts;
    // Eight fixed seeds; across them both two and three rocks must appear.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        state.stoneEntities.clear();
        state.floatingTexts.clear();
        std::srand(seed);
        // The hit point is far away, so rocks placed around it rather than around the player would
        // fail the distance check.
        systems::finishMineStone(registry, state, context, {999, 999, 999});

        ASSERT_GE(state.stoneEntities.size(), 2u);
        ASSERT_LE(state.stoneEntities.size(), 3u);
        rockCounts.insert(state.stoneEntities.size());
        std::shared_ptr<rhi::Material> shared;
        for (const uint32_t rock : state.stoneEntities) {
            const core::Vec3 p = registry.getComponent<ecs::Transform>(rock).position;
            // Horizontal distance from the player at (10, -5) must lie in [1.5, 4], with float
            // slack.
            const float distance = std::hypot(p.x - 10.0f, p.z + 5.0f);
            EXPECT_GE(distance, 1.5f - 1e-4f);
            EXPECT_LE(distance, 4.0f + 1e-4f);
            EXPECT_EQ(p.y, 0.4f);
            const ecs::MeshRenderer& mesh = registry.getComponent<ecs::MeshRenderer>(rock);
            // A whole number of 288-index lumps, from two to four.
            EXPECT_EQ(mesh.indexCount % 288u, 0u);
            EXPECT_GE(mesh.indexCount / 288u, 2u);
            EXPECT_LE(mesh.indexCount / 288u, 4u);
            EXPECT_GT(mesh.boundingRadius, 0.5f);
            ASSERT_NE(mesh.material, nullptr);
            EXPECT_EQ(mesh.material->textures.count("diffuse"), 1u);
            EXPECT_EQ(mesh.material->textures.count("roughness"), 1u);
            if (shared) {
                EXPECT_EQ(mesh.material, shared); // one material per call
            }
            shared = mesh.material;
        }
        ASSERT_EQ(state.floatingTexts.size(), 1u);
        EXPECT_EQ(state.floatingTexts[0].text, "Successfully mined stone!");
        // Text sits 2.5 above the player: 0.4 + 2.5 = 2.9.
        EXPECT_EQ(state.floatingTexts[0].position, (core::Vec3{10, 2.9f, -5}));
        EXPECT_EQ(state.floatingTexts[0].life, 3.0f);
    }
    EXPECT_EQ(rockCounts.size(), 2u);
}

TEST_F(MinedStone, TheFirstRockFollowsTheDrawOrder)
{
    state.playerEntity = spawnAt({0, 0.4f, 0});
    // Replays the generator: reseeding with 99 gives the same draws as finishMineStone, in the
    // order count, angle, distance. Any extra rand call before the first rock's placement would
    // break this match.
    std::srand(99);
    const int count = 2 + std::rand() % 2;
    const float angle = 2.0f * 3.14159265f * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    // The 1.5 base plus a 2.5 span gives the [1.5, 4] ring checked above.
    const float distance = 1.5f + 2.5f * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    std::srand(99);
    systems::finishMineStone(registry, state, context, {});
    ASSERT_EQ(state.stoneEntities.size(), static_cast<size_t>(count));
    expectVecNear(registry.getComponent<ecs::Transform>(state.stoneEntities[0]).position,
                  {std::cos(angle) * distance, 0.4f, std::sin(angle) * distance});
}

TEST_F(MinedStone, WithoutAPlayerNothingIsMined)
{
    // No playerEntity has been spawned, so no rocks are created and no text is shown.
    systems::finishMineStone(registry, state, context, {});
    EXPECT_TRUE(state.stoneEntities.empty());
    EXPECT_TRUE(state.floatingTexts.empty());
}

// --- light pillars ---------------------------------------------------------------------------------

using LightPillars = MinedStone;

TEST_F(LightPillars, ThreeShellsOfSixteenSidesFadeFromTheFootToBlack)
{
    const core::MeshData mesh = systems::DroppedItemLightPillarSystem::buildPillarMesh();
    // Three shells × 16 sides × 4 vertices = 192, and 3 × 16 × 6 indices = 288.
    ASSERT_EQ(mesh.vertices.size, 192u);
    ASSERT_EQ(mesh.indices.size, 288u);
    // The outer shell's first side: bottom n, bottom n + 1, top n + 1, top n.
    const core::Vertex* side = &mesh.vertices[128];
    expectVecNear(side[0].position, {0.38f, 0, 0});
    // Top corner of the first side at height 40, one sixteenth of a turn round (2π/16 ≈ 0.3927
    // rad).
    expectVecNear(side[2].position, {0.38f * std::cos(0.39269908f), 40, 0.38f * std::sin(0.39269908f)});
    expectVecNear(side[0].color, {0.2f * 0.2f, 0.2f * 0.9f * 0.2f, 0.2f * 0.6f * 0.2f});
    EXPECT_EQ(side[3].color, (core::Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(side[1].uv.x, 1.0f / 16.0f);
    EXPECT_EQ(side[3].uv.y, 1.0f);
    EXPECT_EQ(side[0].tangent, (core::Vec3{0, 1, 0}));
    const uint32_t quad[] = {128, 129, 130, 128, 130, 131};
    // Outer shell indices start after 2 × 96 indices from the first two shells.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(mesh.indices[192 + i], quad[i]);
}

TEST_F(LightPillars, OneSpinningPulsingPillarPerDroppedItemOrTheHiddenInstance)
{
    systems::DroppedItemLightPillarSystem pillars;
    pillars.update(registry, state, 1.0f); // no entity yet: nothing, not even time
    EXPECT_EQ(pillars.time, 0.0f);

    const uint32_t entity = pillars.createPillarEntity(registry, context);
    ASSERT_NE(entity, 0u);
    const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(entity);
    EXPECT_EQ(renderer.blendMode, 2u);
    EXPECT_TRUE(renderer.unlit);
    EXPECT_EQ(renderer.material, context.defaultMaterial);

    pillars.update(registry, state, 0.25f);
    // With no drops, the entity still gets exactly one instance, parked at the hidden matrix.
    ASSERT_EQ(renderer.instanceTransforms.size(), 1u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(renderer.instanceTransforms[0].m[i], systems::kHiddenInstanceMatrix.m[i]);

    state.lootDropEntities.push_back(spawnAt({3, 1.7f, -2}));
    // An entity without a Transform contributes no instance.
    state.lootDropEntities.push_back(registry.createEntity()); // no Transform: no pillar
    pillars.update(registry, state, 0.25f);
    ASSERT_EQ(renderer.instanceTransforms.size(), 1u);
    const core::Mat4& m = renderer.instanceTransforms[0];
    // Time has reached 0.5 s from the two 0.25 s updates. The pulse argument 1.5 means 3 rad/s,
    // and the spin of 0.8 rad means 1.6 rad/s.
    const float pulse = 1.0f + 0.12f * std::sin(1.5f);
    EXPECT_FLOAT_EQ(m.m[12], 3.0f);
    EXPECT_FLOAT_EQ(m.m[13], 0.35f); // the item's own height is ignored
    EXPECT_FLOAT_EQ(m.m[14], -2.0f);
    EXPECT_NEAR(m.m[0], pulse * std::cos(0.8f), 1e-5f);
    EXPECT_NEAR(m.m[2], -pulse * std::sin(0.8f), 1e-5f);
    // Only x and z are scaled by the pulse; the vertical axis keeps scale 1.
    EXPECT_NEAR(m.m[5], 1.0f, 1e-6f);
}

// Every drop gets its pillar, wherever the player stands: ten drops, ten instances of the one entity,
// in list order; a drop without a Transform is skipped.
TEST_F(LightPillars, EveryDropWithATransformGetsAPillarInListOrder)
{
    systems::DroppedItemLightPillarSystem pillars;
    const uint32_t entity = pillars.createPillarEntity(registry, context);
    ASSERT_NE(entity, 0u);
    state.playerEntity = spawnAt({0.0f, 1.0f, 0.0f});
    std::vector<float> expected;
    // Drops run from x = 40 down to 4, far from the player and farthest first, so the output order
    // must follow the list rather than distance. The bare entity is added after x = 20.
    for (int x = 40; x >= 4; x -= 4) {
        state.lootDropEntities.push_back(spawnAt({float(x), 1.0f, 0.5f * float(x)}));
        expected.push_back(float(x));
        if (x == 20) {
            state.lootDropEntities.push_back(registry.createEntity());
        }
    }
    ASSERT_EQ(expected.size(), 10u);
    pillars.update(registry, state, 0.1f);
    const std::vector<core::Mat4>& instances = registry.getComponent<ecs::MeshRenderer>(entity).instanceTransforms;
    std::vector<float> feet;
    for (const core::Mat4& m : instances) {
        EXPECT_FLOAT_EQ(m.m[13], 0.35f);
        // Each instance keeps its drop's z of 0.5·x, which ties every pillar to its own drop.
        EXPECT_FLOAT_EQ(m.m[14], 0.5f * m.m[12]);
        feet.push_back(m.m[12]);
    }
    EXPECT_EQ(feet, expected);
}

} // namespace
} // namespace vendrel::test

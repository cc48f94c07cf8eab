/*
 * Checks that spawnWater builds the town ground for each theme with the right entities, mesh
 * sizes, transforms, materials and log lines. A theme without a ground-cover recipe gets two
 * entities: a flat grid with holes for the ground, and a paving mesh that fills those holes. A
 * theme with a recipe gets a single vertex-coloured plane. Each test applies a theme through the
 * fixture, captures the log, spawns, then reads the uploaded buffers back from the recording
 * device. It compares them with exact counts or with meshes built directly by the same builders.
 * Other tests cover the paving material's texture fallbacks, a missing ground material or
 * registry, and rebuildGroundMesh on dead and live entities.
 */
#include "game/world/TownGround.h"

#include "game/world/GroundCoverColorField.h"
#include "game/world/TownGroundGrid.h"
#include "game/world/VertexColoredGroundPlane.h"
#include "tests/game/world/TownGroundTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using test::bufferContents;

// The whole message of an INFO line is exactly `text`.
bool hasInfoLine(const vendrel::test::LogCapture& log, const std::string& text)
{
    // Anchoring on the level tag before and the newline after means a message that only starts or
    // ends with text does not match, as a plain substring search would.
    return log.all().find("] [INFO] " + text + "\n") != std::string::npos;
}

class TownGroundSpawnTest : public test::TownGroundFixture {
protected:
    const ecs::MeshRenderer& rendererOf(uint32_t entity) { return registry.getComponent<ecs::MeshRenderer>(entity); }

    // Every ground piece sits at the origin raised 0.4 m, with no yaw and unit scale. The ASSERT
    // returns only from this helper, so a missing Transform still lets the calling test go on.
    void expectGroundTransform(uint32_t entity)
    {
        ASSERT_TRUE(registry.hasComponent<ecs::Transform>(entity));
        const ecs::Transform& t = registry.getComponent<ecs::Transform>(entity);
        EXPECT_EQ(t.position.x, 0.0f);
        // Exact comparison: the spawner must store the literal 0.4f with no arithmetic on it.
        EXPECT_EQ(t.position.y, 0.4f);
        EXPECT_EQ(t.position.z, 0.0f);
        EXPECT_EQ(t.rotation.y, 0.0f);
        EXPECT_EQ(t.scale.x, 1.0f);
        EXPECT_EQ(t.scale.y, 1.0f);
        EXPECT_EQ(t.scale.z, 1.0f);
    }
};

TEST_F(TownGroundSpawnTest, CoconutGroveGroundLeavesHolesThatThePavingFills)
{
    applyTheme(config::kCoconutGroveTownTheme);
    vendrel::test::LogCapture log;
    spawnWater(context, state);

    // The spawner appends the ground first and the paving second, and waterEntity names the
    // ground.
    ASSERT_EQ(state.townEntities.size(), 2u);
    const uint32_t ground = state.townEntities[0];
    const uint32_t paved = state.townEntities[1];
    EXPECT_EQ(state.waterEntity, ground);
    // 127 lines a side: 16 129 crossings less the 1 681 inside the square and 9 inside or at the
    // inner edge of each gate passage; 126² cells less 42² square cells and 12 per passage.
    EXPECT_TRUE(hasInfoLine(log, "spawnWater: building water mesh, vertexCount=14412 indexCount=84384")) << log.all();
    EXPECT_TRUE(hasInfoLine(log, "spawnWater: created waterEntity=" + std::to_string(ground) +
                                     " isValid=yes hasMeshRenderer=yes"));
    // Exactly two spawnWater lines, the building line and the created line, so a successful spawn
    // adds no warning or extra line.
    EXPECT_EQ(log.count("spawnWater: "), 2);

    expectGroundTransform(ground);
    const ecs::MeshRenderer& groundRenderer = rendererOf(ground);
    EXPECT_EQ(groundRenderer.indexCount, 84384u);
    EXPECT_EQ(groundRenderer.material, context.groundMaterial);
    EXPECT_FALSE(groundRenderer.isWater);
    // The grid ground uses shader flag 1, while the paving and the recipe plane use 0.
    EXPECT_EQ(groundRenderer.shaderFlag, 1);
    // 250 × √2: the half-diagonal of the ±250 m square, measured from its centre to a corner.
    EXPECT_FLOAT_EQ(groundRenderer.boundingRadius, 353.55338f);

    const std::vector<core::Vertex> vertices = bufferContents<core::Vertex>(groundRenderer.vertexBuffer);
    ASSERT_EQ(vertices.size(), 14412u);
    // The first cell is the south-west corner: d = (-250, -250), b = (-245.83333, -250), a, c.
    EXPECT_FLOAT_EQ(vertices[0].position.x, -250.0f);
    EXPECT_FLOAT_EQ(vertices[0].position.z, -250.0f);
    // Ground UVs are position / 8 on both axes: −250 / 8 = −31.25 and −245.83333 / 8 = −30.729166.
    EXPECT_FLOAT_EQ(vertices[0].uv.x, -31.25f);
    EXPECT_FLOAT_EQ(vertices[0].uv.y, -31.25f);
    EXPECT_FLOAT_EQ(vertices[1].position.x, -245.83333f);
    EXPECT_FLOAT_EQ(vertices[1].uv.x, -30.729166f);
    EXPECT_FLOAT_EQ(vertices[2].position.z, -245.83333f);
    // The grid's vertices lie at y 0; the 0.4 m lift comes only from the Transform.
    EXPECT_EQ(vertices[0].position.y, 0.0f);
    const std::vector<uint32_t> indices = bufferContents<uint32_t>(groundRenderer.indexBuffer);
    ASSERT_GE(indices.size(), 6u);
    // The first cell's two triangles share vertex 0 and the diagonal to vertex 3, in this winding.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6), (std::vector<uint32_t>{0, 3, 1, 0, 2, 3}));

    expectGroundTransform(paved);
    const ecs::MeshRenderer& pavedRenderer = rendererOf(paved);
    // (1 764 + 48) × 6 = 10 872 indices: the paving holds exactly the cells the ground left out.
    EXPECT_EQ(pavedRenderer.indexCount, (42u * 42u + 4u * 12u) * 6u);
    EXPECT_EQ(pavedRenderer.shaderFlag, 0);
    EXPECT_FLOAT_EQ(pavedRenderer.boundingRadius, 114.55129f);
    const std::vector<core::Vertex> pavedVertices = bufferContents<core::Vertex>(pavedRenderer.vertexBuffer);
    // 43² crossings of the square and 15 more per passage.
    ASSERT_EQ(pavedVertices.size(), 1909u);
    // The first paved cell is the south passage's west corner; the paving repeats every 2.08 m.
    EXPECT_FLOAT_EQ(pavedVertices[0].position.x, -8.0f);
    EXPECT_FLOAT_EQ(pavedVertices[0].position.z, -89.3f);
    // Paving UVs are position / 2.08, a different repeat from the ground's 8.
    EXPECT_FLOAT_EQ(pavedVertices[0].uv.x, -8.0f / 2.08f);
    EXPECT_FLOAT_EQ(pavedVertices[0].uv.y, -89.3f / 2.08f);
}

TEST_F(TownGroundSpawnTest, RecipeTownsGetTheVertexColouredPlaneAndNoPaving)
{
    applyTheme(kWhiteStoneTownTheme);
    core::MeshData expected;
    const groundcover::GroundCoverColorField field(*kWhiteStoneTownTheme.groundCoverRecipe);
    // The expected plane is built before the capture starts, so the log holds only the spawner's
    // lines.
    ASSERT_TRUE(groundcover::buildVertexColoredGroundPlane(field, 250.0f, 89.0f, expected));

    vendrel::test::LogCapture log;
    spawnWater(context, state);
    ASSERT_EQ(state.townEntities.size(), 1u);
    const uint32_t ground = state.townEntities[0];
    EXPECT_TRUE(hasInfoLine(log, "spawnWater: building water mesh, vertexCount=" +
                                     std::to_string(expected.vertices.size) +
                                     " indexCount=" + std::to_string(expected.indices.size)));
    expectGroundTransform(ground);
    // Same half-diagonal radius as the grid, but shader flag 0 and a single entity with no paving.
    EXPECT_EQ(rendererOf(ground).shaderFlag, 0);
    EXPECT_EQ(rendererOf(ground).indexCount, expected.indices.size);
    EXPECT_FLOAT_EQ(rendererOf(ground).boundingRadius, 353.55338f);
}

TEST_F(TownGroundSpawnTest, EveryThemeSpawnsALiveGround)
{
    const TownTheme* themes[] = {&config::kCoconutGroveTownTheme, &kStormTownTheme,        &kGoldenSandTownTheme,
                                 &kMistTownTheme,                 &kBlueDragonContinentTheme,
                                 &kGoldenContinentTheme,          &kPineForestTheme};
    for (const TownTheme* theme : themes) {
        applyTheme(*theme);
        // spawnWater appends to townEntities, so the list is cleared to count only this theme's
        // entities.
        state.townEntities.clear();
        vendrel::test::LogCapture log;
        spawnWater(context, state);
        // No recipe means ground plus paving; a recipe means one plane.
        const size_t expected = theme->groundCoverRecipe == nullptr ? 2 : 1;
        ASSERT_EQ(state.townEntities.size(), expected) << theme->slug;
        EXPECT_TRUE(log.hasInfo("spawnWater: created waterEntity=" + std::to_string(state.waterEntity) +
                                " isValid=yes hasMeshRenderer=yes"))
            << theme->slug;
        EXPECT_GT(rendererOf(state.waterEntity).indexCount, 0u) << theme->slug;
    }
}

TEST_F(TownGroundSpawnTest, MissingPavingImagesFallBackWithoutALineOfTheirOwn)
{
    applyTheme(config::kCoconutGroveTownTheme);
    vendrel::test::LogCapture log;
    // The fixture places only the paving's diffuse image, so normal and roughness must come from
    // the context's fallback textures.
    const std::shared_ptr<rhi::Material> material =
        makeTownPavedGroundMaterial(context, config::kCoconutGroveTownTheme.pavedGround);
    ASSERT_TRUE(material);
    const auto& slots = material->textures;
    ASSERT_TRUE(slots.at("diffuse"));
    EXPECT_NE(slots.at("diffuse"), context.whiteTexture); // the one image that exists
    EXPECT_EQ(slots.at("normal"), context.flatNormalTexture);
    EXPECT_EQ(slots.at("roughness"), context.defaultRoughnessTexture);
    ASSERT_TRUE(context.detailNormalTexture);
    EXPECT_EQ(slots.at("detailNormal"), context.detailNormalTexture);
    // Only the asset manager names the files it cannot load.
    EXPECT_TRUE(log.has(config::kCoconutGroveTownTheme.pavedGround.normalPath)) << log.all();
    // The material builder itself writes nothing; only the asset loader reports the missing files.
    EXPECT_FALSE(log.has("makeTownPavedGroundMaterial"));

    log.clear();
    // A default-constructed surface falls back to white for diffuse and produces no log output at
    // all.
    const std::shared_ptr<rhi::Material> empty = makeTownPavedGroundMaterial(context, TownPavedGroundSurface{});
    EXPECT_EQ(empty->textures.at("diffuse"), context.whiteTexture);
    EXPECT_EQ(log.all(), "") << "a surface without images loads nothing and says nothing";

    // The spawned paving carries such a material.
    spawnWater(context, state);
    ASSERT_EQ(state.townEntities.size(), 2u);
    EXPECT_EQ(rendererOf(state.townEntities[1]).material->textures.at("normal"), context.flatNormalTexture);
}

TEST_F(TownGroundSpawnTest, WithoutGroundMaterialTheDefaultMaterialIsUsed)
{
    // Assigned directly rather than through applyTheme, so the ground material is not refreshed
    // before it is reset.
    config::g_activeTownTheme = kMistTownTheme;
    context.groundMaterial.reset();
    vendrel::test::LogCapture log;
    spawnWater(context, state);
    ASSERT_EQ(state.townEntities.size(), 1u);
    // The Mist theme yields a single recipe plane, and with no ground material it takes the
    // context's default material.
    EXPECT_EQ(rendererOf(state.waterEntity).material, context.defaultMaterial);
    EXPECT_FALSE(log.hasWarn("spawnWater")) << "the ground's only lines are its two INFO lines";
}

TEST_F(TownGroundSpawnTest, WithoutRegistryNothingIsSpawnedOrLogged)
{
    config::g_activeTownTheme = config::kCoconutGroveTownTheme;
    // Without a registry, neither spawner touches state: townEntities stays empty, waterEntity
    // stays 0 and nothing is logged.
    context.registry = nullptr;
    vendrel::test::LogCapture log;
    spawnWater(context, state);
    spawnTownPavedGround(context, state);
    EXPECT_TRUE(state.townEntities.empty());
    EXPECT_EQ(state.waterEntity, 0u);
    EXPECT_EQ(log.all(), "");
}

TEST_F(TownGroundSpawnTest, RebuildGroundMeshNeedsALiveGroundEntity)
{
    applyTheme(config::kCoconutGroveTownTheme);
    // Handle 0 and a destroyed handle are both ignored without crashing, and the stale entity is
    // not brought back to life.
    rebuildGroundMesh(context, state); // handle 0
    const uint32_t stale = registry.createEntity();
    registry.destroyEntity(stale);
    state.groundEntity = stale;
    rebuildGroundMesh(context, state);
    EXPECT_FALSE(registry.isAlive(stale));

    state.groundEntity = registry.createEntity();
    // The live entity is given an empty renderer for the rebuild to fill.
    registry.addComponent(state.groundEntity, ecs::MeshRenderer{});
    rebuildGroundMesh(context, state);
    const ecs::MeshRenderer& renderer = rendererOf(state.groundEntity);
    // 48 rings × 256 segments × 6 indices.
    EXPECT_EQ(renderer.indexCount, 73728u);
    EXPECT_EQ(renderer.shaderFlag, 1);
    EXPECT_EQ(renderer.material, context.groundMaterial);
    // 90 × √2: the half-diagonal of the 90 m square that the outer ring traces.
    EXPECT_FLOAT_EQ(renderer.boundingRadius, std::sqrt(2.0f) * 90.0f);
    const std::vector<core::Vertex> vertices = bufferContents<core::Vertex>(renderer.vertexBuffer);
    // 257 vertices per ring: segment 256 returns to 0°, since 32 segments span 45°.
    ASSERT_EQ(vertices.size(), 49u * 257u);
    // Ring 0 collapses to the centre; ring 48 traces the 90 m map square.
    EXPECT_EQ(vertices[5].position.x, 0.0f);
    // Unlike the grid, this mesh bakes the 0.4 m height into its vertices.
    EXPECT_EQ(vertices[5].position.y, 0.4f);
    // Index ring × 257 + segment; segment 0 points along +x.
    const core::Vertex& east = vertices[48 * 257];
    EXPECT_FLOAT_EQ(east.position.x, 90.0f);
    EXPECT_EQ(east.position.z, 0.0f);
    // 90 / 8 = 11.25, the same 8 m repeat as the grid ground.
    EXPECT_FLOAT_EQ(east.uv.x, 11.25f);
    const core::Vertex& corner = vertices[48 * 257 + 32]; // 45°
    EXPECT_NEAR(corner.position.x, 90.0f, 1e-3f);
    EXPECT_NEAR(corner.position.z, 90.0f, 1e-3f);
    // uv.y is −z / 8 here: z 90 gives −11.25.
    EXPECT_NEAR(corner.uv.y, -11.25f, 1e-3f);
    // Segment 64 is 90°, and ring 24 is half of 48, so the point sits 45 m along +z.
    const core::Vertex& north = vertices[24 * 257 + 64]; // 90°, half way out
    EXPECT_NEAR(north.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(north.position.z, 45.0f, 1e-4f);
    const std::vector<uint32_t> indices = bufferContents<uint32_t>(renderer.indexBuffer);
    ASSERT_EQ(indices.size(), 73728u);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 258, 0, 258, 257}));
}

// The town ground and its paving are one mesh each, drawn whole: the uploaded index buffer is the
// builder's, triangle for triangle in the builder's order, with no sub-meshes.
TEST_F(TownGroundSpawnTest, TheGroundAndThePavingAreEachOneMeshInTheBuildersOrder)
{
    struct Case {
        const TownTheme* theme;
        size_t entities;
    };
    // Both themes spawn into the same state without clearing it, so first records where this
    // theme's entities begin.
    for (const Case& c : {Case{&config::kCoconutGroveTownTheme, 2}, Case{&kWhiteStoneTownTheme, 1}}) {
        SCOPED_TRACE(c.theme->slug);
        const size_t first = state.townEntities.size();
        applyTheme(*c.theme);
        spawnWater(context, state);
        ASSERT_EQ(state.townEntities.size(), first + c.entities);

        std::vector<core::MeshData> built(c.entities);
        if (c.theme->groundCoverRecipe != nullptr) {
            const groundcover::GroundCoverColorField field(*c.theme->groundCoverRecipe);
            // Rebuilt with the spawner's arguments: the grid half size, and the larger half extent
            // plus 24 m.
            ASSERT_TRUE(groundcover::buildVertexColoredGroundPlane(
                field, kGroundGridHalfSize, std::max(c.theme->halfExtentX, c.theme->halfExtentZ) + 24.0f, built[0]));
        } else {
            const std::vector<GroundPavingRectangle> rectangles = townGroundPavingRectangles(*c.theme);
            // One grid spec serves both meshes; the same rectangles decide which cells go to the
            // ground (outside) and which to the paving (inside).
            const FlatGroundGridSpec spec = townGroundPlaneGridSpec(rectangles, 1.0f);
            buildFlatGroundGridMesh(built[0], spec, rectangles, FlatGridCells::OutsideRectangles);
            buildFlatGroundGridMesh(built[1], spec, rectangles, FlatGridCells::InsideRectangles);
        }
        for (size_t e = 0; e < c.entities; ++e) {
            const ecs::MeshRenderer& renderer = rendererOf(state.townEntities[first + e]);
            EXPECT_TRUE(renderer.subMeshes.empty()) << "entity " << e;
            if (e == 0) {
                // Only the ground piece is checked against groundMaterial, because the paving
                // carries its own material.
                EXPECT_EQ(renderer.material, context.groundMaterial);
            }
            const std::vector<uint32_t> indices = bufferContents<uint32_t>(renderer.indexBuffer);
            ASSERT_EQ(indices.size(), renderer.indexCount);
            // Exact equality of the whole index list proves no triangle was reordered, merged or
            // dropped.
            EXPECT_TRUE(indices == std::vector<uint32_t>(built[e].indices.begin(), built[e].indices.end()))
                << "entity " << e;
            EXPECT_EQ(bufferContents<core::Vertex>(renderer.vertexBuffer).size(), built[e].vertices.size)
                << "entity " << e;
        }
    }
}

} // namespace
} // namespace vendrel::quoravel

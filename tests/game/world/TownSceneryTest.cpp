/*
 * Tests spawnCampfire, spawnRockMountain and spawnMapBoundaryOutline against a recording device,
 * with model and image files written to a scratch assets folder. The fixture registers the three
 * components the spawners use and fills the fallback textures and default material. It then builds
 * a GameContext from them, so the tests can compare renderers against those fallbacks. The
 * spawners read their theme from the global config::g_activeTownTheme, so each test assigns it
 * before spawning and the fixture's destructor puts the saved theme back. Cases cover all eight
 * towns, the outline band's exact mesh, missing or unreadable model and image files, and a context
 * with no registry.
 */
#include "game/world/MapBoundaryOutline.h"
#include "game/world/RockMountain.h"
#include "game/world/TownCampfire.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/TownThemes.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/game/world/TownGroundTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using test::bufferContents;

// Builds a one-mesh, one-node GLB of three positions with the given 16-bit indices and returns its
// bytes as a string for writeText. An index past 2, as the 7 used below, points beyond the three
// vertices.
std::string triangleGlbText(const std::vector<uint16_t>& indices)
{
    vendrel::test::GltfTestWriter w;
    const int positions = w.addFloats({-1, 0, -1, 1, 0, -1, 0, 2, 1}, "VEC3", 3);
    const int indexAccessor = w.addIndices(indices);
    w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"indices", indexAccessor}}}}});
    w.push("nodes", {{"mesh", 0}});
    const std::vector<uint8_t> bytes = w.glbBytes();
    return {bytes.begin(), bytes.end()};
}

// Its farthest vertex lies 3 m from the origin.
constexpr const char* kRockObj = "v -1 0 0\nv 1 0 0\nv 0 3 0\nf 1 2 3\n";

// Never placed: a theme pointing here has rock images that cannot be loaded.
constexpr const char* kMissingRockDiffuse = "assets/textures/never_placed/rock_diffuse.png";

class TownSceneryTest : public ::testing::Test {
protected:
    TownSceneryTest()
    {
        // The decoded-image cache is process-wide: every test places the same images.
        for (const char* path : {kPineForestTheme.rockDiffusePath, kPineForestTheme.rockNormalPath,
                                 kPineForestTheme.rockArmPath}) {
            scratch.placeTestData(test::kTestImage, path);
        }
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::Light>();
        // The white, flat-normal and roughness textures are what the rock's material falls back to
        // when its images cannot be loaded.
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        resources.defaultMaterial = std::make_shared<rhi::Material>();
        // Made only after the resources are filled, since the tests compare renderers against
        // context.whiteTexture, context.flatNormalTexture and context.defaultMaterial.
        context = resources.makeGameContext(registry, &device, &assets);
    }
    // Tests overwrite the process-wide theme; restoring it keeps later tests from starting with
    // another town's theme.
    ~TownSceneryTest() override { config::g_activeTownTheme = savedTheme; }

    // A valid triangle as the campfire and the 3 m OBJ as the rock; tests that skip this see how
    // the spawners handle absent files.
    void placeModels()
    {
        scratch.writeText(kCampfireModelPath, triangleGlbText({0, 1, 2}));
        scratch.writeText(kRockMountainModelPath, kRockObj);
    }

    // What spawnTown does with these three, in its order.
    void spawnScenery(const TownTheme& theme)
    {
        // The spawners take no theme argument and read the global, so it must be set before the
        // first call.
        config::g_activeTownTheme = theme;
        spawnCampfire(context, state);
        if (theme.hasRockMountain) {
            spawnRockMountain(context, state);
        }
        spawnMapBoundaryOutline(context, state);
    }

    // Members initialise in declaration order, so the theme is captured before any test changes
    // the global.
    const TownTheme savedTheme = config::g_activeTownTheme;
    vendrel::test::ScratchAssetsDirectory scratch;
    rhi::RecordingDevice device;
    // Declared after device so the device exists when the asset manager is given its address.
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameRenderResources resources;
    GameContext context;
    GameplayState state;
};

// Compares exactly rather than within a tolerance, so the spawners must pass the theme's numbers
// through unchanged; `what` names the vector in a failure.
void expectVec3(const core::Vec3& actual, const core::Vec3& expected, const std::string& what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

TEST_F(TownSceneryTest, EveryTownGetsItsCampfireAndOutlineAndOnlyPineForestItsRockMountain)
{
    placeModels();
    // Town ids 0 to 7, each spawned into its own registry so the alive count at the end is that
    // town's alone.
    for (uint8_t id = 0; id <= 7; ++id) {
        SCOPED_TRACE("town " + std::to_string(id));
        const TownTheme& theme = themeForTown(static_cast<shared::TownId>(id));
        ecs::Registry townRegistry;
        townRegistry.registerComponent<ecs::Transform>();
        townRegistry.registerComponent<ecs::MeshRenderer>();
        townRegistry.registerComponent<ecs::Light>();
        // Pointed back at the fixture's registry at the end of each pass, before townRegistry goes
        // out of scope.
        context.registry = &townRegistry;
        state = GameplayState{};
        // A capture per town, so err() and has() see only this town's spawn lines.
        vendrel::test::LogCapture log;
        spawnScenery(theme);

        // The campfire and its light anchor, kept by handle only.
        const uint32_t campfire = state.campfireEntity;
        ASSERT_TRUE(townRegistry.isAlive(campfire));
        const ecs::Transform& fire = townRegistry.getComponent<ecs::Transform>(campfire);
        expectVec3(fire.position, theme.campfirePosition, "campfire");
        expectVec3(fire.rotation, {0, 0, 0}, "campfire rotation");
        expectVec3(fire.scale, {1, 1, 1}, "campfire scale");
        const ecs::MeshRenderer& fireRenderer = townRegistry.getComponent<ecs::MeshRenderer>(campfire);
        EXPECT_TRUE(fireRenderer.vertexBuffer);
        EXPECT_EQ(fireRenderer.indexCount, 3u);
        ASSERT_TRUE(fireRenderer.material);
        EXPECT_EQ(fireRenderer.material->textures.at("diffuse"), context.whiteTexture);
        // The radius is 4 whatever the model; the broken-model test below expects 4 even with no
        // vertex buffer.
        EXPECT_EQ(fireRenderer.boundingRadius, 4.0f);
        EXPECT_TRUE(fireRenderer.castsShadow);
        EXPECT_TRUE(fireRenderer.showOnMap);

        const uint32_t anchor = state.campfireLightEntity;
        ASSERT_TRUE(townRegistry.isAlive(anchor));
        ASSERT_NE(anchor, campfire);
        const ecs::Transform& anchorTransform = townRegistry.getComponent<ecs::Transform>(anchor);
        expectVec3(anchorTransform.position,
                   {theme.campfirePosition.x, theme.campfirePosition.y + 1.2f, theme.campfirePosition.z}, "anchor");
        expectVec3(anchorTransform.scale, {1, 1, 1}, "anchor scale");
        // The anchor carries a transform only, neither a mesh nor a Light component.
        EXPECT_FALSE(townRegistry.hasComponent<ecs::MeshRenderer>(anchor));
        EXPECT_FALSE(townRegistry.hasComponent<ecs::Light>(anchor));

        // The outline is the only one of these in the town's entity list.
        ASSERT_EQ(state.townEntities.size(), 1u);
        const uint32_t outline = state.townEntities[0];
        ASSERT_TRUE(townRegistry.isAlive(outline));
        expectVec3(townRegistry.getComponent<ecs::Transform>(outline).position, {0, 0.75f, 0}, "outline");
        const ecs::MeshRenderer& band = townRegistry.getComponent<ecs::MeshRenderer>(outline);
        // Four sides of two triangles each give 24 indices; five outer and inner pairs, the fifth
        // repeating the first corner, give 10 vertices.
        EXPECT_EQ(band.indexCount, 24u);
        EXPECT_EQ(bufferContents<core::Vertex>(band.vertexBuffer).size(), 10u);
        // Vertex 0 is the outer vertex of the (+X, -Z) corner, so its x is the full half extent.
        EXPECT_EQ(bufferContents<core::Vertex>(band.vertexBuffer)[0].position.x, theme.halfExtentX);
        EXPECT_EQ(band.material, context.defaultMaterial);
        EXPECT_EQ(band.blendMode, 2u);
        // The half-diagonal of the town: for 90 by 90, hypot(90, 90) ≈ 127.279.
        EXPECT_FLOAT_EQ(band.boundingRadius, std::hypot(theme.halfExtentX, theme.halfExtentZ));
        EXPECT_TRUE(band.castsShadow);
        EXPECT_TRUE(band.showOnMap);
        EXPECT_FALSE(band.unlit);

        // Town 7 is the only id whose theme the test expects to have a rock mountain.
        if (id == 7) {
            ASSERT_TRUE(theme.hasRockMountain);
            const uint32_t rock = state.rockMountainEntity;
            ASSERT_TRUE(townRegistry.isAlive(rock));
            const ecs::Transform& t = townRegistry.getComponent<ecs::Transform>(rock);
            expectVec3(t.position, {-30.0f, 0.4f, -24.0f}, "rock");
            expectVec3(t.rotation, {0, 0, 0}, "rock rotation");
            expectVec3(t.scale, {0.8f, 0.8f, 0.8f}, "rock scale");
            const ecs::MeshRenderer& r = townRegistry.getComponent<ecs::MeshRenderer>(rock);
            EXPECT_EQ(r.indexCount, 3u);
            // Equals the OBJ's farthest vertex distance of 3 even though the transform scales the
            // rock by 0.8.
            EXPECT_EQ(r.boundingRadius, 3.0f);
            ASSERT_TRUE(r.material);
            EXPECT_EQ(r.material->textures.at("diffuse"), assets.getTexture(theme.rockDiffusePath));
            EXPECT_EQ(r.material->textures.at("normal"), assets.getTexture(theme.rockNormalPath));
            EXPECT_EQ(r.material->textures.at("roughness"), assets.getTexture(theme.rockArmPath));
            EXPECT_NE(r.material->textures.at("diffuse"), context.whiteTexture);
            // The rock adds exactly one collider: radius 16 at its position, with a zero
            // half-segment.
            ASSERT_EQ(state.colliders.size(), 1u);
            const Collider& c = state.colliders[0];
            expectVec3(c.center, {-30.0f, 0.4f, -24.0f}, "rock collider");
            EXPECT_EQ(c.radius, 16.0f);
            EXPECT_EQ(c.owner, rock);
            expectVec3(c.halfSegment, {0, 0, 0}, "rock collider segment");
            // Like the campfire, the rock is kept by handle only and is not in townEntities.
            EXPECT_EQ(std::count(state.townEntities.begin(), state.townEntities.end(), rock), 0);
        } else {
            EXPECT_FALSE(theme.hasRockMountain);
            EXPECT_EQ(state.rockMountainEntity, 0u);
            EXPECT_TRUE(state.colliders.empty());
        }

        // With every asset in place, the spawners themselves say nothing.
        EXPECT_EQ(log.err(), "");
        for (const char* name : {"spawnCampfire", "spawnRockMountain", "spawnMapBoundaryOutline"}) {
            EXPECT_FALSE(log.has(name)) << name;
        }
        // Campfire, light anchor and outline make 3; the rock makes 4 in town 7.
        EXPECT_EQ(townRegistry.aliveCount, id == 7 ? 4u : 3u);
        context.registry = &registry; // the town's registry ends with this pass
    }
}

TEST_F(TownSceneryTest, CoconutGroveCampfireAndItsLightAnchor)
{
    placeModels();
    // Uses the fixture's registry, not a per-town one.
    spawnScenery(config::kCoconutGroveTownTheme);
    expectVec3(registry.getComponent<ecs::Transform>(state.campfireEntity).position, {19.54f, 0.4f, 28.23f},
               "campfire");
    // 0.4 + 1.2 = 1.6: the anchor sits 1.2 m above the fire, as in every town.
    expectVec3(registry.getComponent<ecs::Transform>(state.campfireLightEntity).position, {19.54f, 1.6f, 28.23f},
               "anchor");
}

TEST(MapBoundaryOutlineMeshTest, BandOfA90By90TownClosesItsLoop)
{
    core::MeshData mesh;
    // Half extents of 90 along X and Z.
    buildMapBoundaryOutlineMesh(mesh, 90.0f, 90.0f);
    ASSERT_EQ(mesh.vertices.size, 10u);
    ASSERT_EQ(mesh.indices.size, 24u);
    // Corners in loop order; the fifth repeats the first so the band closes and u can run from 0
    // to 1.
    const float corners[5][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (uint64_t i = 0; i < 5; ++i) {
        const core::Vertex& outer = mesh.vertices[2 * i];
        const core::Vertex& inner = mesh.vertices[2 * i + 1];
        expectVec3(outer.position, {corners[i][0] * 90.0f, 0, corners[i][1] * 90.0f}, "outer " + std::to_string(i));
        // The inner ring sits 0.4 m inside the outer one: 90 - 0.4 = 89.6.
        expectVec3(inner.position, {corners[i][0] * 89.6f, 0, corners[i][1] * 89.6f}, "inner " + std::to_string(i));
        // u steps by a quarter per corner, 0, 0.25, ..., 1, and v is 0 on the outer edge and 1 on
        // the inner.
        EXPECT_EQ(outer.uv.x, 0.25f * static_cast<float>(i));
        EXPECT_EQ(inner.uv.x, 0.25f * static_cast<float>(i));
        EXPECT_EQ(outer.uv.y, 0.0f);
        EXPECT_EQ(inner.uv.y, 1.0f);
        for (const core::Vertex* v : {&outer, &inner}) {
            expectVec3(v->normal, {0, 1, 0}, "normal");
            expectVec3(v->tangent, {1, 0, 0}, "tangent");
            expectVec3(v->color, kMapBoundaryOutlineColor, "colour");
        }
    }
    // Outer i, inner i, outer i+1 and outer i+1, inner i, inner i+1; each later side shifts these
    // by two vertices.
    const uint32_t firstSide[6] = {0, 1, 2, 2, 1, 3};
    for (uint64_t k = 0; k < 4; ++k) {
        for (uint64_t j = 0; j < 6; ++j) {
            EXPECT_EQ(mesh.indices[6 * k + j], firstSide[j] + 2 * k);
        }
    }
    // Each side is two real triangles, none collapsed to a line.
    for (uint64_t t = 0; t < 24; t += 3) {
        const core::Vec3& a = mesh.vertices[mesh.indices[t]].position;
        const core::Vec3& b = mesh.vertices[mesh.indices[t + 1]].position;
        const core::Vec3& c = mesh.vertices[mesh.indices[t + 2]].position;
        // The y component of (b - a) × (c - a); zero would mean the three points lie on a line in
        // the XZ plane.
        const float ny = (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);
        EXPECT_NE(ny, 0.0f) << "triangle " << t / 3;
    }
}

TEST_F(TownSceneryTest, OutlineBoundingRadiusOfA90By90Town)
{
    // Uses whatever theme is active when the test starts; the expected numbers hold for half
    // extents of 90 by 90.
    spawnMapBoundaryOutline(context, state);
    ASSERT_EQ(state.townEntities.size(), 1u);
    const ecs::MeshRenderer& band = registry.getComponent<ecs::MeshRenderer>(state.townEntities[0]);
    EXPECT_FLOAT_EQ(band.boundingRadius, 127.27922f);
    const std::vector<core::Vertex> vertices = bufferContents<core::Vertex>(band.vertexBuffer);
    ASSERT_EQ(vertices.size(), 10u);
    // Vertex 3 is the inner vertex of the second corner, (+X, +Z), at 89.6 on both axes.
    EXPECT_EQ(vertices[3].position.x, 89.6f);
    EXPECT_EQ(vertices[3].position.z, 89.6f);
    EXPECT_EQ(bufferContents<uint32_t>(band.indexBuffer).size(), 24u);
}

struct BrokenModelCase {
    const char* name;
    // The text written as the campfire model, or none at all.
    std::optional<std::string> campfireFile; // nullopt: not placed
    std::optional<std::string> rockFile;
    const char* campfireLine; // the loader's line that names the problem
    const char* rockLine;
};

TEST_F(TownSceneryTest, BrokenModelsLeaveEmptyRenderersButKeepEntitiesAndCollider)
{
    const std::string glb = triangleGlbText({0, 1, 2});
    // Three ways a model fails: no file, text that is no model, and a GLB cut in half beside an
    // OBJ holding only a comment.
    const BrokenModelCase cases[] = {
        {"missing", std::nullopt, std::nullopt, "Failed to parse GLTF file: assets/models/props/campfire/campfire.glb",
         "Failed to open OBJ file: assets/models/rock/mountain_cave.obj"},
        {"garbage", std::string("not a model at all"), std::string("this is not a model\n"),
         "Failed to parse GLTF file: assets/models/props/campfire/campfire.glb",
         "Loaded OBJ: assets/models/rock/mountain_cave.obj (Vertices: 0)"},
        {"truncated", glb.substr(0, glb.size() / 2), std::string("# no geometry\n"),
         "Failed to parse GLTF file: assets/models/props/campfire/campfire.glb",
         "Loaded OBJ: assets/models/rock/mountain_cave.obj (Vertices: 0)"},
    };
    for (const BrokenModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        vendrel::test::ScratchAssetsDirectory caseScratch; // a fresh folder without the other case's files
        for (const char* path : {kPineForestTheme.rockDiffusePath, kPineForestTheme.rockNormalPath,
                                 kPineForestTheme.rockArmPath}) {
            // The rock images go in each fresh folder, so only the model files differ between
            // cases.
            caseScratch.placeTestData(test::kTestImage, path);
        }
        if (c.campfireFile) {
            caseScratch.writeText(kCampfireModelPath, *c.campfireFile);
        }
        if (c.rockFile) {
            caseScratch.writeText(kRockMountainModelPath, *c.rockFile);
        }
        // A new AssetManager per case, set into the context for this pass and swapped back to the
        // fixture's at its end.
        core::AssetManager caseAssets{&device};
        context.assets = &caseAssets;
        state = GameplayState{};
        vendrel::test::LogCapture log;
        spawnScenery(kPineForestTheme);

        // Each case expects the loader line naming the campfire problem and the one naming the
        // rock problem.
        EXPECT_TRUE(log.has(c.campfireLine)) << log.all();
        EXPECT_TRUE(log.has(c.rockLine)) << log.all();
        ASSERT_TRUE(registry.isAlive(state.campfireEntity));
        ASSERT_TRUE(registry.isAlive(state.campfireLightEntity));
        const ecs::MeshRenderer& fire = registry.getComponent<ecs::MeshRenderer>(state.campfireEntity);
        // The campfire renderer is empty but keeps its radius, shadow and map flags.
        EXPECT_FALSE(fire.vertexBuffer);
        EXPECT_EQ(fire.indexCount, 0u);
        EXPECT_EQ(fire.boundingRadius, 4.0f);
        EXPECT_TRUE(fire.castsShadow);
        EXPECT_TRUE(fire.showOnMap);
        // The pine forest fire stands at (12, 0.4, 8), so its anchor is at y 1.6.
        expectVec3(registry.getComponent<ecs::Transform>(state.campfireLightEntity).position, {12.0f, 1.6f, 8.0f},
                   "anchor");

        ASSERT_TRUE(registry.isAlive(state.rockMountainEntity));
        EXPECT_TRUE(registry.hasComponent<ecs::MeshRenderer>(state.rockMountainEntity));
        EXPECT_FALSE(registry.getComponent<ecs::MeshRenderer>(state.rockMountainEntity).vertexBuffer);
        // The rock's collider is added even when its model has no geometry.
        ASSERT_EQ(state.colliders.size(), 1u);
        EXPECT_EQ(state.colliders[0].owner, state.rockMountainEntity);
        EXPECT_EQ(state.colliders[0].radius, 16.0f);
        EXPECT_EQ(state.townEntities.size(), 1u); // the outline needs no file
        context.assets = &assets;
    }
}

TEST_F(TownSceneryTest, CampfireModelWithoutUsableVerticesDrawsNothing)
{
    // Index 7 points past the three vertices, so no usable primitive is left.
    scratch.writeText(kCampfireModelPath, triangleGlbText({0, 1, 7}));
    config::g_activeTownTheme = kPineForestTheme;
    vendrel::test::LogCapture log;
    spawnCampfire(context, state);
    ASSERT_TRUE(registry.isAlive(state.campfireEntity));
    const ecs::MeshRenderer& fire = registry.getComponent<ecs::MeshRenderer>(state.campfireEntity);
    EXPECT_FALSE(fire.vertexBuffer);
    EXPECT_EQ(fire.boundingRadius, 4.0f);
    // The loader drops the primitive whose index runs past its vertices; the spawner adds no line.
    EXPECT_FALSE(log.has("spawnCampfire")) << log.all();
    // The light anchor is created even though the fire draws nothing.
    EXPECT_TRUE(registry.isAlive(state.campfireLightEntity));
}

TEST_F(TownSceneryTest, RockImagesThatCannotBeLoadedKeepTheFallbacks)
{
    placeModels();
    // A copy of the pine forest theme with a diffuse path never placed and no normal path at all.
    TownTheme theme = kPineForestTheme;
    theme.rockDiffusePath = kMissingRockDiffuse;
    theme.rockNormalPath = nullptr;
    vendrel::test::LogCapture log;
    config::g_activeTownTheme = theme;
    spawnRockMountain(context, state);

    // Only the diffuse image's failure is checked for an error line.
    EXPECT_TRUE(log.hasError(kMissingRockDiffuse)) << log.all();
    const ecs::MeshRenderer& r = registry.getComponent<ecs::MeshRenderer>(state.rockMountainEntity);
    ASSERT_TRUE(r.material);
    // Each unloadable image falls back on its own: white for diffuse, flat normal for normal,
    // while the ARM image still loads as roughness.
    EXPECT_EQ(r.material->textures.at("diffuse"), context.whiteTexture);
    EXPECT_EQ(r.material->textures.at("normal"), context.flatNormalTexture);
    EXPECT_EQ(r.material->textures.at("roughness"), assets.getTexture(theme.rockArmPath));
    EXPECT_EQ(state.colliders.size(), 1u);
}

TEST_F(TownSceneryTest, RockMountainAnywhereFollowsTheActiveTheme)
{
    placeModels();
    config::g_activeTownTheme = kStormTownTheme;
    // Called directly, without the hasRockMountain check spawnScenery makes, so the rock takes the
    // storm theme's position, scale and collider radius.
    spawnRockMountain(context, state);
    const ecs::Transform& t = registry.getComponent<ecs::Transform>(state.rockMountainEntity);
    expectVec3(t.position, {0.0f, 0.4f, 0.0f}, "rock");
    expectVec3(t.scale, {1.75f, 1.75f, 1.75f}, "rock scale");
    ASSERT_EQ(state.colliders.size(), 1u);
    EXPECT_EQ(state.colliders[0].radius, 35.0f);
}

TEST_F(TownSceneryTest, WithoutARegistryNothingIsSpawnedOrLogged)
{
    placeModels();
    // With no registry every spawner returns before creating anything.
    context.registry = nullptr;
    config::g_activeTownTheme = kPineForestTheme;
    vendrel::test::LogCapture log;
    spawnCampfire(context, state);
    spawnRockMountain(context, state);
    spawnMapBoundaryOutline(context, state);
    // Not even an error line is logged, unlike spawnSky, which reports a missing registry.
    EXPECT_EQ(log.all(), "");
    EXPECT_EQ(state.campfireEntity, 0u);
    EXPECT_EQ(state.campfireLightEntity, 0u);
    EXPECT_EQ(state.rockMountainEntity, 0u);
    EXPECT_TRUE(state.colliders.empty());
    EXPECT_TRUE(state.townEntities.empty());
}

} // namespace
} // namespace vendrel::quoravel

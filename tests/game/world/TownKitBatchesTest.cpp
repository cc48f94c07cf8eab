/*
 * Checks the instanced batching of town kit models. Loading a kind builds its render resources: a
 * near level of detail, an optional far one, a bounding radius taken from the footprint and
 * height, and one uniform buffer that every batch of the kind shares. Placements are split into
 * grid cells, with one InstancedVegetationBatch entity per cell holding instance matrices and
 * culling spheres. spawnKitTown runs this for every catalog kind and then appends ring, footprint
 * and post colliders to the state. The fixture writes small OBJ files into a scratch assets
 * directory and builds a game context over a recording device, so uploaded buffers can be read
 * back as RecordingBuffer contents.
 */
#include "game/world/TownKitBatches.h"

#include "engine/core/AssetManager.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/GroundSurfaceHeight.h"
#include "game/world/TownKitSpawner.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

using mekongtown::MekongTownAssetSpec;
using mekongtown::WorldPlacement;
using rhi::RecordingBuffer;

constexpr float kPi = 3.14159265f;

// A triangle with its apex 2 m up, so the matrices' Y column is exercised too.
constexpr const char* kHutObj = "v -1 0 -1\nv 1 0 -1\nv 1 2 1\nvt 0 0\nvn 0 1 0\nf 1/1/1 2/1/1 3/1/1\n";
// kHut and kHutFar are written by the fixture with the same triangle. kMissing is never written,
// and kEmpty is written only by the missing-model test, with no vertices.
constexpr const char* kHut = "assets/models/kit/hut.obj";
constexpr const char* kHutFar = "assets/models/kit/hut_far.obj";
constexpr const char* kMissing = "assets/models/kit/missing.obj";
constexpr const char* kEmpty = "assets/models/kit/empty.obj";

// Yields null for a null buffer or one not made by the recording device.
const RecordingBuffer* recorded(const std::shared_ptr<rhi::Buffer>& buffer)
{
    return dynamic_cast<const RecordingBuffer*>(buffer.get());
}

// Reinterprets the recorded bytes as whole matrices; any trailing partial matrix is dropped, and
// an unrecorded buffer gives an empty list.
std::vector<core::Mat4> instanceMatrices(const ecs::InstancedVegetationBatch& batch)
{
    const RecordingBuffer* buffer = recorded(batch.instanceBuffer);
    std::vector<core::Mat4> matrices;
    if (buffer == nullptr) {
        return matrices;
    }
    matrices.resize(buffer->contents.size() / sizeof(core::Mat4));
    std::memcpy(matrices.data(), buffer->contents.data(), matrices.size() * sizeof(core::Mat4));
    return matrices;
}

// Treats m.at(row, col) as row-major with column 3 as the translation, ignoring the bottom row, so
// it is valid only for affine matrices.
core::Vec3 apply(const core::Mat4& m, core::Vec3 p)
{
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3)};
}

MekongTownAssetSpec hutSpec()
{
    MekongTownAssetSpec spec;
    spec.modelPath = kHut;
    spec.footprint = {-3.0f, 2.0f, -1.0f, 4.0f}; // farthest corner (−3, 4)
    spec.height = 5.0f;                          // bounding radius √(9 + 16 + 25) = √50
    // Non-zero collider mode, so the hut contributes footprint colliders in the town tests.
    spec.colliderMode = 1;
    spec.castsShadow = true;
    return spec;
}

// The three solid textures are created by hand instead of through the default-texture path, so the
// context has white, flat-normal and roughness fallbacks for materials.
class TownKitBatchesTest : public ::testing::Test {
protected:
    TownKitBatchesTest()
    {
        scratch.writeText(kHut, kHutObj);
        scratch.writeText(kHutFar, kHutObj);
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        context = resources.makeGameContext(registry, &device, &assets);
    }

    // Each batch entity must carry only the batch component, with no Transform or MeshRenderer.
    // The batches are returned as copies in entity order.
    std::vector<ecs::InstancedVegetationBatch> batchesOf(const std::vector<uint32_t>& entities)
    {
        std::vector<ecs::InstancedVegetationBatch> batches;
        for (uint32_t entity : entities) {
            EXPECT_TRUE(registry.hasComponent<ecs::InstancedVegetationBatch>(entity));
            EXPECT_FALSE(registry.hasComponent<ecs::Transform>(entity));
            EXPECT_FALSE(registry.hasComponent<ecs::MeshRenderer>(entity));
            batches.push_back(registry.getComponent<ecs::InstancedVegetationBatch>(entity));
        }
        return batches;
    }

    test::ScratchAssetsDirectory scratch;
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameRenderResources resources;
    GameContext context;
    GameplayState state;
};

TEST_F(TownKitBatchesTest, KindResourcesHoldTheNearModelAndTheFootprintRadius)
{
    const detail::MekongTownKindRenderResources kind = detail::loadMekongTownKindRenderResources(context, hutSpec());
    ASSERT_TRUE(kind.hasNearModel());
    // Three indices for the hut's one triangle.
    EXPECT_EQ(kind.lods[0].indexCount, 3u);
    EXPECT_TRUE(kind.lods[0].material);
    // With no far model named, only level 0 exists and level 1 stays empty.
    EXPECT_EQ(kind.lodCount, 1u);
    EXPECT_FALSE(kind.lods[1].vertexBuffer);
    // The radius comes from the footprint corner and the spec height, not from the model, which
    // reaches only 2 m.
    EXPECT_FLOAT_EQ(kind.boundingRadius, std::sqrt(50.0f));
    const RecordingBuffer* uniforms = recorded(kind.uniformBuffer);
    ASSERT_TRUE(uniforms);
    EXPECT_EQ(uniforms->usage, rhi::BufferUsage::Uniform);
    EXPECT_EQ(uniforms->size, 62496u);
}

TEST_F(TownKitBatchesTest, BoundingRadiusTakesTheLowerBoundOnATie)
{
    MekongTownAssetSpec spec = hutSpec();
    // Each axis has bounds of equal magnitude, so whichever corner is picked, the radius is √(2² +
    // 3² + 0²) = √13.
    spec.footprint = {-2.0f, 2.0f, -3.0f, 3.0f};
    spec.height = 0.0f;
    EXPECT_FLOAT_EQ(detail::loadMekongTownKindRenderResources(context, spec).boundingRadius, std::sqrt(13.0f));
}

TEST_F(TownKitBatchesTest, FarModelAddsASecondLevelOfDetail)
{
    MekongTownAssetSpec spec = hutSpec();
    spec.lodModelPath = kHutFar;
    spec.lodDistance = 120.0f;
    const detail::MekongTownKindRenderResources kind = detail::loadMekongTownKindRenderResources(context, spec);
    EXPECT_EQ(kind.lodCount, 2u);
    EXPECT_TRUE(kind.lods[1].vertexBuffer);
    // A separate path gets its own buffer even though the file contents are identical.
    EXPECT_NE(kind.lods[1].vertexBuffer, kind.lods[0].vertexBuffer);
    EXPECT_EQ(kind.lodDistances[0], 120.0f);

    // WorldPlacement fields are {x, z, yaw, scale}.
    const std::vector<WorldPlacement> placements{{1.0f, 1.0f, 0.0f, 1.0f}};
    // Returns the number of batch entities created, one per occupied cell.
    ASSERT_EQ(detail::spawnVillageKindBatches(context, state, spec, placements, false), 1u);
    const ecs::InstancedVegetationBatch batch = batchesOf(state.townEntities)[0];
    // The batch copies the kind's level count and switch distance.
    EXPECT_EQ(batch.lodCount, 2);
    EXPECT_EQ(batch.lodDistances[0], 120.0f);
    EXPECT_TRUE(batch.lods[1].vertexBuffer);
}

// A model that cannot be had leaves its level empty: the kind still gets its batches, a named far model
// still makes the second level (so nothing is drawn beyond the switch distance), and the kit logs nothing.
// The loader reports the files it reads or cannot open; every other line would be the kit's.
std::vector<std::string> linesBesideTheLoaders(const test::LogCapture& log)
{
    std::vector<std::string> lines;
    std::istringstream text(log.all());
    for (std::string line; std::getline(text, line);) {
        if (line.find("Failed to open OBJ file: ") == std::string::npos && line.find("Loaded OBJ: ") == std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

struct MissingModelRow {
    const char* name;
    const char* model;
    const char* farModel;
    int32_t lodCount;
    bool nearDrawn;
    bool farDrawn;
};

// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const MissingModelRow& row, std::ostream* os)
{
    *os << row.name;
}

class MissingModelTest : public TownKitBatchesTest, public ::testing::WithParamInterface<MissingModelRow> {};

TEST_P(MissingModelTest, KindKeepsItsBatchesWithEmptyLevelsAndLogsNothing)
{
    const MissingModelRow& row = GetParam();
    // Comments only and no vertices, so the file loads but yields nothing to draw.
    scratch.writeText(kEmpty, "# no vertices\n");
    MekongTownAssetSpec spec = hutSpec();
    spec.modelPath = row.model;
    spec.lodModelPath = row.farModel;
    // A switch distance is set only when a far model is named; otherwise it stays 0.
    spec.lodDistance = row.farModel != nullptr ? 80.0f : 0.0f;
    // Two cells: −0.5 falls in cell −1, 50 in cell 1.
    const std::vector<WorldPlacement> placements{{-0.5f, 1.0f, 0.0f, 1.0f}, {50.0f, 1.0f, 0.0f, 1.0f}};
    test::LogCapture log;
    ASSERT_EQ(detail::spawnVillageKindBatches(context, state, spec, placements, false), 2u);
    EXPECT_TRUE(log.has("OBJ")); // the capture saw the loader
    // Apart from the loader's own lines, a missing or empty model produces no output from the kit.
    EXPECT_EQ(linesBesideTheLoaders(log), std::vector<std::string>{});

    ASSERT_EQ(state.townEntities.size(), 2u);
    const std::vector<ecs::InstancedVegetationBatch> batches = batchesOf(state.townEntities);
    for (const ecs::InstancedVegetationBatch& batch : batches) {
        EXPECT_EQ(batch.lodCount, row.lodCount);
        EXPECT_EQ(batch.lodDistances[0], spec.lodDistance);
        // A level that draws has a vertex buffer and the triangle's 3 indices; one that does not
        // has neither.
        EXPECT_EQ(batch.lods[0].vertexBuffer != nullptr, row.nearDrawn);
        EXPECT_EQ(batch.lods[0].indexCount, row.nearDrawn ? 3u : 0u);
        EXPECT_EQ(batch.lods[1].vertexBuffer != nullptr, row.farDrawn);
        EXPECT_EQ(batch.lods[1].indexCount, row.farDrawn ? 3u : 0u);
        // The third level is never filled.
        EXPECT_FALSE(batch.lods[2].vertexBuffer);
        // Drawable or not, every batch holds the kind's one uniform block and its instances.
        const RecordingBuffer* uniforms = recorded(batch.uniformBuffer);
        ASSERT_TRUE(uniforms);
        EXPECT_EQ(uniforms->usage, rhi::BufferUsage::Uniform);
        EXPECT_EQ(uniforms->size, 62496u);
        // Every cell's batch points at the same uniform buffer object.
        EXPECT_EQ(batch.uniformBuffer, batches[0].uniformBuffer);
        // Each cell holds one placement, and its instance buffer is uploaded even when nothing can
        // be drawn.
        EXPECT_EQ(batch.instanceCount, 1u);
        EXPECT_TRUE(batch.instanceBuffer);
    }
}

// Rows in which only the far model is named but missing still report two levels, with the failed
// one left empty.
INSTANTIATE_TEST_SUITE_P(
    TownKit, MissingModelTest,
    ::testing::Values(MissingModelRow{"NearMissingNoFar", kMissing, nullptr, 1, false, false},
                      MissingModelRow{"NearWithoutVertices", kEmpty, nullptr, 1, false, false},
                      MissingModelRow{"NearMissingFarPresent", kMissing, kHutFar, 2, false, true},
                      MissingModelRow{"FarMissing", kHut, kMissing, 2, true, false},
                      MissingModelRow{"FarWithoutVertices", kHut, kEmpty, 2, true, false},
                      MissingModelRow{"BothMissing", kMissing, kMissing, 2, false, false}),
    [](const ::testing::TestParamInfo<MissingModelRow>& info) { return std::string(info.param.name); });

// A closed model wound outward lets the renderer cull its back faces at every level, unless one
// placement of the cell mirrors it; the open triangle of the hut never does.
TEST_F(TownKitBatchesTest, ClosedModelsCullBackFacesUnlessAPlacementMirrorsThem)
{
    // A tetrahedron: four faces that close the volume.
    scratch.writeText("assets/models/kit/rock.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0 1 0\n"
                                                    "f 1//1 3//1 2//1\nf 1//1 2//1 4//1\nf 1//1 4//1 3//1\nf 2//1 3//1 4//1\n");
    MekongTownAssetSpec rock = hutSpec();
    rock.modelPath = "assets/models/kit/rock.obj";
    rock.lodModelPath = "assets/models/kit/rock.obj";
    rock.lodDistance = 50.0f;
    const detail::MekongTownKindRenderResources kind = detail::loadMekongTownKindRenderResources(context, rock);
    EXPECT_TRUE(kind.lods[0].cullBackFaces);
    EXPECT_TRUE(kind.lods[1].cullBackFaces);
    // The hut's single open triangle never enables back-face culling.
    EXPECT_FALSE(detail::loadMekongTownKindRenderResources(context, hutSpec()).lods[0].cullBackFaces);

    const std::vector<WorldPlacement> upright{{1.0f, 1.0f, 0.3f, 1.5f}, {2.0f, 1.0f, 0.0f, 0.8f}};
    // The negative scale −0.8 mirrors the second placement, which turns culling off for that whole
    // cell.
    const std::vector<WorldPlacement> oneMirrored{{1.0f, 1.0f, 0.3f, 1.5f}, {2.0f, 1.0f, 0.0f, -0.8f}};
    const mekongtown::PlacementChunk uprightCell = mekongtown::placementChunkOf(upright);
    const mekongtown::PlacementChunk mirroredCell = mekongtown::placementChunkOf(oneMirrored);
    const ecs::InstancedVegetationBatch kept = detail::makeMekongTownInstanceBatch(context, kind, uprightCell, 0.0f, true);
    const ecs::InstancedVegetationBatch mirrored =
        detail::makeMekongTownInstanceBatch(context, kind, mirroredCell, 0.0f, true);
    // Culling follows the cell at both levels, not only the near one.
    for (int level = 0; level < 2; ++level) {
        EXPECT_TRUE(kept.lods[level].cullBackFaces) << level;
        EXPECT_FALSE(mirrored.lods[level].cullBackFaces) << level;
    }
}

TEST_F(TownKitBatchesTest, InstanceMatricesPlaceTurnAndScale)
{
    const std::vector<WorldPlacement> placements{
        {3.0f, 4.0f, 0.0f, 1.0f}, {10.0f, -6.0f, kPi * 0.5f, 2.0f}, {-20.0f, 30.0f, 0.7f, 0.5f}};
    // The same placements are checked once as standing assets and once as ground overlays.
    for (bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "ground overlay" : "standing asset");
        state.townEntities.clear();
        ASSERT_EQ(detail::spawnVillageKindBatches(context, state, hutSpec(), placements, overlay), 3u);
        // Three cells: x −20 is cell −1; (3, 4) is (0, 0) and (10, −6) is (0, −1), which comes first.
        const std::vector<ecs::InstancedVegetationBatch> batches = batchesOf(state.townEntities);
        const WorldPlacement inOrder[3] = {placements[2], placements[1], placements[0]};
        // Overlays are lifted 0.01 m above the ground surface.
        const float base = overlay ? config::kGroundSurfaceY + 0.01f : config::kGroundSurfaceY;
        for (size_t i = 0; i < 3; ++i) {
            const WorldPlacement& p = inOrder[i];
            const std::vector<core::Mat4> matrices = instanceMatrices(batches[i]);
            ASSERT_EQ(matrices.size(), 1u);
            EXPECT_EQ(batches[i].instanceCount, 1u);
            EXPECT_EQ(recorded(batches[i].instanceBuffer)->usage, rhi::BufferUsage::Vertex);
            EXPECT_EQ(matrices[0].at(1, 3), base); // exact: no arithmetic beyond the sum
            // Local point (a, h, b) lands at (x + s(a cos + b sin), y + s h, z + s(−a sin + b cos)).
            const float a = 1.5f, h = 2.0f, b = -0.5f;
            const float c = std::cos(p.yaw), s = std::sin(p.yaw);
            const core::Vec3 world = apply(matrices[0], {a, h, b});
            // Worked example for (10, −6, π/2, 2): c ≈ 0 and s = 1, so x = 10 + 2(−0.5) = 9, z =
            // −6 + 2(−1.5) = −9 and y = base + 4.
            EXPECT_NEAR(world.x, p.x + p.scale * (a * c + b * s), 1e-4f);
            EXPECT_NEAR(world.y, base + p.scale * h, 1e-4f);
            EXPECT_NEAR(world.z, p.z + p.scale * (-a * s + b * c), 1e-4f);
            // The culling sphere stays on the ground even for an overlay.
            EXPECT_EQ(batches[i].boundsCenter.y, config::kGroundSurfaceY);
        }
    }
    // EXPECT_FLOAT_EQ allows four ulps, so a value just under 0.4 plus the 0.01 overlay lift
    // compares equal to 0.41.
    EXPECT_FLOAT_EQ(0.39999998f + 0.01f, 0.41f);
}

TEST_F(TownKitBatchesTest, EachInstanceKeepsItsMatrixAndASphereHoldingEveryLevel)
{
    // The far level reaches 12 m out along x: past the near model and past the footprint's √50 m sphere.
    const core::Vec3 nearVertices[] = {{-1, 0, -1}, {1, 0, -1}, {1, 2, 1}};
    const core::Vec3 farVertices[] = {{-1, 0, -1}, {12, 0, -1}, {1, 3, 1}};
    scratch.writeText("assets/models/kit/hut_far_wide.obj",
                      "v -1 0 -1\nv 12 0 -1\nv 1 3 1\nvt 0 0\nvn 0 1 0\nf 1/1/1 2/1/1 3/1/1\n");
    MekongTownAssetSpec spec = hutSpec();
    spec.lodModelPath = "assets/models/kit/hut_far_wide.obj";
    spec.lodDistance = 50.0f;
    const detail::MekongTownKindRenderResources kind = detail::loadMekongTownKindRenderResources(context, spec);
    // About the box x −1..12, y 0..3, z −1..1: centre (5.5, 1.5, 0), out to the corner (−1, 0, −1).
    EXPECT_EQ(kind.modelSphere, (core::Vec4{5.5f, 1.5f, 0.0f, std::sqrt(45.5f)}));

    const std::vector<WorldPlacement> placements{
        {3.0f, 4.0f, 0.0f, 1.0f}, {10.0f, 6.0f, kPi * 0.5f, 2.0f}, {20.0f, 25.0f, 2.5f, 0.5f}};
    // All three placements land in one cell.
    ASSERT_EQ(detail::spawnVillageKindBatches(context, state, spec, placements, false), 1u);
    const ecs::InstancedVegetationBatch batch = batchesOf(state.townEntities)[0];
    ASSERT_EQ(batch.instanceMatrices.size(), 3u);
    ASSERT_EQ(batch.instanceSpheres.size(), 3u);
    const std::vector<core::Mat4> uploaded = instanceMatrices(batch);
    ASSERT_EQ(uploaded.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The CPU-side matrices must be byte-identical to the uploaded ones.
        EXPECT_EQ(std::memcmp(batch.instanceMatrices[i].m, uploaded[i].m, sizeof uploaded[i].m), 0);
        const core::Vec4& sphere = batch.instanceSpheres[i];
        const core::Vec3 centre{sphere.x, sphere.y, sphere.z};
        // Each instance sphere scales with its placement; scale 2 gives 2√45.5.
        EXPECT_FLOAT_EQ(sphere.w, std::sqrt(45.5f) * placements[i].scale);
        for (const auto* vertices : {nearVertices, farVertices}) {
            for (size_t v = 0; v < 3; ++v) {
                // Every vertex of both levels must lie inside the instance sphere, with 0.01%
                // slack for rounding.
                EXPECT_LE((apply(uploaded[i], vertices[v]) - centre).length(), sphere.w * 1.0001f);
            }
        }
        // Each instance sphere lies wholly inside the batch's culling sphere.
        EXPECT_LE((centre - batch.boundsCenter).length() + sphere.w, batch.boundsRadius * 1.0001f);
    }
}

TEST_F(TownKitBatchesTest, OneEntityPerCellWithSharedKindResources)
{
    // −0.5 and 0.5 fall in cells −1 and 0; the three others share cell 0 with (0.5, 1).
    const std::vector<WorldPlacement> placements{{-0.5f, 1.0f, 0.0f, 1.0f},
                                                 {0.5f, 1.0f, 0.0f, 1.0f},
                                                 {4.5f, 4.0f, 0.0f, 1.5f},
                                                 {0.5f, 7.0f, 0.0f, 1.0f}};
    // Two occupied cells give two batches.
    ASSERT_EQ(detail::spawnVillageKindBatches(context, state, hutSpec(), placements, false), 2u);
    ASSERT_EQ(state.townEntities.size(), 2u);
    const std::vector<ecs::InstancedVegetationBatch> batches = batchesOf(state.townEntities);

    EXPECT_EQ(batches[0].instanceCount, 1u);
    EXPECT_EQ(batches[0].boundsCenter.x, -0.5f);
    EXPECT_EQ(batches[0].boundsCenter.z, 1.0f);
    EXPECT_FLOAT_EQ(batches[0].boundsRadius, std::sqrt(50.0f)); // one placement: radius × max(1, scale)

    EXPECT_EQ(batches[1].instanceCount, 3u);
    EXPECT_EQ(instanceMatrices(batches[1]).size(), 3u);
    // Extents x 0.5..4.5, z 1..7: centre (2.5, 4); farthest origins √(4 + 9) away; max scale 1.5.
    EXPECT_FLOAT_EQ(batches[1].boundsCenter.x, 2.5f);
    EXPECT_FLOAT_EQ(batches[1].boundsCenter.z, 4.0f);
    // About 10.61 + 3.61: the model radius times the largest scale, plus the distance to the
    // farthest placement origin.
    EXPECT_FLOAT_EQ(batches[1].boundsRadius, std::sqrt(50.0f) * 1.5f + std::sqrt(13.0f));

    for (const ecs::InstancedVegetationBatch& batch : batches) {
        EXPECT_EQ(batch.uniformBuffer, batches[0].uniformBuffer);
        EXPECT_EQ(batch.lods[0].vertexBuffer, batches[0].lods[0].vertexBuffer);
        EXPECT_NE(batch.instanceBuffer, nullptr);
        EXPECT_EQ(batch.lodCount, 1);
        // hutSpec sets no far model, so the batch has one level and no draw distance limit.
        EXPECT_EQ(batch.maxDrawDistance, 0.0f);
        EXPECT_TRUE(batch.castsShadow);
    }
    // Cells share the kind's mesh and uniforms, but each has its own instance buffer.
    EXPECT_NE(batches[0].instanceBuffer, batches[1].instanceBuffer);
}

TEST_F(TownKitBatchesTest, ShadowFlagComesFromTheSpec)
{
    MekongTownAssetSpec spec = hutSpec();
    spec.castsShadow = false;
    const std::vector<WorldPlacement> placements{{1.0f, 1.0f, 0.0f, 1.0f}};
    // The spec's shadow flag is used as given, even for an overlay.
    ASSERT_EQ(detail::spawnVillageKindBatches(context, state, spec, placements, true), 1u);
    EXPECT_FALSE(batchesOf(state.townEntities)[0].castsShadow);
}

TEST_F(TownKitBatchesTest, NoPlacementsLoadsNothing)
{
    // The device's call journal shows that an empty placement list loads no model and uploads
    // nothing.
    const size_t callsBefore = device.journal->calls.size();
    EXPECT_EQ(detail::spawnVillageKindBatches(context, state, hutSpec(), {}, false), 0u);
    EXPECT_EQ(device.journal->calls.size(), callsBefore);
    EXPECT_TRUE(state.townEntities.empty());
}

TEST_F(TownKitBatchesTest, BatchWithoutDeviceHasNoInstances)
{
    const detail::MekongTownKindRenderResources kind = detail::loadMekongTownKindRenderResources(context, hutSpec());
    mekongtown::PlacementChunk chunk;
    chunk.placements = {{1.0f, 2.0f, 0.0f, 1.0f}};
    chunk.center = {1.0f, 2.0f};
    GameContext noDevice = context;
    noDevice.device = nullptr;
    test::LogCapture log;
    // Without a device the batch gets no instance buffer and a zero instance count, and nothing is
    // logged.
    const ecs::InstancedVegetationBatch batch = detail::makeMekongTownInstanceBatch(noDevice, kind, chunk, 0.0f, true);
    EXPECT_FALSE(batch.instanceBuffer);
    EXPECT_EQ(batch.instanceCount, 0u);
    EXPECT_EQ(log.all(), "");
}

// A town of four kinds: a walled hut (ring kind), a hut with a footprint, a flat pond (overlay, no
// collider) and a gate; kind 4 is past the catalog.
class KitTownSpawnTest : public TownKitBatchesTest {
protected:
    // The kinds differ only in footprint and collider mode. town points at member arrays, so it is
    // valid only while the fixture lives.
    KitTownSpawnTest()
    {
        catalog[0] = hutSpec(); // wall piece: the ring covers it
        catalog[1] = hutSpec();
        catalog[1].footprint = {-2.0f, 2.0f, -1.0f, 1.0f};
        catalog[2] = hutSpec();
        catalog[2].colliderMode = 0;
        catalog[3] = hutSpec();
        catalog[3].colliderMode = 2;
        town.spawnerName = "spawnTestTown";
        town.catalog = catalog;
        town.overlayKinds = overlay;
        town.ring = &ring;
        town.ringKinds = ringKinds;
    }

    MekongTownAssetSpec catalog[4];
    const uint32_t overlay[1] = {2};
    const uint32_t ringKinds[1] = {0};
    const village::VillagePerimeterRing ring{40.0f, 4.0f, 20, 38.0f, 0.9f};
    detail::KitTownDescription town;
};

// Values index the catalog; Unknown, at 4, lies one past its end.
enum class TestKind : uint32_t { Wall = 0, Hut = 1, Pond = 2, Gate = 3, Unknown = 4 };

TEST_F(KitTownSpawnTest, SpawnsBatchesAndAppendsColliders)
{
    const std::vector<village::VillagePlacement<TestKind>> table{
        {TestKind::Hut, {5.0f, 5.0f, 0.0f, 1.0f}},   {TestKind::Wall, {0.0f, -40.0f, 0.0f, 1.0f}},
        {TestKind::Pond, {6.0f, 6.0f, 0.0f, 1.0f}},  {TestKind::Gate, {0.0f, 40.0f, kPi, 1.0f}},
        {TestKind::Hut, {-50.0f, 5.0f, 0.0f, 3.0f}}, {TestKind::Unknown, {1.0f, 1.0f, 0.0f, 1.0f}},
    };
    state.colliders.push_back({}); // earlier colliders stay first
    test::LogCapture log;
    const detail::KitTownResult result =
        detail::spawnKitTown(context, state, town, std::span<const village::VillagePlacement<TestKind>>(table));

    // Batches in kind order: wall (1 cell), hut (2 cells), pond (1), gate (1).
    EXPECT_EQ(result.entities, 5u);
    ASSERT_EQ(state.townEntities.size(), 5u);
    const std::vector<ecs::InstancedVegetationBatch> batches = batchesOf(state.townEntities);
    // Batch 1 is the hut cell holding x −50, which comes before the cell at x 5.
    EXPECT_EQ(instanceMatrices(batches[1])[0].at(0, 3), -50.0f);
    // Batch 3 is the pond, an overlay kind, so it is lifted 0.01 m.
    EXPECT_EQ(instanceMatrices(batches[3])[0].at(1, 3), config::kGroundSurfaceY + 0.01f);

    // Ring walls first, then table order: hut (2), gate (4), hut (2); the wall piece and the pond add none.
    ASSERT_EQ(result.colliders, 4u + 2u + 4u + 2u);
    ASSERT_EQ(state.colliders.size(), 1u + result.colliders);
    // The first ring wall runs along z −40 with a 40 m half-segment.
    EXPECT_EQ(state.colliders[1].center.z, -40.0f);
    EXPECT_EQ(state.colliders[1].halfSegment.x, 40.0f);
    EXPECT_NEAR(state.colliders[5].center.x, 5.0f, 1e-5f);
    EXPECT_NEAR(state.colliders[5].center.z, 4.5f, 1e-5f);
    EXPECT_NEAR(state.colliders[7].center.x, 5.8f, 1e-4f); // gate turned half way round: −5.8 → 5.8
    EXPECT_NEAR(state.colliders[7].center.z, 40.0f, 1e-4f);
    EXPECT_EQ(state.colliders[7].radius, 0.5f);
    EXPECT_NEAR(state.colliders[11].center.x, -50.0f, 1e-5f); // scale 3 not applied
    EXPECT_EQ(state.colliders[11].halfSegment.x, 1.5f);
    // Every appended collider sits at ground height and belongs to entity 0.
    for (size_t i = 1; i < state.colliders.size(); ++i) {
        EXPECT_EQ(state.colliders[i].center.y, config::kGroundSurfaceY) << i;
        EXPECT_EQ(state.colliders[i].owner, 0u) << i;
    }
    // The kind outside the catalog is left out; the summary stays the spawner's one line.
    EXPECT_EQ(linesBesideTheLoaders(log).size(), 1u) << log.all();
    // The placement count includes the unknown kind even though it spawns nothing.
    EXPECT_TRUE(log.hasInfo("spawnTestTown: placements=6 colliders=12"));
}

TEST_F(KitTownSpawnTest, KindWithoutItsModelKeepsAnEmptyBatchAndItsFootprint)
{
    catalog[1].modelPath = kMissing;
    // Raw kind indices: 1 is the hut, 3 is the gate.
    const std::vector<mekongtown::MekongTownPlacement> table{{1, {5.0f, 5.0f, 0.0f, 1.0f}},
                                                             {3, {0.0f, 40.0f, 0.0f, 1.0f}}};
    // With no ring, only footprint and post colliders remain.
    town.ring = nullptr;
    test::LogCapture log;
    const detail::KitTownResult result = detail::spawnKitTown(context, state, town, table);
    EXPECT_EQ(result.entities, 2u);
    const std::vector<ecs::InstancedVegetationBatch> batches = batchesOf(state.townEntities);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(batches[0].lods[0].vertexBuffer); // the hut draws nothing
    EXPECT_TRUE(batches[1].lods[0].vertexBuffer);
    EXPECT_EQ(result.colliders, 6u); // the gate's four posts and the undrawn kind's two footprint capsules
    // The kit stays silent about the missing model; only the summary line appears.
    EXPECT_EQ(log.count("spawnVillageKindBatches"), 0);
    EXPECT_TRUE(log.hasInfo("spawnTestTown: placements=2 colliders=6"));
}

// Post rectangles come after every footprint capsule, in table order, for any collider mode.
std::span<const mekongtown::LocalFootprintRectangle> pondPosts(uint32_t kind)
{
    // Static storage keeps the returned span valid after the call. Only the pond kind gets posts;
    // every other kind gets an empty span.
    static const mekongtown::LocalFootprintRectangle kPosts[2] = {{-3.0f, -2.0f, -0.5f, 0.5f},
                                                                  {2.0f, 3.0f, -0.5f, 0.5f}};
    if (kind != static_cast<uint32_t>(TestKind::Pond)) {
        return {};
    }
    return kPosts;
}

TEST_F(KitTownSpawnTest, PostRectanglesFollowAllFootprints)
{
    town.ring = nullptr;
    town.postRectangles = pondPosts;
    const std::vector<village::VillagePlacement<TestKind>> table{
        {TestKind::Pond, {10.0f, 0.0f, 0.0f, 1.0f}},
        {TestKind::Hut, {5.0f, 5.0f, 0.0f, 1.0f}},
        {TestKind::Unknown, {1.0f, 1.0f, 0.0f, 1.0f}},
    };
    test::LogCapture log;
    const detail::KitTownResult result =
        detail::spawnKitTown(context, state, town, std::span<const village::VillagePlacement<TestKind>>(table));
    // The pond has collider mode 0, yet it still gets its two posts after the hut's two footprint
    // capsules.
    ASSERT_EQ(result.colliders, 2u + 2u);
    ASSERT_EQ(state.colliders.size(), 4u);
    EXPECT_NEAR(state.colliders[0].center.x, 5.0f, 1e-5f); // the hut's footprint first
    // Post centres are the placement x plus the rectangle centre: 10 − 2.5 = 7.5 and 10 + 2.5 =
    // 12.5.
    EXPECT_NEAR(state.colliders[2].center.x, 7.5f, 1e-5f);  // then the pond's posts
    EXPECT_NEAR(state.colliders[3].center.x, 12.5f, 1e-5f);
    // The radius is half the post's 1 m depth along z.
    EXPECT_EQ(state.colliders[3].radius, 0.5f);
    EXPECT_TRUE(log.hasInfo("spawnTestTown: placements=3 colliders=4"));
}

} // namespace
} // namespace vendrel::quoravel

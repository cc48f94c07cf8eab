#include "ScenePassTestSupport.h"

#include "tests/support/LogCapture.h"

namespace vendrel::test {
namespace {

using PipelineSlot = std::unique_ptr<rhi::Pipeline> renderer::ForwardRendererGpuResources::*;
using GpuResources = renderer::ForwardRendererGpuResources;

struct PipelineChoiceCase {
    const char* label;
    bool isSky, isWater, isRain, unlit;
    uint32_t blendMode;
    const char* pass; // the one pass that draws it
    PipelineSlot pipeline;
    bool clusterLights;
    bool skyTexture; // texture 2 bound
};

class PipelineChoiceTest : public ScenePassFixture, public ::testing::WithParamInterface<PipelineChoiceCase> {};

TEST_P(PipelineChoiceTest, EachRendererDrawsInOnePassWithItsPipeline)
{
    const PipelineChoiceCase& c = GetParam();
    renderer->skyTexture = std::shared_ptr<rhi::Texture>(
        device->createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
    ecs::MeshRenderer mesh = drawable();
    mesh.isSky = c.isSky;
    mesh.isWater = c.isWater;
    mesh.isRain = c.isRain;
    mesh.unlit = c.unlit;
    mesh.blendMode = c.blendMode;
    addMesh(mesh);

    const std::pair<std::string, std::vector<std::string>> passes[] = {
        {"sky", sky()}, {"opaque", opaque()}, {"transparent", transparent()}};
    for (const auto& [passName, calls] : passes) {
        const std::vector<std::string> draws = startingWith(calls, "drawIndexed");
        if (passName != c.pass) {
            EXPECT_TRUE(calls.empty()) << passName << " recorded " << calls.size() << " calls";
            continue;
        }
        const std::string pipeline = name(renderer->gpu.*c.pipeline);
        ASSERT_NE(pipeline, "null");
        EXPECT_EQ(startingWith(calls, "bindPipeline"), std::vector<std::string>{"bindPipeline " + pipeline});
        EXPECT_TRUE(contains(calls, "bindTexture set=1 " + name(renderer->gpu.shadowMap)));
        EXPECT_TRUE(contains(calls, "bindUniformBuffer set=0 " + name(mesh.uniformBuffer) + " offset=0 size=62496"));
        EXPECT_EQ(startingWith(calls, "bindClusterGroup set=3").size(), c.clusterLights ? 1u : 0u);
        EXPECT_EQ(contains(calls, "bindTexture set=2 " + rhi::RecordingDevice::nameOf(renderer->skyTexture.get())),
                  c.skyTexture);
        EXPECT_EQ(draws, std::vector<std::string>{"drawIndexed 36 1 0 0 0"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PipelineChoiceTest,
    ::testing::Values(
        PipelineChoiceCase{"sky", true, false, false, false, 0, "sky", &GpuResources::skyPipeline, false, true},
        PipelineChoiceCase{"water", false, true, false, false, 0, "opaque", &GpuResources::waterPipeline, false, true},
        PipelineChoiceCase{"rain", false, false, true, false, 0, "opaque", &GpuResources::rainPipeline, false, false},
        PipelineChoiceCase{"waterAndRain", false, true, true, false, 0, "opaque", &GpuResources::waterPipeline, false,
                           true},
        PipelineChoiceCase{"lit", false, false, false, false, 0, "opaque", &GpuResources::mainPipeline, true, false},
        PipelineChoiceCase{"unlitAdditive", false, false, false, true, 2, "transparent",
                           &GpuResources::unlitAdditivePipeline, false, false},
        PipelineChoiceCase{"unlitAlpha", false, false, false, true, 1, "transparent",
                           &GpuResources::unlitWeatherFxPipeline, false, false},
        PipelineChoiceCase{"litAdditive", false, false, false, false, 2, "transparent",
                           &GpuResources::mainAdditivePipeline, true, false},
        PipelineChoiceCase{"litAlpha", false, false, false, false, 1, "transparent",
                           &GpuResources::mainAlphaBlendPipeline, true, false},
        PipelineChoiceCase{"blendedWater", false, true, false, false, 1, "transparent",
                           &GpuResources::mainAlphaBlendPipeline, true, false}),
    [](const ::testing::TestParamInfo<PipelineChoiceCase>& info) { return std::string(info.param.label); });

TEST_F(ScenePassFixture, OverlayRenderersAreSkippedButSpriteInstancedIsNot)
{
    ecs::MeshRenderer ui = drawable();
    ui.isUi = true;
    addMesh(ui);
    ecs::MeshRenderer blendedUi = drawable();
    blendedUi.isUi = true;
    blendedUi.blendMode = 1;
    addMesh(blendedUi);
    for (int flag = 0; flag < 2; ++flag) {
        ecs::MeshRenderer overlay = drawable();
        (flag == 0 ? overlay.isText : overlay.isCursor) = true;
        addMesh(overlay);
    }
    EXPECT_TRUE(sky().empty());
    EXPECT_TRUE(opaque().empty());
    EXPECT_TRUE(transparent().empty());

    ecs::MeshRenderer sprite = drawable();
    sprite.isSpriteInstanced = true;
    addMesh(sprite);
    const std::vector<std::string> calls = opaque();
    EXPECT_EQ(startingWith(calls, "bindPipeline"),
              std::vector<std::string>{"bindPipeline " + name(renderer->gpu.mainPipeline)});
    EXPECT_TRUE(contains(calls, "bindUniformBuffer set=0 " + name(sprite.uniformBuffer) + " offset=0 size=62496"));
}

TEST_F(ScenePassFixture, DrawCoversSubMeshesAndLayersWithTheInstanceCount)
{
    ecs::MeshRenderer mesh = drawable();
    mesh.instanceTransforms.assign(901, core::Mat4::identity());
    auto material = std::make_shared<rhi::Material>();
    mesh.subMeshes = {{0, 12, material}, {12, 24, nullptr}};
    ecs::MeshLayer layer;
    layer.vertexBuffer = buffer(88, rhi::BufferUsage::Vertex);
    layer.indexBuffer = buffer(4 * 6, rhi::BufferUsage::Index);
    layer.indexCount = 6;
    layer.material = material;
    mesh.layers.push_back(layer);
    ecs::MeshLayer empty; // no geometry: drawn by nobody
    empty.indexCount = 3;
    mesh.layers.push_back(empty);
    addMesh(mesh);

    const std::vector<std::string> calls = opaque();
    const std::vector<std::string> tail(std::find(calls.begin(), calls.end(),
                                                  "bindVertexBuffer " + name(mesh.vertexBuffer) + " offset=0 binding=0"),
                                        calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "bindVertexBuffer " + name(mesh.vertexBuffer) + " offset=0 binding=0",
                        "bindIndexBuffer " + name(mesh.indexBuffer) + " offset=0",
                        "bindMaterial",
                        "drawIndexed 12 900 0 0 0",
                        "drawIndexed 24 900 12 0 0",
                        "bindVertexBuffer " + name(layer.vertexBuffer) + " offset=0 binding=0",
                        "bindIndexBuffer " + name(layer.indexBuffer) + " offset=0",
                        "bindMaterial",
                        "drawIndexed 6 900 0 0 0",
                    }));
}

TEST_F(ScenePassFixture, MissingPipelineSkipsOnlyTheRenderersThatNeedIt)
{
    ecs::MeshRenderer water = drawable();
    water.isWater = true;
    addMesh(water);
    ecs::MeshRenderer lit = drawable();
    addMesh(lit);
    ecs::MeshRenderer noBlock = drawable();
    noBlock.uniformBuffer.reset();
    addMesh(noBlock);
    renderer->gpu.waterPipeline.reset();
    const std::vector<std::string> calls = opaque();
    EXPECT_EQ(startingWith(calls, "bindPipeline"),
              std::vector<std::string>{"bindPipeline " + name(renderer->gpu.mainPipeline)});
    EXPECT_EQ(startingWith(calls, "drawIndexed").size(), 1u);
}

struct CullCase {
    const char* label;
    core::Vec3 position;
    core::Vec3 scale;
    float boundingRadius;
    float maxDrawDistance;
    bool instanced;
    core::Vec3 instanceCentre;
    float instanceRadius;
    bool visible;
};

class FrustumCullTest : public ScenePassFixture, public ::testing::WithParamInterface<CullCase> {};

TEST_P(FrustumCullTest, SphereAgainstTheCamera)
{
    const CullCase& c = GetParam();
    ecs::MeshRenderer mesh = drawable();
    mesh.boundingRadius = c.boundingRadius;
    mesh.maxDrawDistance = c.maxDrawDistance;
    if (c.instanced) {
        mesh.instanceTransforms.assign(3, core::Mat4::identity());
        mesh.instanceBoundsCenter = c.instanceCentre;
        mesh.instanceBoundsRadius = c.instanceRadius;
    }
    const ecs::Entity entity = addMesh(mesh, c.position, c.scale);
    EXPECT_EQ(renderer::detail::passesFrustumCull(registry, entity, mesh, frustum), c.visible);
    EXPECT_EQ(startingWith(opaque(), "drawIndexed").size(), c.visible ? 1u : 0u);
}

const core::Vec3 kUnit{1.0f, 1.0f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Spheres, FrustumCullTest,
    ::testing::Values(
        CullCase{"insideNearPlane", {0.05f, 0, 0}, kUnit, 0.01f, 0, false, {}, 0, false},
        CullCase{"pastFarPlaneButTouching", {281, 0, 0}, kUnit, 2.0f, 0, false, {}, 0, true},
        CullCase{"pastFarPlane", {283, 0, 0}, kUnit, 2.0f, 0, false, {}, 0, false},
        // Mirrored and scaled by 3: the radius grows by 3, the sign of the scale does not matter.
        CullCase{"mirroredScaleReachesAcrossTheNearPlane", {-2.5f, 0, 0}, {-3, 1, 1}, 1.0f, 0, false, {}, 0, true},
        CullCase{"unitScaleBehind", {-2.5f, 0, 0}, kUnit, 1.0f, 0, false, {}, 0, false},
        CullCase{"besideTheView", {10, 0, 8}, kUnit, 1.0f, 0, false, {}, 0, false},
        CullCase{"touchingTheSide", {10, 0, 5}, kUnit, 1.0f, 0, false, {}, 0, true},
        CullCase{"aboveTheView", {10, 8, 0}, kUnit, 1.0f, 0, false, {}, 0, false},
        CullCase{"beyondDrawDistance", {50, 0, 0}, kUnit, 1.0f, 40.0f, false, {}, 0, false},
        CullCase{"withinDrawDistance", {50, 0, 0}, kUnit, 1.0f, 49.5f, false, {}, 0, true},
        CullCase{"instancedWithoutBoundsFarBehind", {-500, 0, 0}, kUnit, 1.0f, 1.0f, true, {-500, 0, 0}, 0, true},
        CullCase{"instancedBoundsBehind", {10, 0, 0}, kUnit, 1.0f, 0, true, {-50, 0, 0}, 5.0f, false},
        CullCase{"instancedBoundsAhead", {-500, 0, 0}, kUnit, 1.0f, 1.0f, true, {50, 0, 0}, 5.0f, true}),
    [](const ::testing::TestParamInfo<CullCase>& info) { return std::string(info.param.label); });

TEST_F(ScenePassFixture, RendererWithoutTransformIsNeverCulled)
{
    ecs::MeshRenderer mesh = drawable();
    mesh.maxDrawDistance = 0.001f;
    const ecs::Entity entity = registry.createEntity();
    registry.addComponent(entity, mesh);
    EXPECT_TRUE(renderer::detail::passesFrustumCull(registry, entity, mesh, frustum));
}

struct OpaqueOrderCase {
    const char* label;
    std::vector<core::Vec3> positions; // renderer i has 10 + i indices and radius `radii[i]`
    std::vector<float> radii;
    std::vector<uint32_t> drawOrder;   // renderer indices in the order their draws are recorded
};

class OpaqueOrderTest : public ScenePassFixture, public ::testing::WithParamInterface<OpaqueOrderCase> {};

// The camera sits at the origin looking along +X.
TEST_P(OpaqueOrderTest, NearestSurfaceFirstAndSpheresAroundTheEyeByTheirRadius)
{
    const OpaqueOrderCase& c = GetParam();
    for (size_t i = 0; i < c.positions.size(); ++i) {
        ecs::MeshRenderer mesh = drawable();
        mesh.indexCount = 10 + static_cast<uint32_t>(i);
        mesh.boundingRadius = c.radii[i];
        addMesh(mesh, c.positions[i]);
    }
    std::vector<std::string> expected;
    for (uint32_t i : c.drawOrder) {
        expected.push_back("drawIndexed " + std::to_string(10 + i) + " 1 0 0 0");
    }
    EXPECT_EQ(startingWith(opaque(), "drawIndexed"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, OpaqueOrderTest,
    ::testing::Values(
        OpaqueOrderCase{"farToNearInDenseOrder", {{30, 0, 0}, {20, 0, 0}, {10, 0, 0}}, {1, 1, 1}, {2, 1, 0}},
        // A large sphere's near surface is closer than a small sphere's centre.
        OpaqueOrderCase{"surfaceNotCentre", {{20, 0, 0}, {40, 0, 0}}, {1, 25}, {1, 0}},
        OpaqueOrderCase{"equalDistancesKeepDenseOrder", {{15, 0, 1}, {15, 0, -1}, {15, 0, 0}}, {1, 1, 1}, {2, 0, 1}},
        // Ground around the eye (radius 100) comes after what stands within 100 m, before what lies further.
        OpaqueOrderCase{"groundAroundTheEye", {{0, -1, 0}, {50, 0, 0}, {150, 0, 0}}, {100, 1, 1}, {1, 0, 2}}),
    [](const ::testing::TestParamInfo<OpaqueOrderCase>& info) { return std::string(info.param.label); });

struct FrustumTouchCase {
    const char* label;
    core::Vec3 centre;
    float radius;
    bool touches;
};

class FrustumTouchTest : public ::testing::TestWithParam<FrustumTouchCase> {};

// Measured to each plane: a sphere beside the view whose distance across the view direction exceeds
// its radius may still reach into the widening frustum.
TEST_P(FrustumTouchTest, SphereMeasuredToEachPlane)
{
    renderer::ViewFrustum frustum; // at the origin looking along +X, square, 90 degrees
    frustum.tanHalfFovY = 1.0f;
    const FrustumTouchCase& c = GetParam();
    EXPECT_EQ(renderer::detail::sphereTouchesFrustum(frustum, c.centre, c.radius), c.touches);
}

INSTANTIATE_TEST_SUITE_P(
    Spheres, FrustumTouchTest,
    ::testing::Values(
        FrustumTouchCase{"ahead", {10, 0, 0}, 1.0f, true},
        FrustumTouchCase{"behindTheEye", {-3, 0, 0}, 1.0f, false},
        FrustumTouchCase{"pastTheFarPlane", {290, 0, 0}, 5.0f, false},
        // 1.2 m outside the side plane x = z measured across the view, 0.85 m measured to the plane.
        FrustumTouchCase{"besideButReachingTheSidePlane", {10, 0, 11.2f}, 1.0f, true},
        FrustumTouchCase{"besideAndClear", {10, 0, 11.6f}, 1.0f, false},
        FrustumTouchCase{"aboveAndClear", {10, 11.6f, 0}, 1.0f, false}),
    [](const ::testing::TestParamInfo<FrustumTouchCase>& info) { return std::string(info.param.label); });

// A lit surface no point light can reach draws with the sun-only pipeline; one a light may reach, or
// one without bounds, with the full one; with no light in view every lit surface draws sun-only, unless
// a shadow diagnostic view is on.
TEST_F(ScenePassFixture, SurfacesNoPointLightReachesDrawWithTheSunOnlyPipelines)
{
    renderer->sunlitPipelinesEnabled = true;
    addMeshesOnTheAxis({10.0f, 40.0f}); // one near the lamp, one far from it
    ecs::MeshRenderer unbounded = drawable();
    unbounded.instanceTransforms.assign(2, core::Mat4::identity()); // instances without bounds
    addMesh(unbounded, {60, 0, 0});
    addBatch(batch({12, 0, 0}, 1.0f));
    addBatch(batch({40, 0, 3}, 1.0f));

    const std::string full = "bindPipeline " + name(renderer->gpu.mainPipeline);
    const std::string sunlit = "bindPipeline " + name(fastPaths(*renderer).mainSunlitPipeline);
    const std::string fullVegetation = "bindPipeline " + name(renderer->gpu.vegetationPipeline);
    const std::string sunlitVegetation = "bindPipeline " + name(fastPaths(*renderer).vegetationSunlitPipeline);

    // A lamp of 4 m 2 m beyond the first mesh: it reaches that mesh and the first batch only. Nearest
    // first, the instances without bounds count as at the eye.
    renderer->pointLights = {renderer::LightData{{13, 0, 0}, 4.0f, {1, 1, 1}, 1.0f}};
    renderer->pointLightsInView = true;
    EXPECT_EQ(startingWith(opaque(), "bindPipeline"), (std::vector<std::string>{full, full, sunlit}));
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"), (std::vector<std::string>{fullVegetation, sunlitVegetation}));

    renderer->pointLightsInView = false;
    EXPECT_EQ(startingWith(opaque(), "bindPipeline"), (std::vector<std::string>{sunlit, sunlit, sunlit}));
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"), (std::vector<std::string>{sunlitVegetation}));

    // The sun-only build has no shadow diagnostic views: while one is on, every lit surface draws full.
    for (int32_t view : {1, 2}) {
        renderer->shadow.debugViewMode = view;
        EXPECT_EQ(startingWith(opaque(), "bindPipeline"), (std::vector<std::string>{full, full, full})) << view;
        EXPECT_EQ(startingWith(vegetation(), "bindPipeline"), (std::vector<std::string>{fullVegetation})) << view;
    }
    renderer->shadow.debugViewMode = 0;

    renderer->sunlitPipelinesEnabled = false;
    EXPECT_EQ(startingWith(opaque(), "bindPipeline"), (std::vector<std::string>{full, full, full}));
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"), (std::vector<std::string>{fullVegetation}));
}

// In a frame with few lights, what would draw with the cluster's light loop draws with the all-lights
// twin of its pipeline; what draws sun-only stays so. A shadow diagnostic view, which the twins leave
// out, draws with the clustered pipelines.
TEST_F(ScenePassFixture, FramesWithFewLightsDrawTheLightLoopWithTheAllLightsTwins)
{
    renderer->sunlitPipelinesEnabled = true;
    addMeshesOnTheAxis({10.0f, 40.0f}); // one near the lamp, one far from it
    ecs::InstancedVegetationBatch closed = batch({12, 0, 0}, 1.0f);
    closed.lods[0].cullBackFaces = true;
    addBatch(closed);
    addBatch(batch({14, 0, 2}, 1.0f));
    addBatch(batch({40, 0, 3}, 1.0f));
    renderer->pointLights = {renderer::LightData{{13, 0, 0}, 4.0f, {1, 1, 1}, 1.0f}};
    renderer->pointLightsInView = true;

    const renderer::ForwardRendererGpuResources& gpu = renderer->gpu;
    const renderer::ForwardRendererFastPaths& fast = fastPaths(*renderer);
    const auto bind = [this](const std::unique_ptr<rhi::Pipeline>& p) { return "bindPipeline " + name(p); };
    renderer->allLightsLoop = true;
    EXPECT_EQ(startingWith(opaque(), "bindPipeline"),
              (std::vector<std::string>{bind(fast.mainAllLightsPipeline), bind(fast.mainSunlitPipeline)}));
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"),
              (std::vector<std::string>{bind(fast.vegetationAllLightsClosedPipeline), bind(fast.vegetationAllLightsPipeline),
                                        bind(fast.vegetationSunlitPipeline)}));
    for (const int32_t view : {1, 2}) {
        renderer->shadow.debugViewMode = view;
        EXPECT_EQ(startingWith(opaque(), "bindPipeline"),
                  (std::vector<std::string>{bind(gpu.mainPipeline), bind(gpu.mainPipeline)}))
            << view;
        EXPECT_EQ(startingWith(vegetation(), "bindPipeline"),
                  (std::vector<std::string>{bind(fast.vegetationClosedPipeline), bind(gpu.vegetationPipeline)}))
            << view;
    }
    renderer->shadow.debugViewMode = 0;

    renderer->allLightsLoop = false;
    EXPECT_EQ(startingWith(opaque(), "bindPipeline"),
              (std::vector<std::string>{bind(gpu.mainPipeline), bind(fast.mainSunlitPipeline)}));
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"),
              (std::vector<std::string>{bind(fast.vegetationClosedPipeline), bind(gpu.vegetationPipeline),
                                        bind(fast.vegetationSunlitPipeline)}));

    // Without the twins (a device that could not build them) the clustered pipelines draw.
    renderer->allLightsLoop = true;
    fastPaths(*renderer).mainAllLightsPipeline.reset();
    fastPaths(*renderer).vegetationAllLightsClosedPipeline.reset();
    EXPECT_EQ(startingWith(opaque(), "bindPipeline"),
              (std::vector<std::string>{bind(gpu.mainPipeline), bind(fast.mainSunlitPipeline)}));
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"),
              (std::vector<std::string>{bind(fast.vegetationClosedPipeline), bind(fast.vegetationAllLightsPipeline),
                                        bind(fast.vegetationSunlitPipeline)}));
}

// A mesh in pieces with bounds of their own: each visible piece binds the pipeline its own sphere calls
// for, a piece behind the camera is not recorded, a piece without bounds goes with the whole mesh, and
// index-adjacent pieces that share pipeline and material draw in one call. Switched off, the pieces draw
// as the whole mesh.
TEST_F(ScenePassFixture, PiecesOfAMeshDrawWithThePipelineTheirOwnBoundsCallFor)
{
    renderer->sunlitPipelinesEnabled = true;
    ecs::MeshRenderer ground = drawable();
    ground.boundingRadius = 40.0f;
    ground.material = std::make_shared<rhi::Material>();
    // Local centres; the entity stands at x = 10, so the pieces lie at x = 10, 20, 22, -10 and 30.
    const core::Vec3 centres[] = {{0, 0, 0}, {10, 0, 0}, {12, 0, 0}, {-20, 0, 0}, {20, 0, 0}};
    for (uint32_t i = 0; i < 5; ++i) {
        ecs::SubMeshDraw piece;
        piece.firstIndex = i * 6;
        piece.indexCount = 6;
        piece.material = ground.material;
        piece.boundsCenter = centres[i];
        piece.boundsRadius = i == 4 ? 0.0f : 1.0f;
        ground.subMeshes.push_back(piece);
    }
    addMesh(ground, {10, 0, 0});
    const auto drawsAndPipelines = [&] {
        std::vector<std::string> out;
        for (const std::string& line : opaque()) {
            if (line.rfind("bindPipeline", 0) == 0 || line.rfind("drawIndexed", 0) == 0 || line == "bindMaterial") {
                out.push_back(line);
            }
        }
        return out;
    };
    const std::string full = "bindPipeline " + name(renderer->gpu.mainPipeline);
    const std::string sunlit = "bindPipeline " + name(fastPaths(*renderer).mainSunlitPipeline);

    // A lamp of 4 m at x = 13 reaches the first piece and the whole mesh's sphere, not the second or third.
    renderer->pointLights = {renderer::LightData{{13, 0, 0}, 4.0f, {1, 1, 1}, 1.0f}};
    renderer->pointLightsInView = true;
    EXPECT_EQ(drawsAndPipelines(),
              (std::vector<std::string>{full, "bindMaterial", "drawIndexed 6 1 0 0 0", sunlit, "bindMaterial",
                                        "drawIndexed 12 1 6 0 0", full, "bindMaterial", "drawIndexed 6 1 24 0 0"}));

    renderer->pointLightsInView = false;
    EXPECT_EQ(drawsAndPipelines(), (std::vector<std::string>{sunlit, "bindMaterial", "drawIndexed 18 1 0 0 0",
                                                             "drawIndexed 6 1 24 0 0"}));

    renderer->pointLightsInView = true;
    renderer->subMeshBoundsEnabled = false;
    EXPECT_EQ(drawsAndPipelines(), (std::vector<std::string>{full, "bindMaterial", "drawIndexed 30 1 0 0 0"}));
}

// Pieces keep their own materials: a change of material breaks a run, and a piece without one draws
// with the mesh's material rather than whatever the previous piece left bound.
TEST_F(ScenePassFixture, PiecesOfAMeshBindTheirOwnMaterialOrTheMeshs)
{
    ecs::MeshRenderer mesh = drawable();
    mesh.boundingRadius = 40.0f;
    mesh.material = std::make_shared<rhi::Material>();
    const auto other = std::make_shared<rhi::Material>();
    const std::shared_ptr<rhi::Material> materials[] = {mesh.material, other, nullptr};
    for (uint32_t i = 0; i < 3; ++i) {
        ecs::SubMeshDraw piece;
        piece.firstIndex = i * 6;
        piece.indexCount = 6;
        piece.material = materials[i];
        piece.boundsCenter = {static_cast<float>(i), 0, 0};
        piece.boundsRadius = 1.0f;
        mesh.subMeshes.push_back(piece);
    }
    addMesh(mesh, {10, 0, 0});
    const std::vector<std::string> calls = opaque();
    std::vector<std::string> materialsAndDraws;
    for (const std::string& line : calls) {
        if (line.rfind("bindMaterial", 0) == 0 || line.rfind("drawIndexed", 0) == 0) {
            materialsAndDraws.push_back(line);
        }
    }
    EXPECT_EQ(materialsAndDraws,
              (std::vector<std::string>{"bindMaterial", "drawIndexed 6 1 0 0 0", "bindMaterial",
                                        "drawIndexed 6 1 6 0 0", "bindMaterial", "drawIndexed 6 1 12 0 0"}));
}

TEST_F(ScenePassFixture, WaterCountIsReportedWhenItChanges)
{
    ecs::MeshRenderer water = drawable();
    water.isWater = true;
    addMesh(water);
    addMesh(drawable());
    opaque(); // whatever an earlier frame of this process reported, the count is now 1
    LogCapture log;
    addMesh(water);
    opaque();
    opaque();
    EXPECT_EQ(log.count("ForwardRenderer::renderOpaquePass: live isWater MeshRenderer count changed to 2 "
                        "(meshRendererTotal=3)"),
              1);
    EXPECT_EQ(log.count("isWater MeshRenderer count changed"), 1);
    EXPECT_TRUE(log.hasInfo("count changed to 2"));
}

} // namespace
} // namespace vendrel::test

#include "ScenePassTestSupport.h"

#include "tests/support/LogCapture.h"

#include <cstring>

namespace vendrel::test {
namespace {

class VegetationTest : public ScenePassFixture {};

struct LodCase {
    const char* label;
    float surfaceDistance; // from the camera to the sphere's surface
    int32_t lodCount;
    int32_t expected;      // -1: not drawn
};

class VegetationLodTest : public VegetationTest, public ::testing::WithParamInterface<LodCase> {};

TEST_P(VegetationLodTest, LevelFollowsTheDistanceToTheSphere)
{
    const LodCase& c = GetParam();
    const float radius = 4.0f;
    ecs::InstancedVegetationBatch b = batch({c.surfaceDistance + radius, 0, 0}, radius);
    b.lodCount = c.lodCount;
    b.lodDistances[0] = 20.0f;
    b.lodDistances[1] = 60.0f;
    b.lodDistances[2] = 1.0f; // the last level has no upper distance: never consulted
    addBatch(b);
    const std::vector<std::string> calls = vegetation();
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(contains(calls, "bindVertexBuffer " + name(b.lods[level].vertexBuffer) + " offset=0 binding=0"),
                  level == c.expected)
            << "level " << level;
    }
    EXPECT_EQ(renderer::detail::vegetationLodIndex(b, {}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Distances, VegetationLodTest,
                         ::testing::Values(LodCase{"near", 10, 3, 0}, LodCase{"atFirstDistance", 20, 3, 1},
                                           LodCase{"middle", 59, 3, 1}, LodCase{"far", 70, 3, 2},
                                           LodCase{"cameraInside", -6, 3, 0}, LodCase{"oneLevelFar", 200, 1, 0},
                                           LodCase{"twoLevelsFar", 70, 2, 1}, LodCase{"tooManyLevels", 70, 7, 2},
                                           LodCase{"noLevels", 10, 0, -1}),
                         [](const ::testing::TestParamInfo<LodCase>& info) { return std::string(info.param.label); });

TEST_F(VegetationTest, VisibleBatchBindsItsInstancesAndCountsWhatItDrew)
{
    ecs::InstancedVegetationBatch b = batch({30, 0, 0}, 5);
    auto material = std::make_shared<rhi::Material>();
    b.lods[0].subMeshes = {{0, 6, material}, {6, 6, nullptr}};
    addBatch(b);
    ecs::InstancedVegetationBatch behind = batch({-30, 0, 0}, 5);
    addBatch(behind);
    ecs::InstancedVegetationBatch tooFar = batch({100, 0, 0}, 5);
    tooFar.maxDrawDistance = 90.0f;
    addBatch(tooFar);
    ecs::InstancedVegetationBatch noInstances = batch({30, 0, 0}, 5);
    noInstances.instanceCount = 0;
    addBatch(noInstances);
    ecs::InstancedVegetationBatch zeroRadiusBehind = batch({-30, 0, 0}, 0); // no exemption for radius 0
    addBatch(zeroRadiusBehind);

    const renderer::ForwardRendererGpuResources& gpu = renderer->gpu;
    EXPECT_EQ(vegetation(), (std::vector<std::string>{
                                "bindPipeline " + name(gpu.vegetationPipeline),
                                "bindTexture set=1 " + name(gpu.shadowMap),
                                "bindUniformBuffer set=0 " + name(b.uniformBuffer) + " offset=0 size=62496",
                                "bindClusterGroup set=3 " + name(gpu.clusterParamsBuffer) + " " +
                                    name(gpu.lightBuffer) + " " + name(gpu.clusterGridBuffer) + " " +
                                    name(gpu.groundDetailBuffer) + " sizes=112,2048,2304,16",
                                "bindVertexBuffer " + name(b.lods[0].vertexBuffer) + " offset=0 binding=0",
                                "bindVertexBuffer " + name(b.instanceBuffer) + " offset=0 binding=2",
                                "bindIndexBuffer " + name(b.lods[0].indexBuffer) + " offset=0",
                                "bindMaterial",
                                "drawIndexed 6 7 0 0 0",
                                "drawIndexed 6 7 6 0 0",
                            }));
    EXPECT_EQ(renderer->vegetationStats.batches, 1u);
    EXPECT_EQ(renderer->vegetationStats.instances, 7u);
    EXPECT_EQ(renderer->vegetationStats.drawCalls, 2u);
    EXPECT_EQ(renderer->vegetationStats.triangles, 28u); // 12 / 3 x 7
}

TEST_F(VegetationTest, WithoutPipelineNothingIsRecordedOrCounted)
{
    addBatch(batch({30, 0, 0}, 5));
    renderer->gpu.vegetationPipeline.reset();
    renderer->vegetationStats.batches = 9;
    renderer->vegetationStats.framesSinceReport = 5;
    EXPECT_TRUE(vegetation().empty());
    EXPECT_EQ(renderer->vegetationStats.batches, 9u);
    EXPECT_EQ(renderer->vegetationStats.framesSinceReport, 5u);
}

TEST_F(VegetationTest, SharedUniformBufferIsWrittenOnceWithTheFirstBatchsFade)
{
    ecs::InstancedVegetationBatch a = batch({30, 0, 0}, 5);
    a.maxDrawDistance = 50.0f;
    ecs::InstancedVegetationBatch b = batch({40, 0, 0}, 5);
    b.maxDrawDistance = 80.0f;
    b.uniformBuffer = a.uniformBuffer;
    ecs::InstancedVegetationBatch own = batch({40, 0, 0}, 5);
    own.maxDrawDistance = 10.0f;
    addBatch(a);
    addBatch(b);
    addBatch(own);

    const size_t uploadsBefore = device->journal->uploads.size();
    frame();
    std::vector<std::pair<uint64_t, uint64_t>> shared;
    for (size_t i = uploadsBefore; i < device->journal->uploads.size(); ++i) {
        const rhi::RecordedUpload& upload = device->journal->uploads[i];
        if (upload.buffer == name(a.uniformBuffer)) {
            shared.emplace_back(upload.offset, upload.bytes.size());
        }
    }
    EXPECT_EQ(shared, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 192}, {62272, 224}}));

    auto fields = [](const std::shared_ptr<rhi::Buffer>& buffer) {
        const auto* recordedBuffer = dynamic_cast<const rhi::RecordingBuffer*>(buffer.get());
        float fade[2];
        uint32_t skinnedAndFlag[2];
        std::memcpy(fade, recordedBuffer->contents.data() + 62276, sizeof fade);
        std::memcpy(&skinnedAndFlag[0], recordedBuffer->contents.data() + 62272, 4);
        std::memcpy(&skinnedAndFlag[1], recordedBuffer->contents.data() + 62284, 4);
        return std::make_tuple(fade[0], fade[1], skinnedAndFlag[0], skinnedAndFlag[1]);
    };
    EXPECT_EQ(fields(a.uniformBuffer), std::make_tuple(36.0f, 50.0f, 0u, 0u));
    EXPECT_EQ(fields(own.uniformBuffer), std::make_tuple(0.0f, 10.0f, 0u, 0u));

    renderer->drawDistanceFadeEnabled = false;
    frame();
    EXPECT_EQ(fields(a.uniformBuffer), std::make_tuple(0.0f, 0.0f, 0u, 0u));
}

TEST_F(VegetationTest, StatsAreReportedEveryThreeHundredPassesThatDrewABatch)
{
    const ecs::Entity entity = addBatch(batch({30, 0, 0}, 5));
    const std::string line = "Vegetation frame stats: batches=1 instances=7 drawCalls=1 triangles=28";
    renderer->vegetationStats.framesSinceReport = 0;
    LogCapture log;
    for (int pass = 1; pass <= 299; ++pass) {
        vegetation();
    }
    EXPECT_EQ(log.count("Vegetation frame stats"), 0);
    vegetation();
    EXPECT_EQ(log.count(line), 1);
    EXPECT_TRUE(log.hasInfo(line));

    // The 600th pass draws nothing: no report, and the count starts again; a pass that drew in between
    // does not matter.
    for (int pass = 1; pass <= 300; ++pass) {
        registry.getComponent<ecs::InstancedVegetationBatch>(entity).instanceCount = pass == 150 ? 2 : 0;
        vegetation();
    }
    EXPECT_EQ(renderer->vegetationStats.framesSinceReport, 0u);
    EXPECT_EQ(log.count("Vegetation frame stats"), 1);

    registry.getComponent<ecs::InstancedVegetationBatch>(entity).instanceCount = 3;
    for (int pass = 1; pass <= 300; ++pass) {
        vegetation();
    }
    EXPECT_EQ(log.count("Vegetation frame stats: batches=1 instances=3 drawCalls=1 triangles=12"), 1);
    EXPECT_EQ(log.count("Vegetation frame stats"), 2);
}

TEST_F(VegetationTest, ShadowCastersUseTheirLevelAndSkipNonCasters)
{
    renderer->shadow.focusFollowsCamera = false;
    renderer->gpu.shadowPipeline.reset();
    ecs::InstancedVegetationBatch caster = batch({30, 0, 0}, 5);
    caster.lodCount = 2;
    caster.lodDistances[0] = 10.0f;
    caster.lods[1].subMeshes = {{0, 6, std::make_shared<rhi::Material>()}};
    caster.maxDrawDistance = 1.0f; // not tested for shadows
    ecs::InstancedVegetationBatch quiet = batch({20, 0, 0}, 5);
    quiet.castsShadow = false;
    ecs::InstancedVegetationBatch aside = batch({70, 0, 0}, 5);
    addBatch(caster);
    addBatch(quiet);
    addBatch(aside);

    const std::vector<std::string> calls = shadowPass(renderer->computeLightSpaceMatrix({0, 10, 0}, frustum));
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()),
              (std::vector<std::string>{
                  "bindPipeline " + name(renderer->gpu.vegetationShadowPipeline),
                  "bindUniformBuffer set=0 " + name(caster.uniformBuffer) + " offset=0 size=62496",
                  "bindVertexBuffer " + name(caster.lods[1].vertexBuffer) + " offset=0 binding=0",
                  "bindVertexBuffer " + name(caster.instanceBuffer) + " offset=0 binding=2",
                  "bindIndexBuffer " + name(caster.lods[1].indexBuffer) + " offset=0",
                  "drawIndexed 12 7 0 0 0",
                  "endRenderPass",
              }));

    // The batch that casts no shadow is still drawn in the scene.
    const std::vector<std::string> scene = vegetation();
    EXPECT_TRUE(contains(scene, "bindVertexBuffer " + name(quiet.instanceBuffer) + " offset=0 binding=2"));
}

} // namespace
} // namespace vendrel::test

/*
 * Drives the forward renderer's vegetation pass through the scene-pass fixture and checks what it
 * records, counts and writes. Each test builds instanced vegetation batches with the fixture's
 * batch helper and adds them to the registry. It then runs vegetation(), shadowPass() or frame()
 * and compares the recorded call strings, the recorded uploads or the contents of recording
 * buffers. Parameterised suites cover the choice of detail level, culling of single instances by
 * their spheres, and the back-face-culling pipeline twins. The other tests cover statistics, a
 * shared uniform buffer, the frame-wide instance buffer, and a missing pipeline or buffer.
 */
#include "ScenePassTestSupport.h"

#include "tests/engine/rhi/ForwardingDevice.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <cstring>

namespace vendrel::test {
namespace {

// Adds nothing to the scene-pass fixture; it groups the vegetation tests and is the base of the
// parameterised suites.
class VegetationTest : public ScenePassFixture {};

// One level-of-detail case: the batch sphere sits on +X so that its near surface is
// surfaceDistance from the origin, and expected is the level whose vertex buffer must be bound.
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
    // The centre lies one radius beyond the wanted surface distance, so surfaceDistance 10 puts
    // the centre at 14 and the near surface at 10.
    ecs::InstancedVegetationBatch b = batch({c.surfaceDistance + radius, 0, 0}, radius);
    b.lodCount = c.lodCount;
    // Level 0 ends at 20 and level 1 at 60. The atFirstDistance case shows that a surface exactly
    // at 20 already picks level 1.
    b.lodDistances[0] = 20.0f;
    b.lodDistances[1] = 60.0f;
    b.lodDistances[2] = 1.0f; // the last level has no upper distance: never consulted
    addBatch(b);
    const std::vector<std::string> calls = vegetation();
    // At most one level's vertex buffer may be bound, and none when expected is -1, as in the
    // noLevels case.
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(contains(calls, "bindVertexBuffer " + name(b.lods[level].vertexBuffer) + " offset=0 binding=0"),
                  level == c.expected)
            << "level " << level;
    }
    // The free helper must pick the same level the pass drew with.
    EXPECT_EQ(renderer::detail::vegetationLodIndex(b, {}), c.expected);
}

// In cameraInside the centre is at -2 with radius 4, so the origin is inside the sphere and level
// 0 is used. oneLevelFar stays at 0 however far it is, twoLevelsFar stops at level 1, and
// tooManyLevels, with seven levels asked for, still ends at level 2 at distance 70 although
// lodDistances[2] is 1.
INSTANTIATE_TEST_SUITE_P(Distances, VegetationLodTest,
                         ::testing::Values(LodCase{"near", 10, 3, 0}, LodCase{"atFirstDistance", 20, 3, 1},
                                           LodCase{"middle", 59, 3, 1}, LodCase{"far", 70, 3, 2},
                                           LodCase{"cameraInside", -6, 3, 0}, LodCase{"oneLevelFar", 200, 1, 0},
                                           LodCase{"twoLevelsFar", 70, 2, 1}, LodCase{"tooManyLevels", 70, 7, 2},
                                           LodCase{"noLevels", 10, 0, -1}),
                         [](const ::testing::TestParamInfo<LodCase>& info) { return std::string(info.param.label); });

TEST_F(VegetationTest, VisibleBatchBindsItsInstancesAndCountsWhatItDrew)
{
    // Only this batch survives. The others are behind the camera, beyond their maxDrawDistance
    // (centre 100, surface 95, limit 90), without instances, or behind with radius 0.
    ecs::InstancedVegetationBatch b = batch({30, 0, 0}, 5);
    auto material = std::make_shared<rhi::Material>();
    // Two submeshes of six indices each. Only the one with a material adds a bindMaterial call,
    // and each gets its own drawIndexed at its first index (0, then 6).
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
    // Per-pass state (the pipeline, the shadow map at set 1, the cluster buffers at set 3) is
    // bound once before the batch's own bindings. The batch binds its uniform buffer at set 0, its
    // level-0 mesh at binding 0 and its own instance buffer at binding 2, and both draws use its
    // seven instances.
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
    // Only the surviving batch is counted, with one draw call per submesh.
    EXPECT_EQ(renderer->vegetationStats.batches, 1u);
    EXPECT_EQ(renderer->vegetationStats.instances, 7u);
    EXPECT_EQ(renderer->vegetationStats.drawCalls, 2u);
    EXPECT_EQ(renderer->vegetationStats.triangles, 28u); // 12 / 3 x 7
}

TEST_F(VegetationTest, WithoutPipelineNothingIsRecordedOrCounted)
{
    addBatch(batch({30, 0, 0}, 5));
    // With the vegetation pipeline gone, the pass records nothing and leaves every counter as it
    // was, the report countdown included.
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
    // b shares a's uniform buffer, while own keeps a buffer of its own.
    b.uniformBuffer = a.uniformBuffer;
    ecs::InstancedVegetationBatch own = batch({40, 0, 0}, 5);
    own.maxDrawDistance = 10.0f;
    addBatch(a);
    addBatch(b);
    addBatch(own);

    // Uploads are counted from here, so only this frame's writes to a's buffer are looked at.
    const size_t uploadsBefore = device->journal->uploads.size();
    frame();
    std::vector<std::pair<uint64_t, uint64_t>> shared;
    for (size_t i = uploadsBefore; i < device->journal->uploads.size(); ++i) {
        const rhi::RecordedUpload& upload = device->journal->uploads[i];
        if (upload.buffer == name(a.uniformBuffer)) {
            shared.emplace_back(upload.offset, upload.bytes.size());
        }
    }
    // The shared buffer gets two writes in the frame, not two per batch: 192 bytes at the start
    // and 224 at 62272, ending at 62496, the size bound in the pass.
    EXPECT_EQ(shared, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 192}, {62272, 224}}));

    // Reads the two fade floats at 62276 and 62280 and the 32-bit words at 62272 and 62284 from
    // the recording buffer's contents.
    auto fields = [](const std::shared_ptr<rhi::Buffer>& buffer) {
        const auto* recordedBuffer = dynamic_cast<const rhi::RecordingBuffer*>(buffer.get());
        float fade[2];
        uint32_t skinnedAndFlag[2];
        std::memcpy(fade, recordedBuffer->contents.data() + 62276, sizeof fade);
        std::memcpy(&skinnedAndFlag[0], recordedBuffer->contents.data() + 62272, 4);
        std::memcpy(&skinnedAndFlag[1], recordedBuffer->contents.data() + 62284, 4);
        return std::make_tuple(fade[0], fade[1], skinnedAndFlag[0], skinnedAndFlag[1]);
    };
    // The shared buffer carries the fade range of a, the first batch added, whose limit is 50, not
    // b's 80. own's limit of 10 gives (0, 10).
    EXPECT_EQ(fields(a.uniformBuffer), std::make_tuple(36.0f, 50.0f, 0u, 0u));
    EXPECT_EQ(fields(own.uniformBuffer), std::make_tuple(0.0f, 10.0f, 0u, 0u));

    // With distance fading switched off, the next frame writes both fade values as zero.
    renderer->drawDistanceFadeEnabled = false;
    frame();
    EXPECT_EQ(fields(a.uniformBuffer), std::make_tuple(0.0f, 0.0f, 0u, 0u));
}

TEST_F(VegetationTest, StatsAreReportedEveryThreeHundredPassesThatDrewABatch)
{
    const ecs::Entity entity = addBatch(batch({30, 0, 0}, 5));
    // Seven instances of a 12-index mesh give 7 × 12 / 3 = 28 triangles in one draw.
    const std::string line = "Vegetation frame stats: batches=1 instances=7 drawCalls=1 triangles=28";
    // Starting the countdown at zero makes the report fall on the 300th pass that follows.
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
        // Only pass 150 has instances. The 300th pass of this loop, the 600th overall, has none,
        // so no report is written and framesSinceReport is back to 0.
        registry.getComponent<ecs::InstancedVegetationBatch>(entity).instanceCount = pass == 150 ? 2 : 0;
        vegetation();
    }
    EXPECT_EQ(renderer->vegetationStats.framesSinceReport, 0u);
    EXPECT_EQ(log.count("Vegetation frame stats"), 1);

    // Three instances give 3 × 12 / 3 = 12 triangles in the next report, which shows the figures
    // of the reporting pass alone.
    registry.getComponent<ecs::InstancedVegetationBatch>(entity).instanceCount = 3;
    for (int pass = 1; pass <= 300; ++pass) {
        vegetation();
    }
    EXPECT_EQ(log.count("Vegetation frame stats: batches=1 instances=3 drawCalls=1 triangles=12"), 1);
    EXPECT_EQ(log.count("Vegetation frame stats"), 2);
}

// A batch whose own sphere holds everything, with one instance per sphere; each instance's matrix is
// the translation to its sphere's centre, so the frame's instance buffer tells which ones were kept.
ecs::InstancedVegetationBatch withInstances(ecs::InstancedVegetationBatch b, const std::vector<core::Vec4>& spheres)
{
    // instanceCount follows the sphere list, and matrix i moves to centre i, so each kept instance
    // can be recognised by its x.
    b.instanceCount = static_cast<uint32_t>(spheres.size());
    b.instanceSpheres = spheres;
    b.instanceMatrices.clear();
    for (const core::Vec4& s : spheres) {
        b.instanceMatrices.push_back(core::Mat4::translate({s.x, s.y, s.z}));
    }
    return b;
}

// Translations (x of each matrix) written to the frame's instance buffer from `first`, `count` of them.
std::vector<float> keptX(const renderer::ForwardRenderer& r, uint32_t first, uint32_t count)
{
    // A null or non-recording buffer yields an empty list instead of a read.
    const auto* buffer = dynamic_cast<const rhi::RecordingBuffer*>(fastPaths(r).vegetationInstanceBuffer.get());
    std::vector<float> xs;
    for (uint32_t i = first; buffer != nullptr && i < first + count; ++i) {
        core::Mat4 m;
        // Instance i starts at i × sizeof(Mat4) in the buffer, and element 12 is where
        // withInstances' translations leave x.
        std::memcpy(m.m, buffer->contents.data() + size_t(i) * sizeof(core::Mat4), sizeof m.m);
        xs.push_back(m.m[12]);
    }
    return xs;
}

// One instance sphere tested against the camera's view and the batch's draw limit; drawn says
// whether it must reach the frame's instance buffer.
struct InstanceCullCase {
    const char* label;
    core::Vec4 sphere;     // the camera is at the origin looking along +X, 22.5 degrees each side
    float maxDrawDistance; // the batch's
    bool drawn;
};

class VegetationInstanceCullTest : public VegetationTest, public ::testing::WithParamInterface<InstanceCullCase> {};

TEST_P(VegetationInstanceCullTest, InstanceIsDrawnOnlyWhereItsSphereCanBeSeen)
{
    const InstanceCullCase& c = GetParam();
    // Beside it, an instance that is always seen keeps the batch drawn.
    ecs::InstancedVegetationBatch b = withInstances(batch({0, 0, 0}, 1000), {{30, 0, 0, 1}, c.sphere});
    // The batch sphere of radius 1000 about the origin never fails the batch tests, so only the
    // instance tests decide, with the case's limit.
    b.maxDrawDistance = c.maxDrawDistance;
    addBatch(b);

    const std::vector<std::string> calls = vegetation();
    // The always-seen instance is kept in every case, so either one or two instances are drawn.
    const uint32_t kept = c.drawn ? 2 : 1;
    // There is one draw of the 12-index mesh with the kept count, fed from the frame's instance
    // buffer and not from the batch's own.
    EXPECT_EQ(startingWith(calls, "drawIndexed"),
              std::vector<std::string>{"drawIndexed 12 " + std::to_string(kept) + " 0 0 0"});
    EXPECT_TRUE(contains(calls, "bindVertexBuffer " + name(fastPaths(*renderer).vegetationInstanceBuffer) +
                                    " offset=0 binding=2"));
    EXPECT_FALSE(contains(calls, "bindVertexBuffer " + name(b.instanceBuffer) + " offset=0 binding=2"));
    std::vector<float> xs = keptX(*renderer, 0, kept);
    // Both lists are sorted because the check is about which instances were kept, not their order.
    std::sort(xs.begin(), xs.end());
    std::vector<float> expected{30.0f};
    if (c.drawn) {
        expected.push_back(c.sphere.x);
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(xs, expected);
    // The counters take the batch whole: both instances, 4 triangles each, whichever the draw keeps.
    EXPECT_EQ(renderer->vegetationStats.instances, 2u);
    // The culled counter holds the instances left out of the draw: 2 - kept.
    EXPECT_EQ(renderer->vegetationCulledInstances, 2u - kept);
    EXPECT_EQ(renderer->vegetationStats.triangles, 8u);
}

INSTANTIATE_TEST_SUITE_P(
    Spheres, VegetationInstanceCullTest,
    ::testing::Values(InstanceCullCase{"inside", {60, 2, -5, 1}, 0, true},
                      InstanceCullCase{"behind", {-30, 0, 0, 1}, 0, false},
                      InstanceCullCase{"besideRight", {30, 0, 20, 1}, 0, false},
                      InstanceCullCase{"aboveTop", {30, 20, 0, 1}, 0, false},
                      // centre 0.9 m past the right side (12.43 m at 30 m), radius 1
                      InstanceCullCase{"straddlingRight", {30, 0, 13.3f, 1}, 0, true},
                      InstanceCullCase{"straddlingBottom", {30, -13.3f, 0, 1}, 0, true},
                      InstanceCullCase{"holdingTheEye", {-2, 0, 0, 3}, 0, true},
                      InstanceCullCase{"beyondFarPlane", {282, 0, 0, 1}, 0, false},
                      InstanceCullCase{"straddlingFarPlane", {280.5f, 0, 0, 1}, 0, true},
                      InstanceCullCase{"beyondFadeDistance", {60, 0, 0, 5}, 50, false},
                      InstanceCullCase{"straddlingFadeDistance", {54, 0, 0, 5}, 50, true},
                      InstanceCullCase{"unlimitedDistance", {250, 0, 0, 5}, 0, true}),
    [](const ::testing::TestParamInfo<InstanceCullCase>& info) { return std::string(info.param.label); });

TEST_F(VegetationTest, VisibleInstancesShareTheFramesBufferNearestFirst)
{
    // The far batch's instances are listed out of order, one behind the camera; the batch between them
    // has no visible instance at all. The frame's buffer holds the batches in their own order, each one's
    // instances nearest first, and the near batch is drawn first.
    ecs::InstancedVegetationBatch far =
        withInstances(batch({60, 0, 0}, 40), {{90, 0, 0, 1}, {40, 0, 0, 1}, {-5, 0, 0, 1}, {65, 0, 0, 1}});
    // Neither of this batch's instances can be seen: one is behind the camera, and the other is 40
    // to the side at 20 m, where the view reaches only about 8.3.
    ecs::InstancedVegetationBatch empty = withInstances(batch({20, 0, 0}, 30), {{-20, 0, 0, 1}, {20, 0, 40, 1}});
    ecs::InstancedVegetationBatch near = withInstances(batch({10, 0, 0}, 5), {{12, 0, 0, 1}, {8, 0, 0, 1}});
    addBatch(far);
    addBatch(empty);
    addBatch(near);

    std::vector<std::string> calls = vegetation();
    const std::string frameBuffer = "bindVertexBuffer " + name(fastPaths(*renderer).vegetationInstanceBuffer);
    // The near batch draws first, from offset 192, which is three 64-byte matrices past the far
    // batch's block starting at 0.
    EXPECT_EQ(startingWith(calls, frameBuffer),
              (std::vector<std::string>{frameBuffer + " offset=192 binding=2", frameBuffer + " offset=0 binding=2"}));
    EXPECT_EQ(startingWith(calls, "drawIndexed"),
              (std::vector<std::string>{"drawIndexed 12 2 0 0 0", "drawIndexed 12 3 0 0 0"}));
    // The buffer keeps the order in which batches were added (far, then near), with each batch's
    // kept instances sorted by distance: 40, 65, 90, then 8, 12.
    EXPECT_EQ(keptX(*renderer, 0, 5), (std::vector<float>{40, 65, 90, 8, 12}));
    // The batch without a visible instance is not drawn but counts as passing the batch tests.
    EXPECT_EQ(renderer->vegetationStats.batches, 3u);
    // All eight instances count (4 + 2 + 2), with 8 × 4 = 32 triangles. drawCalls is 3 though only
    // two draws were recorded, since every passing batch is counted whole. The three culled are x
    // = -5, x = -20 and the one 40 to the side.
    EXPECT_EQ(renderer->vegetationStats.instances, 8u);
    EXPECT_EQ(renderer->vegetationStats.drawCalls, 3u);
    EXPECT_EQ(renderer->vegetationStats.triangles, 32u);
    EXPECT_EQ(renderer->vegetationCulledInstances, 3u);

    // Later frames rewrite the same buffer: nothing is created once it is large enough.
    const size_t buffersBefore = device->callsStartingWith("createBuffer").size();
    for (int pass = 0; pass < 3; ++pass) {
        calls = vegetation();
    }
    // The buffer sized in the first pass is reused, so the next three passes make no createBuffer
    // call.
    EXPECT_EQ(device->callsStartingWith("createBuffer").size(), buffersBefore);
    EXPECT_EQ(keptX(*renderer, 0, 5), (std::vector<float>{40, 65, 90, 8, 12}));

    // Switched off, every batch is drawn whole from its own buffer, by its sphere's distance.
    renderer->vegetationInstanceCullingEnabled = false;
    calls = vegetation();
    // Batches are ordered by the distance to each sphere's surface: empty (20 - 30 = -10), near
    // (10 - 5 = 5), far (60 - 40 = 20). By centre distance, near would come first.
    EXPECT_EQ(startingWith(calls, "bindVertexBuffer"),
              (std::vector<std::string>{
                  "bindVertexBuffer " + name(empty.lods[0].vertexBuffer) + " offset=0 binding=0",
                  "bindVertexBuffer " + name(empty.instanceBuffer) + " offset=0 binding=2",
                  "bindVertexBuffer " + name(near.lods[0].vertexBuffer) + " offset=0 binding=0",
                  "bindVertexBuffer " + name(near.instanceBuffer) + " offset=0 binding=2",
                  "bindVertexBuffer " + name(far.lods[0].vertexBuffer) + " offset=0 binding=0",
                  "bindVertexBuffer " + name(far.instanceBuffer) + " offset=0 binding=2",
              }));
    EXPECT_EQ(startingWith(calls, "drawIndexed"),
              (std::vector<std::string>{"drawIndexed 12 2 0 0 0", "drawIndexed 12 2 0 0 0", "drawIndexed 12 4 0 0 0"}));
    EXPECT_EQ(renderer->vegetationCulledInstances, 0u);
}

// A device that refuses the frame's shared instance buffer (a vertex buffer of 64 KiB or more).
class RefusingLargeVertexBuffers final : public ForwardingDevice {
public:
    using ForwardingDevice::ForwardingDevice;
    // Refuses any vertex buffer of 64 KiB or more, counts the refusal and returns null; every
    // other request goes to the wrapped device.
    rhi::Buffer* createBuffer(uint64_t size, rhi::BufferUsage usage) override
    {
        if (usage == rhi::BufferUsage::Vertex && size >= 64 * 1024) {
            ++refused;
            return nullptr;
        }
        return inner.createBuffer(size, usage);
    }
    // Counts the refused buffers; the test expects one across three passes.
    int refused = 0;
};

TEST_F(VegetationTest, WithoutTheFramesInstanceBufferBatchesAreDrawnWholeSilentlyAndItIsNotAskedForAgain)
{
    // The renderer points at this wrapper until the end of the test, and the original pointer is
    // restored before refusing goes out of scope.
    RefusingLargeVertexBuffers refusing(*device);
    renderer->device = &refusing;
    renderer->vegetationStats.framesSinceReport = 0; // no periodic report within these passes
    // One instance is in view and one is behind. With no frame buffer, both are drawn from the
    // batch's own instance buffer.
    ecs::InstancedVegetationBatch b = withInstances(batch({0, 0, 0}, 1000), {{30, 0, 0, 1}, {-30, 0, 0, 1}});
    addBatch(b);

    LogCapture log;
    for (int pass = 0; pass < 3; ++pass) {
        const std::vector<std::string> calls = vegetation();
        EXPECT_TRUE(contains(calls, "bindVertexBuffer " + name(b.instanceBuffer) + " offset=0 binding=2"));
        EXPECT_EQ(startingWith(calls, "drawIndexed"), std::vector<std::string>{"drawIndexed 12 2 0 0 0"});
    }
    // The buffer is refused once in three passes, so after a failure the pass does not ask again,
    // and nothing is logged.
    EXPECT_EQ(refusing.refused, 1);
    EXPECT_EQ(log.all(), "");
    renderer->device = device.get();
}

TEST_F(VegetationTest, ShadowCastersUseTheirLevelAndSkipNonCasters)
{
    // With the shadow pipeline reset, the calls after the first one are only the vegetation shadow
    // draws.
    renderer->shadow.focusFollowsCamera = false;
    renderer->gpu.shadowPipeline.reset();
    ecs::InstancedVegetationBatch caster = batch({30, 0, 0}, 5);
    // Surface distance 25 is past lodDistances[0] = 10, so the caster uses level 1 in the shadow
    // pass too.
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
    // The first recorded call is skipped. The rest show one uniform binding and one 12-index draw
    // of level 1 with no material bind, even though the level lists a single 6-index submesh.
    // quiet and aside add no calls.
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

// A level whose back faces never show draws with the culling twin of the pipeline it would use; a
// fading batch keeps its back faces (the dither lets the inside show), and so does an open level.
struct ClosedLevelCase {
    const char* label;
    bool cullBackFaces;
    float maxDrawDistance;
    bool fadeEnabled;
    bool lampReaches;
    bool culled;
};

class VegetationClosedLevelTest : public VegetationTest, public ::testing::WithParamInterface<ClosedLevelCase> {};

TEST_P(VegetationClosedLevelTest, ClosedLevelsBindTheCullingTwin)
{
    const ClosedLevelCase& c = GetParam();
    // Sunlit pipelines are on, so a batch that no lamp reaches uses the sunlit pair.
    renderer->sunlitPipelinesEnabled = true;
    renderer->drawDistanceFadeEnabled = c.fadeEnabled;
    // A lamp of range 4 at x 33 is 3 from the sphere's centre at 30 and reaches it; at x 90 it is
    // far out of reach.
    renderer->pointLights = {renderer::LightData{{c.lampReaches ? 33.0f : 90.0f, 0, 0}, 4.0f, {1, 1, 1}, 1.0f}};
    renderer->pointLightsInView = true;
    ecs::InstancedVegetationBatch b = batch({30, 0, 0}, 1.0f);
    b.lods[0].cullBackFaces = c.cullBackFaces;
    b.maxDrawDistance = c.maxDrawDistance;
    addBatch(b);

    const renderer::ForwardRendererGpuResources& gpu = renderer->gpu;
    const renderer::ForwardRendererFastPaths& fast = fastPaths(*renderer);
    // Four pipelines in all: closed or not, crossed with lamp-lit or sunlit.
    const std::unique_ptr<rhi::Pipeline>& expected =
        c.culled ? (c.lampReaches ? fast.vegetationClosedPipeline : fast.vegetationSunlitClosedPipeline)
                 : (c.lampReaches ? gpu.vegetationPipeline : fast.vegetationSunlitPipeline);
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"), (std::vector<std::string>{"bindPipeline " + name(expected)}));
}

// In closedFading, a limit of 200 with fading on keeps the back faces. With fading off
// (closedFadeSwitchedOff), the same level culls them again.
INSTANTIATE_TEST_SUITE_P(
    Levels, VegetationClosedLevelTest,
    ::testing::Values(ClosedLevelCase{"closedSunOnly", true, 0.0f, true, false, true},
                      ClosedLevelCase{"closedLampLit", true, 0.0f, true, true, true},
                      ClosedLevelCase{"open", false, 0.0f, true, false, false},
                      ClosedLevelCase{"closedFading", true, 200.0f, true, true, false},
                      ClosedLevelCase{"closedFadeSwitchedOff", true, 200.0f, false, false, true}),
    [](const ::testing::TestParamInfo<ClosedLevelCase>& info) { return std::string(info.param.label); });

TEST_F(VegetationTest, ClosedLevelsKeepTheirBackFacesWithCullingOffOrWithoutTheCullingTwins)
{
    ecs::InstancedVegetationBatch b = batch({30, 0, 0}, 1.0f);
    b.lods[0].cullBackFaces = true;
    addBatch(b);
    // The non-culling pipeline is expected in both halves of the test.
    const std::vector<std::string> full{"bindPipeline " + name(renderer->gpu.vegetationPipeline)};
    // Back-face culling switched off for the whole renderer overrides the level's own flag.
    renderer->backFaceCullingEnabled = false;
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"), full);
    renderer->backFaceCullingEnabled = true;
    // With culling back on but no closed twin, the pass falls back to the full pipeline and still
    // draws.
    fastPaths(*renderer).vegetationClosedPipeline.reset();
    EXPECT_EQ(startingWith(vegetation(), "bindPipeline"), full);
}

} // namespace
} // namespace vendrel::test

/*
 * Tests when the renderer captures its top-down map and what a capture frame does. The fixture's
 * one ground mesh gives the map a scene; each captureFrame renders one whole frame and reports
 * whether it was a capture. In the cases shown, a capture waits for the scene signature to stay
 * unchanged for 30 frames after the region is set, and a scene change after a capture also waits
 * until 600 frames have passed since it. Other cases check which meshes count toward the signature
 * and are drawn, what the capture frame records and presents, and how long the map targets and
 * texture live.
 */
#include "OverlayTestSupport.h"

#include "tests/support/LogCapture.h"

namespace vendrel::test {
namespace {

// Adds one drawable at the default transform, so the map has a scene and tests can edit or move
// its mesh through `ground`.
class TopDownMap : public OverlayFixture {
protected:
    void SetUp() override
    {
        OverlayFixture::SetUp();
        ground = add(drawable(), ecs::Transform{});
    }

    // One whole frame; true when it was a capture frame. The journal is emptied first so that long runs
    // stay small.
    bool captureFrame()
    {
        // Since the journal is cleared here, tests that read device->journal->calls after a
        // captureFrame see that frame's calls alone.
        device->journal->calls.clear();
        device->journal->uploads.clear();
        frame();
        // Every other frame leaves the counter at 1 or more.
        return renderer->topDownMapCaptured && renderer->topDownMapFramesSinceCapture == 0;
    }

    // Frames until the next capture frame (that frame included), at most `limit`; 0 when none came.
    int framesUntilCapture(int limit)
    {
        // Counts from 1, so a result of 32 means 31 frames without a capture and then the capture.
        for (int i = 1; i <= limit; ++i) {
            if (captureFrame()) {
                return i;
            }
        }
        return 0;
    }

    void region(float centerX, float centerZ, float span)
    {
        // The region is given by its centre on X and Z and by its span.
        renderer->setTopDownMapCaptureRegion(renderer::TopDownMapCaptureRegion{centerX, centerZ, span});
    }

    ecs::Entity ground = 0;
};

TEST_F(TopDownMap, SpanZeroDisablesCapturing)
{
    // Both zero and negative spans turn capturing off.
    region(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(renderer->topDownMapCaptureEnabled);
    EXPECT_EQ(framesUntilCapture(40), 0);
    region(0.0f, 0.0f, -5.0f);
    EXPECT_FALSE(renderer->topDownMapCaptureEnabled);
}

TEST_F(TopDownMap, ConstantSceneIsCapturedOnceAfterThirtyStableFrames)
{
    region(10.0f, -20.0f, 300.0f);
    // The first frame sees the scene, 30 more must keep its signature, the next one captures.
    EXPECT_EQ(framesUntilCapture(100), 32);
    // Even past 600 frames after the capture, an unchanged scene is not captured again.
    EXPECT_EQ(framesUntilCapture(700), 0);
}

TEST_F(TopDownMap, SettingTheSameRegionAgainChangesNothing)
{
    region(10.0f, -20.0f, 300.0f);
    for (int i = 0; i < 20; ++i) {
        captureFrame();
        region(10.0f, -20.0f, 300.0f);
    }
    // The first frame takes the signature and frames 2 through 20 each count as stable, giving 19,
    // so setting the same region again did not reset the count.
    EXPECT_EQ(renderer->topDownMapStableFrames, 19u);
    // A different region starts over.
    region(10.0f, -20.0f, 200.0f);
    EXPECT_EQ(renderer->topDownMapStableFrames, 0u);
    // A new region sets frames-since-capture to 600, the same wait a scene change serves after a
    // capture (10 plus 590 in the scene-change case), so nothing but stability delays the next
    // capture.
    EXPECT_EQ(renderer->topDownMapFramesSinceCapture, 600u);
}

TEST_F(TopDownMap, RegionChangeAllowsAnImmediateRecapture)
{
    region(0.0f, 0.0f, 300.0f);
    ASSERT_EQ(framesUntilCapture(100), 32);
    region(100.0f, 0.0f, 300.0f);
    // The new region clears the captured flag until the next capture.
    EXPECT_FALSE(renderer->topDownMapCaptured);
    // The signature is already known: 30 stable frames, then the capture.
    EXPECT_EQ(framesUntilCapture(100), 31);
}

// `label` names the generated test; `change` edits the ground mesh in a way the scene signature
// sees.
struct SceneChangeCase {
    const char* label;
    void (*change)(ecs::MeshRenderer&);
};

class TopDownMapSceneChange : public TopDownMap, public ::testing::WithParamInterface<SceneChangeCase> {};

TEST_P(TopDownMapSceneChange, RestartsTheWaitAndRecapturesAfter600Frames)
{
    region(0.0f, 0.0f, 300.0f);
    ASSERT_EQ(framesUntilCapture(100), 32);
    for (int i = 0; i < 10; ++i) {
        ASSERT_FALSE(captureFrame());
    }
    // The component is edited in place, so the next frame sees a new signature.
    GetParam().change(registry.getComponent<ecs::MeshRenderer>(ground));
    // The change comes 10 frames after the capture; the next one waits for frame 600 after it.
    EXPECT_EQ(framesUntilCapture(1000), 590);
}

// One case changes the index count and the other the number of instance transforms.
INSTANTIATE_TEST_SUITE_P(
    TopDownMap, TopDownMapSceneChange,
    ::testing::Values(SceneChangeCase{"IndexCount", [](ecs::MeshRenderer& r) { r.indexCount = 12; }},
                      SceneChangeCase{"InstanceCount",
                                      [](ecs::MeshRenderer& r) { r.instanceTransforms.resize(3); }}),
    [](const auto& info) { return std::string(info.param.label); });

// 700 frames have passed since the capture, more than 600, so the new mesh costs only the 32
// frames of a fresh stability wait: one to see the signature, 30 stable, then the capture.
TEST_F(TopDownMap, ChangeLateAfterCaptureWaitsOnlyForStability)
{
    region(0.0f, 0.0f, 300.0f);
    ASSERT_EQ(framesUntilCapture(100), 32);
    for (int i = 0; i < 700; ++i) {
        ASSERT_FALSE(captureFrame());
    }
    add(drawable(), ecs::Transform{}); // a new opaque mesh
    EXPECT_EQ(framesUntilCapture(100), 32);
}

TEST_F(TopDownMap, MovingEntitiesNeverTriggerACapture)
{
    region(0.0f, 0.0f, 300.0f);
    ASSERT_EQ(framesUntilCapture(100), 32);
    // 650 frames carry the wait well past the 600 after the capture; a position that changes every
    // frame still never yields a capture.
    for (int i = 0; i < 650; ++i) {
        registry.getComponent<ecs::Transform>(ground).position = {static_cast<float>(i), 0.0f, 0.0f};
        ASSERT_FALSE(captureFrame()) << "frame " << i;
    }
}

// `edit` changes the mesh before it is added, `skinned` also gives the entity a SkinnedMesh, and
// `onMap` is what both the signature and the map drawing are expected to show.
struct MapMembershipCase {
    const char* label;
    void (*edit)(ecs::MeshRenderer&);
    bool skinned;
    bool onMap;
};

class TopDownMapMembership : public TopDownMap, public ::testing::WithParamInterface<MapMembershipCase> {};

TEST_P(TopDownMapMembership, OnlyStaticOpaqueGeometryIsOnTheMap)
{
    const MapMembershipCase& c = GetParam();
    const uint64_t before = renderer->topDownMapSceneSignature(registry);
    ecs::MeshRenderer mesh = drawable();
    c.edit(mesh);
    const ecs::Entity entity = add(mesh, ecs::Transform{});
    if (c.skinned) {
        registry.addComponent(entity, ecs::SkinnedMesh{});
    }
    EXPECT_EQ(renderer->topDownMapSceneSignature(registry) != before, c.onMap);

    const std::vector<std::string> calls =
        record([&](rhi::CommandBuffer* cb) { renderer->renderTopDownMapScene(cb, registry); });
    // The bind line is matched in full, offset and size included, so the mesh counts as drawn only
    // when its own uniform block is bound.
    const bool drawn = std::find(calls.begin(), calls.end(), "bindUniformBuffer set=0 " + name(mesh.uniformBuffer) +
                                                                  " offset=0 size=62496") != calls.end();
    EXPECT_EQ(drawn, c.onMap);
}

// Opaque, water and unlit meshes are on the map; skinned, sky, UI, text, cursor, rain,
// sprite-instanced and blended meshes, meshes not shown on the map and meshes with no indices are
// not.
INSTANTIATE_TEST_SUITE_P(
    TopDownMap, TopDownMapMembership,
    ::testing::Values(MapMembershipCase{"Opaque", [](ecs::MeshRenderer&) {}, false, true},
                      MapMembershipCase{"Water", [](ecs::MeshRenderer& r) { r.isWater = true; }, false, true},
                      MapMembershipCase{"Unlit", [](ecs::MeshRenderer& r) { r.unlit = true; }, false, true},
                      MapMembershipCase{"Skinned", [](ecs::MeshRenderer&) {}, true, false},
                      MapMembershipCase{"Sky", [](ecs::MeshRenderer& r) { r.isSky = true; }, false, false},
                      MapMembershipCase{"Ui", [](ecs::MeshRenderer& r) { r.isUi = true; }, false, false},
                      MapMembershipCase{"Text", [](ecs::MeshRenderer& r) { r.isText = true; }, false, false},
                      MapMembershipCase{"Cursor", [](ecs::MeshRenderer& r) { r.isCursor = true; }, false, false},
                      MapMembershipCase{"Rain", [](ecs::MeshRenderer& r) { r.isRain = true; }, false, false},
                      MapMembershipCase{"Sprite", [](ecs::MeshRenderer& r) { r.isSpriteInstanced = true; }, false,
                                        false},
                      MapMembershipCase{"Blended", [](ecs::MeshRenderer& r) { r.blendMode = 1; }, false, false},
                      MapMembershipCase{"NotShownOnMap", [](ecs::MeshRenderer& r) { r.showOnMap = false; }, false,
                                        false},
                      MapMembershipCase{"NoIndices", [](ecs::MeshRenderer& r) { r.indexCount = 0; }, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TopDownMap, SceneDrawsWaterWithTheSkyAndVegetationAtItsNearestLevel)
{
    std::shared_ptr<rhi::Texture> sky(device->createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
    renderer->skyTexture = sky;
    ecs::MeshRenderer water = drawable();
    water.isWater = true;
    add(water, ecs::Transform{});
    ecs::MeshRenderer crowd = drawable();
    // 950 instance transforms are more than the map draws; the expected draw below shows 900.
    crowd.instanceTransforms.resize(950);
    add(crowd, ecs::Transform{});

    ecs::InstancedVegetationBatch batch;
    for (ecs::VegetationLodMesh& lod : batch.lods) {
        lod.vertexBuffer = buffer(88 * 3, rhi::BufferUsage::Vertex);
        lod.indexBuffer = buffer(12, rhi::BufferUsage::Index);
        lod.indexCount = 3;
    }
    // Going by the expected draws, each sub-mesh is first index, index count and material: {3, 6}
    // becomes "drawIndexed 6 5 3 0 0", with 5 instances.
    batch.lods[0].subMeshes = {{0, 3, nullptr}, {3, 6, std::make_shared<rhi::Material>()}};
    batch.lodDistances[0] = 1.0f; // the camera would pick a farther level; the map never does
    batch.lodCount = 3;
    batch.boundsCenter = {500.0f, 0.0f, 0.0f};
    batch.boundsRadius = 1.0f;
    batch.instanceBuffer = buffer(64 * 5, rhi::BufferUsage::Vertex);
    batch.instanceCount = 5;
    batch.uniformBuffer = buffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
    const ecs::Entity batchEntity = registry.createEntity();
    registry.addComponent(batchEntity, batch);

    const std::vector<std::string> calls =
        record([&](rhi::CommandBuffer* cb) { renderer->renderTopDownMapScene(cb, registry); });
    const ptrdiff_t waterBind = indexOf(calls, "bindPipeline " + name(renderer->gpu.waterPipeline));
    ASSERT_GE(waterBind, 0);
    // The sky texture is bound at set 2 two calls after the water pipeline.
    EXPECT_EQ(calls[waterBind + 2], "bindTexture set=2 " + name(sky));
    EXPECT_TRUE(contains(calls, "drawIndexed 6 900 0 0 0")); // instances capped at 900
    EXPECT_TRUE(contains(calls, "bindVertexBuffer " + name(batch.lods[0].vertexBuffer) + " offset=0 binding=0"));
    EXPECT_TRUE(contains(calls, "bindVertexBuffer " + name(batch.instanceBuffer) + " offset=0 binding=2"));
    EXPECT_TRUE(contains(calls, "drawIndexed 3 5 0 0 0"));
    EXPECT_TRUE(contains(calls, "drawIndexed 6 5 3 0 0"));
    // Only the second sub-mesh has a material, so exactly one material bind is recorded.
    EXPECT_EQ(startingWith(calls, "bindMaterial").size(), 1u);
    // Main and vegetation draws read the cluster lights; water does not.
    EXPECT_EQ(startingWith(calls, "bindClusterGroup ").size(), 3u);
}

TEST_F(TopDownMap, SuppressionFreezesTheCounters)
{
    region(0.0f, 0.0f, 300.0f);
    for (int i = 0; i < 12; ++i) {
        captureFrame();
    }
    // 12 frames take the signature and count stability without reaching a capture, which needs 32.
    const uint32_t stable = renderer->topDownMapStableFrames;
    const uint64_t last = renderer->topDownMapLastSignature;
    renderer->topDownMapCaptureSuppressed = true;
    add(drawable(), ecs::Transform{}); // would reset the wait if it were looked at
    // While suppressed, no capture happens in 100 frames and the stable count, last signature and
    // frames-since-capture all keep their values.
    EXPECT_EQ(framesUntilCapture(100), 0);
    EXPECT_EQ(renderer->topDownMapStableFrames, stable);
    EXPECT_EQ(renderer->topDownMapLastSignature, last);
    EXPECT_EQ(renderer->topDownMapFramesSinceCapture, 600u);
    renderer->topDownMapCaptureSuppressed = false;
    // Once released, the added mesh is seen as a change: one frame for the new signature, 30
    // stable, then the capture.
    EXPECT_EQ(framesUntilCapture(100), 32);
}

// The three targets are made at the first capture and kept for the renderer's life: the frames after it
// and a capture of another region make, release and replace none of them.
TEST_F(TopDownMap, CaptureTargetsAreMadeAtTheFirstCaptureAndKept)
{
    region(0.0f, 0.0f, 300.0f);
    // 31 frames capture nothing and no map texture exists yet, so the targets are made by the
    // capture frame itself.
    ASSERT_EQ(framesUntilCapture(31), 0);
    EXPECT_FALSE(renderer->topDownMapTexture);
    ASSERT_TRUE(captureFrame());
    ASSERT_TRUE(renderer->topDownMapColorTarget && renderer->topDownMapDepthTarget && renderer->topDownMapTexture);
    const std::string color = name(renderer->topDownMapColorTarget);
    const std::string depth = name(renderer->topDownMapDepthTarget);
    const std::string map = name(renderer->topDownMapTexture);
    // The journal holds only the capture frame, so these are all the textures it made:
    // multisampled colour and depth targets and the single-sample map they resolve into.
    EXPECT_EQ(startingWith(device->journal->calls, "createTexture "),
              (std::vector<std::string>{"createTexture " + color + " 1024x1024 BGRA8 usage=1 samples=4",
                                        "createTexture " + depth + " 1024x1024 Depth32F usage=2 samples=4",
                                        "createTexture " + map + " 1024x1024 BGRA8 usage=13 samples=1"}));

    // Each captureFrame clears the journal, so the calls of every later frame are copied out
    // before the next one.
    std::vector<std::string> later;
    const auto keep = [&] { later.insert(later.end(), device->journal->calls.begin(), device->journal->calls.end()); };
    for (int i = 0; i < 6; ++i) {
        captureFrame();
        keep();
    }
    region(5.0f, 0.0f, 300.0f);
    int frames = 0;
    // A non-capture frame is kept inside the loop; the frame that captures ends the loop and is
    // kept just after it.
    while (frames++ < 100 && !captureFrame()) {
        keep();
    }
    keep();
    ASSERT_TRUE(renderer->topDownMapCaptured);
    EXPECT_EQ(name(renderer->topDownMapColorTarget), color);
    EXPECT_EQ(name(renderer->topDownMapDepthTarget), depth);
    EXPECT_EQ(name(renderer->topDownMapTexture), map);
    for (const std::string& target : {color, depth, map}) {
        EXPECT_FALSE(contains(later, "destroy " + target)) << target;
    }
    // The journal now holds the second capture frame, whose first pass draws into the same three
    // targets.
    const std::vector<std::string> passes = startingWith(device->journal->calls, "beginRenderPass ");
    ASSERT_FALSE(passes.empty());
    EXPECT_EQ(passes[0], "beginRenderPass color=" + color + " depth=" + depth + " resolve=" + map +
                             " clear=0.05,0.22,0.32,1");
}

TEST_F(TopDownMap, NoCaptureWithoutAPreviousFrameOrThePipelines)
{
    region(0.0f, 0.0f, 300.0f);
    // 40 checks, more than the 32 frames a capture otherwise needs, and none allows one while the
    // previous frame is invalid.
    for (int i = 0; i < 40; ++i) {
        renderer->previousFrameValid = false;
        EXPECT_FALSE(renderer->shouldCaptureTopDownMapThisFrame(registry));
    }
    renderer->previousFrameValid = true;
    // A missing composite pipeline also blocks the capture.
    renderer->gpu.compositePipeline.reset();
    EXPECT_FALSE(renderer->shouldCaptureTopDownMapThisFrame(registry));
}

TEST_F(TopDownMap, CaptureFrameRendersTheMapAndPresentsThePreviousImage)
{
    LogCapture log;
    region(0.0f, 0.0f, 300.0f);
    for (int i = 0; i < 31; ++i) {
        ASSERT_FALSE(captureFrame());
    }
    renderer->playerFocus = {1.0f, 2.0f, 3.0f, 4.0f};
    bool focusRestoredAtPresent = false;
    // The hook runs at present time, so it sees whether the focus changed for the map has been set
    // back by then.
    device->beforePresent = [&] { focusRestoredAtPresent = renderer->playerFocus.w == 4.0f; };
    ASSERT_TRUE(captureFrame());
    const std::vector<std::string> calls = device->journal->calls;

    EXPECT_EQ(log.count("ForwardRenderer: captured top-down map, span=300.000000m"), 1);
    EXPECT_TRUE(log.hasInfo("ForwardRenderer: captured top-down map, span=300.000000m"));
    EXPECT_TRUE(focusRestoredAtPresent);

    const auto& map = renderer->topDownMapTexture;
    ASSERT_TRUE(map);
    const auto* mapTexture = dynamic_cast<const rhi::RecordingTexture*>(map.get());
    EXPECT_EQ(mapTexture->width, 1024u);
    EXPECT_EQ(mapTexture->samples, 1u);
    EXPECT_EQ(recorded(renderer->topDownMapColorTarget)->samples, 4u);
    const std::vector<std::string> passes = startingWith(calls, "beginRenderPass ");
    ASSERT_EQ(passes.size(), 2u); // the map, then the composite: no scene, shadow or bloom pass
    EXPECT_EQ(passes[0], "beginRenderPass color=" + name(renderer->topDownMapColorTarget) +
                             " depth=" + name(renderer->topDownMapDepthTarget) + " resolve=" + name(map) +
                             " clear=0.05,0.22,0.32,1");
    EXPECT_EQ(passes[1], "beginRenderPass color=swapchain depth=null resolve=null clear=0,0,0,1");
    // The composite samples the scene colour target, which this frame did not draw, so the
    // previous frame's image is presented.
    EXPECT_TRUE(contains(calls, "bindTexture set=0 " + name(renderer->gpu.sceneColorTarget)));
    EXPECT_EQ(startingWith(calls, "submitAndPresent ").size(), 1u);
    EXPECT_EQ(calls.back().rfind("submitAndPresent ", 0), 0u);

    // The ground's block was written with the map camera, no fade and no shadows.
    renderer::UniformData block;
    const auto* bytes =
        dynamic_cast<const rhi::RecordingBuffer*>(registry.getComponent<ecs::MeshRenderer>(ground).uniformBuffer.get());
    // The frame had no scene pass, so the ground's block still holds what the map pass wrote.
    std::memcpy(static_cast<void*>(&block), bytes->contents.data(), sizeof block);
    const core::Mat4 expectedViewProjection =
        renderer->topDownMapCamera().projection * renderer->topDownMapCamera().view;
    expectMatrixNear(block.viewProjection, expectedViewProjection, 1e-6f);
    EXPECT_EQ(block.shadowCompare.w, 0.0f);
    EXPECT_EQ(block.playerFocus.w, 0.0f);
    // The renderer's shadow and fade settings are back on after the capture frame.
    EXPECT_TRUE(renderer->shadow.castingEnabled);
    EXPECT_TRUE(renderer->drawDistanceFadeEnabled);

    // The texture object stays the same across captures, so the HUD's reference stays valid.
    const rhi::Texture* first = map.get();
    region(5.0f, 0.0f, 300.0f);
    // 31 frames, because the signature is already known when the region changes.
    ASSERT_EQ(framesUntilCapture(100), 31);
    EXPECT_EQ(renderer->topDownMapTexture.get(), first);
}

TEST_F(TopDownMap, DestructionReleasesTheMapBeforeTheGpuSetAndLeavesTheHudItsTexture)
{
    region(0.0f, 0.0f, 300.0f);
    ASSERT_EQ(framesUntilCapture(100), 32);
    renderer::UiModelPreviewRequest& preview = renderer->uiModelPreviewRequest;
    preview.subjectEntity = ground;
    // A half-width, half-height viewport for the preview of the ground.
    preview.viewportRect[2] = 0.5f;
    preview.viewportRect[3] = 0.5f;
    preview.enabled = true;
    frame(); // one preview buffer
    // This shared reference stands for the HUD's: it keeps the map texture alive after the
    // renderer is gone.
    const std::shared_ptr<rhi::Texture> hudReference = renderer->topDownMapTexture;
    const std::string colorTarget = "destroy " + name(renderer->topDownMapColorTarget);
    const std::string previewBuffer =
        "destroy " + rhi::RecordingDevice::nameOf(renderer->uiModelPreviewUniformBuffers[0].get());
    const std::string mainPipeline = "destroy " + name(renderer->gpu.mainPipeline);
    const size_t start = mark();
    // The device is still alive, so the renderer's releases land in the journal in order.
    renderer.reset();
    const std::vector<std::string> calls = device->callsSince(start);
    EXPECT_LT(indexOf(calls, colorTarget), indexOf(calls, previewBuffer));
    EXPECT_LT(indexOf(calls, previewBuffer), indexOf(calls, mainPipeline));
    EXPECT_FALSE(contains(calls, "destroy " + name(hudReference)));
}

TEST_F(TopDownMap, CameraLooksDownWithNorthUp)
{
    // The centre is (100, -40) with span 40, so points 20 units away reach the square's edges: X
    // 120 maps to x=1, Z -60 to y=1, and (110, -30) to (0.5, -0.5).
    region(100.0f, -40.0f, 40.0f);
    const renderer::FrameCamera camera = renderer->topDownMapCamera();
    const core::Mat4 viewProjection = camera.projection * camera.view;
    struct Point {
        core::Vec3 world;
        float x, y;
    };
    // East (+X) is right, north (-Z) is up; the square's edges are at +-1.
    for (const Point& p : {Point{{100.0f, 0.0f, -40.0f}, 0.0f, 0.0f}, Point{{120.0f, 0.0f, -40.0f}, 1.0f, 0.0f},
                           Point{{100.0f, 0.0f, -60.0f}, 0.0f, 1.0f}, Point{{110.0f, 5.0f, -30.0f}, 0.5f, -0.5f}}) {
        const core::Vec4 clip = viewProjection * core::Vec4{p.world.x, p.world.y, p.world.z, 1.0f};
        EXPECT_NEAR(clip.x / clip.w, p.x, 1e-5f);
        EXPECT_NEAR(clip.y / clip.w, p.y, 1e-5f);
    }
    // View depth 0.1 below the eye maps to 0, 500.1 to 1.
    EXPECT_NEAR((viewProjection * core::Vec4{100.0f, 249.9f, -40.0f, 1.0f}).z, 0.0f, 1e-5f);
    EXPECT_NEAR((viewProjection * core::Vec4{100.0f, -250.1f, -40.0f, 1.0f}).z, 1.0f, 1e-5f);
    // The eye is 250 above the ground plane here, which is why Y 249.9 sits at depth 0 and Y
    // -250.1 at depth 1.
    EXPECT_EQ(camera.position, (core::Vec3{100.0f, 250.0f, -40.0f}));
    EXPECT_EQ(camera.frustum.farPlane, 280.0f);
}

} // namespace
} // namespace vendrel::test

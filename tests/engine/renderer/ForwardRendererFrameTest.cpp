/*
 * Drives the forward renderer against a recording device and checks the calls that device logs:
 * the size, format and sample count of each render target and cluster buffer for a render size,
 * when targets are kept or rebuilt, what a frame without a swapchain image records, and the exact
 * order of passes in a frame. Each test calls makeRenderer before frame or render. mark and
 * callsSince cut the call log so a check sees only the calls made after a given point. Tests that
 * need a shader missing delete its file before makeRenderer, so the effect shows in the pipelines
 * it creates.
 */
#include "RendererTestSupport.h"

#include "tests/support/LogCapture.h"

#include <algorithm>

namespace vendrel::test {
namespace {

using rhi::RecordingDevice;

// One render size, with the bloom size, tile counts and dispatch line the renderer must derive
// from it. Bloom is half the size rounded down but never below 1, so 1x1 stays 1x1 and 65x33 gives
// 32x16. Tiles are 32 pixels rounded up, so 65 gives 3 and 1080 gives 34.
struct TargetSizeCase {
    uint32_t width, height;
    uint32_t bloomWidth, bloomHeight;
    uint32_t tilesX, tilesY;
    // The dispatch covers the tiles in groups of eight per axis, rounded up, over 16 depth slices:
    // 60x34 tiles give "dispatch 8 5 16", while 3x2 or 1x1 tiles fit in one group.
    std::string dispatch;
};

class TargetSizeTest : public RendererFixture, public ::testing::WithParamInterface<TargetSizeCase> {};

TEST_P(TargetSizeTest, TargetsFollowTheRenderSize)
{
    const TargetSizeCase& c = GetParam();
    makeRenderer();
    frame(c.width, c.height);
    const renderer::ForwardRendererGpuResources& gpu = renderer->gpu;

    struct Expected {
        const std::unique_ptr<rhi::Texture>& texture;
        uint32_t width, height;
        rhi::Format format;
        uint32_t usage;
        uint32_t samples;
    };
    // The MSAA targets take 4 samples and the shadow map stays 2048x2048 at one sample whatever
    // the render size. Usage is compared as a raw bit mask.
    const Expected textures[] = {
        {gpu.msaaDepthTarget, c.width, c.height, rhi::Format::Depth32F, 2, 4},
        {gpu.msaaColorTarget, c.width, c.height, rhi::Format::BGRA8, 1, 4},
        {gpu.shadowMap, 2048, 2048, rhi::Format::Depth32F, 2 | 4, 1},
        {gpu.sceneColorTarget, c.width, c.height, rhi::Format::BGRA8, 1 | 4 | 8, 1},
        {gpu.bloomTargetA, c.bloomWidth, c.bloomHeight, rhi::Format::BGRA8, 1 | 4 | 8, 1},
        {gpu.bloomTargetB, c.bloomWidth, c.bloomHeight, rhi::Format::BGRA8, 1 | 4 | 8, 1},
    };
    for (const Expected& e : textures) {
        // ASSERT rather than EXPECT, so a null record ends the test before its fields are read.
        const rhi::RecordingTexture* t = recorded(e.texture);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, e.width);
        EXPECT_EQ(t->height, e.height);
        EXPECT_EQ(t->format, e.format);
        EXPECT_EQ(static_cast<uint32_t>(t->usage), e.usage);
        EXPECT_EQ(t->samples, e.samples);
    }
    EXPECT_EQ(gpu.bloomWidth, c.bloomWidth);
    EXPECT_EQ(gpu.bloomHeight, c.bloomHeight);
    EXPECT_EQ(gpu.tilesX, c.tilesX);
    EXPECT_EQ(gpu.tilesY, c.tilesY);
    // Sixteen depth slices per tile. The value is widened to 64 bits before the multiply, so the
    // byte sizes below cannot wrap at 32 bits. Each cluster takes 36 bytes in the grid and 32 in
    // the bounds.
    const uint64_t clusters = uint64_t{c.tilesX} * c.tilesY * 16;
    EXPECT_EQ(recorded(gpu.clusterGridBuffer)->size, clusters * 36);
    EXPECT_EQ(recorded(gpu.clusterBoundsBuffer)->size, clusters * 32);
    EXPECT_EQ(recorded(gpu.clusterGridBuffer)->usage, rhi::BufferUsage::Storage);

    // Bounds built once on their own submission, culling once in the frame, both over every cluster.
    const std::vector<std::string> dispatches = device->callsStartingWith("dispatch ");
    EXPECT_EQ(dispatches, (std::vector<std::string>{c.dispatch, c.dispatch}));
}

// Covers the smallest size, one that is a multiple of neither the tile size nor two, and full HD.
INSTANTIATE_TEST_SUITE_P(Sizes, TargetSizeTest,
                         ::testing::Values(TargetSizeCase{1, 1, 1, 1, 1, 1, "dispatch 1 1 16"},
                                           TargetSizeCase{65, 33, 32, 16, 3, 2, "dispatch 1 1 16"},
                                           TargetSizeCase{1920, 1080, 960, 540, 60, 34, "dispatch 8 5 16"}));

// Full HD in fixed numbers: 60 x 34 x 16 = 32640 clusters. Times 36 bytes that gives 1175040 for
// the grid, and times 32 it gives 1044480 for the bounds.
TEST_F(RendererFixture, FullHdClusterBuffersHaveTheirByteSizes)
{
    makeRenderer();
    frame(1920, 1080);
    EXPECT_EQ(renderer->gpu.tilesX * renderer->gpu.tilesY * 16u, 32640u);
    EXPECT_EQ(recorded(renderer->gpu.clusterGridBuffer)->size, 1175040u);
    EXPECT_EQ(recorded(renderer->gpu.clusterBoundsBuffer)->size, 1044480u);
}

TEST_F(RendererFixture, SameSizeRecreatesNothingAndOnePixelMoreRecreatesEverything)
{
    makeRenderer();
    std::vector<bool> validAtPresent;
    // beforePresent runs inside each present, so the vector gains one entry per frame:
    // previousFrameValid as it stands when that frame is presented.
    device->beforePresent = [&] { validAtPresent.push_back(renderer->previousFrameValid); };

    frame(100, 80);
    const size_t second = mark();
    frame(100, 80);
    // A second frame at the same size must neither create nor destroy anything. rfind from
    // position 0 is a prefix test.
    for (const std::string& line : device->callsSince(second)) {
        EXPECT_EQ(line.rfind("createTexture", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("createBuffer", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("destroy", 0), std::string::npos) << line;
    }

    // The names are taken before the resize, because afterwards the slots hold the new objects and
    // the old names appear only in the destroy calls.
    const std::string oldTextures[] = {name(renderer->gpu.msaaDepthTarget), name(renderer->gpu.msaaColorTarget),
                                       name(renderer->gpu.shadowMap),       name(renderer->gpu.sceneColorTarget),
                                       name(renderer->gpu.bloomTargetA),    name(renderer->gpu.bloomTargetB)};
    const size_t third = mark();
    frame(101, 80);
    const std::vector<std::string> calls = device->callsSince(third);
    auto count = [&](const std::string& prefix) {
        return std::count_if(calls.begin(), calls.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // A one-pixel change in width rebuilds all six textures and both cluster buffers. A width of
    // 101 gives a bloom width of 50.
    EXPECT_EQ(count("createTexture"), 6);
    EXPECT_EQ(count("createBuffer"), 2); // bounds and grid
    for (const std::string& old : oldTextures) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), "destroy " + old), calls.end()) << old;
    }
    EXPECT_EQ(recorded(renderer->gpu.sceneColorTarget)->width, 101u);
    EXPECT_EQ(recorded(renderer->gpu.bloomTargetA)->width, 50u);

    frame(101, 80);
    // The frames ran at 100, 100, 101 and 101 wide. previousFrameValid is false when the first
    // frame, and the first frame after a resize, are presented, and true for the others.
    EXPECT_EQ(validAtPresent, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(renderer->previousFrameValid);
}

// Without an image the frame records nothing but still ends: the device submits what is pending.
TEST_F(RendererFixture, NullSwapchainTextureOnlyEndsTheFrame)
{
    makeRenderer();
    frame();
    const size_t before = mark();
    device->swapchainAvailable = false;
    // Set to true so the check below shows that a frame without an image leaves it untouched.
    renderer->previousFrameValid = true;
    renderer->render(registry, nullptr, 64, 64, 0.0f, 0.0f, 0.0f, 0.0f);
    renderer->render(registry, nullptr, 300, 200, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(device->callsSince(before),
              (std::vector<std::string>{"submitAndPresent null", "submitAndPresent null"}));
    EXPECT_TRUE(renderer->previousFrameValid);
    // Neither null-image call resized the targets, including the 300x200 one, so the width stays
    // 64.
    EXPECT_EQ(recorded(renderer->gpu.sceneColorTarget)->width, 64u);
}

TEST_F(RendererFixture, FirstFrameBeforeAnyTargetOnlyEndsTheFrameWithoutSwapchain)
{
    // With no frame rendered yet, a null image only ends the frame: no target is created and
    // previousFrameValid stays false.
    makeRenderer();
    const size_t before = mark();
    renderer->render(registry, nullptr, 64, 64, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(device->callsSince(before), std::vector<std::string>{"submitAndPresent null"});
    EXPECT_FALSE(renderer->previousFrameValid);
    EXPECT_EQ(renderer->gpu.sceneColorTarget, nullptr);
}

TEST_F(RendererFixture, FrameRecordsItsPassesInOrder)
{
    makeRenderer();
    frame(); // creates the targets and uploads the grade
    const size_t start = mark();
    // Only this second frame is compared, since nothing is created in it. Its command buffer is
    // CB3 because CB1 and CB2 went to the first frame, CB1 for the cluster bounds.
    frame();
    const renderer::ForwardRendererGpuResources& gpu = renderer->gpu;
    const std::string quad[] = {"bindVertexBuffer " + name(gpu.fullscreenQuadVertices) + " offset=0 binding=0",
                                "bindIndexBuffer " + name(gpu.fullscreenQuadIndices) + " offset=0",
                                "drawIndexed 6 1 0 0 0"};
    // The cluster parameters are written first (112 bytes), then light culling binds four buffers.
    // Next come the depth-only shadow pass and the 4-sample scene pass resolved into
    // sceneColorTarget. "dispatch 1 1 16" shows the default frame size fits in one group of tiles.
    std::vector<std::string> expected = {
        "acquireNextSwapchainTexture -> swapchain",
        "createCommandBuffer CB3",
        "updateBuffer " + name(gpu.clusterParamsBuffer) + " offset=0 size=112",
        // light culling
        "beginComputePass",
        "bindComputePipeline " + name(gpu.lightCullPipeline),
        "bindComputeBuffer set=0 " + name(gpu.clusterParamsBuffer) + " 0",
        "bindComputeBuffer set=1 " + name(gpu.lightBuffer) + " 0",
        "bindComputeBuffer set=2 " + name(gpu.clusterBoundsBuffer) + " 0",
        "bindComputeBuffer set=3 " + name(gpu.clusterGridBuffer) + " 0",
        "dispatch 1 1 16",
        "endComputePass",
        // shadow map
        "beginRenderPass color=null depth=" + name(gpu.shadowMap) + " resolve=null clear=0,0,0,1",
        "endRenderPass",
        // scene
        "beginRenderPass color=" + name(gpu.msaaColorTarget) + " depth=" + name(gpu.msaaDepthTarget) +
            " resolve=" + name(gpu.sceneColorTarget) + " clear=0.35,0.45,0.6,1",
        "endRenderPass",
    };
    struct Post {
        std::string target, pipeline, input;
    };
    // Bloom ping-pongs between two targets: the bright pass goes from the scene into A, the
    // horizontal blur from A into B, and the vertical blur from B back into A. A then holds the
    // finished bloom that the composite samples.
    const Post posts[] = {{name(gpu.bloomTargetA), name(gpu.bloomBrightPipeline), name(gpu.sceneColorTarget)},
                          {name(gpu.bloomTargetB), name(gpu.bloomBlurHPipeline), name(gpu.bloomTargetA)},
                          {name(gpu.bloomTargetA), name(gpu.bloomBlurVPipeline), name(gpu.bloomTargetB)}};
    for (const Post& p : posts) {
        expected.push_back("beginRenderPass color=" + p.target + " depth=null resolve=null clear=0,0,0,1");
        expected.push_back("bindPipeline " + p.pipeline);
        expected.push_back("bindTexture set=0 " + p.input);
        expected.insert(expected.end(), std::begin(quad), std::end(quad));
        expected.push_back("endRenderPass");
    }
    // The composite draws into the swapchain image from the scene colour, bloom A and the 64-byte
    // colour grade, using the same fullscreen quad.
    expected.push_back("beginRenderPass color=swapchain depth=null resolve=null clear=0,0,0,1");
    expected.push_back("bindPipeline " + name(gpu.compositePipeline));
    expected.push_back("bindTexture set=0 " + name(gpu.sceneColorTarget));
    expected.push_back("bindTexture set=1 " + name(gpu.bloomTargetA));
    expected.push_back("bindUniformBuffer set=2 " + name(gpu.colorGradeBuffer) + " offset=0 size=64");
    expected.insert(expected.end(), std::begin(quad), std::end(quad));
    expected.push_back("endRenderPass");
    expected.push_back("submitAndPresent CB3");
    EXPECT_EQ(device->callsSince(start), expected);
    // Every command buffer created has been submitted, so none is left live.
    EXPECT_EQ(device->journal->liveCommandBuffers, 0u);
}

TEST_F(RendererFixture, ClusterBoundsAreBuiltOnTheirOwnSubmission)
{
    makeRenderer();
    // The mark is set before the first frame so it catches the one-off bounds submission. 640x360
    // gives 20x12 tiles and so "dispatch 3 2 16".
    const size_t start = mark();
    frame(640, 360);
    const renderer::ForwardRendererGpuResources& gpu = renderer->gpu;
    const std::vector<std::string> calls = device->callsSince(start);
    const std::vector<std::string> bounds = {
        "createCommandBuffer CB1",
        "beginComputePass",
        "bindComputePipeline " + name(gpu.clusterBoundsPipeline),
        "bindComputeBuffer set=0 " + name(gpu.clusterParamsBuffer) + " 0",
        "bindComputeBuffer set=1 " + name(gpu.clusterBoundsBuffer) + " 0",
        "dispatch 3 2 16",
        "endComputePass",
        "submit CB1",
    };
    // std::search needs the eight calls to be contiguous, so no other call may fall between
    // creating CB1 and submitting it.
    auto at = std::search(calls.begin(), calls.end(), bounds.begin(), bounds.end());
    ASSERT_NE(at, calls.end());
    // The parameters the bounds are built from: identity view, no lights, written before the dispatch.
    const rhi::RecordedUpload* params = nullptr;
    // The first upload to the parameter buffer is taken as the one made for the bounds.
    for (const rhi::RecordedUpload& upload : device->journal->uploads) {
        if (upload.buffer == name(gpu.clusterParamsBuffer)) {
            params = &upload;
            break;
        }
    }
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->bytes.size(), sizeof(renderer::ClusterParams));
    renderer::ClusterParams p;
    std::memcpy(&p, params->bytes.data(), sizeof p);
    EXPECT_EQ(p.screenWidth, 640.0f);
    EXPECT_EQ(p.screenHeight, 360.0f);
    EXPECT_EQ(p.tilesX, 20u);
    EXPECT_EQ(p.tilesY, 12u);
    EXPECT_EQ(p.zSlices, 16u);
    EXPECT_EQ(p.lightCount, 0u);
    // 0.41421356 is tan 22.5 degrees, which means a vertical field of view of 45 degrees.
    EXPECT_NEAR(p.tanHalfFovY, 0.41421356f, 1e-6f);
    EXPECT_NEAR(p.aspect, 640.0f / 360.0f, 1e-6f);
    EXPECT_EQ(std::memcmp(p.view.m, core::Mat4::identity().m, sizeof p.view.m), 0);
}

TEST_F(RendererFixture, WithoutComputeSupportNoComputeWorkIsRecorded)
{
    device->computeSupported = false;
    LogCapture log;
    // The compute shader files are deleted, so any attempt to read them would show up in the log.
    std::filesystem::remove("assets/shaders/cluster_bounds.spv");
    std::filesystem::remove("assets/shaders/light_cull.spv");
    makeRenderer();
    frame();
    EXPECT_FALSE(log.has("cluster_bounds")); // not even looked for
    EXPECT_EQ(renderer->gpu.clusterBoundsPipeline, nullptr);
    EXPECT_EQ(renderer->gpu.lightCullPipeline, nullptr);
    EXPECT_EQ(renderer->gpu.clusterBoundsBuffer, nullptr);
    // Without compute the grid buffer is still created, while the bounds buffer and both compute
    // pipelines are not.
    EXPECT_NE(renderer->gpu.clusterGridBuffer, nullptr);
    EXPECT_TRUE(device->callsStartingWith("beginComputePass").empty());
    EXPECT_EQ(device->callsStartingWith("submitAndPresent").size(), 1u);
}

TEST_F(RendererFixture, MissingShaderLeavesItsSlotEmptyAndTheFrameStillPresents)
{
    std::filesystem::remove("assets/shaders/sky.spv");
    LogCapture log;
    makeRenderer();
    // Only the sky file is missing, so exactly one failure is logged and the other pipelines are
    // still made.
    EXPECT_EQ(log.count("Failed to open shader file"), 1);
    EXPECT_TRUE(log.hasError("Failed to open shader file: assets/shaders/sky.spv"));
    EXPECT_EQ(renderer->gpu.skyPipeline, nullptr);
    EXPECT_NE(renderer->gpu.mainPipeline, nullptr);
    EXPECT_NE(renderer->gpu.compositePipeline, nullptr);
    frame();
    EXPECT_EQ(device->callsStartingWith("submitAndPresent").size(), 1u);
    // Four quad draws, for the three bloom passes and the composite: post processing runs in full
    // without the sky.
    EXPECT_EQ(device->callsStartingWith("drawIndexed 6 1 0 0 0").size(), 4u);
}

TEST_F(RendererFixture, MissingPostShaderStillClearsItsTarget)
{
    std::filesystem::remove("assets/shaders/post_blur_h.spv");
    makeRenderer();
    frame();
    const std::string passOnB = "beginRenderPass color=" + name(renderer->gpu.bloomTargetB) +
                                " depth=null resolve=null clear=0,0,0,1";
    const std::vector<std::string> calls = device->journal->calls;
    auto at = std::find(calls.begin(), calls.end(), passOnB);
    ASSERT_NE(at, calls.end());
    // The pass on bloom B still begins, and so clears it, but binds a null pipeline where the
    // horizontal blur would be.
    EXPECT_EQ(*(at + 1), "bindPipeline null");
}

} // namespace
} // namespace vendrel::test

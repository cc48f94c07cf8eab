/*
 * Checks that the forward renderer builds each pipeline from the right shader and with the right
 * description, using a recording device that keeps each pipeline's name, description and shader
 * bytes. A table of expected rows is compared field by field with the pipelines in creation order.
 * Other tests write or delete files under the shader folders before makeRenderer. They check
 * placeholder substitution, the override folder and its fallback to the defaults, the fullscreen
 * quad and fixed buffers, and that a second init replaces every object.
 */
#include "RendererTestSupport.h"

#include "tests/support/LogCapture.h"

namespace vendrel::test {
namespace {

using rhi::RecordingPipeline;

// Looks a pipeline up by its recorded name, first among the eighteen resource-set slots and then
// among the seven fast-path slots. Empty slots are skipped, and nullptr comes back when no name
// matches.
const RecordingPipeline* pipelineNamed(const renderer::ForwardRenderer& r, std::string_view pipelineName)
{
    const std::unique_ptr<rhi::Pipeline>* slots[] = {
        &r.gpu.mainPipeline,           &r.gpu.shadowPipeline,        &r.gpu.waterPipeline,
        &r.gpu.skyPipeline,            &r.gpu.rainPipeline,          &r.gpu.textPipeline,
        &r.gpu.uiPipeline,             &r.gpu.mainAlphaBlendPipeline, &r.gpu.mainAdditivePipeline,
        &r.gpu.unlitWeatherFxPipeline, &r.gpu.unlitAdditivePipeline, &r.gpu.spriteInstancedPipeline,
        &r.gpu.bloomBrightPipeline,    &r.gpu.bloomBlurHPipeline,    &r.gpu.bloomBlurVPipeline,
        &r.gpu.compositePipeline,      &r.gpu.vegetationPipeline,    &r.gpu.vegetationShadowPipeline};
    for (const std::unique_ptr<rhi::Pipeline>* slot : slots) {
        const RecordingPipeline* p = recorded(*slot);
        if (p && p->recorded.name == pipelineName) {
            return p;
        }
    }
    const renderer::ForwardRendererFastPaths& fast = fastPaths(r);
    const std::unique_ptr<rhi::Pipeline>* fastSlots[] = {
        &fast.mainSunlitPipeline,     &fast.vegetationSunlitPipeline, &fast.vegetationClosedPipeline,
        &fast.vegetationSunlitClosedPipeline, &fast.mainAllLightsPipeline, &fast.vegetationAllLightsPipeline,
        &fast.vegetationAllLightsClosedPipeline};
    for (const std::unique_ptr<rhi::Pipeline>* slot : fastSlots) {
        const RecordingPipeline* p = recorded(*slot);
        if (p && p->recorded.name == pipelineName) {
            return p;
        }
    }
    return nullptr;
}

using G = renderer::ForwardRendererGpuResources;
using F = renderer::ForwardRendererFastPaths;

// A row names its slot in the resource set or, for a fast-path pipeline, in the fast paths.
struct PipelineRow {
    const char* name;
    const char* shader;
    std::unique_ptr<rhi::Pipeline> G::*slot;
    // The ints follow the PipelineDesc fields checked below, in order. Only cull has a default, so
    // rows that give ten values leave back-face culling off. Samples is 4 for the pipelines
    // drawing into the MSAA scene targets and 1 for the shadow and post pipelines.
    int fragment, depthWrite, depthTest, colorWrite, samples, blend, scene, lit, sprite, matrices, cull = 0;
    // A row with a null slot is looked up through fastSlot instead. Rows for the resource set
    // leave it null.
    std::unique_ptr<rhi::Pipeline> F::*fastSlot = nullptr;
};
// Rows are in creation order: fourteen scene pipelines, four post pipelines and seven fast paths.
// Several rows share a shader; main alone backs five. Only the three rows named closed set cull to
// 1.
const PipelineRow kExpectedPipelines[] = {
    {"shadow", "shadow", &G::shadowPipeline, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0},
    {"main", "main", &G::mainPipeline, 1, 1, 1, 1, 4, 0, 1, 1, 0, 0},
    {"water", "water", &G::waterPipeline, 1, 1, 1, 1, 4, 0, 1, 0, 0, 0},
    {"sky", "sky", &G::skyPipeline, 1, 0, 0, 1, 4, 0, 1, 0, 0, 0},
    {"rain", "rain", &G::rainPipeline, 1, 1, 1, 1, 4, 0, 1, 0, 0, 0},
    {"text", "text", &G::textPipeline, 1, 0, 0, 1, 4, 1, 1, 0, 0, 0},
    {"ui", "ui", &G::uiPipeline, 1, 0, 0, 1, 4, 1, 1, 0, 0, 0},
    {"sprite-instanced", "sprite_instanced", &G::spriteInstancedPipeline, 1, 0, 0, 1, 4, 1, 1, 0, 1, 0},
    {"main-vegetation-instanced", "main", &G::vegetationPipeline, 1, 1, 1, 1, 4, 0, 1, 1, 0, 1},
    {"shadow-vegetation-instanced", "shadow", &G::vegetationShadowPipeline, 0, 1, 1, 0, 1, 0, 1, 0, 0, 1},
    {"main-alphablend", "main", &G::mainAlphaBlendPipeline, 1, 0, 1, 1, 4, 1, 1, 1, 0, 0},
    {"main-additive", "main", &G::mainAdditivePipeline, 1, 0, 1, 1, 4, 2, 1, 1, 0, 0},
    {"unlit-weather-fx", "unlit_weather_fx", &G::unlitWeatherFxPipeline, 1, 0, 1, 1, 4, 1, 1, 0, 0, 0},
    {"unlit-additive", "unlit_weather_fx", &G::unlitAdditivePipeline, 1, 0, 1, 1, 4, 2, 1, 0, 0, 0},
    {"post_bright", "post_bright", &G::bloomBrightPipeline, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    {"post_blur_h", "post_blur_h", &G::bloomBlurHPipeline, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    {"post_blur_v", "post_blur_v", &G::bloomBlurVPipeline, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    {"post_composite", "post_composite", &G::compositePipeline, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
    {"main-sunlit", "main_sunlit", nullptr, 1, 1, 1, 1, 4, 0, 1, 1, 0, 0, 0, &F::mainSunlitPipeline},
    {"main-sunlit-vegetation-instanced", "main_sunlit", nullptr, 1, 1, 1, 1, 4, 0, 1, 1, 0, 1, 0,
     &F::vegetationSunlitPipeline},
    {"main-vegetation-instanced-closed", "main", nullptr, 1, 1, 1, 1, 4, 0, 1, 1, 0, 1, 1,
     &F::vegetationClosedPipeline},
    {"main-sunlit-vegetation-instanced-closed", "main_sunlit", nullptr, 1, 1, 1, 1, 4, 0, 1, 1, 0, 1, 1,
     &F::vegetationSunlitClosedPipeline},
    {"main-all-lights", "main_all_lights", nullptr, 1, 1, 1, 1, 4, 0, 1, 1, 0, 0, 0, &F::mainAllLightsPipeline},
    {"main-all-lights-vegetation-instanced", "main_all_lights", nullptr, 1, 1, 1, 1, 4, 0, 1, 1, 0, 1, 0,
     &F::vegetationAllLightsPipeline},
    {"main-all-lights-vegetation-instanced-closed", "main_all_lights", nullptr, 1, 1, 1, 1, 4, 0, 1, 1, 0, 1, 1,
     &F::vegetationAllLightsClosedPipeline},
};

TEST_F(RendererFixture, PipelineDescriptionsMatchTheTableFieldByField)
{
    makeRenderer();
    // Created in table order: the fourteen scene pipelines, the four post pipelines, then the seven
    // fast-path pipelines.
    const std::vector<std::string> creations = device->callsStartingWith("createPipeline ");
    ASSERT_EQ(creations.size(), std::size(kExpectedPipelines));
    for (size_t i = 0; i < std::size(kExpectedPipelines); ++i) {
        const PipelineRow& row = kExpectedPipelines[i];
        SCOPED_TRACE(row.name);
        // The log line is cut at " ->", dropping whatever follows, so only the quoted name is
        // compared.
        EXPECT_EQ(creations[i].substr(0, creations[i].find(" ->")), std::string("createPipeline '") + row.name + "'");
        const RecordingPipeline* p =
            recorded(row.slot != nullptr ? renderer->gpu.*row.slot : fastPaths(*renderer).*row.fastSlot);
        ASSERT_NE(p, nullptr);
        const rhi::PipelineDesc& d = p->recorded.desc;
        EXPECT_EQ(p->recorded.name, row.name);
        // Default shader bytes here carry "default-" and the shader name. The trailing space keeps
        // "main" from matching "main_sunlit", so this shows exactly which file was read.
        EXPECT_NE(p->recorded.spirv.find(std::string("default-") + row.shader + " "), std::string::npos);
        EXPECT_EQ(d.fragmentStage, row.fragment);
        EXPECT_EQ(d.depthWrite, row.depthWrite);
        EXPECT_EQ(d.depthTest, row.depthTest);
        EXPECT_EQ(d.colorWrite, row.colorWrite);
        EXPECT_EQ(d.sampleCount, static_cast<uint32_t>(row.samples));
        EXPECT_EQ(d.blendMode, static_cast<uint32_t>(row.blend));
        EXPECT_EQ(d.sceneGeometry, row.scene);
        EXPECT_EQ(d.litSurface, row.lit);
        EXPECT_EQ(d.spriteInstanceInput, row.sprite);
        EXPECT_EQ(d.instanceMatrixInput, row.matrices);
        EXPECT_EQ(d.cullBackFaces, row.cull);
    }
}

// The scene pipelines' own step reads its nine shaders, in order, and makes its fourteen pipelines and
// nothing else: with every shader file gone, each missing file is named once, in load order.
TEST_F(RendererFixture, ForwardPipelineStepLoadsNineShadersAndMakesFourteenPipelines)
{
    // Deleting the whole folder and passing an empty override makes every shader read fail and be
    // logged.
    std::filesystem::remove_all("assets/shaders");
    // The renderer is built without init, so createForwardPipelines is the only step that runs.
    renderer = std::make_unique<renderer::ForwardRenderer>(device.get(), "");
    LogCapture log;
    renderer->createForwardPipelines();

    // Nine files back fourteen pipelines, because a shared shader is read once. This load order
    // puts unlit_weather_fx before text, unlike the table.
    const char* const loadOrder[] = {"shadow", "main", "water", "sky", "rain", "unlit_weather_fx", "text", "ui",
                                     "sprite_instanced"};
    EXPECT_EQ(log.count("Failed to open shader file"), 9);
    size_t previous = 0;
    for (const char* shader : loadOrder) {
        const size_t at = log.all().find(std::string("Failed to open shader file: assets/shaders/") + shader + ".spv\n");
        ASSERT_NE(at, std::string::npos) << shader;
        // Each failure must appear at or after the previous one in the log, which pins the load
        // order.
        EXPECT_GE(at, previous) << shader << " was loaded out of order";
        previous = at;
    }

    std::vector<std::string> made;
    for (const std::string& call : device->callsStartingWith("createPipeline ")) {
        made.push_back(call.substr(0, call.find(" ->")));
    }
    std::vector<std::string> expected;
    // Even with every file missing, all fourteen scene pipelines are requested, in table order,
    // and no fast path is made.
    for (size_t i = 0; i < 14; ++i) {
        expected.push_back(std::string("createPipeline '") + kExpectedPipelines[i].name + "'");
    }
    EXPECT_EQ(made, expected);
    const renderer::ForwardRendererFastPaths& fast = fastPaths(*renderer);
    for (const PipelineRow& row : kExpectedPipelines) {
        if (row.fastSlot != nullptr) {
            EXPECT_EQ(fast.*row.fastSlot, nullptr) << row.name;
        }
    }
}

TEST_F(RendererFixture, PlaceholdersAreSubstitutedBeforeThePipelineSeesTheModule)
{
    // 28 bytes after substitution: whole words again.
    scratch->write("assets/shaders/main.spv",
                   spirvHeaderThen("{{MAX_INSTANCES}} {{CLUSTER_TILE_SIZE}} {{CLUSTER_Z_SLICES}} "
                                   "{{MAX_LIGHTS_PER_CLUSTER}} {{MAX_LIGHTS}} {{UNKNOWN}}.."));
    makeRenderer();
    const RecordingPipeline* main = pipelineNamed(*renderer, "main");
    ASSERT_NE(main, nullptr);
    // substr(20) skips the header bytes. The known placeholders become 900, 32, 16, 8 and 64, and
    // the unknown one is left as written. A tile size of 32 and 16 slices match the tile and
    // cluster counts the frame tests expect.
    EXPECT_EQ(main->recorded.spirv.substr(20), "900 32 16 8 64 {{UNKNOWN}}..");
}

TEST_F(RendererFixture, OverrideFolderIsPreferredOverTheDefault)
{
    // Only sky and post_composite exist in the override folder. Water falls back to the default
    // folder, and the missing overrides log no error.
    scratch->write("override/sky.spv", fakeSpirv("override-sky"));
    scratch->write("override/post_composite.spv", fakeSpirv("override-composite"));
    LogCapture log;
    makeRenderer((scratch->root / "override").string());
    EXPECT_NE(pipelineNamed(*renderer, "sky")->recorded.spirv.find("override-sky"), std::string::npos);
    EXPECT_NE(pipelineNamed(*renderer, "post_composite")->recorded.spirv.find("override-composite"),
              std::string::npos);
    EXPECT_NE(pipelineNamed(*renderer, "water")->recorded.spirv.find("default-water"), std::string::npos);
    EXPECT_FALSE(log.hasError("Failed to open shader file")); // a missing override is silent
}

TEST_F(RendererFixture, EmptyOverrideNameReadsOnlyTheDefaultFolder)
{
    // A file in the override folder is ignored when the override name is empty, and the one
    // deleted default file is the only failure logged.
    scratch->write("override/sky.spv", fakeSpirv("override-sky"));
    std::filesystem::remove("assets/shaders/water.spv");
    LogCapture log;
    makeRenderer("");
    EXPECT_NE(pipelineNamed(*renderer, "sky")->recorded.spirv.find("default-sky"), std::string::npos);
    EXPECT_EQ(log.count("Failed to open shader file"), 1);
    EXPECT_TRUE(log.hasError("Failed to open shader file: assets/shaders/water.spv"));
    std::string out;
    // The loader gives the same result when called directly: with an empty override it fills out
    // from the default folder and returns true.
    EXPECT_TRUE(renderer::detail::loadActiveLanguageShaderSource("sky", "", out));
    EXPECT_NE(out.find("default-sky"), std::string::npos);
}

TEST_F(RendererFixture, FullscreenQuadHoldsFourVerticesAndTwoTriangles)
{
    makeRenderer();
    const std::string vertices = name(renderer->gpu.fullscreenQuadVertices);
    const std::string indices = name(renderer->gpu.fullscreenQuadIndices);
    EXPECT_EQ(recorded(renderer->gpu.fullscreenQuadVertices)->usage, rhi::BufferUsage::Vertex);
    EXPECT_EQ(recorded(renderer->gpu.fullscreenQuadIndices)->usage, rhi::BufferUsage::Index);

    // position 3, normal 3, uv 2, colour 3, tangent 3, joints 4, weights 4
    const float expected[4][22] = {
        {-1, -1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, -1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {-1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // At 22 four-byte floats per vertex, four vertices take 352 bytes. The corners span -1 to 1,
    // with v running opposite to y. The two triangles 0-1-2 and 0-2-3 share the diagonal from
    // corner 0 to corner 2, and six four-byte indices make 24 bytes.
    const uint32_t expectedIndices[6] = {0, 1, 2, 0, 2, 3};
    int found = 0;
    for (const rhi::RecordedUpload& upload : device->journal->uploads) {
        if (upload.buffer == vertices) {
            ++found;
            EXPECT_EQ(upload.offset, 0u);
            // Asserting on the size first keeps memcmp from reading past the upload.
            ASSERT_EQ(upload.bytes.size(), 352u);
            EXPECT_EQ(std::memcmp(upload.bytes.data(), expected, 352), 0);
        }
        if (upload.buffer == indices) {
            ++found;
            EXPECT_EQ(upload.offset, 0u);
            ASSERT_EQ(upload.bytes.size(), 24u);
            EXPECT_EQ(std::memcmp(upload.bytes.data(), expectedIndices, 24), 0);
        }
    }
    // Two matching uploads in all across the vertex and index buffers.
    EXPECT_EQ(found, 2);
}

TEST_F(RendererFixture, FixedBuffersHaveTheirSizesAndGroundDetailIsWritten)
{
    makeRenderer();
    const renderer::ForwardRendererGpuResources& gpu = renderer->gpu;
    struct Row {
        const std::unique_ptr<rhi::Buffer>& buffer;
        uint64_t size;
        rhi::BufferUsage usage;
    };
    const Row rows[] = {{gpu.lightBuffer, 2048, rhi::BufferUsage::Storage},
                        {gpu.clusterParamsBuffer, 112, rhi::BufferUsage::Uniform},
                        {gpu.colorGradeBuffer, 64, rhi::BufferUsage::Uniform},
                        {gpu.groundDetailBuffer, 16, rhi::BufferUsage::Uniform}};
    for (const Row& row : rows) {
        ASSERT_NE(recorded(row.buffer), nullptr);
        EXPECT_EQ(recorded(row.buffer)->size, row.size);
        EXPECT_EQ(recorded(row.buffer)->usage, row.usage);
    }
    // The ground detail buffer's 16 bytes are exactly these four floats, already written by the
    // time makeRenderer returns.
    const float ground[4] = {22.0f, 0.3f, 15.0f, 45.0f};
    EXPECT_EQ(std::memcmp(recorded(gpu.groundDetailBuffer)->contents.data(), ground, 16), 0);
    // pointLights already has room for at least 64 lights before any frame.
    EXPECT_GE(renderer->pointLights.capacity(), 64u);
}

TEST_F(RendererFixture, SecondInitReplacesEveryPipelineAndBuffer)
{
    makeRenderer();
    // Five objects are sampled: scene and post pipelines, the quad and light buffers, and the
    // light-cull compute pipeline.
    const std::string before[] = {name(renderer->gpu.mainPipeline), name(renderer->gpu.compositePipeline),
                                  name(renderer->gpu.fullscreenQuadVertices), name(renderer->gpu.lightBuffer),
                                  name(renderer->gpu.lightCullPipeline)};
    const size_t start = mark();
    renderer->init();
    const std::vector<std::string> calls = device->callsSince(start);
    const std::string after[] = {name(renderer->gpu.mainPipeline), name(renderer->gpu.compositePipeline),
                                 name(renderer->gpu.fullscreenQuadVertices), name(renderer->gpu.lightBuffer),
                                 name(renderer->gpu.lightCullPipeline)};
    // Each object must carry a new name after the second init, and that init must destroy the old
    // one.
    for (size_t i = 0; i < std::size(before); ++i) {
        EXPECT_NE(before[i], after[i]);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "destroy " + before[i]), calls.end()) << before[i];
    }
    frame();
    // The new composite pipeline is bound exactly once in the next frame, so the renderer draws
    // with the replacements.
    EXPECT_EQ(device->callsStartingWith("bindPipeline " + after[1]).size(), 1u);
}

} // namespace
} // namespace vendrel::test

// Graphics pipeline variants and compute pipelines on a headless core. A spy in front of the driver keeps
// what each variant was built from.

#include "engine/rhi/Pipeline.h"
#include "engine/rhi/vulkan/VulkanPipelineVariants.h"
#include "tests/engine/rhi/support/HeadlessVulkan.h"
#include "tests/engine/rhi/support/TestShaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vendrel::rhi {
namespace {

using test::ScopedVulkanSpy;
using test::testShaderBytes;

// What one vkCreateGraphicsPipelines call asked for.
struct BuiltVariant {
    // Stage and entry-point name pairs, copied into strings so they stay readable after the create
    // call returns.
    std::vector<std::pair<VkShaderStageFlagBits, std::string>> stages;
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    VkPipelineDepthStencilStateCreateInfo depth{};
    uint32_t blendAttachments = 0;
    VkPipelineColorBlendAttachmentState blend{};
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_MAX_ENUM;
    VkCullModeFlags cullMode = 0;
    VkFrontFace frontFace = VK_FRONT_FACE_MAX_ENUM;
    uint32_t dynamicStates = 0;
    VkRenderPass renderPass = VK_NULL_HANDLE;
};

// State for the graphics spy, global because a Vulkan entry point carries no user data. real is
// the driver's function; refuse makes every build fail after it has been recorded.
struct GraphicsSpy {
    PFN_vkCreateGraphicsPipelines real = nullptr;
    bool refuse = false;
    std::vector<BuiltVariant> built;
};
GraphicsSpy graphicsSpy;

// Records what the first create info asks for, then either refuses with a null pipeline or
// forwards every argument to the real function. Recording comes first, so refused builds are
// counted too. Only infos[0] is read, and its vertex input, depth-stencil, colour blend,
// multisample, input assembly, rasterization and dynamic states are all dereferenced, so every
// build it sees must supply them.
VKAPI_ATTR VkResult VKAPI_CALL spyCreateGraphics(VkDevice device, VkPipelineCache cache, uint32_t count,
                                                 const VkGraphicsPipelineCreateInfo* infos,
                                                 const VkAllocationCallbacks* allocator, VkPipeline* pipelines)
{
    const VkGraphicsPipelineCreateInfo& info = infos[0];
    BuiltVariant variant;
    for (uint32_t i = 0; i < info.stageCount; ++i) {
        variant.stages.emplace_back(info.pStages[i].stage, info.pStages[i].pName);
    }
    const VkPipelineVertexInputStateCreateInfo& input = *info.pVertexInputState;
    variant.bindings.assign(input.pVertexBindingDescriptions,
                            input.pVertexBindingDescriptions + input.vertexBindingDescriptionCount);
    variant.attributes.assign(input.pVertexAttributeDescriptions,
                              input.pVertexAttributeDescriptions + input.vertexAttributeDescriptionCount);
    variant.depth = *info.pDepthStencilState;
    variant.blendAttachments = info.pColorBlendState->attachmentCount;
    // A depth-only pass has no colour attachment, so pAttachments is read only when there is one.
    if (variant.blendAttachments != 0) {
        variant.blend = info.pColorBlendState->pAttachments[0];
    }
    variant.samples = info.pMultisampleState->rasterizationSamples;
    variant.topology = info.pInputAssemblyState->topology;
    variant.cullMode = info.pRasterizationState->cullMode;
    variant.frontFace = info.pRasterizationState->frontFace;
    variant.dynamicStates = info.pDynamicState->dynamicStateCount;
    variant.renderPass = info.renderPass;
    graphicsSpy.built.push_back(variant);
    if (graphicsSpy.refuse) {
        pipelines[0] = VK_NULL_HANDLE;
        return VK_ERROR_OUT_OF_HOST_MEMORY;
    }
    return graphicsSpy.real(device, cache, count, infos, allocator, pipelines);
}

// Counts refused compute creations, so a test can tell whether the driver was reached.
int computeRefusals = 0;
VKAPI_ATTR VkResult VKAPI_CALL refuseCompute(VkDevice, VkPipelineCache, uint32_t, const VkComputePipelineCreateInfo*,
                                             const VkAllocationCallbacks*, VkPipeline* pipelines)
{
    ++computeRefusals;
    pipelines[0] = VK_NULL_HANDLE;
    return VK_ERROR_OUT_OF_HOST_MEMORY;
}

// Formats and final layouts as plain int32_t values for the render pass keys built in pass().
constexpr int32_t kBgra = VK_FORMAT_B8G8R8A8_UNORM;
constexpr int32_t kDepth = VK_FORMAT_D32_SFLOAT;
constexpr int32_t kColourRest = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
constexpr int32_t kDepthRest = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;

class PipelineVariants : public test::VulkanTest {
protected:
    void SetUp() override
    {
        test::VulkanTest::SetUp();
        // Reset per test, so variants built in an earlier test don't count. The real function is
        // read before the spy replaces it; read afterwards, the spy would forward to itself.
        graphicsSpy = GraphicsSpy{};
        graphicsSpy.real = vkCreateGraphicsPipelines;
        spy.emplace(vkCreateGraphicsPipelines, spyCreateGraphics);
    }
    void TearDown() override
    {
        // Pipelines are destroyed before the spy is removed and before the base tears down the
        // core they were built on.
        pipelines.clear();
        spy.reset();
        test::VulkanTest::TearDown();
    }

    // Builds a pipeline from a test shader module. The name is what failure messages quote.
    VulkanPipeline* make(const char* module, PipelineDesc desc = {}, const char* name = "p")
    {
        // Each byte string lives in its own heap object, so its address stays fixed as the vector
        // grows. Because bytes is declared before pipelines, it outlives every pipeline the
        // fixture makes from it.
        bytes.push_back(std::make_unique<std::string>(testShaderBytes(module)));
        desc.spirv = *bytes.back();
        desc.name = name;
        pipelines.emplace_back(createVulkanPipeline(core, desc));
        return pipelines.back().get();
    }

    // (render pass, key) for a colour and/or depth target.
    std::pair<VkRenderPass, VulkanRenderPassKey> pass(bool colour, bool depth, int32_t samples = 1)
    {
        // Format and final layout are set only for the attachments asked for; samples is passed
        // through as given.
        VulkanRenderPassKey key;
        key.samples = samples;
        if (colour) {
            key.colorFormat = kBgra;
            key.colorFinalLayout = kColourRest;
        }
        if (depth) {
            key.depthFormat = kDepth;
            key.depthFinalLayout = kDepthRest;
        }
        // The core's render pass cache is read under its recursive mutex.
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        return {core->renderPasses.renderPassFor(key), key};
    }

    BuiltVariant buildIn(VulkanPipeline* pipeline, bool colour, bool depth)
    {
        const auto [renderPass, key] = pass(colour, depth);
        EXPECT_NE(pipeline->variantFor(renderPass, key), VK_NULL_HANDLE);
        // Returns the newest recorded build, or an empty record when the spy saw none, so a lookup
        // that never reached the driver doesn't read an empty vector.
        return graphicsSpy.built.empty() ? BuiltVariant{} : graphicsSpy.built.back();
    }

    std::optional<ScopedVulkanSpy<PFN_vkCreateGraphicsPipelines>> spy;
    std::vector<std::unique_ptr<std::string>> bytes;
    std::vector<std::unique_ptr<VulkanPipeline>> pipelines;
};

TEST_F(PipelineVariants, OnePipelineInAPassWithAndWithoutDepthGetsTwoVariants)
{
    VulkanPipeline* pipeline = make("pipe_full");
    ASSERT_NE(pipeline, nullptr);
    // Same colour format with and without depth gives two render pass keys, so the pipeline builds
    // one variant per key.
    const auto [withDepth, withKey] = pass(true, true);
    const auto [without, withoutKey] = pass(true, false);
    const VkPipeline first = pipeline->variantFor(withDepth, withKey);
    const VkPipeline second = pipeline->variantFor(without, withoutKey);
    EXPECT_NE(first, VK_NULL_HANDLE);
    EXPECT_NE(second, VK_NULL_HANDLE);
    EXPECT_NE(first, second);
    EXPECT_EQ(pipeline->variantFor(withDepth, withKey), first);  // a map lookup, not a rebuild
    ASSERT_EQ(graphicsSpy.built.size(), 2u);
    EXPECT_TRUE(graphicsSpy.built[0].depth.depthTestEnable);
    EXPECT_TRUE(graphicsSpy.built[0].depth.depthWriteEnable);
    // The variant for the pass without depth turns both the depth test and depth writes off.
    EXPECT_FALSE(graphicsSpy.built[1].depth.depthTestEnable);
    EXPECT_FALSE(graphicsSpy.built[1].depth.depthWriteEnable);
    EXPECT_EQ(pipeline->variants.size(), 2u);
}

TEST_F(PipelineVariants, DepthSwitchesGiveTheCompareOperation)
{
    struct Case {
        uint8_t depthTest, depthWrite;
        VkCompareOp op;
        bool writes;
    };
    // With the depth test on, writing pipelines use LESS and read-only ones use LESS_OR_EQUAL.
    // With it off, the test stays enabled but uses ALWAYS, so depth writes can still happen.
    const Case cases[] = {
        {1, 1, VK_COMPARE_OP_LESS, true},
        {1, 0, VK_COMPARE_OP_LESS_OR_EQUAL, false},
        {0, 1, VK_COMPARE_OP_ALWAYS, true},
        {0, 0, VK_COMPARE_OP_ALWAYS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "test " << int(c.depthTest) << " write " << int(c.depthWrite));
        PipelineDesc desc;
        desc.depthTest = c.depthTest;
        desc.depthWrite = c.depthWrite;
        const BuiltVariant built = buildIn(make("pipe_full", desc), true, true);
        EXPECT_TRUE(built.depth.depthTestEnable);
        EXPECT_EQ(built.depth.depthCompareOp, c.op);
        EXPECT_EQ(built.depth.depthWriteEnable != 0, c.writes);
        EXPECT_FALSE(built.depth.stencilTestEnable);
        EXPECT_FALSE(built.depth.depthBoundsTestEnable);
    }
}

TEST_F(PipelineVariants, BlendModesGiveTheirFactors)
{
    struct Case {
        uint32_t mode;
        bool enabled;
        VkBlendFactor destination;
    };
    // Mode 0 means no blending and 1 blends with one minus source alpha. Mode 2 and any other
    // number, such as 7, blend additively with destination factor ONE.
    const Case cases[] = {
        {0, false, VK_BLEND_FACTOR_ZERO},
        {1, true, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
        {2, true, VK_BLEND_FACTOR_ONE},
        {7, true, VK_BLEND_FACTOR_ONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend mode " << c.mode);
        PipelineDesc desc;
        desc.blendMode = c.mode;
        const BuiltVariant built = buildIn(make("pipe_full", desc), true, false);
        ASSERT_EQ(built.blendAttachments, 1u);
        EXPECT_EQ(built.blend.blendEnable != 0, c.enabled);
        // 0xF enables all of R, G, B and A whatever the blend mode.
        EXPECT_EQ(built.blend.colorWriteMask, 0xFu);
        if (c.enabled) {
            EXPECT_EQ(built.blend.srcColorBlendFactor, VK_BLEND_FACTOR_SRC_ALPHA);
            EXPECT_EQ(built.blend.srcAlphaBlendFactor, VK_BLEND_FACTOR_SRC_ALPHA);
            EXPECT_EQ(built.blend.dstColorBlendFactor, c.destination);
            EXPECT_EQ(built.blend.dstAlphaBlendFactor, c.destination);
            EXPECT_EQ(built.blend.colorBlendOp, VK_BLEND_OP_ADD);
            EXPECT_EQ(built.blend.alphaBlendOp, VK_BLEND_OP_ADD);
        }
    }
}

TEST_F(PipelineVariants, ColourWriteOffMasksEverythingAndADepthOnlyPassHasNoAttachmentState)
{
    PipelineDesc desc;
    desc.colorWrite = 0;
    VulkanPipeline* pipeline = make("pipe_full", desc);
    BuiltVariant built = buildIn(pipeline, true, true);
    ASSERT_EQ(built.blendAttachments, 1u);
    // colorWrite 0 keeps the one attachment state but gives it a zero write mask.
    EXPECT_EQ(built.blend.colorWriteMask, 0u);

    desc.colorWrite = 1;
    // With no colour target at all, the colour blend state has no attachments.
    built = buildIn(make("pipe_full", desc), false, true);
    EXPECT_EQ(built.blendAttachments, 0u);
}

TEST_F(PipelineVariants, FixedStateAndTheRenderPassSampleCount)
{
    VulkanPipeline* pipeline = make("pipe_full");
    const auto [multisampled, key] = pass(true, true, 4);
    ASSERT_NE(pipeline->variantFor(multisampled, key), VK_NULL_HANDLE);
    const BuiltVariant& built = graphicsSpy.built.back();
    EXPECT_EQ(built.samples, VK_SAMPLE_COUNT_4_BIT);
    EXPECT_EQ(built.topology, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST);
    EXPECT_EQ(built.cullMode, VkCullModeFlags(VK_CULL_MODE_NONE));
    EXPECT_EQ(built.frontFace, VK_FRONT_FACE_CLOCKWISE);
    EXPECT_EQ(built.dynamicStates, 2u);
    // The description sets no sample count, so the four samples here come from the render pass
    // key.
    EXPECT_EQ(built.renderPass, multisampled);

    PipelineDesc culling;
    culling.cullBackFaces = 1;
    ASSERT_NE(make("pipe_full", culling)->variantFor(multisampled, key), VK_NULL_HANDLE);
    EXPECT_EQ(graphicsSpy.built.back().cullMode, VkCullModeFlags(VK_CULL_MODE_BACK_BIT));
    EXPECT_EQ(graphicsSpy.built.back().frontFace, VK_FRONT_FACE_CLOCKWISE);
}

TEST_F(PipelineVariants, TheMeshVertexLayoutAndTheTwoInstanceStreams)
{
    struct Attribute {
        uint32_t location, binding;
        VkFormat format;
        uint32_t offset;
    };
    constexpr VkFormat k1 = VK_FORMAT_R32_SFLOAT, k2 = VK_FORMAT_R32G32_SFLOAT, k3 = VK_FORMAT_R32G32B32_SFLOAT,
                       k4 = VK_FORMAT_R32G32B32A32_SFLOAT;
    // Per-vertex layout on binding 0: two vec3 (offsets 0 and 12), a vec2 at 24, two vec3 (32 and
    // 44) and two vec4 (56 and 72), ending at the stride of 88.
    const std::vector<Attribute> mesh = {{0, 0, k3, 0},  {1, 0, k3, 12}, {2, 0, k2, 24}, {3, 0, k3, 32},
                                         {4, 0, k3, 44}, {5, 0, k4, 56}, {6, 0, k4, 72}};
    std::vector<Attribute> sprite = mesh;
    // Sprite instances on binding 1: two vec2, two vec4 and a float, for a stride of 8 + 8 + 16 +
    // 16 + 4 = 52.
    sprite.insert(sprite.end(), {{7, 1, k2, 0}, {8, 1, k2, 8}, {9, 1, k4, 16}, {10, 1, k4, 32}, {11, 1, k1, 48}});
    std::vector<Attribute> matrices = mesh;
    // Instance matrices on binding 2 as four vec4 attributes, for a stride of 64.
    matrices.insert(matrices.end(), {{7, 2, k4, 0}, {8, 2, k4, 16}, {9, 2, k4, 32}, {10, 2, k4, 48}});

    struct Case {
        const char* what;
        uint8_t sprite, matrices;
        std::vector<VkVertexInputBindingDescription> bindings;
        std::vector<Attribute> attributes;
        const char* entry;
    };
    // Only the matrix stream switches the vertex entry point to vs_main_instanced; sprites keep
    // vs_main.
    const Case cases[] = {
        {"mesh", 0, 0, {{0, 88, VK_VERTEX_INPUT_RATE_VERTEX}}, mesh, "vs_main"},
        {"sprites", 1, 0, {{0, 88, VK_VERTEX_INPUT_RATE_VERTEX}, {1, 52, VK_VERTEX_INPUT_RATE_INSTANCE}}, sprite,
         "vs_main"},
        {"matrices", 0, 1, {{0, 88, VK_VERTEX_INPUT_RATE_VERTEX}, {2, 64, VK_VERTEX_INPUT_RATE_INSTANCE}}, matrices,
         "vs_main_instanced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipelineDesc desc;
        desc.spriteInstanceInput = c.sprite;
        desc.instanceMatrixInput = c.matrices;
        const BuiltVariant built = buildIn(make("linked_mesh", desc), true, true);
        ASSERT_EQ(built.bindings.size(), c.bindings.size());
        for (size_t i = 0; i < c.bindings.size(); ++i) {
            EXPECT_EQ(built.bindings[i].binding, c.bindings[i].binding);
            EXPECT_EQ(built.bindings[i].stride, c.bindings[i].stride);
            EXPECT_EQ(built.bindings[i].inputRate, c.bindings[i].inputRate);
        }
        ASSERT_EQ(built.attributes.size(), c.attributes.size());
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "attribute " << i);
            EXPECT_EQ(built.attributes[i].location, c.attributes[i].location);
            EXPECT_EQ(built.attributes[i].binding, c.attributes[i].binding);
            EXPECT_EQ(built.attributes[i].format, c.attributes[i].format);
            EXPECT_EQ(built.attributes[i].offset, c.attributes[i].offset);
        }
        ASSERT_EQ(built.stages.size(), 2u);
        EXPECT_EQ(built.stages[0].second, c.entry);
        EXPECT_EQ(built.stages[1].second, "fs_main");
    }
}

TEST_F(PipelineVariants, StagesFollowTheFragmentSwitchAndTheModulesEntryPoints)
{
    struct Case {
        const char* module;
        uint8_t fragmentStage;
        size_t stages;
    };
    // fragmentStage 0 drops the fragment stage. A module with no fragment entry point builds a
    // vertex-only pipeline even with the switch on, and logs no error.
    const Case cases[] = {{"pipe_full", 1, 2}, {"pipe_full", 0, 1}, {"pipe_vertex_only", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.module << " fragment " << int(c.fragmentStage));
        PipelineDesc desc;
        desc.fragmentStage = c.fragmentStage;
        const BuiltVariant built = buildIn(make(c.module, desc), true, true);
        ASSERT_EQ(built.stages.size(), c.stages);
        EXPECT_EQ(built.stages[0].first, VK_SHADER_STAGE_VERTEX_BIT);
    }
    EXPECT_EQ(log->all().find("ERROR"), std::string::npos);
}

TEST_F(PipelineVariants, ARefusedVariantLogsOncePerRenderPassAndIsNotRebuilt)
{
    graphicsSpy.refuse = true;
    VulkanPipeline* pipeline = make("pipe_full", {}, "water");
    const auto [colourDepth, colourDepthKey] = pass(true, true);
    const auto [colourOnly, colourOnlyKey] = pass(true, false);
    // Three binds into one pass: the refusal is remembered for that pass, so the driver is asked
    // once and the error is logged once.
    for (int bind = 0; bind < 3; ++bind) {
        EXPECT_EQ(pipeline->variantFor(colourDepth, colourDepthKey), VK_NULL_HANDLE);
    }
    EXPECT_EQ(log->count("Vulkan RHI: failed to create pipeline 'water'"), 1);
    EXPECT_EQ(graphicsSpy.built.size(), 1u);
    // A different render pass is a new key, so the build is tried and refused again, logging a
    // second time.
    EXPECT_EQ(pipeline->variantFor(colourOnly, colourOnlyKey), VK_NULL_HANDLE);
    EXPECT_EQ(log->count("Vulkan RHI: failed to create pipeline 'water'"), 2);
    EXPECT_EQ(graphicsSpy.built.size(), 2u);
}

// Drivers are not required to survive a missing entry point, so the driver is never asked.
TEST_F(PipelineVariants, AMissingInstancedEntryPointIsRefusedWithoutTheDriver)
{
    PipelineDesc desc;
    desc.instanceMatrixInput = 1;
    VulkanPipeline* pipeline = make("pipe_full", desc, "trees");
    ASSERT_NE(pipeline, nullptr);
    // The entry point is chosen at creation from the description, before any variant is asked for.
    EXPECT_EQ(pipeline->vertexEntryPoint, "vs_main_instanced");
    const auto [renderPass, key] = pass(true, true);
    EXPECT_EQ(pipeline->variantFor(renderPass, key), VK_NULL_HANDLE);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create pipeline 'trees'"));
    // The empty spy record confirms the create call never reached the driver.
    EXPECT_TRUE(graphicsSpy.built.empty());
}

TEST_F(PipelineVariants, DestroyingAPipelineQueuesItsVariants)
{
    VulkanPipeline* pipeline = make("pipe_full");
    buildIn(pipeline, true, true);
    buildIn(pipeline, true, false);
    const size_t queued = core->releaseQueue.size();
    // Clearing the vector destroys the pipeline, which hands its objects to the core's release
    // queue instead of destroying them at once.
    pipelines.clear();
    // The variants, then the program's module.
    EXPECT_EQ(core->releaseQueue.size(), queued + 2);
}

TEST_F(PipelineVariants, AComputePipelineIsBuiltAtOnce)
{
    const std::string bytes = testShaderBytes("pipe_fill");
    ComputePipelineDesc desc;
    desc.spirv = bytes;
    // Compute pipelines have no render pass variants, so the handle exists right after creation.
    std::unique_ptr<VulkanComputePipeline> pipeline(createVulkanComputePipeline(core, desc));
    ASSERT_NE(pipeline, nullptr);
    EXPECT_NE(pipeline->pipeline, VK_NULL_HANDLE);
    // pipe_fill's reflected bindings give exactly one set layout.
    ASSERT_EQ(pipeline->program->setLayouts.size(), 1u);
}

TEST_F(PipelineVariants, ARefusedComputePipelineIsLoggedAndHandedOutEmpty)
{
    const std::string bytes = testShaderBytes("pipe_fill");
    ComputePipelineDesc desc;
    desc.spirv = bytes;
    computeRefusals = 0;
    ScopedVulkanSpy<PFN_vkCreateComputePipelines> refuse(vkCreateComputePipelines, refuseCompute);
    // A refused creation still returns a pipeline object, with a null handle, and logs once.
    std::unique_ptr<VulkanComputePipeline> pipeline(createVulkanComputePipeline(core, desc));
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->pipeline, VK_NULL_HANDLE);
    EXPECT_EQ(computeRefusals, 1);
    EXPECT_TRUE(log->hasError("Vulkan RHI: failed to create a compute pipeline"));

    // A module without "cs_main" never reaches the driver.
    const std::string graphics = testShaderBytes("pipe_full");
    desc.spirv = graphics;
    std::unique_ptr<VulkanComputePipeline> wrongModule(createVulkanComputePipeline(core, desc));
    ASSERT_NE(wrongModule, nullptr);
    EXPECT_EQ(wrongModule->pipeline, VK_NULL_HANDLE);
    // The refusal count stays at 1 while the error count rises to 2, so this failure came from the
    // pipeline code and not from the driver.
    EXPECT_EQ(computeRefusals, 1);
    EXPECT_EQ(log->count("Vulkan RHI: failed to create a compute pipeline"), 2);
}

} // namespace
} // namespace vendrel::rhi

/*
 * Turns pipeline descriptions into Vulkan objects. createVulkanPipeline only records a graphics
 * description and its shader program. variantFor later builds one VkPipeline per render pass from
 * that description, with the help of meshVertexInput, floatAttributeFormat and
 * colorBlendAttachmentFor, and caches each result, null results included, in `variants`. Compute
 * pipelines are built at once in createVulkanComputePipeline. Both destructors push their handles
 * onto the core's release queue under the core's mutex rather than destroying them in place.
 */
#include "engine/rhi/vulkan/VulkanPipelineVariants.h"

#include "engine/core/Logger.h"

#include <mutex>

namespace vendrel::rhi {

VulkanPipeline* createVulkanPipeline(const std::shared_ptr<VulkanCore>& core, const PipelineDesc& desc)
{
    // A null program ends creation before anything is allocated, so the caller gets null and owns
    // nothing.
    std::shared_ptr<VulkanShaderProgram> program = createVulkanShaderProgram(core, desc.spirv, desc.name);
    if (!program) {
        return nullptr;
    }
    // No Vulkan pipeline yet: one is built per render pass the pipeline is bound in.
    auto* pipeline = new VulkanPipeline();
    pipeline->core = core;
    pipeline->program = std::move(program);
    pipeline->name = std::string(desc.name);
    // Kept as a std::string because variantFor hands its c_str() to the driver during each build,
    // so it must outlive every vkCreateGraphicsPipelines call.
    pipeline->vertexEntryPoint = desc.instanceMatrixInput ? "vs_main_instanced" : "vs_main";
    // The flags are copied verbatim and read only when a variant is built, so changing them later
    // affects only render passes not yet seen.
    pipeline->fragmentStage = desc.fragmentStage;
    pipeline->depthWrite = desc.depthWrite;
    pipeline->depthTest = desc.depthTest;
    pipeline->colorWrite = desc.colorWrite;
    pipeline->blendMode = desc.blendMode;
    pipeline->cullBackFaces = desc.cullBackFaces;
    pipeline->spriteInstanceInput = desc.spriteInstanceInput;
    pipeline->instanceMatrixInput = desc.instanceMatrixInput;
    return pipeline;
}

VulkanComputePipeline* createVulkanComputePipeline(const std::shared_ptr<VulkanCore>& core,
                                                   const ComputePipelineDesc& desc)
{
    std::shared_ptr<VulkanShaderProgram> program = createVulkanShaderProgram(core, desc.spirv, "compute");
    if (!program) {
        return nullptr;
    }
    auto* pipeline = new VulkanComputePipeline();
    pipeline->core = core;
    pipeline->program = std::move(program);

    VkComputePipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = pipeline->program->module;
    info.stage.pName = "cs_main";
    info.layout = pipeline->program->pipelineLayout;
    // A missing entry point is refused here: drivers are not required to survive one.
    if (!pipeline->program->interface.hasEntryPoint("cs_main") ||
        vkCreateComputePipelines(core->device, core->pipelineCache, 1, &info, nullptr, &pipeline->pipeline) !=
            VK_SUCCESS) {
        // Reset explicitly so that a missing entry point and a refused create both leave the one
        // null marker that the destructor tests.
        pipeline->pipeline = VK_NULL_HANDLE;
    }
    if (pipeline->pipeline == VK_NULL_HANDLE) {
        // The object is still handed out: binding it binds nothing and its dispatches are skipped.
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create a compute pipeline");
    }
    return pipeline;
}

VkFormat floatAttributeFormat(uint32_t components)
{
    return static_cast<VkFormat>(components * 3 + 97);
}

VertexInputDescription meshVertexInput(bool spriteInstanceInput, bool instanceMatrixInput)
{
    // Binding 0 always carries the mesh vertex; the per-instance streams come after it, with
    // binding indices from constants rather than from push order.
    VertexInputDescription input;
    input.bindings.push_back({0, kMeshVertexStride, VK_VERTEX_INPUT_RATE_VERTEX});
    // One attribute per table entry, at locations 0 to 6, all on binding 0, each a float vector
    // sized by the entry's component count.
    for (uint32_t location = 0; location < 7; ++location) {
        const VertexAttribute& attribute = kMeshVertexAttributes[location];
        input.attributes.push_back({location, 0, floatAttributeFormat(attribute.components), attribute.offset});
    }
    if (spriteInstanceInput) {
        input.bindings.push_back({kSpriteInstanceBinding, kSpriteInstanceStride, VK_VERTEX_INPUT_RATE_INSTANCE});
        // Five sprite attributes, from kFirstInstanceLocation onward, advancing once per instance.
        for (uint32_t i = 0; i < 5; ++i) {
            const VertexAttribute& attribute = kSpriteInstanceAttributes[i];
            input.attributes.push_back({kFirstInstanceLocation + i, kSpriteInstanceBinding,
                                        floatAttributeFormat(attribute.components), attribute.offset});
        }
    }
    if (instanceMatrixInput) {
        input.bindings.push_back({kInstanceMatrixBinding, kInstanceMatrixStride, VK_VERTEX_INPUT_RATE_INSTANCE});
        // A 4x4 float matrix takes four consecutive locations with one vec4 column each: 4 floats
        // of 4 bytes give offsets 0, 16, 32 and 48.
        for (uint32_t column = 0; column < 4; ++column) {
            input.attributes.push_back({kFirstInstanceLocation + column, kInstanceMatrixBinding,
                                        VK_FORMAT_R32G32B32A32_SFLOAT, column * 16});
        }
    }
    return input;
}

VkPipelineColorBlendAttachmentState colorBlendAttachmentFor(uint32_t blendMode, bool colorWrite)
{
    // Value-initialised, so blendEnable stays VK_FALSE unless a blend mode below sets it.
    VkPipelineColorBlendAttachmentState state{};
    // With colorWrite off the mask is 0, so the pipeline still rasterises (for example for depth)
    // but writes no colour channel.
    state.colorWriteMask = colorWrite ? (VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                         VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT)
                                      : 0;
    if (blendMode == 0) {
        return state;
    }
    // Mode 1 gives src*srcAlpha + dst*(1-srcAlpha). Mode 2 and above give src*srcAlpha + dst; for
    // example, srcAlpha 0.5 adds half the source to an unchanged destination.
    const VkBlendFactor destination =
        blendMode == 1 ? VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA : VK_BLEND_FACTOR_ONE;
    state.blendEnable = VK_TRUE;
    state.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    state.dstColorBlendFactor = destination;
    state.colorBlendOp = VK_BLEND_OP_ADD;
    // Alpha uses the same factors as colour, so stored alpha accumulates the same way.
    state.srcAlphaBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    state.dstAlphaBlendFactor = destination;
    state.alphaBlendOp = VK_BLEND_OP_ADD;
    return state;
}

VkPipeline VulkanPipeline::variantFor(VkRenderPass renderPass, const VulkanRenderPassKey& key)
{
    // The cache is keyed by render pass alone. `key` is read only when a variant is built, so a
    // later call for the same pass returns the first result whatever key it passes.
    if (const auto found = variants.find(renderPass); found != variants.end()) {
        return found->second;
    }

    // There are two slots, but only stageCount of them are passed; the second stays zeroed when
    // there is no fragment stage.
    VkPipelineShaderStageCreateInfo stages[2]{};
    uint32_t stageCount = 1;
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = program->module;
    // Points into the member string, which lives as long as the pipeline.
    stages[0].pName = vertexEntryPoint.c_str();
    // A module without "fs_main" is a depth-only pipeline, asked for or not.
    if (fragmentStage && program->interface.hasEntryPoint("fs_main")) {
        stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[1].module = program->module;
        stages[1].pName = "fs_main";
        stageCount = 2;
    }

    // The vectors must stay alive until vkCreateGraphicsPipelines returns, because vertexInput
    // only points into them.
    const VertexInputDescription input = meshVertexInput(spriteInstanceInput != 0, instanceMatrixInput != 0);
    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(input.bindings.size());
    vertexInput.pVertexBindingDescriptions = input.bindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(input.attributes.size());
    vertexInput.pVertexAttributeDescriptions = input.attributes.data();

    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // Counts of one are still required. The real viewport and scissor are dynamic and set while
    // recording, so one variant serves targets of any size.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    const VkDynamicState dynamicStates[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // Front faces are declared clockwise, so the culled back faces are those wound
    // counter-clockwise on screen.
    raster.cullMode = cullBackFaces ? VK_CULL_MODE_BACK_BIT : VK_CULL_MODE_NONE;
    raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
    raster.lineWidth = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    // Must equal the sample count of the pass's attachments, which is why it comes from the pass
    // key.
    multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(key.samples);

    // The render pass decides whether there is depth at all; the description only refines it.
    const bool hasDepth = key.depthFormat != 0;
    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    // The test is enabled whenever the pass has depth, even with depthTest off; the ALWAYS compare
    // then passes every fragment, while depthWrite still decides whether depth is stored.
    depth.depthTestEnable = hasDepth ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = hasDepth && depthWrite ? VK_TRUE : VK_FALSE;
    // LESS when writing depth. LESS_OR_EQUAL when only testing, so a surface drawn again at
    // exactly the stored depth still passes.
    depth.depthCompareOp = !depthTest ? VK_COMPARE_OP_ALWAYS
                           : depthWrite ? VK_COMPARE_OP_LESS
                                        : VK_COMPARE_OP_LESS_OR_EQUAL;

    const VkPipelineColorBlendAttachmentState attachment = colorBlendAttachmentFor(blendMode, colorWrite != 0);
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    // A pass without a colour target has no colour attachment in its subpass, and this count must
    // match that.
    blend.attachmentCount = key.colorFormat != 0 ? 1 : 0;
    blend.pAttachments = &attachment;

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = stageCount;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = program->pipelineLayout;
    info.renderPass = renderPass;
    info.subpass = 0;

    VkPipeline built = VK_NULL_HANDLE;
    // A missing vertex entry point is refused here: drivers are not required to survive one.
    if (!program->interface.hasEntryPoint(vertexEntryPoint) ||
        vkCreateGraphicsPipelines(core->device, core->pipelineCache, 1, &info, nullptr, &built) != VK_SUCCESS) {
        built = VK_NULL_HANDLE;
    }
    if (built == VK_NULL_HANDLE) {
        core::Logger::log(core::LogLevel::Error, "Vulkan RHI: failed to create pipeline '" + name + "'");
    }
    variants.emplace(renderPass, built);
    return built;
}

VulkanPipeline::~VulkanPipeline()
{
    // A pipeline that was never given a core owns no Vulkan objects.
    if (!core) {
        return;
    }
    VulkanCore* owner = core.get();
    // Copied into the callback because the member map is destroyed with this object before the
    // queue runs the callback.
    std::map<VkRenderPass, VkPipeline> built = variants;
    std::lock_guard<std::recursive_mutex> lock(owner->mutex);
    // Null entries are cached refusals and are skipped; every other variant is destroyed when the
    // queue runs this callback.
    owner->releaseQueue.push([owner, built = std::move(built)] {
        for (const auto& entry : built) {
            if (entry.second != VK_NULL_HANDLE) {
                vkDestroyPipeline(owner->device, entry.second, nullptr);
            }
        }
    });
}

VulkanComputePipeline::~VulkanComputePipeline()
{
    // A refused compute pipeline has nothing to release.
    if (!core || pipeline == VK_NULL_HANDLE) {
        return;
    }
    VulkanCore* owner = core.get();
    VkPipeline handle = pipeline;
    std::lock_guard<std::recursive_mutex> lock(owner->mutex);
    owner->releaseQueue.push([owner, handle] { vkDestroyPipeline(owner->device, handle, nullptr); });
}

} // namespace vendrel::rhi

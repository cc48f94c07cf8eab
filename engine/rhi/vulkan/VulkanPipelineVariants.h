#pragma once

// Graphics pipelines are kept as descriptions and built once per render pass they are bound in (a Vulkan
// pipeline is tied to a render pass, which the device's callers never name); compute pipelines are built
// at once. Both own their shader program.

#include "engine/rhi/Device.h"
#include "engine/rhi/Pipeline.h"
#include "engine/rhi/vulkan/VulkanCore.h"
#include "engine/rhi/vulkan/VulkanRenderPassCache.h"
#include "engine/rhi/vulkan/VulkanShaderProgram.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::rhi {

class VulkanPipeline : public Pipeline {
public:
    VulkanPipeline() = default;
    // Queues every variant for destruction behind the frames in flight.
    ~VulkanPipeline() override;
    VulkanPipeline(const VulkanPipeline&) = delete;
    VulkanPipeline& operator=(const VulkanPipeline&) = delete;

    // The variant for `renderPass`, built on first use; null when the driver refused it. A refusal is
    // cached (and logged once) so a failing pipeline is not rebuilt for that pass. Game thread only.
    VkPipeline variantFor(VkRenderPass renderPass, const VulkanRenderPassKey& key);

    std::shared_ptr<VulkanCore> core;
    std::shared_ptr<VulkanShaderProgram> program;
    std::string name;
    std::string vertexEntryPoint;
    uint8_t fragmentStage = 0;
    uint8_t depthWrite = 0;
    uint8_t depthTest = 0;
    uint8_t colorWrite = 0;
    uint32_t blendMode = 0;
    uint8_t cullBackFaces = 0;
    uint8_t spriteInstanceInput = 0;
    uint8_t instanceMatrixInput = 0;
    std::map<VkRenderPass, VkPipeline> variants;
};

class VulkanComputePipeline : public ComputePipeline {
public:
    VulkanComputePipeline() = default;
    ~VulkanComputePipeline() override;
    VulkanComputePipeline(const VulkanComputePipeline&) = delete;
    VulkanComputePipeline& operator=(const VulkanComputePipeline&) = delete;

    std::shared_ptr<VulkanCore> core;
    std::shared_ptr<VulkanShaderProgram> program;
    VkPipeline pipeline = VK_NULL_HANDLE;  // null: the driver refused it; binding it binds nothing
};

// A new pipeline owned by the caller, or null when its shader program cannot be made (logged there). No
// Vulkan pipeline is built yet. The entry point is "vs_main_instanced" with instance matrices, else
// "vs_main".
VulkanPipeline* createVulkanPipeline(const std::shared_ptr<VulkanCore>& core, const PipelineDesc& desc);
// Built at once with entry point "cs_main" under the program name "compute"; null when the program cannot
// be made. A refused pipeline logs "Vulkan RHI: failed to create a compute pipeline" and is still handed
// out, with a null `pipeline`.
VulkanComputePipeline* createVulkanComputePipeline(const std::shared_ptr<VulkanCore>& core,
                                                   const ComputePipelineDesc& desc);

// The vertex bindings and attributes of one variant: the 88-byte mesh vertex at binding 0 (locations
// 0-6), then the sprite stream at binding 1 or the instance matrices at binding 2 (locations 7 on).
struct VertexInputDescription {
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
};

VertexInputDescription meshVertexInput(bool spriteInstanceInput, bool instanceMatrixInput);

// R32_SFLOAT .. R32G32B32A32_SFLOAT for 1 .. 4 float components.
VkFormat floatAttributeFormat(uint32_t components);

// 0 opaque (blending off); 1 alpha blending; 2 and anything larger additive.
VkPipelineColorBlendAttachmentState colorBlendAttachmentFor(uint32_t blendMode, bool colorWrite);

} // namespace vendrel::rhi

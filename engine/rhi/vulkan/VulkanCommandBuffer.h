#pragma once

// One frame's (or one off-screen job's) recording. The device opens the Vulkan command buffer when it
// creates this object and closes it at submission, which also deletes this object; the recording itself
// is freed once its frame is finished.

#include "engine/rhi/Device.h"
#include "engine/rhi/vulkan/VulkanCore.h"
#include "engine/rhi/vulkan/VulkanRenderPassCache.h"

#include <array>
#include <memory>

namespace vendrel::rhi {

class VulkanDevice;

class VulkanCommandBuffer : public CommandBuffer {
public:
    struct BoundSet {
        VkDescriptorSet set = VK_NULL_HANDLE;
        VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    };

    VulkanCommandBuffer(std::shared_ptr<VulkanCore> core, VulkanDevice* ownerDevice, VkCommandBuffer commandBuffer);
    ~VulkanCommandBuffer() override = default;

    void begin() override {}
    void end() override {}
    void beginRenderPass(Texture* colour, Texture* depth, Texture* resolve, float r, float g, float b,
                         float a) override;
    void endRenderPass() override;
    void bindPipeline(Pipeline* pipeline) override;
    void bindVertexBuffer(Buffer* buffer, uint32_t offset, uint32_t binding) override;
    void bindIndexBuffer(Buffer* buffer, uint32_t offset) override;
    void bindUniformBuffer(uint32_t set, Buffer* buffer, uint32_t offset, uint64_t size) override;
    void bindTexture(uint32_t set, Texture* texture) override;
    void bindMaterial(Material* material) override;
    void draw(uint32_t vertexCount, uint32_t instanceCount, uint32_t firstVertex, uint32_t firstInstance) override;
    void drawIndexed(uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex, int32_t vertexOffset,
                     uint32_t firstInstance) override;
    void beginComputePass() override;
    void endComputePass() override;
    void bindComputePipeline(ComputePipeline* pipeline) override;
    void bindComputeBuffer(uint32_t set, Buffer* buffer, uint32_t unused) override;
    void bindComputeTexture(uint32_t set, Texture* texture) override;
    void dispatch(uint32_t x, uint32_t y, uint32_t z) override;

    std::array<BoundSet, 8> boundSets{};
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VulkanRenderPassKey renderPassKey{};
    Pipeline* pipeline = nullptr;
    ComputePipeline* computePipeline = nullptr;
    std::shared_ptr<VulkanCore> core;
    VulkanDevice* ownerDevice = nullptr;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
};

} // namespace vendrel::rhi

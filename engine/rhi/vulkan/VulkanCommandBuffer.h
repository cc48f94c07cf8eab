#pragma once

// One frame's (or one off-screen job's) recording. The device opens the Vulkan command buffer when it
// creates this object and closes it at submission, which also deletes this object; the recording itself
// is freed once its frame is finished.

#include "engine/rhi/Device.h"
#include "engine/rhi/DeviceExtensions.h"
#include "engine/rhi/vulkan/VulkanCore.h"
#include "engine/rhi/vulkan/VulkanRenderPassCache.h"
#include "engine/rhi/vulkan/VulkanSpirvReflection.h"

#include <array>
#include <memory>

namespace vendrel::rhi {

class VulkanBuffer;
class VulkanDevice;
class VulkanTexture;

class VulkanCommandBuffer : public CommandBuffer, public CommandBufferExtensions {
public:
    struct BoundSet {
        VkDescriptorSet set = VK_NULL_HANDLE;
        VkDescriptorSetLayout layout = VK_NULL_HANDLE;
        // Graphics only: the compatibility for this set number of the pipeline layout the set was last
        // bound through; 0 once a later bind has disturbed it (it must be bound again before a draw).
        uint32_t compatibility = 0;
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
    void bindClusterGroup(uint32_t set, Buffer* b0, Buffer* b1, Buffer* b2, Buffer* b3, uint64_t size0,
                          uint64_t size1, uint64_t size2, uint64_t size3) override;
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
    void writeTimestamp(uint32_t slot) override;
    bool beginDepthRenderPassKeepingContents(Texture* depth) override;
    // Outside a pass; depth images of one size with one sample, both with storage. The barriers order the
    // copy after earlier passes' depth writes and shader reads and before later ones.
    bool copyDepthTexture(Texture* source, Texture* destination) override;

    // The bound graphics program's layout at `set` when a bind there can apply: a pipeline is bound, `set`
    // is at most 7 and below the program's set count, and the layout has bindings; null otherwise.
    const VulkanSetLayout* graphicsSetLayoutAt(uint32_t set) const;
    const VulkanSetLayout* computeSetLayoutAt(uint32_t set) const;
    // Binds `vkSet` at `set` with the bound pipeline's layout and records it in `boundSets`; records
    // nothing when that set is already bound through a layout compatible for `set`.
    void bindGraphicsSet(uint32_t set, VkDescriptorSetLayout layout, VkDescriptorSet vkSet);
    // Records the bind and what it disturbs, as Vulkan defines it: a lower set bound through a layout
    // not compatible for its number, and every higher set when this number held a set bound through a
    // layout not compatible for it.
    void recordGraphicsSetBind(uint32_t set, VkDescriptorSetLayout layout, VkDescriptorSet vkSet);
    // Binds again, through the bound pipeline's layout, every remembered set of the layout the program
    // declares there that is not in effect for it. Returns whether every non-empty set of the program
    // has a set of its layout bound in this pass: draws are skipped otherwise.
    bool refreshGraphicsSets();
    // Whether every non-empty set of the compute program has a set of its layout bound since the
    // compute pipeline was bound. Dispatches are skipped otherwise.
    bool computeSetsComplete() const;
    // The buffer's set for `layout` (binding 0 <- the whole buffer), created on first use and kept in its
    // `singleSetCache`; null when the buffer cannot fill the layout. Takes the device mutex.
    VkDescriptorSet singleBufferSetFor(VulkanBuffer* buffer, const VulkanSetLayout& layout);

    // Writes the whole buffer into `binding` of `vkSet` when `layout` declares it as a buffer of the
    // buffer's kind (the range capped at the GPU's maximum); writes nothing otherwise.
    void writeBufferBinding(VkDescriptorSet vkSet, const VulkanSetLayout& layout, uint32_t binding,
                            const VulkanBuffer* buffer);
    // Writes the texture into `binding` and `binding` + 1 of `vkSet`, each where `layout` declares a
    // sampler or image type there; writes nothing for a texture that cannot be sampled.
    void writeTextureBindings(VkDescriptorSet vkSet, const VulkanSetLayout& layout, uint32_t binding,
                              const VulkanTexture* texture);

    // Begins the pass both public entry points describe; false when nothing was begun.
    bool beginPass(Texture* colour, Texture* depth, Texture* resolve, std::array<float, 4> clearColour,
                   bool keepDepth);

    std::array<BoundSet, 8> boundSets{};
    VkRenderPass renderPass = VK_NULL_HANDLE;
    // The clearing pass of the open pass's key, which pipeline variants are built for: the same as
    // renderPass except in a depth-keeping pass, which is compatible with it.
    VkRenderPass pipelinePass = VK_NULL_HANDLE;
    VulkanRenderPassKey renderPassKey{};
    Pipeline* pipeline = nullptr;
    ComputePipeline* computePipeline = nullptr;
    // Sets bound since the compute pipeline was bound, by set number.
    std::array<BoundSet, kMaxDescriptorSets> boundComputeSets{};
    std::shared_ptr<VulkanCore> core;
    VulkanDevice* ownerDevice = nullptr;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    // A pass of this recording drew into a swapchain image (the frame's presented image).
    bool drewSwapchainImage = false;
    // Timestamp slots written, by bit: the submission resets the frame's pool in front of them.
    uint64_t timestampMask = 0;
};

} // namespace vendrel::rhi

#pragma once

// What one descriptor set receives when a bind call creates it, planned against the set's layout before
// anything is allocated. A set is only created when the plan covers every binding its layout declares:
// a descriptor left unwritten is undefined when the shader reads it, so such a bind records nothing.
// The command buffer's writeBufferBinding and writeTextureBindings write a created set by the same rules.

#include "engine/rhi/vulkan/VulkanCore.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include <array>
#include <cstdint>

namespace vendrel::rhi {

class DescriptorWritePlan {
public:
    // Bindings 0 .. kMaxBindings - 1 can be written; a layout declaring a higher one is never covered.
    static constexpr uint32_t kMaxBindings = 8;

    DescriptorWritePlan(const VulkanSetLayout& layout, const VulkanCore& core) : layout(layout), core(core) {}

    // `binding` <- the whole buffer, when the layout declares it as a uniform or storage buffer and the
    // buffer was created for that kind (and has storage). The range is capped at the GPU's maximum.
    void addBuffer(uint32_t binding, const VulkanBuffer* buffer);
    // `binding` and `binding` + 1 <- the texture, each when declared with a sampler or image type: the
    // compare sampler and depth-read-only layout for depth textures, the linear sampler and
    // shader-read-only layout otherwise. Textures without a view or without sampled usage write nothing.
    void addTexture(uint32_t binding, const VulkanTexture* texture);

    // Every binding of the layout has a descriptor in the plan.
    bool coversLayout() const;
    // Writes the planned descriptors into `set`.
    void write(VkDescriptorSet set) const;

private:
    // The declared type of `binding`, or false when the layout lacks it.
    bool declaredType(uint32_t binding, VkDescriptorType& type) const;

    const VulkanSetLayout& layout;
    const VulkanCore& core;
    std::array<VkDescriptorBufferInfo, kMaxBindings> bufferInfos{};
    std::array<VkDescriptorImageInfo, kMaxBindings> imageInfos{};
    std::array<VkDescriptorType, kMaxBindings> types{};
    uint32_t writtenMask = 0;
};

} // namespace vendrel::rhi

#pragma once

// A shader program: one SPIR-V module holding every stage of a pipeline, its reflected interface, one
// descriptor set layout per set number and the pipeline layout built from them. The module is the only
// description of the shader's interface.

#include "engine/rhi/vulkan/VulkanCore.h"
#include "engine/rhi/vulkan/VulkanSpirvReflection.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vendrel::rhi {

// Immutable once created; owned by the pipelines built on it. Only `module` belongs to the program: its
// destruction is queued behind the frames in flight. Set layouts and the pipeline layout live in the
// core's caches until teardown.
class VulkanShaderProgram {
public:
    VulkanShaderProgram() = default;
    ~VulkanShaderProgram();
    VulkanShaderProgram(const VulkanShaderProgram&) = delete;
    VulkanShaderProgram& operator=(const VulkanShaderProgram&) = delete;

    // The layout at `set`, or null when the program has no such set.
    const VulkanSetLayout* setLayoutAt(uint32_t set) const
    {
        return set < setLayouts.size() ? setLayouts[set] : nullptr;
    }

    std::shared_ptr<VulkanCore> core;
    VkShaderModule module = VK_NULL_HANDLE;
    SpirvModuleInterface interface;
    // Index = set number, 0 .. highest set named; a number no binding names has the layout without
    // bindings, so set numbers in the pipeline layout equal the shader's.
    std::vector<const VulkanSetLayout*> setLayouts;
    // Per set number: the layout's compatibility for that set (VulkanDescriptorSetAllocator::compatibilityFor).
    // A set bound through a layout of equal compatibility stays in effect for this program.
    std::vector<uint32_t> setCompatibility;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
};

// Empty on failure, after one ERROR line naming `name`: "Vulkan RHI: shader '<name>' is not a SPIR-V
// module", "Vulkan RHI: failed to create shader module '<name>'", a conflicting or out-of-range set
// declaration, more sets than the GPU binds, or a refused layout. Takes the device mutex around the
// layout caches.
std::shared_ptr<VulkanShaderProgram> createVulkanShaderProgram(const std::shared_ptr<VulkanCore>& core,
                                                               std::string_view spirv, std::string_view name);

} // namespace vendrel::rhi

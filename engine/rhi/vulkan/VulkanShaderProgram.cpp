/*
 * Builds a shader program from SPIR-V bytes in a fixed order: the module is reflected, its
 * bindings are grouped per set and checked against the device's set limit, and only then is the
 * module created. After that, under the device mutex, each set's layout, its compatibility value
 * and the pipeline layout are taken from the core's descriptor-set caches. Destruction hands only
 * the module to the core's release queue, so frames still in flight keep a valid handle.
 */
#include "engine/rhi/vulkan/VulkanShaderProgram.h"

#include "engine/core/Logger.h"

#include <mutex>
#include <string>

namespace vendrel::rhi {

namespace {

// Joins the three parts into one ERROR line; for example, a name of sky gives "Vulkan RHI: shader
// 'sky' is not a SPIR-V module".
void logShaderError(std::string_view before, std::string_view name, std::string_view after)
{
    std::string message(before);
    message += name;
    message += after;
    core::Logger::log(core::LogLevel::Error, message);
}

} // namespace

VulkanShaderProgram::~VulkanShaderProgram()
{
    if (!core || module == VK_NULL_HANDLE) {
        return;
    }
    // The queued closure captures the core pointer and a copy of the handle, not the program,
    // which is gone by the time the queue runs it.
    VulkanCore* owner = core.get();
    VkShaderModule handle = module;
    std::lock_guard<std::recursive_mutex> lock(owner->mutex);
    owner->releaseQueue.push([owner, handle] { vkDestroyShaderModule(owner->device, handle, nullptr); });
}

std::shared_ptr<VulkanShaderProgram> createVulkanShaderProgram(const std::shared_ptr<VulkanCore>& core,
                                                               std::string_view spirv, std::string_view name)
{
    auto program = std::make_shared<VulkanShaderProgram>();
    if (!reflectSpirvModule(spirv, program->interface)) {
        logShaderError("Vulkan RHI: shader '", name, "' is not a SPIR-V module");
        return nullptr;
    }
    // A module linked from several stages lists a resource once per stage; one (set, binding) declared
    // with two types cannot be given a layout.
    std::vector<SetBindingList> perSet;
    if (!collectSetBindings(perSet, program->interface.bindings, name)) {
        return nullptr;
    }
    const uint32_t maxSets = core->limits.maxBoundDescriptorSets;
    // A reported limit of 0 skips the check; otherwise 5 sets against a limit of 4 fails.
    if (maxSets != 0 && perSet.size() > maxSets) {
        logShaderError("Vulkan RHI: shader '", name,
                       "' uses " + std::to_string(perSet.size()) + " descriptor sets, more than the GPU binds (" +
                           std::to_string(maxSets) + ")");
        return nullptr;
    }

    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = program->interface.words.size() * sizeof(uint32_t);
    info.pCode = program->interface.words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    if (vkCreateShaderModule(core->device, &info, nullptr, &module) != VK_SUCCESS || module == VK_NULL_HANDLE) {
        logShaderError("Vulkan RHI: failed to create shader module '", name, "'");
        return nullptr;
    }
    // Set before the layouts are looked up, so that a later return of null drops the program and
    // its destructor still queues the module.
    program->core = core;
    program->module = module;

    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    std::vector<VkDescriptorSetLayout> handles;
    handles.reserve(perSet.size());
    for (SetBindingList& bindings : perSet) {
        const VulkanSetLayout* layout = core->descriptorSets.setLayoutFor(std::move(bindings));
        if (layout == nullptr) {
            return nullptr;  // logged by the allocator; the module goes with the program
        }
        program->setLayouts.push_back(layout);
        handles.push_back(layout->layout);
        // The compatibility for set i is computed from the layouts of sets 0..i: for three sets,
        // {L0}, then {L0, L1}, then {L0, L1, L2}.
        program->setCompatibility.push_back(core->descriptorSets.compatibilityFor(handles));
    }
    program->pipelineLayout = core->descriptorSets.pipelineLayoutFor(handles);
    if (program->pipelineLayout == VK_NULL_HANDLE) {
        return nullptr;
    }
    return program;
}

} // namespace vendrel::rhi

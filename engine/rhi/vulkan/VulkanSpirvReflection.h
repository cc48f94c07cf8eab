#pragma once

#include "engine/rhi/vulkan/VulkanApi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendrel::rhi {

// One resource variable carrying both a DescriptorSet and a Binding decoration. `type` is one of
// SAMPLER, COMBINED_IMAGE_SAMPLER, SAMPLED_IMAGE, UNIFORM_BUFFER, STORAGE_BUFFER.
struct SpirvBinding {
    uint32_t set = 0;
    uint32_t binding = 0;
    VkDescriptorType type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
};

// What one module exposes. A module linked from several stages may list the same (set, binding) once
// per stage: `bindings` keeps every variable; collectSetBindings merges them.
struct SpirvModuleInterface {
    std::vector<uint32_t> words;           // the whole module, host order; the code for vkCreateShaderModule
    std::vector<SpirvBinding> bindings;    // in no particular order
    std::vector<std::string> entryPoints;  // OpEntryPoint names, in module order

    bool hasEntryPoint(std::string_view name) const;
};

// Reads entry points and descriptor bindings of a module given as the bytes of its file. False for a
// length that is not a multiple of 4 or below the 20-byte header, a wrong magic number (the other byte
// order included) or a malformed instruction stream; `out` may then hold the copied words.
bool reflectSpirvModule(std::string_view spirv, SpirvModuleInterface& out);

// Highest set count a program may use; Vulkan drivers bind at most this many sets (often fewer), and a
// hostile set number must not size the per-set lists.
constexpr uint32_t kMaxDescriptorSets = 32;

using SetBindingList = std::vector<std::pair<uint32_t, VkDescriptorType>>;

// One (binding, type) list per set index, 0 .. highest set named (sets no binding names stay empty),
// each in the order of `bindings` with repeats of the same (set, binding, type) dropped. The same
// (set, binding) declared with two types is a shader error: logs ERROR "Vulkan RHI: shader '<name>'
// declares conflicting types at set S binding B" and returns false; so does a set number of
// kMaxDescriptorSets or more ("... uses descriptor set S beyond the supported 32").
bool collectSetBindings(std::vector<SetBindingList>& out, const std::vector<SpirvBinding>& bindings,
                        std::string_view name);

} // namespace vendrel::rhi

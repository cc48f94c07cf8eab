/*
 * Reads a SPIR-V module in one pass over its instructions, recording entry point names, image and
 * sampler type ids, pointer types, variables, and DescriptorSet, Binding and BufferBlock
 * decorations in maps keyed by id. A second pass joins these maps: each variable with both a set
 * and a binding becomes one binding, whose descriptor type follows from its pointee type and
 * storage class. collectSetBindings then groups those bindings by set number, drops repeats and
 * rejects conflicting types or set numbers that are too high, giving the per-set lists the layout
 * caches consume.
 */
#include "engine/rhi/vulkan/VulkanSpirvReflection.h"

#include "engine/core/Logger.h"

#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace vendrel::rhi {

namespace {

constexpr uint32_t kSpirvMagic = 0x07230203u;
constexpr size_t kHeaderWords = 5;

enum Opcode : uint32_t {
    OpEntryPoint = 15,
    OpTypeImage = 25,
    OpTypeSampler = 26,
    OpTypeSampledImage = 27,
    OpTypePointer = 32,
    OpVariable = 59,
    OpDecorate = 71,
};

enum Decoration : uint32_t {
    DecorationBufferBlock = 3,
    DecorationBinding = 33,
    DecorationDescriptorSet = 34,
};

enum StorageClass : uint32_t {
    StorageClassUniform = 2,
    StorageClassStorageBuffer = 12,
};

struct PointerType {
    uint32_t storageClass = 0;
    uint32_t pointee = 0;
};

struct Variable {
    uint32_t resultType = 0;
    uint32_t storageClass = 0;
};

// The name literal starts at word 3, after the opcode word, the execution model and the entry id.
// The scan stops at the NUL or at the end of the instruction, so an unterminated name cannot read
// past it: with wordCount 5, at most 8 bytes are read.
std::string entryPointName(const uint32_t* instruction, uint32_t wordCount)
{
    const char* bytes = reinterpret_cast<const char*>(instruction + 3);
    const size_t maxBytes = size_t(wordCount - 3) * 4;
    size_t length = 0;
    while (length < maxBytes && bytes[length] != '\0') {
        ++length;
    }
    return std::string(bytes, length);
}

} // namespace

bool SpirvModuleInterface::hasEntryPoint(std::string_view name) const
{
    for (const std::string& entry : entryPoints) {
        if (entry == name) {
            return true;
        }
    }
    return false;
}

bool reflectSpirvModule(std::string_view spirv, SpirvModuleInterface& out)
{
    out.bindings.clear();
    out.entryPoints.clear();
    // Words are copied in host byte order, so a module stored in the other byte order fails the
    // magic check below instead of being swapped.
    if (spirv.size() % 4 != 0 || spirv.size() < kHeaderWords * 4) {
        return false;
    }
    out.words.resize(spirv.size() / 4);
    std::memcpy(out.words.data(), spirv.data(), spirv.size());
    if (out.words[0] != kSpirvMagic) {
        return false;
    }

    std::unordered_map<uint32_t, uint32_t> imageLikeTypes;  // id -> opcode
    std::unordered_map<uint32_t, PointerType> pointers;
    std::unordered_map<uint32_t, Variable> variables;
    std::unordered_set<uint32_t> bufferBlocks;
    std::map<uint32_t, uint32_t> descriptorSets;  // id -> set
    std::unordered_map<uint32_t, uint32_t> bindingNumbers;

    const std::vector<uint32_t>& words = out.words;
    size_t at = kHeaderWords;
    while (at < words.size()) {
        const uint32_t* instruction = &words[at];
        // Word 0 of each instruction packs its word count into the high 16 bits and its opcode
        // into the low 16.
        const uint32_t wordCount = instruction[0] >> 16;
        const uint32_t opcode = instruction[0] & 0xffffu;
        // A count of 0 would never advance, and a count past the end would read outside the
        // module; either one makes the whole module malformed.
        if (wordCount == 0 || wordCount > words.size() - at) {
            return false;
        }
        switch (opcode) {
        case OpEntryPoint:
            if (wordCount >= 4) {
                out.entryPoints.push_back(entryPointName(instruction, wordCount));
            }
            break;
        case OpTypeImage:
        case OpTypeSampler:
        case OpTypeSampledImage:
            if (wordCount >= 2) {
                imageLikeTypes[instruction[1]] = opcode;
            }
            break;
        case OpTypePointer:
            if (wordCount >= 4) {
                pointers[instruction[1]] = PointerType{instruction[2], instruction[3]};
            }
            break;
        case OpVariable:
            if (wordCount >= 4) {
                // OpVariable puts its result type before its result id, the reverse of
                // OpTypePointer, which puts its own id first.
                variables[instruction[2]] = Variable{instruction[1], instruction[3]};
            }
            break;
        case OpDecorate:
            if (wordCount >= 3) {
                const uint32_t target = instruction[1];
                const uint32_t decoration = instruction[2];
                if (decoration == DecorationBufferBlock) {
                    bufferBlocks.insert(target);
                } else if (wordCount >= 4 && decoration == DecorationDescriptorSet) {
                    descriptorSets[target] = instruction[3];
                } else if (wordCount >= 4 && decoration == DecorationBinding) {
                    bindingNumbers[target] = instruction[3];
                }
            }
            break;
        default:
            break;
        }
        at += wordCount;
    }

    // descriptorSets is ordered, so bindings come out by ascending variable id. Variables without
    // a Binding decoration are skipped, and so are decorated ids that are not variables.
    for (const auto& [id, set] : descriptorSets) {
        const auto variable = variables.find(id);
        const auto binding = bindingNumbers.find(id);
        if (variable == variables.end() || binding == bindingNumbers.end()) {
            continue;
        }
        uint32_t pointee = 0;
        if (const auto pointer = pointers.find(variable->second.resultType); pointer != pointers.end()) {
            pointee = pointer->second.pointee;
        }
        // Anything not matched below stays a uniform buffer. Image, sampler and sampled-image
        // pointees take those descriptor types. A buffer is a storage buffer when it is declared
        // in the StorageBuffer class, or in the Uniform class with a BufferBlock-decorated
        // pointee.
        VkDescriptorType type = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        const auto imageLike = imageLikeTypes.find(pointee);
        if (imageLike != imageLikeTypes.end() && imageLike->second == OpTypeImage) {
            type = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        } else if (imageLike != imageLikeTypes.end() && imageLike->second == OpTypeSampler) {
            type = VK_DESCRIPTOR_TYPE_SAMPLER;
        } else if (imageLike != imageLikeTypes.end()) {
            type = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        } else if (variable->second.storageClass == StorageClassStorageBuffer) {
            type = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        } else if (variable->second.storageClass == StorageClassUniform && bufferBlocks.count(pointee) != 0) {
            type = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        }
        out.bindings.push_back(SpirvBinding{set, binding->second, type});
    }
    return true;
}

bool collectSetBindings(std::vector<SetBindingList>& out, const std::vector<SpirvBinding>& bindings,
                        std::string_view name)
{
    out.clear();
    // For example, a vertex stage and a fragment stage that both name set 0 binding 1 as a uniform
    // buffer produce a single entry.
    std::map<std::pair<uint32_t, uint32_t>, VkDescriptorType> seen;
    for (const SpirvBinding& entry : bindings) {
        const auto [it, inserted] = seen.emplace(std::make_pair(entry.set, entry.binding), entry.type);
        if (!inserted) {
            if (it->second != entry.type) {
                std::string message = "Vulkan RHI: shader '";
                message += name;
                message += "' declares conflicting types at set " + std::to_string(entry.set) + " binding " +
                           std::to_string(entry.binding);
                core::Logger::log(core::LogLevel::Error, message);
                // On failure out is emptied, so the caller never sees a partial list.
                out.clear();
                return false;
            }
            continue;
        }
        if (entry.set >= kMaxDescriptorSets) {
            std::string message = "Vulkan RHI: shader '";
            message += name;
            message += "' uses descriptor set " + std::to_string(entry.set) + " beyond the supported " +
                       std::to_string(kMaxDescriptorSets);
            core::Logger::log(core::LogLevel::Error, message);
            out.clear();
            return false;
        }
        // Growing to the highest set number leaves skipped sets as empty lists: bindings in sets 0
        // and 2 give three lists, with the middle one empty.
        if (out.size() <= entry.set) {
            out.resize(size_t(entry.set) + 1);
        }
        out[entry.set].emplace_back(entry.binding, entry.type);
    }
    return true;
}

} // namespace vendrel::rhi

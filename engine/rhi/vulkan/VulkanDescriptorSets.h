#pragma once

// Owns every descriptor set layout, pipeline layout and descriptor pool of the device. Layouts are cached
// by content so programs with equal declarations share Vulkan objects. No lock of its own: every caller
// holds the device mutex.

#include "engine/rhi/vulkan/VulkanApi.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vendrel::rhi {

struct VulkanSetLayout {
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    // (binding, type), sorted; command recording looks bindings up here.
    std::vector<std::pair<uint32_t, VkDescriptorType>> bindings;
};

// `set` null: the allocation failed.
struct VulkanDescriptorSet {
    VkDescriptorSet set = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
};

// A set that binds its owner (the cluster group's first buffer, a material's diffuse texture) together
// with three other resources: (set layout, the ids of the other three; 0 for none).
using VulkanGroupSetKey = std::pair<VkDescriptorSetLayout, std::array<uint64_t, 3>>;

// The owner's group sets. Each set is shared with the resources its key names (their
// `VulkanGroupSetMentions`): whichever of them is destroyed first takes the set for release and leaves
// the entry empty, so no set outlives a resource it describes. Empty entries are dropped at the owner's
// next store. Callers hold the device mutex.
using VulkanGroupSetCache = std::map<VulkanGroupSetKey, std::shared_ptr<VulkanDescriptorSet>>;
using VulkanGroupSetMentions = std::vector<std::weak_ptr<VulkanDescriptorSet>>;

// The cached set, or null.
VkDescriptorSet findGroupSet(const VulkanGroupSetCache& cache, const VulkanGroupSetKey& key);
// Stores a newly written set and returns its shared entry, to be noted in each named resource's mentions.
std::shared_ptr<VulkanDescriptorSet> storeGroupSet(VulkanGroupSetCache& cache, const VulkanGroupSetKey& key,
                                                   const VulkanDescriptorSet& set);
void noteGroupSetMention(VulkanGroupSetMentions& mentions, const std::shared_ptr<VulkanDescriptorSet>& entry);
// Appends every set still held to `taken` and empties the entries (the resource is being destroyed).
void takeGroupSets(VulkanGroupSetCache& cache, std::vector<VulkanDescriptorSet>& taken);
void takeGroupSets(VulkanGroupSetMentions& mentions, std::vector<VulkanDescriptorSet>& taken);

class VulkanDescriptorSetAllocator {
public:
    static constexpr uint32_t kSetsPerPool = 1024;
    static constexpr uint32_t kDescriptorsPerTypePerPool = 2048;

    VulkanDescriptorSetAllocator() = default;
    ~VulkanDescriptorSetAllocator();
    VulkanDescriptorSetAllocator(const VulkanDescriptorSetAllocator&) = delete;
    VulkanDescriptorSetAllocator& operator=(const VulkanDescriptorSetAllocator&) = delete;

    void setDevice(VkDevice logicalDevice) { device = logicalDevice; }

    // The cached layout for the list in any order (created on first use; the empty list gives a layout
    // without bindings). The pointer stays valid until destroy(). Null, with ERROR "Vulkan RHI: failed
    // to create descriptor set layout", when the driver refuses; a refusal is not cached.
    const VulkanSetLayout* setLayoutFor(std::vector<std::pair<uint32_t, VkDescriptorType>> bindings);

    // The cached pipeline layout for these set layouts in this order, no push constants. Null, with ERROR
    // "Vulkan RHI: failed to create pipeline layout", when refused or when a set layout is null.
    VkPipelineLayout pipelineLayoutFor(const std::vector<VkDescriptorSetLayout>& layouts);

    // A number shared by exactly the pipeline layouts that are compatible for set `prefix.size() - 1`:
    // the same set layouts 0 .. that set (no layout here has push constant ranges). Never 0.
    uint32_t compatibilityFor(const std::vector<VkDescriptorSetLayout>& prefix);

    // One new set; pools are tried newest first, then a new pool is made. A null `set` (with an ERROR
    // line) when even a fresh pool cannot give one.
    VulkanDescriptorSet allocate(VkDescriptorSetLayout layout);
    // Gives the set back to its pool; a null set does nothing.
    void free(const VulkanDescriptorSet& set);
    // A new pool appended to `pools`; null (ERROR "Vulkan RHI: failed to create descriptor pool", not
    // kept) when refused.
    VkDescriptorPool createPool();
    void destroy();

    size_t poolCount() const { return pools.size(); }
    // Sets allocated and not yet given back.
    size_t liveSetCount() const { return liveSets; }

private:
    using BindingList = std::vector<std::pair<uint32_t, VkDescriptorType>>;

    VkDevice device = VK_NULL_HANDLE;
    size_t liveSets = 0;
    std::vector<VkDescriptorPool> pools;  // oldest first
    std::map<BindingList, VulkanSetLayout> setLayoutCache;
    std::map<std::vector<VkDescriptorSetLayout>, VkPipelineLayout> pipelineLayoutCache;
    std::map<std::vector<VkDescriptorSetLayout>, uint32_t> compatibilities;
};

} // namespace vendrel::rhi

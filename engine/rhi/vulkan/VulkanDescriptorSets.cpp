/*
 * Pairs a device-wide allocator of set layouts, pipeline layouts and descriptor pools with free
 * helpers that track group sets shared between resources. Layouts are cached by content, so equal
 * requests return the same Vulkan objects until destroy(). Sets come from a growing list of pools
 * made with the free-set flag, so free() can return one set at a time. A group set lives in its
 * owner's cache as a shared entry, while other resources hold weak mentions of it. Whichever side
 * is destroyed first takes the set out, leaving an empty entry that later stores and mentions
 * drop.
 */
#include "engine/rhi/vulkan/VulkanDescriptorSets.h"

#include "engine/core/Logger.h"

#include <algorithm>

namespace vendrel::rhi {

namespace {

void logError(const char* message)
{
    core::Logger::log(core::LogLevel::Error, message);
}

} // namespace

VkDescriptorSet findGroupSet(const VulkanGroupSetCache& cache, const VulkanGroupSetKey& key)
{
    const auto found = cache.find(key);
    // An entry can still exist with a null set after a partner took it. That case returns null
    // too, so the caller treats it as a miss.
    return found != cache.end() ? found->second->set : VK_NULL_HANDLE;
}

std::shared_ptr<VulkanDescriptorSet> storeGroupSet(VulkanGroupSetCache& cache, const VulkanGroupSetKey& key,
                                                   const VulkanDescriptorSet& set)
{
    // A store follows a miss, which is rare once warm: the cheap moment to drop what partners emptied.
    std::erase_if(cache, [](const auto& entry) { return entry.second->set == VK_NULL_HANDLE; });
    // The cache keeps this same shared object, so a take through any mention empties the entry the
    // owner sees.
    auto entry = std::make_shared<VulkanDescriptorSet>(set);
    cache[key] = entry;
    return entry;
}

void noteGroupSetMention(VulkanGroupSetMentions& mentions, const std::shared_ptr<VulkanDescriptorSet>& entry)
{
    // A long-lived partner (the flat detail texture) is named by many sets; forget those already gone.
    std::erase_if(mentions, [](const std::weak_ptr<VulkanDescriptorSet>& mention) {
        // A mention is dropped when its entry has been erased from the owner's cache, or has been
        // emptied by a take.
        const std::shared_ptr<VulkanDescriptorSet> set = mention.lock();
        return set == nullptr || set->set == VK_NULL_HANDLE;
    });
    // Stored weakly, so a mention never keeps an entry alive after the owner's cache drops it.
    mentions.push_back(entry);
}

namespace {

void take(VulkanDescriptorSet& set, std::vector<VulkanDescriptorSet>& taken)
{
    // An entry that is already empty is skipped, so a set taken by one resource is not handed over
    // again by another.
    if (set.set != VK_NULL_HANDLE) {
        taken.push_back(set);
        // Resetting the shared struct in place is what empties the entry for every other holder of
        // the same pointer.
        set = VulkanDescriptorSet{};
    }
}

} // namespace

void takeGroupSets(VulkanGroupSetCache& cache, std::vector<VulkanDescriptorSet>& taken)
{
    for (auto& entry : cache) {
        take(*entry.second, taken);
    }
    cache.clear();
}

void takeGroupSets(VulkanGroupSetMentions& mentions, std::vector<VulkanDescriptorSet>& taken)
{
    for (const std::weak_ptr<VulkanDescriptorSet>& mention : mentions) {
        // lock() fails once the owner's cache has dropped the entry; then there is nothing left to
        // take.
        if (const std::shared_ptr<VulkanDescriptorSet> set = mention.lock()) {
            take(*set, taken);
        }
    }
    mentions.clear();
}

VulkanDescriptorSetAllocator::~VulkanDescriptorSetAllocator()
{
    destroy();
}

const VulkanSetLayout* VulkanDescriptorSetAllocator::setLayoutFor(BindingList bindings)
{
    // Sorting makes the lookup order-independent: {(1, uniform), (0, storage)} and {(0, storage),
    // (1, uniform)} reach the same cache entry.
    std::sort(bindings.begin(), bindings.end());
    if (const auto cached = setLayoutCache.find(bindings); cached != setLayoutCache.end()) {
        return &cached->second;
    }
    std::vector<VkDescriptorSetLayoutBinding> described;
    described.reserve(bindings.size());
    for (const auto& [binding, type] : bindings) {
        VkDescriptorSetLayoutBinding entry{};
        entry.binding = binding;
        entry.descriptorType = type;
        entry.descriptorCount = 1;
        // Every binding is visible to the vertex, fragment and compute stages, so one layout
        // serves whichever stage declares it.
        entry.stageFlags = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT | VK_SHADER_STAGE_COMPUTE_BIT;
        described.push_back(entry);
    }
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = static_cast<uint32_t>(described.size());
    info.pBindings = described.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    if (vkCreateDescriptorSetLayout(device, &info, nullptr, &layout) != VK_SUCCESS || layout == VK_NULL_HANDLE) {
        logError("Vulkan RHI: failed to create descriptor set layout");
        return nullptr;
    }
    VulkanSetLayout entry{layout, bindings};
    // std::map never moves its elements on later inserts, so the returned pointer stays usable
    // until destroy() clears the map.
    return &setLayoutCache.emplace(std::move(bindings), std::move(entry)).first->second;
}

VkPipelineLayout VulkanDescriptorSetAllocator::pipelineLayoutFor(const std::vector<VkDescriptorSetLayout>& layouts)
{
    if (const auto cached = pipelineLayoutCache.find(layouts); cached != pipelineLayoutCache.end()) {
        return cached->second;
    }
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    // A null set layout, such as one from a refused setLayoutFor, is rejected before the driver
    // sees it. Like a driver refusal, it is not cached.
    const bool layoutsValid =
        std::find(layouts.begin(), layouts.end(), VkDescriptorSetLayout(VK_NULL_HANDLE)) == layouts.end();
    if (layoutsValid) {
        VkPipelineLayoutCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
        info.setLayoutCount = static_cast<uint32_t>(layouts.size());
        info.pSetLayouts = layouts.data();
        if (vkCreatePipelineLayout(device, &info, nullptr, &pipelineLayout) != VK_SUCCESS) {
            pipelineLayout = VK_NULL_HANDLE;
        }
    }
    if (pipelineLayout == VK_NULL_HANDLE) {
        logError("Vulkan RHI: failed to create pipeline layout");
        return VK_NULL_HANDLE;
    }
    pipelineLayoutCache.emplace(layouts, pipelineLayout);
    return pipelineLayout;
}

uint32_t VulkanDescriptorSetAllocator::compatibilityFor(const std::vector<VkDescriptorSetLayout>& prefix)
{
    // try_emplace inserts only for an unseen prefix, numbering it size() + 1 from before the
    // insert. The first prefix gets 1, the second 2, and a repeated prefix returns its stored
    // number, so 0 never appears.
    return compatibilities.try_emplace(prefix, uint32_t(compatibilities.size() + 1)).first->second;
}

VulkanDescriptorSet VulkanDescriptorSetAllocator::allocate(VkDescriptorSetLayout layout)
{
    VkDescriptorSetAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    info.descriptorSetCount = 1;
    info.pSetLayouts = &layout;
    // Older pools are the ones most likely to be full.
    for (auto pool = pools.rbegin(); pool != pools.rend(); ++pool) {
        info.descriptorPool = *pool;
        VkDescriptorSet set = VK_NULL_HANDLE;
        // A failing pool just moves the search on to the next one.
        if (vkAllocateDescriptorSets(device, &info, &set) == VK_SUCCESS && set != VK_NULL_HANDLE) {
            ++liveSets;
            return VulkanDescriptorSet{set, *pool};
        }
    }
    // Every existing pool failed. A new one is appended, so later calls try it first.
    const VkDescriptorPool pool = createPool();
    if (pool == VK_NULL_HANDLE) {
        return VulkanDescriptorSet{};
    }
    info.descriptorPool = pool;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (vkAllocateDescriptorSets(device, &info, &set) != VK_SUCCESS || set == VK_NULL_HANDLE) {
        logError("Vulkan RHI: failed to allocate descriptor set");
        // The pool stays in the list. The set is null, so free() ignores this result.
        return VulkanDescriptorSet{VK_NULL_HANDLE, pool};
    }
    ++liveSets;
    return VulkanDescriptorSet{set, pool};
}

void VulkanDescriptorSetAllocator::free(const VulkanDescriptorSet& set)
{
    // Either handle being null means nothing was allocated, so liveSets stays as it is.
    if (set.set == VK_NULL_HANDLE || set.pool == VK_NULL_HANDLE) {
        return;
    }
    vkFreeDescriptorSets(device, set.pool, 1, &set.set);
    --liveSets;
}

VkDescriptorPool VulkanDescriptorSetAllocator::createPool()
{
    const VkDescriptorPoolSize sizes[] = {
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, kDescriptorsPerTypePerPool},
        {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, kDescriptorsPerTypePerPool},
        {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, kDescriptorsPerTypePerPool},
        {VK_DESCRIPTOR_TYPE_SAMPLER, kDescriptorsPerTypePerPool},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kDescriptorsPerTypePerPool},
    };
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // Without this flag, vkFreeDescriptorSets may not be called on the pool's sets, and free()
    // relies on it.
    info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
    // Each pool holds up to 1024 sets and 2048 descriptors of each of the five listed types. A
    // layout needing any other type cannot be served from these pools.
    info.maxSets = kSetsPerPool;
    info.poolSizeCount = static_cast<uint32_t>(std::size(sizes));
    info.pPoolSizes = sizes;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    if (vkCreateDescriptorPool(device, &info, nullptr, &pool) != VK_SUCCESS || pool == VK_NULL_HANDLE) {
        logError("Vulkan RHI: failed to create descriptor pool");
        return VK_NULL_HANDLE;
    }
    pools.push_back(pool);
    return pool;
}

void VulkanDescriptorSetAllocator::destroy()
{
    if (device != VK_NULL_HANDLE) {
        // Destroying a pool releases all of its sets at once, which is why liveSets can be reset
        // to zero afterwards.
        for (VkDescriptorPool pool : pools) {
            vkDestroyDescriptorPool(device, pool, nullptr);
        }
        for (const auto& [layouts, pipelineLayout] : pipelineLayoutCache) {
            vkDestroyPipelineLayout(device, pipelineLayout, nullptr);
        }
        for (const auto& [bindings, setLayout] : setLayoutCache) {
            vkDestroyDescriptorSetLayout(device, setLayout.layout, nullptr);
        }
    }
    pools.clear();
    liveSets = 0;
    pipelineLayoutCache.clear();
    // Compatibility numbers restart at 1, since the set layouts they were keyed by have just been
    // destroyed.
    compatibilities.clear();
    setLayoutCache.clear();
}

} // namespace vendrel::rhi

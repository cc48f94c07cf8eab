/*
 * Binds a material's textures as descriptor set 2 of the current graphics layout, reusing a set
 * already written for the same combination of textures. The set is looked up in the diffuse
 * texture's cache. On a miss it is checked against the layout, allocated, written and stored
 * there, and each partner texture records that it is named by the stored entry. Core state is only
 * touched while the device mutex is held.
 */
#include "engine/rhi/vulkan/VulkanCommandBuffer.h"

#include "engine/rhi/vulkan/VulkanDescriptorWrites.h"
#include "engine/rhi/vulkan/VulkanDevice.h"
#include "engine/rhi/vulkan/VulkanDeviceResources.h"

#include <mutex>

namespace vendrel::rhi {

namespace {

constexpr uint32_t kMaterialSet = 2;
constexpr uint32_t kDetailBinding = 6;

// Returns null when the material has no texture under `slot`. The lookup needs an exact key match.
VulkanTexture* slotTexture(const Material& material, const char* slot)
{
    const auto found = material.textures.find(slot);
    return found != material.textures.end() ? static_cast<VulkanTexture*>(found->second.get()) : nullptr;
}

} // namespace

// Set 2: diffuse at 0/1, normal at 2/3, roughness at 4/5, detail normal at 6/7. The set is cached on the
// diffuse texture under (layout, ids of the other three) and goes when any of the four is destroyed.
void VulkanCommandBuffer::bindMaterial(Material* material)
{
    const VulkanSetLayout* layout = graphicsSetLayoutAt(kMaterialSet);
    if (layout == nullptr || material == nullptr) {
        return;
    }
    VulkanTexture* diffuse = slotTexture(*material, "diffuse");
    VulkanTexture* normal = slotTexture(*material, "normal");
    VulkanTexture* roughness = slotTexture(*material, "roughness");
    // A material missing one of the three leaves whatever set 2 held before.
    if (diffuse == nullptr || normal == nullptr || roughness == nullptr) {
        return;
    }
    // The detail normal is only wanted when the bound layout declares binding 6, so materials bind
    // under shaders with or without it.
    bool declaresDetail = false;
    for (const auto& entry : layout->bindings) {
        declaresDetail = declaresDetail || entry.first == kDetailBinding;
    }

    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    VulkanTexture* detail = nullptr;
    if (declaresDetail) {
        detail = slotTexture(*material, "detailNormal");
        // A material without its own detail normal falls back to the device's flat detail normal
        // texture.
        if (detail == nullptr && ownerDevice != nullptr) {
            detail = ownerDevice->flatDetailNormalTexture();
        }
    }
    // Diffuse is left out of the key because the cache lives on it. A 0 stands for no detail
    // texture and cannot clash with a real id, because nextObjectId starts at 1.
    const VulkanGroupSetKey key{layout->layout, {normal->id, roughness->id, detail != nullptr ? detail->id : 0}};
    VkDescriptorSet vkSet = findGroupSet(diffuse->groupSetCache, key);
    if (vkSet == VK_NULL_HANDLE) {
        DescriptorWritePlan plan(*layout, *core);
        plan.addTexture(0, diffuse);
        plan.addTexture(2, normal);
        plan.addTexture(4, roughness);
        plan.addTexture(kDetailBinding, detail);
        // If the textures leave a binding of the layout unfilled, or allocation fails below,
        // nothing is bound and set 2 keeps what it held before.
        if (!plan.coversLayout()) {
            return;
        }
        const VulkanDescriptorSet allocated = core->descriptorSets.allocate(layout->layout);
        if (allocated.set == VK_NULL_HANDLE) {
            return;
        }
        writeTextureBindings(allocated.set, *layout, 0, diffuse);
        writeTextureBindings(allocated.set, *layout, 2, normal);
        writeTextureBindings(allocated.set, *layout, 4, roughness);
        writeTextureBindings(allocated.set, *layout, kDetailBinding, detail);
        const std::shared_ptr<VulkanDescriptorSet> entry = storeGroupSet(diffuse->groupSetCache, key, allocated);
        // Each partner records the entry, so destroying that partner can reach a set that is
        // stored in another texture's cache.
        for (VulkanTexture* partner : {normal, roughness, detail}) {
            if (partner != nullptr) {
                noteGroupSetMention(partner->groupSetsNamingThis, entry);
            }
        }
        vkSet = allocated.set;
    }
    bindGraphicsSet(kMaterialSet, layout->layout, vkSet);
}

} // namespace vendrel::rhi

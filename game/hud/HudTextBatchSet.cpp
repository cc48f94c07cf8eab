/*
 * Builds the HUD's ten layers, six icon sets and three background images, uploads them at the end
 * of a frame, and restacks the three modal tiers. initHudTextBatchSet bakes one glyph atlas that
 * every layer and icon set shares, and loads the background images and icon meshes through
 * runStartupLoads before the layers and icon sets that use them are set up. sortHudTierLayers
 * changes only the sort orders of the tier entities that initialisation created, from the order in
 * which modals were opened. endFrame then uploads each icon set and layer.
 */
#include "game/hud/HudTextBatchSet.h"

#include "engine/core/MeshData.h"
#include "engine/core/MeshLoader.h"
#include "engine/core/TextureLoader.h"
#include "engine/ecs/Components.h"
#include "engine/systems/UiFontAtlasTexture.h"
#include "engine/systems/hud/HudIconNames.h"
#include "engine/systems/hud/StartupLoadTasks.h"
#include "game/i18n/I18n.h"

#include <utility>

namespace vendrel::systems::hud {

namespace {

// A null registry marks an icon set that was never initialised, so its batches are left alone
// instead of being uploaded.
void uploadLayer(UITextSystem& layer, ecs::Registry* registry, rhi::Device* device)
{
    if (registry != nullptr) {
        layer.endFrame(*registry, device);
    }
}

// Every named icon batch is uploaded first, then the item atlas batch, all with the registry and
// device stored in the set.
void uploadIconSet(IconSpriteSet& icons)
{
    for (auto& [name, layer] : icons.batches) {
        uploadLayer(layer, icons.registry, icons.device);
    }
    uploadLayer(icons.itemAtlasBatch, icons.registry, icons.device);
}

// Does nothing when the layer has no batch entity, when that entity is dead or when it has no
// MeshRenderer, so a layer that failed to build is skipped quietly.
void setLayerSortOrder(ecs::Registry& registry, const UITextSystem& layer, int order)
{
    if (layer.batchEntity == 0 || !registry.isAlive(layer.batchEntity) ||
        !registry.hasComponent<ecs::MeshRenderer>(layer.batchEntity)) {
        return;
    }
    registry.getComponent<ecs::MeshRenderer>(layer.batchEntity).uiSortOrder = order;
}

} // namespace

template <typename Set>
void initHudTextBatchSet(Set& set, ecs::Registry& registry, rhi::Device* device, const std::string& fontPath,
                         const std::shared_ptr<rhi::Texture>& normalFallback,
                         const std::shared_ptr<rhi::Texture>& roughnessFallback)
{
    const std::vector<uint32_t> codes = quoravel::i18n::getRequiredCodepoints();
    const std::shared_ptr<rhi::Texture> atlasTexture =
        bakeFontAtlasTexture(device, fontPath, codes, kHudFontPixelSize, set.atlas);

    const auto initLayer = [&](UITextSystem& layer, const std::shared_ptr<rhi::Texture>& normal, bool textPass,
                               const std::shared_ptr<rhi::Texture>& roughness, int order) {
        layer.initWithSharedAtlas(registry, device, set.atlas, atlasTexture, normalFallback, roughnessFallback,
                                  normal, textPass, roughness, order);
    };
    // This is the only layer built with textPass true; it gets no normal or roughness texture.
    initLayer(set.worldTextLayer, nullptr, true, nullptr, 0);

    const std::vector<std::string> backgroundPaths = {kHudPanelGrainTexturePath, kHudTravelPatternTexturePath,
                                                      kHudWorldMapChartTexturePath};
    // Slot i of this array must match entry i of backgroundPaths, because the completion callback
    // resets the member at that index with the texture loaded from that path.
    std::shared_ptr<rhi::Texture>* const backgrounds[] = {&set.panelGrainTexture, &set.travelPatternTexture,
                                                          &set.worldMapChartTexture};
    // The textures are created and uploaded on the worker threads: the device serialises its calls.
    // A background that does not load leaves its handle empty (the loader has said why) and its
    // layers show the fallbacks.
    runStartupLoads(
        backgroundPaths,
        [device](const std::string& path) {
            return [device, path] { return core::TextureLoader::loadTexture(device, path); };
        },
        [&](size_t i, rhi::Texture* texture) { backgrounds[i]->reset(texture); });

    const std::shared_ptr<rhi::Texture>& grain = set.panelGrainTexture;
    const std::shared_ptr<rhi::Texture>& pattern = set.travelPatternTexture;
    // These layers are set up after the loads, so each one is passed the loaded texture or an
    // empty handle. The world map layer takes the chart image in its roughness slot.
    initLayer(set.worldMapLayer, grain, false, set.worldMapChartTexture, kWorldMapLayerSortOrder);
    initLayer(set.hudLayer, grain, false, pattern, kHudLayerSortOrder);
    initLayer(set.minimapLayer, nullptr, false, nullptr, kMinimapLayerSortOrder);
    initLayer(set.hotbarBadgeLayer, nullptr, false, nullptr, kHotbarBadgeLayerSortOrder);
    initLayer(set.modalLayer, grain, false, pattern, kModalLayerSortOrder);
    // All three tier layers start at 30; sortHudTierLayers moves them apart each frame.
    initLayer(set.bagTierLayer, grain, false, pattern, kTierBaseSortOrder);
    initLayer(set.shopTierLayer, grain, false, pattern, kTierBaseSortOrder);
    initLayer(set.topLayer, nullptr, false, nullptr, kTopLayerSortOrder);
    initLayer(set.characterTierLayer, grain, false, pattern, kTierBaseSortOrder);

    set.iconRenderer = std::make_unique<renderer::IconRenderer>(device, std::string());

    // An unreadable file registers its empty mesh, which leaves that name without a 3D icon.
    runStartupLoads(
        kHudIconNamesWithObjMesh,
        [](const std::string& name) {
            return [name] {
                core::MeshData mesh;
                // The return value of loadOBJ is ignored, so a failed read still produces a pair,
                // with an empty mesh, for the name.
                core::MeshLoader::loadOBJ(kHudIconMeshFolder + name + ".obj", mesh);
                return std::pair{name, std::move(mesh)};
            };
        },
        [&](size_t, const std::pair<std::string, core::MeshData>& loaded) {
            set.iconRenderer->registerIconData(loaded.first, loaded.second);
        });

    // The full name list is the HUD names, then the item names, then the skill names; the three
    // tier icon sets below get the item names only.
    const std::vector<std::string> allNames =
        concatenateIconNameLists(concatenateIconNameLists(kHudIconNames, kItemIconNames), kSkillIconNames);
    const auto initIcons = [&](IconSpriteSet& icons, const std::vector<std::string>& names, int order) {
        icons.init(registry, device, set.atlas, atlasTexture, normalFallback, roughnessFallback, names, order);
    };
    initIcons(set.hudIcons, allNames, kHudIconsSortOrder);
    initIcons(set.modalIcons, allNames, kModalIconsSortOrder);
    initIcons(set.topIcons, allNames, kTopIconsSortOrder);
    initIcons(set.bagTierIcons, kItemIconNames, kTierBaseSortOrder);
    initIcons(set.shopTierIcons, kItemIconNames, kTierBaseSortOrder);
    initIcons(set.characterTierIcons, kItemIconNames, kTierBaseSortOrder);
}

template void initHudTextBatchSet<HudTextBatchSet>(HudTextBatchSet&, ecs::Registry&, rhi::Device*,
                                                   const std::string&, const std::shared_ptr<rhi::Texture>&,
                                                   const std::shared_ptr<rhi::Texture>&);

void HudTextBatchSet::endFrame(ecs::Registry& registry, rhi::Device* device)
{
    for (IconSpriteSet* icons :
         {&hudIcons, &modalIcons, &topIcons, &bagTierIcons, &shopTierIcons, &characterTierIcons}) {
        uploadIconSet(*icons);
    }
    for (UITextSystem* layer : {&worldTextLayer, &hudLayer, &minimapLayer, &hotbarBadgeLayer, &modalLayer,
                                &bagTierLayer, &shopTierLayer, &topLayer, &worldMapLayer, &characterTierLayer}) {
        layer->endFrame(registry, device);
    }
}

// Example: modalOpenOrder {16, 15} puts the bag layer at 30 with its icons at 31, and the
// character sheet layer at 40 with its icons at 41, while the shop record stays at 30/31. An id
// that is not a tier still uses up its slot, so {5, 18} puts the shop at 40/41.
HudModalTiers sortHudTierLayers(HudTextBatchSet& set, ecs::Registry& registry, const std::vector<int>& modalOpenOrder)
{
    HudModalTiers tiers;
    struct Tier {
        int modalId;
        UITextSystem& layer;
        IconSpriteSet& icons;
        ModalRenderTier& record;
    };
    const Tier known[] = {{kBagModalId, set.bagTierLayer, set.bagTierIcons, tiers.bag},
                          {kPlayerShopModalId, set.shopTierLayer, set.shopTierIcons, tiers.shop},
                          {kCharacterSheetModalId, set.characterTierLayer, set.characterTierIcons, tiers.character}};
    for (size_t k = 0; k < modalOpenOrder.size(); ++k) {
        // The step of 10 per position leaves room for a layer and its icons at +1 in each tier.
        const uint32_t order = static_cast<uint32_t>(kTierBaseSortOrder) + 10u * static_cast<uint32_t>(k);
        for (const Tier& tier : known) {
            if (tier.modalId != modalOpenOrder[k]) {
                continue;
            }
            // When the layer has no usable entity, this call is skipped silently, but the icons
            // and the record below are still written. If an id appears twice, its later position
            // wins.
            setLayerSortOrder(registry, tier.layer, static_cast<int>(order));
            tier.icons.setAllIconsUiSortOrder(static_cast<int>(order + 1));
            tier.record = {order, order + 1};
        }
    }
    return tiers;
}

} // namespace vendrel::systems::hud

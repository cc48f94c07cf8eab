#pragma once

// Everything the gameplay HUD draws into: ten UI layers with fixed roles and draw orders, six icon
// sprite sets, the icon renderer with the HUD's icon meshes, three background images and the shared
// glyph atlas. Built once at world entry, refilled every HUD frame, uploaded by endFrame. Game thread
// only.
//
// UI-pass draw order (ascending): 0 hudLayer, 1 minimapLayer, 10 hudIcons, 11 hotbarBadgeLayer,
// 20 modalLayer, 21 modalIcons, 22 worldMapLayer, 30 and up the three tiers (layer 30 + 10k, icons
// 31 + 10k), 80 topLayer, 90 topIcons. worldTextLayer draws in the text pass before all of them.

#include "engine/core/FontAtlas.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/IconRenderer.h"
#include "engine/rhi/Device.h"
#include "engine/systems/UITextSystem.h"
#include "engine/systems/hud/IconSpriteSet.h"

#include <memory>
#include <string>
#include <vector>

namespace vendrel::systems::hud {

inline constexpr float kHudFontPixelSize = 120.0f;

inline constexpr const char* kHudPanelGrainTexturePath = "assets/textures/ui/ancient_chart_panel_grain.jpg";
inline constexpr const char* kHudTravelPatternTexturePath = "assets/textures/ui/island_travel_bg_pattern.png";
inline constexpr const char* kHudWorldMapChartTexturePath = "assets/textures/ui/world_map_ancient_chart.jpg";

// Sort orders at creation.
inline constexpr int kHudLayerSortOrder = 0;
inline constexpr int kMinimapLayerSortOrder = 1;
inline constexpr int kHudIconsSortOrder = 10;
inline constexpr int kHotbarBadgeLayerSortOrder = 11;
inline constexpr int kModalLayerSortOrder = 20;
inline constexpr int kModalIconsSortOrder = 21;
inline constexpr int kWorldMapLayerSortOrder = 22;
inline constexpr int kTierBaseSortOrder = 30;
inline constexpr int kTopLayerSortOrder = 80;
inline constexpr int kTopIconsSortOrder = 90;

// Modal ids that own a tier of their own.
inline constexpr int kCharacterSheetModalId = 15;
inline constexpr int kBagModalId = 16;
inline constexpr int kPlayerShopModalId = 18;

class HudTextBatchSet {
public:
    HudTextBatchSet() = default;
    HudTextBatchSet(const HudTextBatchSet&) = delete;
    HudTextBatchSet& operator=(const HudTextBatchSet&) = delete;
    // Members go in reverse order: atlas, textures, icon sets, icon renderer, layers. ECS entities
    // stay with the registry's owner.
    ~HudTextBatchSet() = default;

    UITextSystem worldTextLayer;     // text pass: world-space name tags and labels
    UITextSystem hudLayer;           // panels, chat, hotbar, minimap frame, overlays, travel overlay
    UITextSystem minimapLayer;       // the minimap image ("roughness" is rebound to the map image)
    UITextSystem hotbarBadgeLayer;   // hotbar key badges over the HUD icons
    UITextSystem modalLayer;         // the common modals
    UITextSystem bagTierLayer;       // the bag modal
    UITextSystem shopTierLayer;      // the player shop modal
    UITextSystem topLayer;           // guidance banner, tooltips, drag ghost
    UITextSystem worldMapLayer;      // the world map panel
    UITextSystem characterTierLayer; // the character sheet modal
    std::unique_ptr<renderer::IconRenderer> iconRenderer;
    IconSpriteSet hudIcons;
    IconSpriteSet modalIcons;
    IconSpriteSet topIcons;
    IconSpriteSet bagTierIcons;
    IconSpriteSet shopTierIcons;
    IconSpriteSet characterTierIcons;
    // Null when the image is missing; the layers then show the fallback in that slot.
    std::shared_ptr<rhi::Texture> worldMapChartTexture;
    std::shared_ptr<rhi::Texture> boundMinimapTexture; // written by the HUD frame
    std::shared_ptr<rhi::Texture> panelGrainTexture;
    std::shared_ptr<rhi::Texture> travelPatternTexture;
    core::FontAtlas atlas;

    // Uploads the icon batches and the atlas batch of the six icon sets (each with the registry and
    // device it was initialised with; a set never initialised is skipped), then the ten layers.
    void endFrame(ecs::Registry& registry, rhi::Device* device);
};

// Builds everything, in this order: bakes the font with the string tables' code points at 120 px;
// the world text layer; the three background images (decoded on worker threads, joined in start
// order); the other nine layers; the icon renderer (an earlier one is deleted); the icon meshes of
// kHudIconNamesWithObjMesh (parsed on worker threads, registered in name order); the six icon sets.
// A failed bake leaves every layer without a "diffuse" texture and the atlas unbaked (the bake's
// ERROR line is the report); a missing image is logged by the texture loader and its member stays
// null. An exception of a load task leaves this call once that step's tasks have ended; later steps
// do not run. Instantiated for HudTextBatchSet only.
template <typename Set>
void initHudTextBatchSet(Set& set, ecs::Registry& registry, rhi::Device* device, const std::string& fontPath,
                         const std::shared_ptr<rhi::Texture>& normalFallback,
                         const std::shared_ptr<rhi::Texture>& roughnessFallback);

// The UI sort orders of one modal tier: its layer and its icons.
struct ModalRenderTier {
    uint32_t layerOrder = kTierBaseSortOrder;
    uint32_t iconOrder = kTierBaseSortOrder + 1;
};

struct HudModalTiers {
    ModalRenderTier bag;
    ModalRenderTier shop;
    ModalRenderTier character;
};

// Walks the open-modal order from the oldest entry: the k-th entry, when it is the bag, the player
// shop or the character sheet, puts that tier's layer at 30 + 10k and its icons at 31 + 10k. A tier
// whose modal is not listed keeps whatever order its entities had (its record reads 30 / 31), so the
// modal opened last draws above the others. A tier layer without an entity is skipped.
HudModalTiers sortHudTierLayers(HudTextBatchSet& set, ecs::Registry& registry, const std::vector<int>& modalOpenOrder);

} // namespace vendrel::systems::hud

#pragma once

// HUD icons drawn by name. One UI layer per loaded icon image (one texture binding and one draw call
// per icon however often it is drawn in a frame), plus one layer for the shared 8 x 5 item icon
// atlas. A name with an image of its own draws from it; otherwise an atlas cell name draws from its
// cell; any other name draws nothing. Game thread only.

#include "engine/core/FontAtlas.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/Device.h"
#include "engine/systems/UITextSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vendrel::systems::hud {

class IconSpriteSet {
public:
    IconSpriteSet() = default;
    IconSpriteSet(const IconSpriteSet&) = delete;
    IconSpriteSet& operator=(const IconSpriteSet&) = delete;
    // Layers and textures are released; their ECS entities stay with the registry's owner.
    ~IconSpriteSet() = default;

    // Null before init; every operation then does nothing.
    ecs::Registry* registry = nullptr;
    rhi::Device* device = nullptr;
    // Loaded per-icon images and their layers; a name whose image failed to load is in neither.
    std::unordered_map<std::string, std::shared_ptr<rhi::Texture>> textures;
    std::unordered_map<std::string, UITextSystem> batches;
    // Null when the atlas image could not be loaded; itemAtlasBatch then has no entity.
    std::shared_ptr<rhi::Texture> itemAtlasTexture;
    UITextSystem itemAtlasBatch;

    // Loads "assets/textures/icons/" + name + ".png" for every name into a texture of this set's own
    // (each made and filled on a thread of its own, all of them at once and all joined before
    // returning; the device must accept texture calls from any thread) and creates a UI-pass layer
    // per loaded image at uiSortOrder, with the glyph atlas texture as "diffuse" and the icon as
    // "roughness". The item atlas is shared with
    // every other set on the same device while any set holds it. A missing image is logged by the
    // texture loader and leaves the name without a layer. An exception of a load task leaves init
    // once all of its tasks have ended.
    void init(ecs::Registry& registry, rhi::Device* device, const core::FontAtlas& atlas,
              std::shared_ptr<rhi::Texture> atlasTexture, const std::shared_ptr<rhi::Texture>& normalFallback,
              const std::shared_ptr<rhi::Texture>& roughnessFallback, const std::vector<std::string>& names,
              int uiSortOrder);

    // Appends one white sprite quad of size x size pixels centred on (cx, cy) to the icon's layer or,
    // for an atlas cell name without an image of its own, to the atlas layer. Nothing for other names,
    // a layer without an entity, or a zero screen width or height. `unused` has no effect.
    void drawIcon(const std::string& name, float cx, float cy, float size, uint32_t screenWidth,
                  uint32_t screenHeight, bool unused, float alpha);
    // The same for a name that is not a std::string: looked up through a kept string, so drawing it
    // every frame allocates nothing. Game thread only.
    void drawIcon(std::string_view name, float cx, float cy, float size, uint32_t screenWidth,
                  uint32_t screenHeight, bool unused, float alpha);
    void drawIcon(const char* name, float cx, float cy, float size, uint32_t screenWidth, uint32_t screenHeight,
                  bool unused, float alpha);

    // Sets the MeshRenderer uiSortOrder of every icon layer with an entity and of the atlas layer.
    void setAllIconsUiSortOrder(int order);
};

// The item icon atlas of `device`, loaded on first use and shared while anyone holds it; null (with the
// loader's ERROR line) when the image cannot be loaded. Game thread only.
std::shared_ptr<rhi::Texture> sharedItemIconAtlasTexture(rhi::Device* device);

} // namespace vendrel::systems::hud

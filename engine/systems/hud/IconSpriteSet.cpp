#include "engine/systems/hud/IconSpriteSet.h"

#include "engine/core/TextureLoader.h"
#include "engine/ecs/Components.h"
#include "engine/systems/UiQuadBuilders.h"
#include "engine/systems/hud/HudIconNames.h"
#include "engine/systems/hud/ItemIconAtlas.h"
#include "engine/systems/hud/StartupLoadTasks.h"

#include <string>
#include <utility>

namespace vendrel::systems::hud {

namespace {

std::string iconImagePath(const std::string& name) { return kHudIconImageFolder + name + ".png"; }

bool layerDrawable(const UITextSystem& layer, uint32_t screenWidth, uint32_t screenHeight)
{
    return layer.batchEntity != 0 && screenWidth != 0 && screenHeight != 0;
}

void setLayerSortOrder(ecs::Registry& registry, const UITextSystem& layer, int order)
{
    if (layer.batchEntity == 0 || !registry.isAlive(layer.batchEntity) ||
        !registry.hasComponent<ecs::MeshRenderer>(layer.batchEntity)) {
        return;
    }
    registry.getComponent<ecs::MeshRenderer>(layer.batchEntity).uiSortOrder = order;
}

} // namespace

std::shared_ptr<rhi::Texture> sharedItemIconAtlasTexture(rhi::Device* device)
{
    // Every set shares the atlas while any of them holds it. The device it was made on is kept beside
    // it: a texture of one device must never be bound on another.
    static std::weak_ptr<rhi::Texture> cachedAtlasTexture;
    static rhi::Device* cachedAtlasDevice = nullptr;
    if (cachedAtlasDevice == device) {
        if (std::shared_ptr<rhi::Texture> live = cachedAtlasTexture.lock()) {
            return live;
        }
    }
    std::shared_ptr<rhi::Texture> texture(core::TextureLoader::loadTexture(device, kItemIconAtlasPath));
    cachedAtlasTexture = texture;
    cachedAtlasDevice = device;
    return texture;
}

void IconSpriteSet::init(ecs::Registry& registryRef, rhi::Device* deviceRef, const core::FontAtlas& atlas,
                         std::shared_ptr<rhi::Texture> atlasTexture,
                         const std::shared_ptr<rhi::Texture>& normalFallback,
                         const std::shared_ptr<rhi::Texture>& roughnessFallback,
                         const std::vector<std::string>& names, int uiSortOrder)
{
    registry = &registryRef;
    device = deviceRef;

    // Every sprite loads on a worker thread of its own, texture creation and upload included (the
    // device serialises its calls). Each set makes its own textures; a file asked for by several sets
    // is decoded once by the texture loader's cache.
    std::vector<std::shared_ptr<rhi::Texture>> textureOf(names.size());
    rhi::Device* const target = device;
    runStartupLoads(
        names,
        [target](const std::string& name) {
            return [target, name] {
                return std::pair{name, std::shared_ptr<rhi::Texture>(
                                           core::TextureLoader::loadTexture(target, iconImagePath(name)))};
            };
        },
        [&](size_t i, std::pair<std::string, std::shared_ptr<rhi::Texture>> loaded) {
            textureOf[i] = std::move(loaded.second);
        });

    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::shared_ptr<rhi::Texture>& texture = textureOf[i];
        if (!texture) {
            continue;
        }
        // A repeated name: its later texture takes the map entry, its first layer stays (the new one is
        // not made).
        textures[name] = texture;
        if (batches.find(name) != batches.end()) {
            continue;
        }
        UITextSystem& layer = batches[name];
        layer.initWithSharedAtlas(registryRef, device, atlas, atlasTexture, normalFallback, roughnessFallback,
                                  nullptr, false, texture, uiSortOrder);
    }

    itemAtlasTexture = sharedItemIconAtlasTexture(device);
    if (itemAtlasTexture) {
        itemAtlasBatch.initWithSharedAtlas(registryRef, device, atlas, atlasTexture, normalFallback,
                                           roughnessFallback, nullptr, false, itemAtlasTexture, uiSortOrder);
    }
}

void IconSpriteSet::drawIcon(const std::string& name, float cx, float cy, float size, uint32_t screenWidth,
                             uint32_t screenHeight, bool /*unused*/, float alpha)
{
    const float x0 = cx - size / 2.0f;
    const float y0 = cy - size / 2.0f;
    const core::Vec3 white{1.0f, 1.0f, 1.0f};

    const auto own = batches.find(name);
    if (own != batches.end()) {
        // A name with an image of its own never falls back to the atlas, even when its layer is unusable.
        if (layerDrawable(own->second, screenWidth, screenHeight)) {
            appendUiSpriteQuad(own->second.vertices, x0, y0, size, size, white, screenWidth, screenHeight, alpha,
                               true, UiSpriteAlphaSource::ImageAlpha, UiSpriteRegion{});
        }
        return;
    }

    const auto& cells = itemIconAtlasCellIndexByName();
    const auto cell = cells.find(name);
    if (cell == cells.end() || !layerDrawable(itemAtlasBatch, screenWidth, screenHeight)) {
        return;
    }
    appendUiSpriteQuad(itemAtlasBatch.vertices, x0, y0, size, size, white, screenWidth, screenHeight, alpha, true,
                       UiSpriteAlphaSource::ImageAlpha,
                       itemIconAtlasCellRegion(static_cast<uint32_t>(cell->second)));
}

void IconSpriteSet::drawIcon(const char* name, float cx, float cy, float size, uint32_t screenWidth,
                             uint32_t screenHeight, bool unused, float alpha)
{
    drawIcon(std::string_view(name != nullptr ? name : ""), cx, cy, size, screenWidth, screenHeight, unused, alpha);
}

void IconSpriteSet::drawIcon(std::string_view name, float cx, float cy, float size, uint32_t screenWidth,
                             uint32_t screenHeight, bool unused, float alpha)
{
    // Icons are drawn on the game thread only; the kept text makes a warm frame allocate nothing.
    static std::string lookupName;
    lookupName.assign(name);
    drawIcon(lookupName, cx, cy, size, screenWidth, screenHeight, unused, alpha);
}

void IconSpriteSet::setAllIconsUiSortOrder(int order)
{
    if (registry == nullptr) {
        return;
    }
    for (const auto& [name, layer] : batches) {
        setLayerSortOrder(*registry, layer, order);
    }
    if (itemAtlasTexture) {
        setLayerSortOrder(*registry, itemAtlasBatch, order);
    }
}

} // namespace vendrel::systems::hud

/*
 * Builds the shared fallback textures, procedural maps and materials held by GameRenderResources,
 * and copies them into GameContext. createDefaultTextures makes three 1x1 solid textures, the
 * default material over them and the shore-gravel material from asset files.
 * createProceduralMaterials generates four normal/roughness map pairs on the CPU from a parameter
 * table, uploads them, and builds the procedural material over the fourth pair.
 * updateGroundMaterialForTheme takes the detail normal map from the context, which makeGameContext
 * copies from this object, so the default textures have to exist before that context is made. Each
 * context holds copies of the handles as they were when it was made.
 */
#include "game/render/GameRenderResources.h"

#include "engine/core/AssetManager.h"
#include "engine/core/TileableNormalMap.h"
#include "game/render/ProceduralRoughnessMap.h"
#include "game/world/TownTheme.h"

#include <vector>

namespace vendrel::quoravel {

namespace {

// Side length of every procedural map. uploadProceduralMap only fills a texture when it gets
// exactly 128 * 128 * 4 = 65536 bytes.
constexpr int kProceduralMapSize = 128;

// One row feeds both maps of a pair: cells, octaves and seed go to the normal and the roughness
// generator alike.
struct ProceduralPair {
    int cells;
    int octaves;
    float normalStrength;
    uint32_t seed;
    float roughnessLow;
    float roughnessHigh;
};

// Row i fills proceduralNormal(i+1) and proceduralRoughness(i+1). Only the last row feeds
// proceduralMaterial. For example, the first row gives 8 cells, 3 octaves, normal strength 4, seed
// 2000 and roughness between 0.6 and 0.85.
constexpr ProceduralPair kProceduralPairs[4] = {
    {8, 3, 4.0f, 2000, 0.6f, 0.85f},
    {10, 3, 5.0f, 3000, 0.75f, 0.95f},
    {6, 2, 2.0f, 4000, 0.4f, 0.6f},
    {12, 2, 1.5f, 5000, 0.5f, 0.65f},
};

// A 128x128 RGBA8 texture with a mip chain, filled from `pixels`; empty when the device makes none.
std::shared_ptr<rhi::Texture> uploadProceduralMap(rhi::Device* device, const std::vector<uint8_t>& pixels)
{
    // Created as Sampled, without the NoMipmaps flag that createSolidTexture adds.
    std::shared_ptr<rhi::Texture> texture(device->createTexture(kProceduralMapSize, kProceduralMapSize,
                                                                rhi::Format::RGBA8, rhi::TextureUsage::Sampled, 1));
    // Pixels of the wrong size leave the texture created but unfilled, and it is still returned.
    if (texture && pixels.size() == size_t{kProceduralMapSize} * kProceduralMapSize * 4) {
        device->updateTexture(texture.get(), pixels.data(), kProceduralMapSize, kProceduralMapSize);
    }
    return texture;
}

} // namespace

std::shared_ptr<rhi::Texture> GameRenderResources::createSolidTexture(rhi::Device* device, uint8_t r, uint8_t g,
                                                                      uint8_t b, uint8_t a)
{
    if (device == nullptr) {
        return {};
    }
    std::shared_ptr<rhi::Texture> texture(
        device->createTexture(1, 1, rhi::Format::RGBA8, rhi::TextureUsage::Sampled | rhi::TextureUsage::NoMipmaps, 1));
    if (!texture) {
        return {};
    }
    // Four bytes in RGBA8 order for the single texel.
    const uint8_t texel[4] = {r, g, b, a};
    device->updateTexture(texture.get(), texel, 1, 1);
    return texture;
}

void GameRenderResources::createDefaultTextures(rhi::Device* device, core::AssetManager* assets)
{
    whiteTexture = createSolidTexture(device, 255, 255, 255, 255);
    flatNormalTexture = createSolidTexture(device, 128, 128, 255, 255);
    defaultRoughnessTexture = createSolidTexture(device, 0, 255, 0, 255);
    // Without an asset manager the detail map stays empty, and ground materials made later have no
    // detail normal.
    detailNormalTexture = assets ? assets->getTexture(kDetailNormalTexturePath) : nullptr;

    // The default material is built over the three fallbacks, which are empty handles when the
    // device was null.
    auto material = std::make_shared<rhi::Material>();
    material->setTexture("diffuse", whiteTexture);
    material->setTexture("normal", flatNormalTexture);
    material->setTexture("roughness", defaultRoughnessTexture);
    defaultMaterial = std::move(material);

    auto gravel = std::make_shared<rhi::Material>();
    gravel->setTexture("diffuse", assets ? assets->getTexture(kShoreGravelDiffusePath) : nullptr);
    gravel->setTexture("normal", assets ? assets->getTexture(kShoreGravelNormalPath) : nullptr);
    gravel->setTexture("roughness", assets ? assets->getTexture(kShoreGravelRoughnessPath) : nullptr);
    shoreGravelMaterial = std::move(gravel);
}

void GameRenderResources::createProceduralMaterials(rhi::Device* device)
{
    if (device == nullptr) {
        return;
    }
    // Pointers to the members let loop index i write the (i+1)th pair.
    std::shared_ptr<rhi::Texture>* normals[4] = {&proceduralNormal1, &proceduralNormal2, &proceduralNormal3,
                                                 &proceduralNormal4};
    std::shared_ptr<rhi::Texture>* roughness[4] = {&proceduralRoughness1, &proceduralRoughness2,
                                                   &proceduralRoughness3, &proceduralRoughness4};
    for (size_t i = 0; i < 4; ++i) {
        const ProceduralPair& pair = kProceduralPairs[i];
        {
            // Each pixel vector lives in its own block, so it is freed before the next one is
            // allocated.
            const std::vector<uint8_t> pixels = core::generateTileableNormalMap(
                kProceduralMapSize, pair.cells, pair.octaves, pair.normalStrength, pair.seed);
            *normals[i] = uploadProceduralMap(device, pixels);
        }
        {
            // Sized to the exact byte count that uploadProceduralMap checks, so the filled buffer
            // is uploaded.
            std::vector<uint8_t> pixels(size_t{kProceduralMapSize} * kProceduralMapSize * 4);
            fillProceduralRoughnessMap(pixels, kProceduralMapSize, pair.cells, pair.octaves, pair.seed,
                                       pair.roughnessLow, pair.roughnessHigh);
            *roughness[i] = uploadProceduralMap(device, pixels);
        }
    }

    auto material = std::make_shared<rhi::Material>();
    // Stored before its textures are set; the member and `material` are the same object, so later
    // setTexture calls are seen through the member.
    proceduralMaterial = material;
    // This grey diffuse texture is held only by the material, not by any member.
    material->setTexture("diffuse", createSolidTexture(device, 140, 140, 145, 255));
    material->setTexture("normal", proceduralNormal4);
    material->setTexture("roughness", proceduralRoughness4);
}

void GameRenderResources::updateGroundMaterialForTheme(GameContext& context, const TownTheme& theme)
{
    auto material = std::make_shared<rhi::Material>();
    // A fresh material every call, so entities that hold the previous ground material keep drawing
    // with it.
    groundMaterial = material;
    // A theme without one of the images leaves that slot empty, without a failed load.
    const auto load = [&](const char* path) -> std::shared_ptr<rhi::Texture> {
        // The null check comes first, so path[0] is only read for a non-null path.
        return context.assets && path != nullptr && path[0] != '\0' ? context.assets->getTexture(path) : nullptr;
    };
    material->setTexture("diffuse", load(theme.groundDiffusePath));
    material->setTexture("normal", load(theme.groundNormalPath));
    material->setTexture("roughness", load(theme.groundRoughnessPath));
    // Reads the context's detail normal map, not the member, so it depends on what makeGameContext
    // copied.
    material->setTexture("detailNormal", context.detailNormalTexture);
    // Only this context gets the new ground material; contexts made earlier keep the old one.
    context.groundMaterial = groundMaterial;
}

std::shared_ptr<rhi::Material> GameRenderResources::makeRainSplashRingMaterial(core::AssetManager* assets) const
{
    // A new material per call, sharing the flat-normal and roughness fallbacks with the default
    // material.
    auto material = std::make_shared<rhi::Material>();
    material->setTexture("diffuse", assets ? assets->getTexture(kRainSplashRingTexturePath) : nullptr);
    material->setTexture("normal", flatNormalTexture);
    material->setTexture("roughness", defaultRoughnessTexture);
    return material;
}

GameContext GameRenderResources::makeGameContext(ecs::Registry& registry, rhi::Device* device,
                                                 core::AssetManager* assets) const
{
    GameContext context;
    context.registry = &registry;
    context.device = device;
    context.assets = assets;
    context.whiteTexture = whiteTexture;
    context.flatNormalTexture = flatNormalTexture;
    context.defaultRoughnessTexture = defaultRoughnessTexture;
    context.detailNormalTexture = detailNormalTexture;
    context.defaultMaterial = defaultMaterial;
    context.groundMaterial = groundMaterial;
    context.shoreGravelMaterial = shoreGravelMaterial;
    context.proceduralMaterial = proceduralMaterial;
    context.proceduralNormal1 = proceduralNormal1;
    context.proceduralRoughness1 = proceduralRoughness1;
    context.proceduralNormal2 = proceduralNormal2;
    context.proceduralRoughness2 = proceduralRoughness2;
    context.proceduralNormal3 = proceduralNormal3;
    context.proceduralRoughness3 = proceduralRoughness3;
    context.proceduralNormal4 = proceduralNormal4;
    context.proceduralRoughness4 = proceduralRoughness4;
    return context;
}

} // namespace vendrel::quoravel

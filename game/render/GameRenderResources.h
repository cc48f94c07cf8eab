#pragma once

// The textures and materials every spawner shares: three 1x1 fallbacks, the micro-detail normal map,
// four materials and eight procedural 128x128 maps. The game owns one for its whole run; it is filled
// once when the device is ready, and afterwards only the ground material changes (once per town).
// Nothing here reports failure: an image the asset manager cannot load leaves an empty handle in its
// slot (the loader logs it), and the device draws an empty slot with its own default.

#include "game/render/GameContext.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vendrel::quoravel {

struct TownTheme;

class GameRenderResources {
public:
    // Declared in this order; copied in this order into every context; released last member first.
    std::shared_ptr<rhi::Texture> whiteTexture;            // (255, 255, 255, 255)
    std::shared_ptr<rhi::Texture> flatNormalTexture;       // (128, 128, 255, 255)
    std::shared_ptr<rhi::Texture> defaultRoughnessTexture; // (0, 255, 0, 255): metallic 0, roughness 1
    std::shared_ptr<rhi::Texture> detailNormalTexture;
    std::shared_ptr<rhi::Material> defaultMaterial;
    std::shared_ptr<rhi::Material> groundMaterial; // empty until the first town spawn
    std::shared_ptr<rhi::Material> shoreGravelMaterial;
    std::shared_ptr<rhi::Material> proceduralMaterial;
    std::shared_ptr<rhi::Texture> proceduralNormal1;
    std::shared_ptr<rhi::Texture> proceduralRoughness1;
    std::shared_ptr<rhi::Texture> proceduralNormal2;
    std::shared_ptr<rhi::Texture> proceduralRoughness2;
    std::shared_ptr<rhi::Texture> proceduralNormal3;
    std::shared_ptr<rhi::Texture> proceduralRoughness3;
    std::shared_ptr<rhi::Texture> proceduralNormal4;
    std::shared_ptr<rhi::Texture> proceduralRoughness4;

    // A 1x1 RGBA8 texture (sampled, no mip chain, 1 sample) holding r, g, b, a. Empty for a null
    // device, or when the device makes no texture.
    static std::shared_ptr<rhi::Texture> createSolidTexture(rhi::Device* device, uint8_t r, uint8_t g, uint8_t b,
                                                            uint8_t a);

    // Fills the three fallbacks, the detail normal map, the default and the shore-gravel materials.
    void createDefaultTextures(rhi::Device* device, core::AssetManager* assets);

    // Builds the four normal/roughness map pairs, then the procedural material over pair 4.
    void createProceduralMaterials(rhi::Device* device);

    // Replaces the ground material with a new one over the theme's three ground images (a null or
    // empty path leaves its slot empty) and the detail normal map, and hands a copy to `context` so
    // later spawns through it see the new ground. Entities that hold the previous material keep
    // drawing with it.
    void updateGroundMaterialForTheme(GameContext& context, const TownTheme& theme);

    // A new material for the rain-splash rings on every call; never stored here.
    std::shared_ptr<rhi::Material> makeRainSplashRingMaterial(core::AssetManager* assets) const;

    // The three pointers plus shared copies of all sixteen handles (empty ones stay empty).
    GameContext makeGameContext(ecs::Registry& registry, rhi::Device* device, core::AssetManager* assets) const;
};

inline constexpr const char* kDetailNormalTexturePath = "assets/textures/detail/surface_micro_detail_normal.png";
inline constexpr const char* kShoreGravelDiffusePath = "assets/textures/shore_gravel/shore_gravel_diffuse.jpg";
inline constexpr const char* kShoreGravelNormalPath = "assets/textures/shore_gravel/shore_gravel_normal.jpg";
inline constexpr const char* kShoreGravelRoughnessPath = "assets/textures/shore_gravel/shore_gravel_roughness.jpg";
inline constexpr const char* kRainSplashRingTexturePath = "assets/textures/particles/rain_splash_ring.png";

} // namespace vendrel::quoravel

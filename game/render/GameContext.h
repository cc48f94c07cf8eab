#pragma once

// The bundle that spawners and system initialisers receive: where entities go, the device and asset
// cache they load through, and shared copies of the game's default textures and materials.
// Made by GameRenderResources::makeGameContext for one spawn or initialisation; it never outlives that
// call. Copying one costs sixteen reference-count increments.

#include "engine/rhi/Device.h"

#include <memory>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::core {
class AssetManager;
}

namespace vendrel::quoravel {

struct GameContext {
    ecs::Registry* registry = nullptr; // not owned
    rhi::Device* device = nullptr;     // not owned
    core::AssetManager* assets = nullptr; // not owned

    // Same names and order as GameRenderResources; released last member first.
    std::shared_ptr<rhi::Texture> whiteTexture;
    std::shared_ptr<rhi::Texture> flatNormalTexture;
    std::shared_ptr<rhi::Texture> defaultRoughnessTexture;
    std::shared_ptr<rhi::Texture> detailNormalTexture;
    std::shared_ptr<rhi::Material> defaultMaterial;
    std::shared_ptr<rhi::Material> groundMaterial;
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
};

} // namespace vendrel::quoravel

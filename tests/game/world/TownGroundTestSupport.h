#pragma once

// A registry, recording device and game context for the ground and sky spawners, and readers of the
// buffers they upload. Restores the active town theme when it ends.

#include "engine/core/AssetManager.h"
#include "engine/core/MeshData.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/TownThemes.h"
#include "tests/game/render/ScratchAssetsDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vendrel::quoravel::test {

using vendrel::test::kTestImage;

template <typename T>
std::vector<T> bufferContents(const std::shared_ptr<rhi::Buffer>& buffer)
{
    std::vector<T> items;
    const auto* recorded = dynamic_cast<const rhi::RecordingBuffer*>(buffer.get());
    if (recorded != nullptr) {
        items.resize(recorded->contents.size() / sizeof(T));
        std::memcpy(items.data(), recorded->contents.data(), items.size() * sizeof(T));
    }
    return items;
}

class TownGroundFixture : public ::testing::Test {
protected:
    TownGroundFixture()
    {
        // The image cache is process-wide: every test places the same files. The paving's normal and
        // ARM images are never placed.
        scratch.placeTestData(kTestImage, kDetailNormalTexturePath);
        scratch.placeTestData(kTestImage, config::kCoconutGroveTownTheme.pavedGround.diffusePath);
        scratch.placeTestData(kTestImage, config::kCoconutGroveTownTheme.groundDiffusePath);
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        resources.createDefaultTextures(&device, &assets);
        context = resources.makeGameContext(registry, &device, &assets);
    }
    ~TownGroundFixture() override { config::g_activeTownTheme = savedTheme; }

    void applyTheme(const TownTheme& theme)
    {
        config::g_activeTownTheme = theme;
        resources.updateGroundMaterialForTheme(context, theme);
    }

    const TownTheme savedTheme = config::g_activeTownTheme;
    vendrel::test::ScratchAssetsDirectory scratch;
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameRenderResources resources;
    GameContext context;
    GameplayState state;
};

} // namespace vendrel::quoravel::test

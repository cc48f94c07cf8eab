#pragma once

// What the town spawner tests share: a scratch assets folder holding a one-triangle model for every kind
// of a catalog, a recording device with the fallback textures, and a registry with the batch components.

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/TownAssetSpec.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vendrel::test {

// The whole line, so a longer count cannot pass for the expected one.
inline bool loggedWholeLine(const LogCapture& log, const std::string& line)
{
    return log.all().find(line) != std::string::npos;
}

// A one-triangle GLB, enough for the kit to build a batch.
inline std::vector<uint8_t> triangleGlb()
{
    GltfTestWriter w;
    const int positions = w.addFloats({-1, 0, -1, 1, 0, -1, 0, 2, 1}, "VEC3", 3);
    const int indices = w.addIndices(std::vector<uint16_t>{0, 1, 2});
    w.push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"indices", indices}}}}});
    w.push("nodes", {{"mesh", 0}});
    return w.glbBytes();
}

class TownContentSpawnTest : public ::testing::Test {
protected:
    explicit TownContentSpawnTest(std::span<const quoravel::mekongtown::MekongTownAssetSpec> catalog)
    {
        const std::vector<uint8_t> glb = triangleGlb();
        const std::string bytes(glb.begin(), glb.end());
        for (const quoravel::mekongtown::MekongTownAssetSpec& spec : catalog) {
            scratch.writeText(spec.modelPath, bytes);
        }
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
        resources.whiteTexture = quoravel::GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = quoravel::GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = quoravel::GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        context = resources.makeGameContext(registry, &device, &assets);
    }

    ScratchAssetsDirectory scratch;
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    quoravel::GameRenderResources resources;
    quoravel::GameContext context;
    quoravel::GameplayState state;
};

} // namespace vendrel::test

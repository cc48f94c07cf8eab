#pragma once

// A game context on the recording device inside a scratch working directory, and small skinned glTF
// characters written where the spawners look for their "assets/models/..." files.

#include "engine/core/AssetManager.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/state/RegisterGameplayComponents.h"
#include "game/world/TownThemes.h"
#include "tests/engine/asset/RigFixture.h"
#include "tests/game/render/ScratchAssetsDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vendrel::quoravel::test {

enum class RigKind {
    Animated,   // two joints, one clip rotating the child, with root motion
    Unanimated, // two joints, no clip
    Jointless,  // a mesh whose skin lists no joint, and a clip
};

// Writes a rig at `relative` under the current directory. An animated rig's clip is named `clipName`.
inline bool writeRig(const std::string& relative, RigKind kind = RigKind::Animated,
                     const std::string& clipName = "mixamo.com")
{
    vendrel::test::RigFixture rig;
    if (kind == RigKind::Jointless) {
        rig.gltf.root["skins"][0]["joints"] = vendrel::test::GltfTestWriter::Json::array();
    }
    if (kind != RigKind::Unanimated) {
        using Node = vendrel::test::RigFixture::Node;
        rig.addChannel(0, Node::kChild, "rotation", {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0, 0.38268343f, 0.9238795f}, "VEC4",
                       4, clipName);
        rig.addChannel(0, Node::kRoot, "translation", {0.0f, 1.0f}, {0, 0.9f, 0, 0, 1.1f, 0}, "VEC3", 3);
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(relative).parent_path(), error);
    return rig.gltf.writeGlb(relative);
}

class SpawnFixture : public ::testing::Test {
protected:
    SpawnFixture()
    {
        registerGameplayComponents(registry);
        resources.whiteTexture = GameRenderResources::createSolidTexture(&device, 255, 255, 255, 255);
        resources.flatNormalTexture = GameRenderResources::createSolidTexture(&device, 128, 128, 255, 255);
        resources.defaultRoughnessTexture = GameRenderResources::createSolidTexture(&device, 0, 255, 0, 255);
        context = resources.makeGameContext(registry, &device, &assets);
        config::g_activeTownTheme = config::kCoconutGroveTownTheme;
    }
    ~SpawnFixture() override { config::g_activeTownTheme = config::kCoconutGroveTownTheme; }

    vendrel::test::ScratchAssetsDirectory scratch; // first: the working directory outlives the rest
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    GameRenderResources resources;
    GameContext context;
    GameplayState state;
};

} // namespace vendrel::quoravel::test

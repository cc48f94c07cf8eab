#pragma once

// What the town spawner tests share: a scratch assets folder holding a one-triangle model for every kind
// of a catalog, a recording device with the fallback textures, and a registry with the batch components;
// and the checks every town's spawn goes through.

#include "engine/core/AssetManager.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "game/render/GameRenderResources.h"
#include "game/state/GameplayState.h"
#include "game/world/Collider.h"
#include "game/world/TownAssetSpec.h"
#include "tests/engine/core/GltfTestWriter.h"
#include "tests/game/render/ScratchAssetsDirectory.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <tuple>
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

// The capsules a table's placements add, one placement of kind k adding perKind[k].
template <typename Placement, size_t N>
size_t capsulesOfTable(const std::vector<Placement>& table, const size_t (&perKind)[N])
{
    size_t capsules = 0;
    for (const Placement& p : table) {
        capsules += perKind[static_cast<uint32_t>(p.kind)];
    }
    return capsules;
}

// The batches the kit makes from a table: one per kind and occupied 32 m cell, for the kinds keep holds.
template <typename Placement, typename Keep>
size_t batchCellsOf(const std::vector<Placement>& table, Keep keep)
{
    std::set<std::tuple<uint32_t, int, int>> cells;
    for (const Placement& p : table) {
        if (keep(p.kind)) {
            cells.insert({static_cast<uint32_t>(p.kind), static_cast<int>(std::floor(p.placement.x / 32.0f)),
                          static_cast<int>(std::floor(p.placement.z / 32.0f))});
        }
    }
    return cells.size();
}

// Town colliders stand on the ground and belong to no entity; those before `first` came from elsewhere.
inline void expectTownCollidersOnTheGround(const std::vector<quoravel::Collider>& colliders, size_t first,
                                           float groundY)
{
    for (size_t i = first; i < colliders.size(); ++i) {
        EXPECT_EQ(colliders[i].center.y, groundY) << i;
        EXPECT_EQ(colliders[i].owner, 0u) << i;
    }
}

// Two spawns of one town give the same batch count and the same colliders, byte for byte.
inline void expectSameTown(const quoravel::GameplayState& again, const quoravel::GameplayState& first)
{
    EXPECT_EQ(again.townEntities.size(), first.townEntities.size());
    ASSERT_EQ(again.colliders.size(), first.colliders.size());
    for (size_t i = 0; i < first.colliders.size(); ++i) {
        EXPECT_EQ(std::memcmp(&again.colliders[i], &first.colliders[i], sizeof(quoravel::Collider)), 0) << i;
    }
}

// What the first instance of a batch entity tells: its height and whether the batch casts shadows.
struct FirstInstance {
    float y = 0.0f;
    bool castsShadow = false;
};

class TownContentSpawnTest : public ::testing::Test {
protected:
    explicit TownContentSpawnTest(std::span<const quoravel::mekongtown::MekongTownAssetSpec> catalog)
        : catalog_(catalog)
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

    // The first instance of every batch entity the spawn created whose model is there (a kind whose model
    // was removed keeps batches that draw nothing up close); a batch without an instance is a failure.
    std::vector<FirstInstance> firstInstances()
    {
        std::vector<FirstInstance> out;
        for (uint32_t entity : state.townEntities) {
            const ecs::InstancedVegetationBatch& batch = registry.getComponent<ecs::InstancedVegetationBatch>(entity);
            if (!batch.lods[0].vertexBuffer) {
                continue;
            }
            const auto* buffer = dynamic_cast<const rhi::RecordingBuffer*>(batch.instanceBuffer.get());
            if (buffer == nullptr || buffer->contents.size() < sizeof(core::Mat4)) {
                ADD_FAILURE() << "batch without instances";
                continue;
            }
            core::Mat4 first;
            std::memcpy(&first, buffer->contents.data(), sizeof(core::Mat4));
            out.push_back({first.at(1, 3), batch.castsShadow});
        }
        return out;
    }

    // Heights of the first instance of every batch entity the spawn created whose model is there.
    std::vector<float> batchHeights()
    {
        std::vector<float> heights;
        for (const FirstInstance& first : firstInstances()) {
            heights.push_back(first.y);
        }
        return heights;
    }

    // Leaves only the models of the kinds for which keep(kind) holds.
    void removeModelsExcept(const std::function<bool(uint32_t)>& keep)
    {
        for (uint32_t kind = 0; kind < catalog_.size(); ++kind) {
            if (!keep(kind)) {
                std::filesystem::remove(scratch.root / catalog_[kind].modelPath);
            }
        }
    }

    std::span<const quoravel::mekongtown::MekongTownAssetSpec> catalog_;

    ScratchAssetsDirectory scratch;
    rhi::RecordingDevice device;
    core::AssetManager assets{&device};
    ecs::Registry registry;
    quoravel::GameRenderResources resources;
    quoravel::GameContext context;
    quoravel::GameplayState state;
};

// The fixture of one town, whose kinds are Kind.
template <typename Kind>
class TownKindSpawnTest : public TownContentSpawnTest {
protected:
    using TownContentSpawnTest::TownContentSpawnTest;

    // Leaves only the models of the kinds for which keep(kind) holds.
    void removeModelsExcept(const std::function<bool(Kind)>& keep)
    {
        TownContentSpawnTest::removeModelsExcept([&keep](uint32_t kind) { return keep(static_cast<Kind>(kind)); });
    }
};

} // namespace vendrel::test

// CPU cost of the per-frame overlay work through the recording device (no GPU):
// - the top-down map scene signature, computed every frame while a map region is set, over 3,000
//   mesh renderers (a tenth of them skinned characters, which the map leaves out) and 100 vegetation
//   batches; baseline: the same fold over every renderer without the map-membership tests;
// - the HUD passes with 64 UI layers in shuffled sort order, a sprite layer and a cursor; baseline:
//   the same binds and draws from a list sorted beforehand.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "tests/engine/renderer/ScratchShaderDirectory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vendrel;

namespace {

constexpr int kMeshes = 3000;
constexpr int kBatches = 100;
constexpr int kUiLayers = 64;

// One fixed scene on a RecordingDevice: world meshes, vegetation batches, UI layers, an instanced
// sprite renderer and a cursor. Members are built in declaration order, and the setup relies on
// that order.
struct Scene {
    // Stand-in shader modules the recording device accepts, in a scratch working directory.
    test::ScratchDirectory scratch;
    // The comma expression runs writeDefaultShaders during member initialisation, once scratch
    // exists and before the later members and the constructor body. The shader files are therefore
    // in place before the renderer is created and initialised.
    const bool shadersWritten = (scratch.writeDefaultShaders(), true);
    rhi::RecordingDevice device{1280, 720};
    ecs::Registry registry;
    std::unique_ptr<renderer::ForwardRenderer> renderer;

    // Wraps the recording device's raw buffer pointer in the shared ownership that the component
    // fields hold.
    std::shared_ptr<rhi::Buffer> buffer(uint64_t size, rhi::BufferUsage usage)
    {
        return std::shared_ptr<rhi::Buffer>(device.createBuffer(size, usage));
    }

    ecs::MeshRenderer drawable(uint32_t indexCount)
    {
        ecs::MeshRenderer mesh;
        // The index buffer holds indexCount four-byte indices; the vertex and uniform buffers have
        // fixed sizes.
        mesh.vertexBuffer = buffer(88 * 4, rhi::BufferUsage::Vertex);
        mesh.indexBuffer = buffer(indexCount * 4, rhi::BufferUsage::Index);
        mesh.uniformBuffer = buffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
        mesh.indexCount = indexCount;
        return mesh;
    }

    Scene()
    {
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::SkinnedMesh>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
        // The renderer is created and initialised after the component types are registered and
        // before any entity exists.
        renderer = std::make_unique<renderer::ForwardRenderer>(&device, "");
        renderer->init();

        for (int i = 0; i < kMeshes; ++i) {
            ecs::MeshRenderer mesh = drawable(36);
            // Every 100th mesh is water, 30 of 3000. Every mesh with i % 10 == 3 also gets a
            // SkinnedMesh, 300 in all.
            mesh.isWater = i % 100 == 0;
            const ecs::Entity entity = registry.createEntity();
            registry.addComponent(entity, ecs::Transform{});
            registry.addComponent(entity, std::move(mesh));
            if (i % 10 == 3) {
                registry.addComponent(entity, ecs::SkinnedMesh{});
            }
        }
        for (int i = 0; i < kBatches; ++i) {
            ecs::InstancedVegetationBatch batch;
            // Room for 200 instances of 64 bytes each.
            batch.instanceBuffer = buffer(64 * 200, rhi::BufferUsage::Vertex);
            batch.instanceCount = 200;
            batch.uniformBuffer = buffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
            registry.addComponent(registry.createEntity(), std::move(batch));
        }

        auto material = std::make_shared<rhi::Material>();
        for (int i = 0; i < kUiLayers; ++i) {
            ecs::MeshRenderer layer = drawable(6 * 200);
            layer.isUi = true;
            // Since 37 and 64 share no factor, (i * 37) % 64 produces each order from 0 to 63
            // exactly once, scrambled. For example, i = 1 gives 37, i = 2 gives 10 and i = 3 gives
            // 47.
            layer.uiSortOrder = (i * 37) % kUiLayers; // shuffled
            layer.material = material;
            registry.addComponent(registry.createEntity(), std::move(layer));
        }
        ecs::MeshRenderer sprites = drawable(6);
        sprites.isSpriteInstanced = true;
        // 500 sprite instances of 52 bytes each.
        sprites.spriteInstanceBuffer = buffer(52 * 500, rhi::BufferUsage::Vertex);
        sprites.spriteInstanceCount = 500;
        registry.addComponent(registry.createEntity(), std::move(sprites));
        ecs::MeshRenderer cursor = drawable(6);
        cursor.isCursor = true;
        cursor.material = material;
        registry.addComponent(registry.createEntity(), std::move(cursor));
    }

    // Emptying the calls and uploads lets each iteration start from nothing, so a count read
    // afterward covers that iteration alone.
    void resetJournal()
    {
        device.journal->calls.clear();
        device.journal->uploads.clear();
    }
};

// A function-local static is built on first use and then shared by every benchmark in this file
// for the rest of the process. Any state a benchmark leaves in the renderer or registry carries
// into the next one.
Scene& scene()
{
    static Scene instance;
    return instance;
}

void BM_TopDownMapSceneSignature(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.renderer->topDownMapSceneSignature(s.registry));
    }
}
BENCHMARK(BM_TopDownMapSceneSignature)->Unit(benchmark::kMicrosecond);

// Baseline: the fold over every renderer and batch, with no membership test at all.
void BM_BaselineBareSignatureFold(benchmark::State& state)
{
    Scene& s = scene();
    constexpr uint64_t kPrime = 0x100000001b3ull;
    for (auto _ : state) {
        // The hash folds by xor, then multiply by kPrime, from a fixed start value. It covers
        // every MeshRenderer (UI layers, sprites and cursor included) and every vegetation batch,
        // skipping none.
        uint64_t h = 0x14650fb0739d0383ull;
        for (const ecs::MeshRenderer& r : s.registry.storeOf<ecs::MeshRenderer>()->components) {
            h = (h ^ r.indexCount) * kPrime;
            h = (h ^ r.instanceTransforms.size()) * kPrime;
        }
        for (const ecs::InstancedVegetationBatch& b : s.registry.storeOf<ecs::InstancedVegetationBatch>()->components) {
            h = (h ^ b.instanceCount) * kPrime;
        }
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_BaselineBareSignatureFold)->Unit(benchmark::kMicrosecond);

void BM_RecordHudPasses(benchmark::State& state)
{
    Scene& s = scene();
    // One full frame is rendered before timing, so the HUD passes record against a renderer that
    // has already drawn a frame.
    s.renderer->render(s.registry, s.device.acquireNextSwapchainTexture(), 1280, 720, 1.0f, 0.5f, 0.0f, 0.0f);
    size_t calls = 0;
    for (auto _ : state) {
        s.resetJournal();
        rhi::CommandBuffer* commands = s.device.createCommandBuffer();
        s.renderer->renderHudPasses(commands, s.registry);
        // calls keeps the count from the last iteration, which is reported as recordedCalls for
        // comparison with the baseline.
        calls = s.device.journal->calls.size();
        delete commands;
    }
    state.counters["recordedCalls"] = static_cast<double>(calls);
}
BENCHMARK(BM_RecordHudPasses)->Unit(benchmark::kMicrosecond);

// Baseline: the same binds and draws from layers sorted beforehand.
void BM_BaselineSortedHudRecording(benchmark::State& state)
{
    Scene& s = scene();
    s.renderer->render(s.registry, s.device.acquireNextSwapchainTexture(), 1280, 720, 1.0f, 0.5f, 0.0f, 0.0f);
    std::vector<const ecs::MeshRenderer*> layers;
    const ecs::MeshRenderer* sprites = nullptr;
    const ecs::MeshRenderer* cursor = nullptr;
    // Renderers are split by flag into UI layers, the sprite renderer and the cursor; world meshes
    // set none of these flags and are skipped.
    for (const ecs::MeshRenderer& r : s.registry.storeOf<ecs::MeshRenderer>()->components) {
        if (r.isUi) {
            layers.push_back(&r);
        } else if (r.isSpriteInstanced) {
            sprites = &r;
        } else if (r.isCursor) {
            cursor = &r;
        }
    }
    // The 64 orders are all distinct, so the stable sort gives one fixed order. The cursor is
    // appended afterward so drawLayer can draw it as the final entry.
    std::stable_sort(layers.begin(), layers.end(),
                     [](const auto* a, const auto* b) { return a->uiSortOrder < b->uiSortOrder; });
    layers.push_back(cursor);
    renderer::ForwardRendererGpuResources& gpu = s.renderer->gpu;
    // Every layer rebinds everything, pipeline included, with the shadow map at texture slot 1 and
    // the layer's uniform block at slot 0.
    auto drawLayer = [&](rhi::CommandBuffer* c, const ecs::MeshRenderer& r) {
        c->bindPipeline(gpu.uiPipeline.get());
        c->bindTexture(1, gpu.shadowMap.get());
        c->bindUniformBuffer(0, r.uniformBuffer.get(), 0, sizeof(renderer::UniformData));
        c->bindVertexBuffer(r.vertexBuffer.get(), 0, 0);
        c->bindIndexBuffer(r.indexBuffer.get(), 0);
        c->bindMaterial(r.material.get());
        c->drawIndexed(r.indexCount, 1, 0, 0, 0);
    };
    size_t calls = 0;
    for (auto _ : state) {
        s.resetJournal();
        rhi::CommandBuffer* c = s.device.createCommandBuffer();
        // The i + 1 bound stops before the cursor. The recording order is the 64 sorted layers,
        // then the sprite draw with its instance buffer at vertex slot 1, then the cursor.
        for (size_t i = 0; i + 1 < layers.size(); ++i) {
            drawLayer(c, *layers[i]);
        }
        c->bindPipeline(gpu.spriteInstancedPipeline.get());
        c->bindVertexBuffer(sprites->vertexBuffer.get(), 0, 0);
        c->bindVertexBuffer(sprites->spriteInstanceBuffer.get(), 0, 1);
        c->bindIndexBuffer(sprites->indexBuffer.get(), 0);
        c->drawIndexed(sprites->indexCount, sprites->spriteInstanceCount, 0, 0, 0);
        drawLayer(c, *layers.back());
        calls = s.device.journal->calls.size();
        delete c;
    }
    state.counters["recordedCalls"] = static_cast<double>(calls);
}
BENCHMARK(BM_BaselineSortedHudRecording)->Unit(benchmark::kMicrosecond);

} // namespace

// CPU cost of recording one frame of a busy scene through the recording device (no GPU): 2,000 mesh
// renderers (all in view and in the shadow box, so every one is culled-tested and drawn twice) and
// 20,000 vegetation instances in 100 batches of 200 with three levels of detail.
//
// Baseline: the same binds and draws issued straight into a command buffer from a prepared list,
// without the registry walk, the culling, the pipeline choice or the uniform uploads. The ratio is
// what the renderer adds on top of the recording itself.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/recording/RecordingDevice.h"
#include "tests/engine/renderer/ScratchShaderDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vendrel;

namespace {

constexpr int kMeshes = 2000;
constexpr int kBatches = 100;
constexpr uint32_t kInstancesPerBatch = 200;
constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;

struct Scene {
    // Stand-in shader modules the recording device accepts, in a scratch working directory.
    test::ScratchDirectory scratch;
    // writeDefaultShaders runs during member initialisation, after scratch is built and before
    // device, registry and the renderer made in the constructor body.
    const bool shadersWritten = (scratch.writeDefaultShaders(), true);
    rhi::RecordingDevice device{kWidth, kHeight};
    ecs::Registry registry;
    std::unique_ptr<renderer::ForwardRenderer> renderer;

    std::shared_ptr<rhi::Buffer> buffer(uint64_t size, rhi::BufferUsage usage)
    {
        return std::shared_ptr<rhi::Buffer>(device.createBuffer(size, usage));
    }

    Scene()
    {
        registry.registerComponent<ecs::Transform>();
        registry.registerComponent<ecs::MeshRenderer>();
        registry.registerComponent<ecs::InstancedVegetationBatch>();
        // Camera and Light are both registered, although only a camera entity is added.
        registry.registerComponent<ecs::Camera>();
        registry.registerComponent<ecs::Light>();
        renderer = std::make_unique<renderer::ForwardRenderer>(&device, "");
        renderer->init();

        const ecs::Entity camera = registry.createEntity();
        registry.addComponent(camera, ecs::Camera{});
        registry.addComponent(camera, ecs::Transform{{0, 2, 0}, {0, 0, 0}, {1, 1, 1}}); // looking along +X

        auto material = std::make_shared<rhi::Material>();
        // Meshes stand on a 50 x 40 grid. x = 10 + i % 50 runs from 10 to 59, and z = (i / 50 -
        // 20) * 0.2 runs from -4 to 3.8; for example, i = 1234 gives x 44, z 0.8. The i % 10 == 9
        // rule makes 200 of the 2000 transparent.
        for (int i = 0; i < kMeshes; ++i) {
            ecs::MeshRenderer mesh;
            mesh.vertexBuffer = buffer(88 * 24, rhi::BufferUsage::Vertex);
            mesh.indexBuffer = buffer(36 * 4, rhi::BufferUsage::Index);
            mesh.uniformBuffer = buffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
            mesh.indexCount = 36;
            mesh.material = material;
            mesh.boundingRadius = 1.0f;
            mesh.blendMode = i % 10 == 9 ? 1 : 0; // a tenth are transparent
            const float x = 10.0f + static_cast<float>(i % 50);
            const float z = (static_cast<float>(i / 50) - 20.0f) * 0.2f;
            const ecs::Entity entity = registry.createEntity();
            registry.addComponent(entity, ecs::Transform{{x, 0, z}, {}, {1, 1, 1}});
            registry.addComponent(entity, std::move(mesh));
        }

        // Ten uniform buffers serve all 100 batches. Batch i takes sharedBlocks[i % 10], so ten
        // batches write into each buffer.
        std::shared_ptr<rhi::Buffer> sharedBlocks[10];
        for (auto& block : sharedBlocks) {
            block = buffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform);
        }
        for (int i = 0; i < kBatches; ++i) {
            ecs::InstancedVegetationBatch batch;
            // Three levels of detail switch at 20 and 40. Every level gets the same-sized mesh and
            // the shared material, so the levels differ only in which buffers are bound.
            batch.lodCount = 3;
            batch.lodDistances[0] = 20.0f;
            batch.lodDistances[1] = 40.0f;
            for (ecs::VegetationLodMesh& lod : batch.lods) {
                lod.vertexBuffer = buffer(88 * 64, rhi::BufferUsage::Vertex);
                lod.indexBuffer = buffer(96 * 4, rhi::BufferUsage::Index);
                lod.indexCount = 96;
                lod.material = material;
            }
            batch.instanceBuffer = buffer(64 * kInstancesPerBatch, rhi::BufferUsage::Vertex);
            batch.instanceCount = kInstancesPerBatch;
            batch.uniformBuffer = sharedBlocks[i % 10];
            // Batch centres sit on a 10 x 10 grid: x = 10 + (i % 10) * 5 runs from 10 to 55, and z
            // = i / 10 - 5 runs from -5 to 4. For example, i = 37 gives x 45, z -2.
            batch.boundsCenter = {10.0f + static_cast<float>(i % 10) * 5.0f, 0, (static_cast<float>(i / 10) - 5.0f)};
            batch.boundsRadius = 3.0f;
            batch.maxDrawDistance = 120.0f;
            registry.addComponent(registry.createEntity(), std::move(batch));
        }
    }

    void resetJournal()
    {
        // Clearing both lists at the start of each iteration makes the call count read afterward
        // cover a single recording.
        device.journal->calls.clear();
        device.journal->uploads.clear();
    }
};

Scene& scene()
{
    static Scene instance;
    return instance;
}

void BM_RecordFrame(benchmark::State& state)
{
    Scene& s = scene();
    rhi::Texture* swapchain = s.device.acquireNextSwapchainTexture();
    // The untimed first render sets up the frame targets. The timed renders then repeat the same
    // frame, and each iteration's journal is cleared so only one frame's calls are counted.
    s.renderer->render(s.registry, swapchain, kWidth, kHeight, 1.0f, 0.5f, 0.0f, 0.0f); // targets
    size_t calls = 0;
    for (auto _ : state) {
        s.resetJournal();
        s.renderer->render(s.registry, swapchain, kWidth, kHeight, 1.0f, 0.5f, 0.0f, 0.0f);
        calls = s.device.journal->calls.size();
    }
    state.counters["recordedCalls"] = static_cast<double>(calls);
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMillisecond);

// The shadow, sky, opaque, vegetation and transparent passes alone, on one command buffer.
void BM_RecordScenePasses(benchmark::State& state)
{
    Scene& s = scene();
    rhi::Texture* swapchain = s.device.acquireNextSwapchainTexture();
    s.renderer->render(s.registry, swapchain, kWidth, kHeight, 1.0f, 0.5f, 0.0f, 0.0f);
    // The camera and the shadow view are resolved once, with the light-space matrix computed from
    // {2, 20, 5} and the camera frustum. The loop then times only the five pass recordings.
    const renderer::FrameCamera camera = s.renderer->resolveCamera(s.registry, kWidth, kHeight);
    const renderer::ShadowCasterView view{camera.frustum,
                                          s.renderer->computeLightSpaceMatrix({2, 20, 5}, camera.frustum)};
    size_t calls = 0;
    for (auto _ : state) {
        s.resetJournal();
        // Each iteration records into a fresh command buffer, which is deleted, not submitted,
        // once its calls are counted.
        rhi::CommandBuffer* commands = s.device.createCommandBuffer();
        s.renderer->renderShadowPass(commands, s.registry, view);
        s.renderer->renderSkyPass(commands, s.registry);
        s.renderer->renderOpaquePass(commands, s.registry, camera.frustum);
        s.renderer->renderVegetationPass(commands, s.registry, camera.frustum);
        s.renderer->renderTransparentPass(commands, s.registry, camera.frustum);
        calls = s.device.journal->calls.size();
        delete commands;
    }
    state.counters["recordedCalls"] = static_cast<double>(calls);
}
BENCHMARK(BM_RecordScenePasses)->Unit(benchmark::kMillisecond);

// Baseline: the binds and draws of the scene passes from a prepared flat list.
void BM_BaselineBareRecording(benchmark::State& state)
{
    Scene& s = scene();
    // A flat draw record of raw pointers, taken from the components once before timing. The timed
    // loop then touches no registry and no shared_ptr.
    struct Draw {
        rhi::Buffer* uniform;
        rhi::Buffer* vertices;
        rhi::Buffer* indices;
        rhi::Buffer* instances; // vegetation only
        rhi::Material* material;
        uint32_t indexCount;
        uint32_t instanceCount;
    };
    std::vector<Draw> meshes;
    std::vector<Draw> vegetation;
    for (const ecs::MeshRenderer& m : s.registry.storeOf<ecs::MeshRenderer>()->components) {
        meshes.push_back({m.uniformBuffer.get(), m.vertexBuffer.get(), m.indexBuffer.get(), nullptr,
                          m.material.get(), m.indexCount, 1});
    }
    for (const ecs::InstancedVegetationBatch& b : s.registry.storeOf<ecs::InstancedVegetationBatch>()->components) {
        // Vegetation takes level 0 only, so the baseline does no level selection.
        vegetation.push_back({b.uniformBuffer.get(), b.lods[0].vertexBuffer.get(), b.lods[0].indexBuffer.get(),
                              b.instanceBuffer.get(), b.lods[0].material.get(), b.lods[0].indexCount,
                              b.instanceCount});
    }
    renderer::ForwardRendererGpuResources& gpu = s.renderer->gpu;
    size_t calls = 0;
    for (auto _ : state) {
        s.resetJournal();
        rhi::CommandBuffer* c = s.device.createCommandBuffer();
        // The shadow section draws both lists into the shadow map with one pipeline bind per list.
        // Vegetation binds its instance buffer at vertex slot 2.
        c->beginRenderPass(nullptr, gpu.shadowMap.get(), nullptr, 0, 0, 0, 1);
        c->bindPipeline(gpu.shadowPipeline.get());
        for (const Draw& d : meshes) {
            c->bindUniformBuffer(0, d.uniform, 0, sizeof(renderer::UniformData));
            c->bindVertexBuffer(d.vertices, 0, 0);
            c->bindIndexBuffer(d.indices, 0);
            c->drawIndexed(d.indexCount, 1, 0, 0, 0);
        }
        c->bindPipeline(gpu.vegetationShadowPipeline.get());
        for (const Draw& d : vegetation) {
            c->bindUniformBuffer(0, d.uniform, 0, sizeof(renderer::UniformData));
            c->bindVertexBuffer(d.vertices, 0, 0);
            c->bindVertexBuffer(d.instances, 0, 2);
            c->bindIndexBuffer(d.indices, 0);
            c->drawIndexed(d.indexCount, d.instanceCount, 0, 0, 0);
        }
        c->endRenderPass();
        // The main section rebinds the pipeline, shadow map, uniform block and cluster light
        // buffers for every mesh. Transparent meshes also go through mainPipeline, and no sky draw
        // is recorded.
        for (const Draw& d : meshes) {
            c->bindPipeline(gpu.mainPipeline.get());
            c->bindTexture(1, gpu.shadowMap.get());
            c->bindUniformBuffer(0, d.uniform, 0, sizeof(renderer::UniformData));
            s.renderer->bindClusterLightBuffers(c);
            c->bindVertexBuffer(d.vertices, 0, 0);
            c->bindIndexBuffer(d.indices, 0);
            c->bindMaterial(d.material);
            c->drawIndexed(d.indexCount, 1, 0, 0, 0);
        }
        // The vegetation pipeline is bound once, but the shadow map, uniforms, cluster light
        // buffers and material are rebound for every batch.
        c->bindPipeline(gpu.vegetationPipeline.get());
        for (const Draw& d : vegetation) {
            c->bindTexture(1, gpu.shadowMap.get());
            c->bindUniformBuffer(0, d.uniform, 0, sizeof(renderer::UniformData));
            s.renderer->bindClusterLightBuffers(c);
            c->bindVertexBuffer(d.vertices, 0, 0);
            c->bindVertexBuffer(d.instances, 0, 2);
            c->bindIndexBuffer(d.indices, 0);
            c->bindMaterial(d.material);
            c->drawIndexed(d.indexCount, d.instanceCount, 0, 0, 0);
        }
        calls = s.device.journal->calls.size();
        delete c;
    }
    state.counters["recordedCalls"] = static_cast<double>(calls);
}
BENCHMARK(BM_BaselineBareRecording)->Unit(benchmark::kMillisecond);

} // namespace

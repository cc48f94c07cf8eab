// CPU light culling at 1920 x 1080 (32640 clusters, 64 lights) against testing every light against
// every cluster, and the per-entity uniform update for 5,000 entities.

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ClusterBoundsBuilder.h"
#include "engine/renderer/CpuClusterLightCuller.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/recording/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace vendrel;
using renderer::ClusterAABB;
using renderer::ClusterLightList;
using renderer::ClusterParams;
using renderer::LightData;

// Cluster setup for a 1920 x 1080 target with 60 x 34 = 2040 screen tiles. 1920 / 60 = 32 pixels
// across, and if tiles are square, 34 rows of 32 pixels (1088) is the fewest that covers 1080.
// Every other ClusterParams field keeps its default, including the view matrix the brute-force
// baseline uses.
ClusterParams fullHdParams()
{
    ClusterParams params;
    params.screenWidth = 1920.0f;
    params.screenHeight = 1080.0f;
    params.tilesX = 60;
    params.tilesY = 34;
    // 22.5 degrees times pi / 180 is the half-angle in radians. That makes a 45-degree vertical
    // field of view, with tanHalfFovY about 0.414.
    params.tanHalfFovY = std::tan(22.5f * 0.017453292f);
    params.aspect = 1920.0f / 1080.0f;
    return params;
}

// 64 lights of a town square seen from head height: most in front within 60 m, some behind.
std::vector<LightData> townLights()
{
    // A fixed seed gives every run, and both culling benchmarks, the identical light set, so their
    // timings compare the same work.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> lateral(-30.0f, 30.0f);
    std::uniform_real_distribution<float> height(0.5f, 6.0f);
    std::uniform_real_distribution<float> depth(-60.0f, 10.0f);
    std::uniform_real_distribution<float> range(2.0f, 10.0f);
    // The vector is sized by kMaxPointLights, and the loop overwrites every slot. Subtracting 1.7
    // from the height draw places lights between -1.2 and 4.3 on y. The third and fourth fields
    // are the same for every light.
    std::vector<LightData> lights(renderer::kMaxPointLights);
    for (LightData& light : lights) {
        light = {{lateral(random), height(random) - 1.7f, depth(random)}, range(random), {1, 0.8f, 0.6f}, 2.0f};
    }
    return lights;
}

// Cluster bounds are rebuilt once before the loop, so each iteration times only cullLights over
// the whole light array. Passing its result to DoNotOptimize keeps the call from being discarded.
void BM_CpuClusterLightCuller(benchmark::State& state)
{
    const ClusterParams params = fullHdParams();
    const std::vector<LightData> lights = townLights();
    renderer::CpuClusterLightCuller culler;
    culler.rebuildClusterBounds(params);
    for (auto _ : state) {
        benchmark::DoNotOptimize(culler.cullLights(params, lights.data(), static_cast<uint32_t>(lights.size())));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_CpuClusterLightCuller)->Unit(benchmark::kMicrosecond);

// Baseline: each cluster tests each light's sphere against its box.
void BM_BruteForceClusterLightCulling(benchmark::State& state)
{
    const ClusterParams params = fullHdParams();
    const std::vector<LightData> lights = townLights();
    std::vector<ClusterAABB> bounds;
    // The view-space boxes are built once, outside the timed loop. The loop therefore measures
    // only the light transforms and the sphere-box tests.
    renderer::buildViewSpaceClusterBounds(params, renderer::kClusterTileSize, bounds);
    std::vector<ClusterLightList> grid(bounds.size());
    std::vector<core::Vec3> viewPositions(lights.size());
    for (auto _ : state) {
        for (size_t i = 0; i < lights.size(); ++i) {
            // Lights are moved into view space on every iteration, because the cluster boxes are
            // expressed in view space.
            viewPositions[i] = params.view.transformPoint(lights[i].position);
        }
        for (size_t c = 0; c < bounds.size(); ++c) {
            const ClusterAABB& box = bounds[c];
            ClusterLightList& list = grid[c];
            list.count = 0;
            // A list stops taking lights once it holds kMaxLightsPerCluster indices, and any later
            // lights are dropped for that cluster. The count is reset first because grid is reused
            // across iterations.
            for (uint32_t i = 0; i < lights.size() && list.count < renderer::kMaxLightsPerCluster; ++i) {
                const core::Vec3& v = viewPositions[i];
                // Clamping a coordinate into [min, max] gives the box point nearest the light on
                // that axis. For example, v.x = 5 against x in [0, 2] clamps to 2, so dx = 3. A
                // light inside the box gives 0 on every axis.
                const float dx = v.x - std::min(std::max(v.x, box.minPoint.x), box.maxPoint.x);
                const float dy = v.y - std::min(std::max(v.y, box.minPoint.y), box.maxPoint.y);
                const float dz = v.z - std::min(std::max(v.z, box.minPoint.z), box.maxPoint.z);
                // The sphere touches the box when this squared distance is at most range squared,
                // so no square root is needed. A light at distance 3 with range 4 passes, since 9
                // <= 16.
                if (dx * dx + dy * dy + dz * dz <= lights[i].range * lights[i].range) {
                    list.lightIndices[list.count++] = i;
                }
            }
        }
        benchmark::DoNotOptimize(grid.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_BruteForceClusterLightCulling)->Unit(benchmark::kMicrosecond);

// A device whose uploads copy into one staging area, as a mapped-memory write would; no journal.
class DiscardingDevice final : public rhi::Device {
public:
    // The ready callback is invoked immediately, since there is no setup to wait for.
    void init(void*, uint32_t, uint32_t, std::function<void()> ready) override
    {
        if (ready) {
            ready();
        }
    }
    void resize(uint32_t, uint32_t) override {}
    // Command buffers, pipelines, textures and swapchain images are never made here; these methods
    // return null.
    rhi::CommandBuffer* createCommandBuffer() override { return nullptr; }
    rhi::Pipeline* createPipeline(const rhi::PipelineDesc&) override { return nullptr; }
    rhi::ComputePipeline* createComputePipeline(const rhi::ComputePipelineDesc&) override { return nullptr; }
    rhi::Buffer* createBuffer(uint64_t size, rhi::BufferUsage usage) override
    {
        // Buffer objects come from the embedded RecordingDevice, so components hold real handles,
        // while uploads are handled by this class instead.
        return recording.createBuffer(size, usage);
    }
    void updateBuffer(rhi::Buffer*, const void* data, uint64_t size, uint64_t offset) override
    {
        // Data is copied only when the whole range fits in the single staging block of
        // sizeof(UniformData) bytes, so every buffer writes over the same memory. bytes grows by
        // size even when nothing is copied, so it totals the upload volume requested.
        if (offset + size <= staging.size()) {
            std::memcpy(staging.data() + offset, data, size);
        }
        bytes += size;
    }
    rhi::Texture* createTexture(uint32_t, uint32_t, rhi::Format, rhi::TextureUsage, uint32_t) override
    {
        return nullptr;
    }
    void updateTexture(rhi::Texture*, const void*, uint32_t, uint32_t) override {}
    void destroyTexture(rhi::Texture*) override {}
    rhi::Texture* acquireNextSwapchainTexture() override { return nullptr; }
    // Submitted command buffers are owned here and freed immediately.
    void submitAndPresent(rhi::CommandBuffer* commands) override { delete commands; }
    void submit(rhi::CommandBuffer* commands) override { delete commands; }
    bool supportsComputeShaders() const override { return true; }

    rhi::RecordingDevice recording; // makes the buffer objects
    std::vector<uint8_t> staging = std::vector<uint8_t>(sizeof(renderer::UniformData));
    uint64_t bytes = 0;
};

// Creates 5000 entities on a 100 x 50 grid, with x = i % 100 and z = i / 100, each rotated 0.01 *
// i about y. For example, i = 250 lands at x 50, z 2, with rotation 2.5. Each gets a MeshRenderer
// with its own uniform buffer and a draw distance of 80. SkinnedMesh is registered but never
// added.
void fillScene(ecs::Registry& registry, rhi::Device& device)
{
    registry.registerComponent<ecs::Transform>();
    registry.registerComponent<ecs::MeshRenderer>();
    registry.registerComponent<ecs::SkinnedMesh>();
    for (int i = 0; i < 5000; ++i) {
        const ecs::Entity entity = registry.createEntity();
        registry.addComponent(entity, ecs::Transform{{static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)},
                                                     {0.0f, 0.01f * static_cast<float>(i), 0.0f},
                                                     {1.0f, 1.0f, 1.0f}});
        ecs::MeshRenderer mesh;
        mesh.uniformBuffer.reset(device.createBuffer(sizeof(renderer::UniformData), rhi::BufferUsage::Uniform));
        mesh.maxDrawDistance = 80.0f;
        registry.addComponent(entity, std::move(mesh));
    }
}

// The camera is resolved once, and the frame lights and light-space matrix are
// default-constructed. Each iteration therefore times only updateEntityUniforms across the 5000
// renderers.
void BM_UpdateEntityUniforms5000(benchmark::State& state)
{
    DiscardingDevice device;
    renderer::ForwardRenderer forward(&device, "");
    ecs::Registry registry;
    fillScene(registry, device);
    const renderer::FrameCamera camera = forward.resolveCamera(registry, 1920, 1080);
    const renderer::FrameLights lights;
    const core::Mat4 lightSpace;
    for (auto _ : state) {
        forward.updateEntityUniforms(registry, camera, lightSpace, lights, 1.0f, 0.5f, 0.0f, 0.0f);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    // bytesPerEntity divides every byte the device was asked to upload, across all iterations, by
    // the number of entity updates. The result is the average upload per entity, to compare with
    // the whole-block baseline.
    state.counters["bytesPerEntity"] = static_cast<double>(device.bytes) / static_cast<double>(state.iterations() * 5000);
}
BENCHMARK(BM_UpdateEntityUniforms5000)->Unit(benchmark::kMicrosecond);

// Baseline: the same per-entity fields, but every entity uploads its whole 62496-byte block.
void BM_WholeBlockUploadPerEntity5000(benchmark::State& state)
{
    DiscardingDevice device;
    ecs::Registry registry;
    fillScene(registry, device);
    // The block lives on the heap and is reused for every entity; only the fields set in the loop
    // change between uploads.
    auto block = std::make_unique<renderer::UniformData>();
    // The loop walks the dense MeshRenderer array directly. It finds each entity's Transform
    // through the entity stored at the same index.
    ecs::ComponentArray<ecs::MeshRenderer>& renderers = *registry.storeOf<ecs::MeshRenderer>();
    ecs::ComponentArray<ecs::Transform>& transforms = *registry.storeOf<ecs::Transform>();
    for (auto _ : state) {
        for (size_t i = 0; i < renderers.components.size(); ++i) {
            const ecs::MeshRenderer& mesh = renderers.components[i];
            block->models[0] = transforms.getData(renderers.entities[i]).getMatrix();
            // The fade starts 14 units before the draw distance, so with 80 it runs from 66 to 80.
            block->fadeStartDistance = mesh.maxDrawDistance - 14.0f;
            block->fadeEndDistance = mesh.maxDrawDistance;
            block->shaderFlag = mesh.shaderFlag;
            // Each upload is sizeof(UniformData) bytes at offset 0, so it always fits staging.
            // Since fillScene uploads nothing, bytesPerEntity comes out at exactly
            // sizeof(UniformData).
            device.updateBuffer(mesh.uniformBuffer.get(), block.get(), sizeof(renderer::UniformData), 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    state.counters["bytesPerEntity"] = static_cast<double>(device.bytes) / static_cast<double>(state.iterations() * 5000);
}
BENCHMARK(BM_WholeBlockUploadPerEntity5000)->Unit(benchmark::kMicrosecond);

} // namespace

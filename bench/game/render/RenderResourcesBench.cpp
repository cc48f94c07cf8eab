// Start-up work of the render resources, each against a plain baseline measured in the same run:
// - one procedural roughness map against the engine's tileable normal map of the same size and noise;
// - uploading a large mesh renderer (with its index check) against the bare buffer creation and copies.
#include "engine/core/MeshData.h"
#include "engine/core/TileableNormalMap.h"
#include "game/render/MeshRendererBuilding.h"
#include "game/render/ProceduralRoughnessMap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace vendrel;

// Both maps are 128 by 128 at four bytes a pixel, so 65536 bytes each.
constexpr int kMapSize = 128;

void BM_ProceduralRoughnessMap(benchmark::State& state)
{
    // Allocated once outside the loop, so each pass only refills it. The baseline gets a new
    // vector each pass, so its time includes that allocation.
    std::vector<uint8_t> pixels(size_t{kMapSize} * kMapSize * 4);
    for (auto _ : state) {
        // The 8, 3 and 2000 match the baseline's arguments, keeping size and noise the same for
        // both.
        quoravel::fillProceduralRoughnessMap(pixels, kMapSize, 8, 3, 2000, 0.6f, 0.85f);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_ProceduralRoughnessMap);

void BM_BaselineTileableNormalMap(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<uint8_t> pixels = core::generateTileableNormalMap(kMapSize, 8, 3, 4.0f, 2000);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_BaselineTileableNormalMap);

// A device whose buffers are plain CPU memory, as a host-visible mapping would be.
class MemoryBuffer final : public rhi::Buffer {
public:
    explicit MemoryBuffer(uint64_t size) : bytes(size) {}
    std::vector<uint8_t> bytes;
};

class MemoryDevice final : public rhi::Device {
public:
    // Calls ready at once, as there is no surface to wait for.
    void init(void*, uint32_t, uint32_t, std::function<void()> ready) override { ready(); }
    void resize(uint32_t, uint32_t) override {}
    // Command buffers, pipelines and textures come back null; only buffer creation and updates are
    // modelled.
    rhi::CommandBuffer* createCommandBuffer() override { return nullptr; }
    rhi::Pipeline* createPipeline(const rhi::PipelineDesc&) override { return nullptr; }
    rhi::ComputePipeline* createComputePipeline(const rhi::ComputePipelineDesc&) override { return nullptr; }
    // Sizes below 4 are raised to 4, so a zero-size request still gets a buffer.
    rhi::Buffer* createBuffer(uint64_t size, rhi::BufferUsage) override { return new MemoryBuffer(size < 4 ? 4 : size); }
    void updateBuffer(rhi::Buffer* buffer, const void* data, uint64_t size, uint64_t offset) override
    {
        auto* memory = static_cast<MemoryBuffer*>(buffer);
        // A null buffer or an offset past the end copies nothing, and the copy is cut at the
        // buffer's end. For example, 10 bytes written at offset 2 into a 4-byte buffer copy only
        // 2.
        if (memory && offset < memory->bytes.size()) {
            std::memcpy(memory->bytes.data() + offset, data, std::min<uint64_t>(size, memory->bytes.size() - offset));
        }
    }
    rhi::Texture* createTexture(uint32_t, uint32_t, rhi::Format, rhi::TextureUsage, uint32_t) override
    {
        return nullptr;
    }
    void updateTexture(rhi::Texture*, const void*, uint32_t, uint32_t) override {}
    void destroyTexture(rhi::Texture*) override {}
    rhi::Texture* acquireNextSwapchainTexture() override { return nullptr; }
    void submitAndPresent(rhi::CommandBuffer*) override {}
    void submit(rhi::CommandBuffer*) override {}
};

// A 256 x 256 grid: 65536 vertices, 390150 indices (a large town model).
core::MeshData gridMesh()
{
    // 256 by 256 vertices gives 65536. Each of the 255 by 255 cells adds 6 indices, so 65025 * 6 =
    // 390150.
    constexpr uint32_t side = 256;
    core::MeshData mesh;
    for (uint32_t z = 0; z < side; ++z) {
        for (uint32_t x = 0; x < side; ++x) {
            core::Vertex v;
            v.position = {static_cast<float>(x), 0.0f, static_cast<float>(z)};
            mesh.vertices.push_back(v);
        }
    }
    // Stopping one short of the side keeps i + side + 1 in range. The last cell has i = 254 * 256
    // + 254 = 65278, which reaches 65535, the last vertex.
    for (uint32_t z = 0; z + 1 < side; ++z) {
        for (uint32_t x = 0; x + 1 < side; ++x) {
            const uint32_t i = z * side + x;
            // Two triangles per cell; for i = 0 they are 0, 256, 1 and 1, 256, 257.
            for (uint32_t index : {i, i + side, i + 1, i + 1, i + side, i + side + 1}) {
                mesh.indices.push_back(index);
            }
        }
    }
    return mesh;
}

void BM_UploadMeshRenderer(benchmark::State& state)
{
    MemoryDevice device;
    const core::MeshData mesh = gridMesh();
    for (auto _ : state) {
        // The builder also checks the indices, which the baseline leaves out.
        ecs::MeshRenderer renderer = quoravel::detail::uploadMeshRenderer(&device, mesh);
        benchmark::DoNotOptimize(renderer.vertexBuffer.get());
    }
}
BENCHMARK(BM_UploadMeshRenderer);

void BM_BaselineBareBufferUpload(benchmark::State& state)
{
    MemoryDevice device;
    const core::MeshData mesh = gridMesh();
    for (auto _ : state) {
        ecs::MeshRenderer renderer;
        // Byte counts for the copies: 65536 vertices times the vertex size, and 390150 indices of
        // 4 bytes each.
        const uint64_t vertexBytes = mesh.vertices.size * sizeof(core::Vertex);
        const uint64_t indexBytes = mesh.indices.size * sizeof(uint32_t);
        renderer.vertexBuffer.reset(device.createBuffer(vertexBytes, rhi::BufferUsage::Vertex));
        device.updateBuffer(renderer.vertexBuffer.get(), mesh.vertices.data, vertexBytes, 0);
        renderer.indexBuffer.reset(device.createBuffer(indexBytes, rhi::BufferUsage::Index));
        device.updateBuffer(renderer.indexBuffer.get(), mesh.indices.data, indexBytes, 0);
        // In the baseline the uniform buffer is only created, never written.
        renderer.uniformBuffer.reset(device.createBuffer(62496, rhi::BufferUsage::Uniform));
        renderer.indexCount = static_cast<uint32_t>(mesh.indices.size);
        benchmark::DoNotOptimize(renderer.vertexBuffer.get());
    }
}
BENCHMARK(BM_BaselineBareBufferUpload);

} // namespace

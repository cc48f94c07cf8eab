/*
 * Builds the four post-process pipelines from a table that pairs each shader name with the
 * GPU-resource member that owns the result, then uploads the fullscreen quad those passes draw.
 * All shader sources are loaded before any pipeline is created. Every pipeline gets the same fixed
 * state: depth test and depth write off, colour write on, one sample, blend mode 0.
 */
#include "engine/core/MeshData.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/rhi/Pipeline.h"

#include <cstring>

namespace vendrel::renderer {

namespace {

struct PostPipelineSpec {
    const char* shader;
    // Pointer to a ForwardRendererGpuResources member, so one loop can store each pipeline in a
    // different owner through gpu.*slot.
    std::unique_ptr<rhi::Pipeline> ForwardRendererGpuResources::*slot;
};

// The shader string is both the source name to load and the pipeline's debug name.
constexpr PostPipelineSpec kPostPipelines[] = {
    {"post_bright", &ForwardRendererGpuResources::bloomBrightPipeline},
    {"post_blur_h", &ForwardRendererGpuResources::bloomBlurHPipeline},
    {"post_blur_v", &ForwardRendererGpuResources::bloomBlurVPipeline},
    {"post_composite", &ForwardRendererGpuResources::compositePipeline},
};

} // namespace

void ForwardRenderer::createPostProcessPipelines()
{
    // Sized from the table, so a new entry needs no other change here.
    std::string sources[std::size(kPostPipelines)];
    for (size_t i = 0; i < std::size(kPostPipelines); ++i) {
        sources[i] = detail::loadForwardRendererShaderSource(kPostPipelines[i].shader, shaderDirectory);
    }
    for (size_t i = 0; i < std::size(kPostPipelines); ++i) {
        rhi::PipelineDesc desc;
        desc.spirv = sources[i];
        desc.name = kPostPipelines[i].shader;
        desc.fragmentStage = 1;
        desc.depthWrite = 0;
        desc.depthTest = 0;
        desc.colorWrite = 1;
        desc.sampleCount = 1;
        desc.blendMode = 0;
        // The slot takes ownership of what createPipeline returns; any pipeline already held there
        // is released by the assignment.
        gpu.*kPostPipelines[i].slot = std::unique_ptr<rhi::Pipeline>(device->createPipeline(desc));
    }

    // Corner (-1, -1) takes v = 1: the quad flips vertically against the target's rows.
    core::Vertex quad[4];
    // Rows are x, y, u, v: for example, corner (1, 1) samples u 1, v 0.
    const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        quad[i] = core::Vertex{};
        quad[i].position = {corners[i][0], corners[i][1], 0.0f};
        quad[i].uv = {corners[i][2], corners[i][3]};
    }
    static_assert(sizeof(quad) == kFullscreenQuadVertexBytes);
    // Two triangles, 0-1-2 and 0-2-3, sharing the diagonal from corner 0 to corner 2.
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};

    gpu.fullscreenQuadVertices.reset(device->createBuffer(kFullscreenQuadVertexBytes, rhi::BufferUsage::Vertex));
    gpu.fullscreenQuadIndices.reset(device->createBuffer(kFullscreenQuadIndexBytes, rhi::BufferUsage::Index));
    // Both uploads start at offset 0 and use the same byte constants that sized the buffers.
    device->updateBuffer(gpu.fullscreenQuadVertices.get(), quad, kFullscreenQuadVertexBytes, 0);
    device->updateBuffer(gpu.fullscreenQuadIndices.get(), indices, kFullscreenQuadIndexBytes, 0);
}

} // namespace vendrel::renderer

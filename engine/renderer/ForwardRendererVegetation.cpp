/*
 * Prepares and draws instanced vegetation batches. A per-frame uniform update writes each shared
 * buffer once from the block that the entity update filled. The main pass culls whole batches by
 * draw distance and frustum and picks a level of detail from the distance to the bounding-sphere
 * surface. Where a batch carries per-instance data, the pass also culls its instances and packs
 * the survivors into one growable frame buffer. Draws are then sorted nearest first and recorded.
 * The shadow pass draws every caster's full instance buffer, and frame statistics are logged at a
 * fixed interval.
 */
#include "engine/core/Logger.h"
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/SceneCulling.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vendrel::renderer {

namespace {

// Number of rendered frames between statistics log lines.
constexpr uint32_t kVegetationReportInterval = 300;
// Vertex binding slot for per-instance matrices; the level's mesh uses slot 0.
constexpr uint32_t kInstanceMatrixBinding = 2;
constexpr float kFadeLength = 14.0f;

} // namespace

namespace detail {

// Uses at most three levels and reads only the thresholds between them. Example: thresholds {20,
// 60}, eye 35 m from the centre, radius 10: surface distance 25 gives level 1. It returns -1 when
// the batch has no levels.
int32_t vegetationLodIndex(const ecs::InstancedVegetationBatch& batch, const core::Vec3& eye)
{
    if (batch.lodCount < 1) {
        return -1;
    }
    const int32_t count = std::min<int32_t>(batch.lodCount, 3);
    const float surfaceDistance = std::max(0.0f, (batch.boundsCenter - eye).length() - batch.boundsRadius);
    for (int32_t i = 0; i < count - 1; ++i) {
        if (batch.lodDistances[i] > surfaceDistance) {
            return i;
        }
    }
    return count - 1; // the last level has no upper distance
}

} // namespace detail

// Several batches of one asset kind share a uniform buffer: it is written once per frame, with the
// fade of the first of them in dense order.
void ForwardRenderer::updateVegetationUniforms(ecs::Registry& registry)
{
    // Returns early until updateEntityUniforms has created the scratch block, whose frame-wide
    // head is reused here unchanged.
    ecs::ComponentArray<ecs::InstancedVegetationBatch>* batches = registry.storeOf<ecs::InstancedVegetationBatch>();
    if (!batches || !uniformScratch) {
        return;
    }
    UniformData& block = *uniformScratch;
    std::vector<const rhi::Buffer*> written;
    for (const ecs::InstancedVegetationBatch& batch : batches->components) {
        const rhi::Buffer* buffer = batch.uniformBuffer.get();
        // Buffers already written this frame are found by a linear search through the list.
        if (!buffer || std::find(written.begin(), written.end(), buffer) != written.end()) {
            continue;
        }
        written.push_back(buffer);
        // These are cleared because the block still holds the last mesh entity's values.
        block.skinned = 0;
        block.shaderFlag = 0;
        const float distance = effectiveMaxDrawDistance(batch.maxDrawDistance);
        // Same fade band as for meshes: a distance of 30 fades from 16 to 30.
        block.fadeStartDistance = distance <= 0.0f ? 0.0f : std::max(0.0f, distance - kFadeLength);
        block.fadeEndDistance = distance <= 0.0f ? 0.0f : distance;
        // No model matrices: the instances come from the batch's instance buffer.
        UniformDataUploadRanges ranges;
        // Only the head before the model matrices and the tail from the skinned flag onward are
        // sent; the matrix slots between them are not uploaded.
        ranges.firstOffset = 0;
        ranges.firstSize = offsetof(UniformData, models);
        ranges.secondOffset = offsetof(UniformData, skinned);
        ranges.secondSize = sizeof(UniformData) - offsetof(UniformData, skinned);
        uploadUniformDataRanges(*device, batch.uniformBuffer.get(), block, ranges);
    }
}

// A fading batch keeps its back faces: where the dither drops a front fragment, the inside shows.
bool ForwardRenderer::culledVegetationLevel(const ecs::InstancedVegetationBatch& batch,
                                            const ecs::VegetationLodMesh& lod) const
{
    // True only when culling is switched on globally, the level asks for it, the batch has no fade
    // distance, and both closed pipelines exist.
    return backFaceCullingEnabled && lod.cullBackFaces && effectiveMaxDrawDistance(batch.maxDrawDistance) <= 0.0f &&
           fast.vegetationClosedPipeline && fast.vegetationSunlitClosedPipeline;
}

namespace {

// Whether the batch carries what culling its instances one by one needs.
bool cullsInstances(const ecs::InstancedVegetationBatch& batch)
{
    // Per-instance culling indexes both arrays by instance, so each must hold exactly one entry
    // per instance.
    return batch.instanceMatrices.size() == batch.instanceCount && batch.instanceSpheres.size() == batch.instanceCount;
}

} // namespace

void ForwardRenderer::renderVegetationPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                           const ViewFrustum& frustum)
{
    // Without the pipeline the counters are not reset and no log tick happens this frame.
    if (!gpu.vegetationPipeline) {
        return;
    }
    vegetationStats.batches = 0;
    vegetationStats.instances = 0;
    vegetationCulledInstances = 0;
    vegetationStats.drawCalls = 0;
    vegetationStats.triangles = 0;

    ecs::ComponentArray<ecs::InstancedVegetationBatch>* batches = registry.storeOf<ecs::InstancedVegetationBatch>();
    // With no batch store the loops below do nothing, but sorting, upload and logging still run.
    const size_t batchCount = batches ? batches->components.size() : 0;
    visibleVegetation.clear();
    for (size_t i = 0; i < batchCount; ++i) {
        const ecs::InstancedVegetationBatch& batch = batches->components[i];
        if (!batch.uniformBuffer || !batch.instanceBuffer || batch.instanceCount == 0) {
            continue;
        }
        const core::Vec3 d = batch.boundsCenter - frustum.origin;
        // This is negative when the eye is inside the sphere. Unlike the level choice, it is not
        // clamped, so the sort keeps that order.
        const float surfaceDistance = d.length() - batch.boundsRadius;
        // A non-positive maxDrawDistance means no distance limit for the whole batch.
        if (batch.maxDrawDistance > 0.0f && surfaceDistance > batch.maxDrawDistance) {
            continue;
        }
        if (!detail::sphereInFrustum(frustum, batch.boundsCenter, batch.boundsRadius)) {
            continue;
        }
        visibleVegetation.push_back({surfaceDistance, static_cast<uint32_t>(i)});
    }

    // A batch's sphere holds a whole cell: its instances are culled again one by one, and the visible
    // ones, nearest first, are gathered into the frame's instance buffer.
    vegetationDraws.clear();
    visibleInstanceMatrices.clear();
    for (const DrawDistance& visible : visibleVegetation) {
        const ecs::InstancedVegetationBatch& batch = batches->components[visible.index];
        const int32_t level = detail::vegetationLodIndex(batch, frustum.origin);
        if (level < 0) {
            continue;
        }
        const ecs::VegetationLodMesh& lod = batch.lods[level];
        if (!lod.vertexBuffer || !lod.indexBuffer) {
            continue;
        }
        // Counted as the whole batch drawn at this level, whatever its instances' own culling leaves out.
        vegetationStats.batches += 1;
        vegetationStats.instances += batch.instanceCount;
        vegetationStats.drawCalls += lod.subMeshes.empty() ? 1 : lod.subMeshes.size();
        // The product is taken in 64 bits, so many instances of a dense mesh do not wrap 32 bits.
        vegetationStats.triangles += uint64_t{lod.indexCount / 3} * batch.instanceCount;
        VegetationDraw draw;
        draw.distance = visible.distance;
        draw.batchIndex = visible.index;
        draw.level = level;
        draw.instanceCount = batch.instanceCount;
        if (vegetationInstanceCullingEnabled && cullsInstances(batch)) {
            // The resize gives the culler room for every instance. It fills the first count
            // entries, nearest first, and returns count.
            visibleInstances.resize(batch.instanceCount);
            const size_t count =
                cullVegetationInstances(visibleInstances, batch.instanceSpheres, frustum, batch.maxDrawDistance);
            vegetationCulledInstances += batch.instanceCount - count;
            if (count == 0) {
                // A batch with no surviving instance is dropped here, but it has already been
                // counted in the statistics.
                continue;
            }
            draw.compacted = true;
            draw.distance = visibleInstances[0].distance;
            // Offset, in matrices, of this batch's run inside the frame's packed instance list.
            draw.firstInstance = static_cast<uint32_t>(visibleInstanceMatrices.size());
            draw.instanceCount = static_cast<uint32_t>(count);
            for (size_t i = 0; i < count; ++i) {
                visibleInstanceMatrices.push_back(batch.instanceMatrices[visibleInstances[i].index]);
            }
        }
        vegetationDraws.push_back(draw);
    }
    // Batches nearest first, so the rasteriser's early depth test rejects what lies behind them before
    // it is shaded. A large cell's sphere says little about how near its instances are: a batch culled
    // one by one goes by its nearest drawn instance.
    std::sort(vegetationDraws.begin(), vegetationDraws.end(), [](const VegetationDraw& a, const VegetationDraw& b) {
        // Equal distances are ordered by batch index, so the draw order is the same from frame to
        // frame.
        return a.distance < b.distance || (a.distance == b.distance && a.batchIndex < b.batchIndex);
    });
    // Uploaded only after every batch has added its matrices; this returns null when none survived
    // or the buffer could not be made.
    rhi::Buffer* compactedInstances = uploadVisibleVegetationInstances();

    rhi::Pipeline* bound = nullptr;
    for (const VegetationDraw& draw : vegetationDraws) {
        const ecs::InstancedVegetationBatch& batch = batches->components[draw.batchIndex];
        const ecs::VegetationLodMesh& lod = batch.lods[draw.level];
        // Without the frame's buffer a culled batch falls back to all of its instances: same picture.
        const bool compacted = draw.compacted && compactedInstances != nullptr;
        const uint32_t instanceCount = compacted ? draw.instanceCount : batch.instanceCount;
        // This adds back the instances that were counted as culled, since all of them are now
        // drawn.
        if (draw.compacted && !compacted) {
            vegetationCulledInstances -= batch.instanceCount - draw.instanceCount;
        }
        // Bound again only where a batch needs another of them.
        rhi::Pipeline* pipeline = litSurfacePipeline(gpu.vegetationPipeline.get(), fast.vegetationSunlitPipeline.get(),
                                                     &batch.boundsCenter, batch.boundsRadius);
        // A level that culls back faces switches to a closed pipeline, keeping the sunlit or
        // light-loop variant already chosen.
        if (culledVegetationLevel(batch, lod)) {
            pipeline = pipeline == fast.vegetationSunlitPipeline.get() ? fast.vegetationSunlitClosedPipeline.get()
                                                                     : lightLoopPipeline(fast.vegetationClosedPipeline.get());
        }
        // The distance sort does not group draws by pipeline, so switches still happen between
        // neighbouring batches.
        if (pipeline != bound) {
            commandBuffer->bindPipeline(pipeline);
            bound = pipeline;
        }
        commandBuffer->bindTexture(1, gpu.shadowMap.get());
        commandBuffer->bindUniformBuffer(0, batch.uniformBuffer.get(), 0, sizeof(UniformData));
        bindClusterLightBuffers(commandBuffer);
        commandBuffer->bindVertexBuffer(lod.vertexBuffer.get(), 0, 0);
        if (compacted) {
            // The run is selected through the binding's byte offset, so the draw itself starts at
            // instance 0.
            commandBuffer->bindVertexBuffer(compactedInstances,
                                            static_cast<uint32_t>(draw.firstInstance * sizeof(core::Mat4)),
                                            kInstanceMatrixBinding);
        } else {
            commandBuffer->bindVertexBuffer(batch.instanceBuffer.get(), 0, kInstanceMatrixBinding);
        }
        commandBuffer->bindIndexBuffer(lod.indexBuffer.get(), 0);
        if (lod.subMeshes.empty()) {
            if (lod.material) {
                commandBuffer->bindMaterial(lod.material.get());
            }
            commandBuffer->drawIndexed(lod.indexCount, instanceCount, 0, 0, 0);
        } else {
            // Every sub-mesh draws the same instances. A sub-mesh without a material keeps
            // whichever material was bound last.
            for (const ecs::SubMeshDraw& subMesh : lod.subMeshes) {
                if (subMesh.material) {
                    commandBuffer->bindMaterial(subMesh.material.get());
                }
                commandBuffer->drawIndexed(subMesh.indexCount, instanceCount, subMesh.firstIndex, 0, 0);
            }
        }
    }
    logVegetationFrameStatsPeriodically();
}

// Packs this frame's surviving matrices into one shared vertex buffer. A null result makes the
// caller draw each batch from its own buffer.
rhi::Buffer* ForwardRenderer::uploadVisibleVegetationInstances()
{
    const uint64_t count = visibleInstanceMatrices.size();
    if (count == 0) {
        return nullptr;
    }
    if (count > fast.vegetationInstanceCapacity) {
        // A zero failed count means no creation has failed. Otherwise only requests smaller than
        // the failed one try again.
        if (vegetationInstanceBufferFailedCount != 0 && count >= vegetationInstanceBufferFailedCount) {
            return nullptr;
        }
        // Growth takes the largest of the need, double the capacity, and 1024: capacity 1024 with
        // 1500 matrices gives 2048.
        const uint64_t capacity = std::max<uint64_t>({count, fast.vegetationInstanceCapacity * 2, 1024});
        // The old buffer is released before the new one is made, so a failure leaves no buffer and
        // a capacity of zero.
        fast.vegetationInstanceBuffer.reset(device->createBuffer(capacity * sizeof(core::Mat4), rhi::BufferUsage::Vertex));
        fast.vegetationInstanceCapacity = fast.vegetationInstanceBuffer ? capacity : 0;
        if (!fast.vegetationInstanceBuffer) {
            // Silent: the batches are drawn whole from their own buffers, and the size is not asked for
            // again.
            vegetationInstanceBufferFailedCount = count;
            return nullptr;
        }
    }
    device->updateBuffer(fast.vegetationInstanceBuffer.get(), visibleInstanceMatrices.data(),
                         count * sizeof(core::Mat4), 0);
    return fast.vegetationInstanceBuffer.get();
}

// Draws every casting batch inside the light's box with its full instance buffer. There is no
// per-instance culling, and each level is drawn as one index range without materials.
void ForwardRenderer::renderVegetationShadowPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                                 const ShadowCasterView& view)
{
    ecs::ComponentArray<ecs::InstancedVegetationBatch>* batches = registry.storeOf<ecs::InstancedVegetationBatch>();
    if (!gpu.vegetationShadowPipeline || !batches) {
        return;
    }
    bool pipelineBound = false; // bound once, before the first caster
    for (const ecs::InstancedVegetationBatch& batch : batches->components) {
        if (!batch.castsShadow || !batch.uniformBuffer || !batch.instanceBuffer || batch.instanceCount == 0) {
            continue;
        }
        if (!detail::sphereInShadowBox(view.lightSpace, batch.boundsCenter, batch.boundsRadius, shadow)) {
            continue;
        }
        // The level is picked from the eye's position, not from the light, so the shadows match
        // the level drawn on screen.
        const int32_t level = detail::vegetationLodIndex(batch, view.frustum.origin);
        if (level < 0) {
            continue;
        }
        const ecs::VegetationLodMesh& lod = batch.lods[level];
        if (!lod.vertexBuffer || !lod.indexBuffer) {
            continue;
        }
        // Binding on the first caster means a frame without casters binds nothing.
        if (!pipelineBound) {
            commandBuffer->bindPipeline(gpu.vegetationShadowPipeline.get());
            pipelineBound = true;
        }
        commandBuffer->bindUniformBuffer(0, batch.uniformBuffer.get(), 0, sizeof(UniformData));
        commandBuffer->bindVertexBuffer(lod.vertexBuffer.get(), 0, 0);
        commandBuffer->bindVertexBuffer(batch.instanceBuffer.get(), 0, kInstanceMatrixBinding);
        commandBuffer->bindIndexBuffer(lod.indexBuffer.get(), 0);
        commandBuffer->drawIndexed(lod.indexCount, batch.instanceCount, 0, 0, 0);
    }
}

// The counter advances on each call. Each log line reports only the frame in which the interval is
// reached, not totals over the interval, and it is skipped if that frame drew no batch.
void ForwardRenderer::logVegetationFrameStatsPeriodically()
{
    vegetationStats.framesSinceReport += 1;
    if (vegetationStats.framesSinceReport < kVegetationReportInterval) {
        return;
    }
    vegetationStats.framesSinceReport = 0;
    if (vegetationStats.batches == 0) {
        return;
    }
    core::Logger::log(core::LogLevel::Info, "Vegetation frame stats: batches=" +
                                                std::to_string(vegetationStats.batches) +
                                                " instances=" + std::to_string(vegetationStats.instances) +
                                                " drawCalls=" + std::to_string(vegetationStats.drawCalls) +
                                                " triangles=" + std::to_string(vegetationStats.triangles));
}

} // namespace vendrel::renderer

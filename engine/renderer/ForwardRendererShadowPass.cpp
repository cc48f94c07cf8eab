/*
 * Draws the sun's shadow map each frame from an orthographic light-space box around a focus point,
 * culling casters against that box and keeping the depth of casters that did not move.
 * summarizeShadowCasters hashes everything the still casters' depth depends on into one signature
 * and counts the moving casters that may touch the box. renderShadowPass compares that signature
 * with last frame's and with the kept texture's, then decides whether to redraw everything, refill
 * the kept texture, or copy it into the map and draw only the moving casters on top. shadowCache
 * carries the per-renderer motion records, signatures and flags from frame to frame.
 */
#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/SceneCulling.h"
#include "engine/renderer/ViewMatrices.h"
#include "engine/rhi/DeviceExtensions.h"

#include <algorithm>
#include <cmath>

namespace vendrel::renderer {

namespace detail {

namespace {

// One clip unit spans this many texels, so one texel in clip space is 1 / this value.
constexpr float kShadowTexelsPerClipUnit = kShadowMapSize / 2.0f; // 2048 texels over the clip range of 2

// Moves a clip-space translation onto the nearest whole texel so shadow edges hold still while the
// focus slides with the camera.
float snapToTexel(float value)
{
    // For value 0.1001: s is 102.5024, which rounds to 103, so the result is 103 / 1024, about
    // 0.100586.
    const float s = value * kShadowTexelsPerClipUnit;
    return value + (std::round(s) - s) / kShadowTexelsPerClipUnit;
}

} // namespace

core::Mat4 computeShadowLightSpace(const core::Vec3& sunPosition, const ViewFrustum& cameraFrustum,
                                   const ShadowSettings& settings)
{
    const float h = settings.projection.orthoHalfExtent;
    const float r = settings.projection.depthHalfRangeAroundFocus;
    // The focus sits one half-extent ahead of the camera along its forward direction, or at the
    // world origin when following is off.
    const core::Vec3 focus =
        settings.focusFollowsCamera ? cameraFrustum.origin + cameraFrustum.forward * h : core::Vec3{};

    // These are the defaults for a sun position of near-zero length: light straight from +Y, with
    // +Z as up.
    core::Vec3 towardsSun{0.0f, 1.0f, 0.0f};
    core::Vec3 up{0.0f, 0.0f, 1.0f};
    // This guard keeps the normalisation below from dividing by a length near zero.
    if (sunPosition.length() >= 0.001f) {
        towardsSun = sunPosition * (1.0f / sunPosition.length());
        // Looking straight down, world up is parallel to the view: take +Z instead.
        up = std::fabs(towardsSun.y) > 0.999f ? core::Vec3{0.0f, 0.0f, 1.0f} : core::Vec3{0.0f, 1.0f, 0.0f};
    }
    // The eye sits r toward the sun from the focus, so the focus lands in the middle of the depth
    // range.
    const core::Vec3 eye = focus + towardsSun * r;

    const core::Mat4 view = lookAtRightHanded(eye, focus, up);

    core::Mat4 projection;
    // The scale of 1/h maps plus or minus h to plus or minus 1 in x and y.
    projection.at(0, 0) = 1.0f / h;
    projection.at(1, 1) = 1.0f / h;
    // Depth is -z_view / (2r): the eye maps to 0, the focus (at z_view = -r) maps to 0.5, and 2r
    // from the eye maps to 1.
    projection.at(2, 2) = -1.0f / (2.0f * r);
    projection.at(3, 3) = 1.0f;

    core::Mat4 lightSpace = projection * view;
    // Only the x and y translation are snapped; depth is left as computed.
    lightSpace.at(0, 3) = snapToTexel(lightSpace.at(0, 3));
    lightSpace.at(1, 3) = snapToTexel(lightSpace.at(1, 3));
    return lightSpace;
}

// Clip x and y scale by 1/h, so a world radius pads the unit square by radius / h. For example, h
// 50 and radius 5 give a side of 1.1. Depth spans 2r, so its pad is radius / 2r.
bool sphereInShadowBox(const core::Mat4& lightSpace, const core::Vec3& centre, float radius,
                       const ShadowSettings& settings)
{
    const float h = settings.projection.orthoHalfExtent;
    const float depthRange = 2.0f * settings.projection.depthHalfRangeAroundFocus;
    const core::Vec4 c = lightSpace * core::Vec4{centre.x, centre.y, centre.z, 1.0f};
    const float side = radius / h + 1.0f;
    const float depthPad = radius / depthRange;
    return std::fabs(c.x) <= side && std::fabs(c.y) <= side && c.z >= -depthPad && c.z <= 1.0f + depthPad;
}

} // namespace detail

namespace {

// A caster must have a uniform buffer, the castsShadow flag and blend mode 0, and must be none of
// the listed special kinds.
bool isMeshShadowCaster(const ecs::MeshRenderer& mesh)
{
    return mesh.uniformBuffer && mesh.castsShadow && mesh.blendMode == 0 && !mesh.unlit && !mesh.isWater &&
           !mesh.isSky && !mesh.isRain && !mesh.isText && !mesh.isUi && !mesh.isCursor;
}

// Whether a caster's sphere may touch the shadow box: its instances' bounds when it has some, else its
// Transform's. Instances without bounds and renderers without a Transform always may.
bool meshCasterMayTouchShadowBox(const ecs::MeshRenderer& mesh, const ecs::Transform* transform,
                                 const ShadowCasterView& view, const ShadowSettings& settings)
{
    // Instanced renderers are tested only by their combined instance bounds; a radius of 0 or less
    // counts as having no bounds.
    if (!mesh.instanceTransforms.empty()) {
        return mesh.instanceBoundsRadius <= 0.0f ||
               detail::sphereInShadowBox(view.lightSpace, mesh.instanceBoundsCenter, mesh.instanceBoundsRadius,
                                         settings);
    }
    if (!transform) {
        return true;
    }
    // The bounding radius is enlarged by the Transform's scale before the box test.
    const float radius = detail::scaledBoundingRadius(mesh.boundingRadius, transform->scale);
    return detail::sphereInShadowBox(view.lightSpace, transform->position, radius, settings);
}

const ecs::Transform* transformOf(ecs::ComponentArray<ecs::Transform>* transforms, ecs::Entity entity)
{
    // Returns null when there is no Transform store or the entity has no Transform.
    return transforms && transforms->hasData(entity) ? &transforms->getData(entity) : nullptr;
}

} // namespace

// Runs every frame, so with casting off (or no casters) the map holds only the cleared depth. While the
// still casters' signature stays what the kept depth was drawn with, that depth is copied into the map
// (or left there) and only the moving casters are drawn; a signature that changed since the last frame
// is likely to change again (the camera walks, the focus follows), so such a frame draws everything
// straight into the map rather than keep depth that would not last; so does a frame without still casters.
void ForwardRenderer::renderShadowPass(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                       const ShadowCasterView& view)
{
    // An empty pass still clears the map, so no stale caster depth stays. The map then no longer
    // holds the kept depth.
    if (!shadow.castingEnabled) {
        commandBuffer->beginRenderPass(nullptr, gpu.shadowMap.get(), nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
        commandBuffer->endRenderPass();
        shadowCache.mapHoldsKeptOnly = false;
        return;
    }
    const ShadowCasterSummary casters = summarizeShadowCasters(registry, view);
    // Settled means this frame's still signature equals last frame's.
    const bool settled = shadowCache.previousValid && shadowCache.previousSignature == casters.stillSignature;
    shadowCache.previousSignature = casters.stillSignature;
    // The previous signature is updated on every casting frame, whatever happens below.
    shadowCache.previousValid = true;

    // The kept texture is current only if it was drawn with exactly this signature.
    const bool keptCurrent = shadowCache.keptValid && shadowCache.keptSignature == casters.stillSignature;
    if (!keptCurrent) {
        // The kept texture is created lazily, and only on a settled frame with still casters on a
        // device that still keeps depth.
        if (settled && casters.still > 0 && shadowCache.deviceKeepsDepth && !fast.keptShadowCasters) {
            fast.keptShadowCasters.reset(device->createTexture(kShadowMapSize, kShadowMapSize, rhi::Format::Depth32F,
                                                              rhi::TextureUsage::DepthTarget |
                                                                  rhi::TextureUsage::Sampled,
                                                              1));
        }
        // Any of these conditions, including a failed texture creation, means drawing every caster
        // straight into the map.
        if (!settled || casters.still == 0 || !shadowCache.deviceKeepsDepth || !fast.keptShadowCasters) {
            renderShadowCastersInto(commandBuffer, gpu.shadowMap.get(), registry, view, ShadowCasterSet::All);
            shadowCache.mapHoldsKeptOnly = false;
            return;
        }
        // The kept texture receives the still casters plus all vegetation; control then falls
        // through to copy it into the map.
        renderShadowCastersInto(commandBuffer, fast.keptShadowCasters.get(), registry, view, ShadowCasterSet::Still);
        shadowCache.keptSignature = casters.stillSignature;
        shadowCache.keptValid = true;
        // The map does not hold the new kept depth yet, so the skip check below cannot return
        // early.
        shadowCache.mapHoldsKeptOnly = false;
    }
    // With no moving casters in the box and the map still holding only kept depth, nothing needs
    // recording.
    if (casters.movingInBox == 0 && shadowCache.mapHoldsKeptOnly) {
        return; // the map already holds exactly the kept depth
    }
    // The kept depth is copied first; a keep-contents pass is opened only when moving casters must
    // be drawn on top. If either step fails, the fallback path runs.
    if (!rhi::copyDepthTexture(commandBuffer, fast.keptShadowCasters.get(), gpu.shadowMap.get()) ||
        (casters.movingInBox > 0 && !rhi::beginDepthRenderPassKeepingContents(commandBuffer, gpu.shadowMap.get()))) {
        // The device cannot keep depth: from now on every frame draws everything.
        renderShadowCastersInto(commandBuffer, gpu.shadowMap.get(), registry, view, ShadowCasterSet::All);
        // Clearing deviceKeepsDepth stops the lazy creation and the copy path on later frames.
        shadowCache.deviceKeepsDepth = false;
        shadowCache.keptValid = false;
        shadowCache.mapHoldsKeptOnly = false;
        return;
    }
    // With no moving casters, the map now holds only kept depth, so the next frame can skip the
    // copy.
    shadowCache.mapHoldsKeptOnly = casters.movingInBox == 0;
    if (casters.movingInBox == 0) {
        return;
    }
    renderMeshShadowCasterSet(commandBuffer, registry, view, ShadowCasterSet::Moving);
    // This closes the pass opened by beginDepthRenderPassKeepingContents.
    commandBuffer->endRenderPass();
}

void ForwardRenderer::renderShadowCastersInto(rhi::CommandBuffer* commandBuffer, rhi::Texture* target,
                                              ecs::Registry& registry, const ShadowCasterView& view,
                                              ShadowCasterSet set)
{
    // Each call clears the target first, so the target ends up holding only this set's depth.
    commandBuffer->beginRenderPass(nullptr, target, nullptr, 0.0f, 0.0f, 0.0f, 1.0f);
    if (set == ShadowCasterSet::All) {
        renderMeshShadowCasters(commandBuffer, registry, view);
    } else {
        renderMeshShadowCasterSet(commandBuffer, registry, view, set);
    }
    renderVegetationShadowPass(commandBuffer, registry, view); // vegetation never moves
    commandBuffer->endRenderPass();
}

// The hash starts with every shared input to shadow depth: the light-space matrix, both shadow
// pipelines and the projection extents. Any change there invalidates the kept depth.
ShadowCasterSummary ForwardRenderer::summarizeShadowCasters(ecs::Registry& registry, const ShadowCasterView& view)
{
    SignatureHash still;
    still.add(view.lightSpace);
    still.add(gpu.shadowPipeline.get());
    still.add(gpu.vegetationShadowPipeline.get());
    still.add(shadow.projection.orthoHalfExtent);
    still.add(shadow.projection.depthHalfRangeAroundFocus);
    ShadowCasterSummary summary;

    if (ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>()) {
        ecs::ComponentArray<ecs::Transform>* transforms = registry.storeOf<ecs::Transform>();
        ecs::ComponentArray<ecs::SkinnedMesh>* skins = registry.storeOf<ecs::SkinnedMesh>();
        const size_t count = renderers->components.size();
        // The motion records only grow and are indexed by position in the MeshRenderer array.
        if (shadowCache.motion.size() < count) {
            shadowCache.motion.resize(count);
        }
        for (size_t i = 0; i < count; ++i) {
            const ecs::MeshRenderer& mesh = renderers->components[i];
            const ecs::Entity entity = renderers->entities[i];
            ShadowCasterMotion& motion = shadowCache.motion[i];
            if (!isMeshShadowCaster(mesh)) {
                // Non-casters get a fresh record, so a renderer that becomes a caster starts with
                // no motion history.
                motion = ShadowCasterMotion{};
                continue;
            }
            const ecs::Transform* transform = transformOf(transforms, entity);
            const bool skinned = skins && skins->hasData(entity);
            // Moving casters only add to the count, and only when they may touch the box. Still
            // casters feed their entity and placement into the hash even when they lie outside the
            // box.
            if (updateShadowCasterMotion(motion, entity, meshShadowCasterPlacement(mesh, transform), skinned)) {
                summary.movingInBox += meshCasterMayTouchShadowBox(mesh, transform, view, shadow) ? 1 : 0;
            } else {
                still.add(uint64_t{entity});
                still.add(motion.placement);
                ++summary.still;
            }
        }
    }

    // Vegetation batches always count as still. The LOD chosen from the camera origin enters the
    // hash, so a LOD switch redraws the kept depth.
    if (ecs::ComponentArray<ecs::InstancedVegetationBatch>* batches =
            registry.storeOf<ecs::InstancedVegetationBatch>()) {
        for (size_t i = 0; i < batches->components.size(); ++i) {
            const ecs::InstancedVegetationBatch& batch = batches->components[i];
            if (!batch.castsShadow) {
                continue;
            }
            const int32_t level = detail::vegetationLodIndex(batch, view.frustum.origin);
            ++summary.still;
            still.add(uint64_t{batches->entities[i]});
            still.add(batch.uniformBuffer.get());
            still.add(batch.instanceBuffer.get());
            still.add(uint64_t{batch.instanceCount});
            still.add(batch.boundsCenter);
            still.add(batch.boundsRadius);
            // Going through int64 keeps a negative level distinct after the cast to uint64.
            still.add(static_cast<uint64_t>(static_cast<int64_t>(level)));
            // Lods are indexed only for a level of 0 or more.
            if (level >= 0) {
                const ecs::VegetationLodMesh& lod = batch.lods[level];
                still.add(lod.vertexBuffer.get());
                still.add(lod.indexBuffer.get());
                still.add(uint64_t{lod.indexCount});
            }
        }
    }
    summary.stillSignature = still.value;
    return summary;
}

void ForwardRenderer::renderMeshShadowCasters(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                              const ShadowCasterView& view)
{
    renderMeshShadowCasterSet(commandBuffer, registry, view, ShadowCasterSet::All);
}

void ForwardRenderer::renderMeshShadowCasterSet(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry,
                                                const ShadowCasterView& view, ShadowCasterSet set)
{
    // Without the shadow pipeline, nothing is recorded for any set.
    if (!gpu.shadowPipeline) {
        return;
    }
    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    if (!renderers) {
        return;
    }
    ecs::ComponentArray<ecs::Transform>* transforms = registry.storeOf<ecs::Transform>();
    bool pipelineBound = false; // bound once, before the first caster: no casters, nothing recorded
    for (size_t i = 0; i < renderers->components.size(); ++i) {
        const ecs::MeshRenderer& mesh = renderers->components[i];
        if (!isMeshShadowCaster(mesh)) {
            continue;
        }
        if (set != ShadowCasterSet::All) {
            // Renderers past the end of the motion records count as moving.
            const bool moving = i >= shadowCache.motion.size() || shadowCache.motion[i].moving;
            if (moving != (set == ShadowCasterSet::Moving)) {
                continue;
            }
        }
        const ecs::Entity entity = renderers->entities[i];
        // Every set, All included, is culled against the light box.
        if (!meshCasterMayTouchShadowBox(mesh, transformOf(transforms, entity), view, shadow)) {
            continue;
        }
        const uint32_t instances = detail::meshInstanceCount(mesh);
        if (!pipelineBound) {
            commandBuffer->bindPipeline(gpu.shadowPipeline.get());
            pipelineBound = true;
        }
        // Each caster binds its own uniform buffer at slot 0 with the full UniformData size.
        commandBuffer->bindUniformBuffer(0, mesh.uniformBuffer.get(), 0, sizeof(UniformData));
        // Depth only: the whole index range of the mesh and of every layer, no materials.
        if (mesh.vertexBuffer && mesh.indexBuffer) {
            commandBuffer->bindVertexBuffer(mesh.vertexBuffer.get(), 0, 0);
            commandBuffer->bindIndexBuffer(mesh.indexBuffer.get(), 0);
            // The base mesh is drawn with the instance count from meshInstanceCount.
            commandBuffer->drawIndexed(mesh.indexCount, instances, 0, 0, 0);
        }
        // Each layer reuses the caster's uniform buffer and instance count.
        for (const ecs::MeshLayer& layer : mesh.layers) {
            if (!layer.vertexBuffer || !layer.indexBuffer) {
                continue;
            }
            commandBuffer->bindVertexBuffer(layer.vertexBuffer.get(), 0, 0);
            commandBuffer->bindIndexBuffer(layer.indexBuffer.get(), 0);
            commandBuffer->drawIndexed(layer.indexCount, instances, 0, 0, 0);
        }
    }
}

} // namespace vendrel::renderer

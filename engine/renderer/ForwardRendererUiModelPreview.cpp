#include "engine/renderer/ForwardRenderer.h"
#include "engine/renderer/ViewMatrices.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace vendrel::renderer {

// A live model inside a UI panel: every shown entity is moved to a stage 1000 m below the world,
// the subject turned to a fixed heading, its gear kept at its offset from the subject. One per-entity
// block per entry, drawn by the UI pass at the request's place in the UI stack.

namespace {

constexpr float kTan15Degrees = 0.2679492f; // the framed height fills a 30 degree field of view
constexpr float kPreviewDepthScale = 0.02f; // the preview only uses depths 0 to 0.02, in front of the scene
constexpr float kPreviewSunIntensity = 3.0f;

constexpr UniformDataUploadRanges kUnskinnedRanges{0, offsetof(UniformData, models) + sizeof(core::Mat4),
                                                   offsetof(UniformData, skinned),
                                                   sizeof(UniformData) - offsetof(UniformData, skinned)};
constexpr UniformDataUploadRanges kSkinnedRanges{0, offsetof(UniformData, models) + sizeof(core::Mat4),
                                                 offsetof(UniformData, joints),
                                                 sizeof(UniformData) - offsetof(UniformData, joints)};

float upper3x3Determinant(const core::Mat4& m)
{
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// Inverse of an affine matrix whose upper 3 x 3 part has determinant `det` (not near zero).
core::Mat4 affineInverse(const core::Mat4& m, float det)
{
    const float inv = 1.0f / det;
    core::Mat4 out;
    out.at(0, 0) = (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) * inv;
    out.at(0, 1) = (m.at(0, 2) * m.at(2, 1) - m.at(0, 1) * m.at(2, 2)) * inv;
    out.at(0, 2) = (m.at(0, 1) * m.at(1, 2) - m.at(0, 2) * m.at(1, 1)) * inv;
    out.at(1, 0) = (m.at(1, 2) * m.at(2, 0) - m.at(1, 0) * m.at(2, 2)) * inv;
    out.at(1, 1) = (m.at(0, 0) * m.at(2, 2) - m.at(0, 2) * m.at(2, 0)) * inv;
    out.at(1, 2) = (m.at(0, 2) * m.at(1, 0) - m.at(0, 0) * m.at(1, 2)) * inv;
    out.at(2, 0) = (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0)) * inv;
    out.at(2, 1) = (m.at(0, 1) * m.at(2, 0) - m.at(0, 0) * m.at(2, 1)) * inv;
    out.at(2, 2) = (m.at(0, 0) * m.at(1, 1) - m.at(0, 1) * m.at(1, 0)) * inv;
    const core::Vec3 t{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    for (int r = 0; r < 3; ++r) {
        out.at(r, 3) = -(out.at(r, 0) * t.x + out.at(r, 1) * t.y + out.at(r, 2) * t.z);
    }
    return out;
}

// The standard 30 degree projection narrowed into the rectangle and shifted to its centre, with its
// depth squeezed into 0 to 0.02. The shifts sit in the column multiplied by view depth, so after the
// division they move the image by (2 cx - 1, 1 - 2 cy) in normalised device coordinates.
core::Mat4 previewProjection(const float rect[4], uint32_t width, uint32_t height)
{
    const float aspect = (static_cast<float>(width) * rect[2]) / (static_cast<float>(height) * rect[3]);
    core::Mat4 p;
    for (float& value : p.m) {
        value = 0.0f;
    }
    p.at(0, 0) = rect[2] / (aspect * kTan15Degrees);
    p.at(1, 1) = rect[3] / kTan15Degrees;
    p.at(0, 2) = -(2.0f * rect[0] - 1.0f);
    p.at(1, 2) = -(1.0f - 2.0f * rect[1]);
    p.at(2, 2) = -1.002004f * kPreviewDepthScale;
    p.at(3, 2) = -1.0f;
    p.at(2, 3) = -0.1002004f * kPreviewDepthScale;
    return p;
}

} // namespace

rhi::Buffer* ForwardRenderer::uiModelPreviewUniformBufferAt(uint64_t index)
{
    while (uiModelPreviewUniformBuffers.size() <= index) {
        uiModelPreviewUniformBuffers.emplace_back(device->createBuffer(sizeof(UniformData), rhi::BufferUsage::Uniform));
    }
    return uiModelPreviewUniformBuffers[index].get();
}

void ForwardRenderer::updateUiModelPreviewUniforms(ecs::Registry& registry, uint32_t width, uint32_t height)
{
    uiModelPreviewDrawList.clear();
    const UiModelPreviewRequest& request = uiModelPreviewRequest;
    if (!request.enabled || !uniformScratch || width == 0 || height == 0 || !(request.viewportRect[2] > 0.0f) ||
        !(request.viewportRect[3] > 0.0f)) {
        return;
    }
    const ecs::Entity subject = request.subjectEntity;
    if (!registry.hasComponent<ecs::MeshRenderer>(subject) || !registry.hasComponent<ecs::Transform>(subject)) {
        return;
    }
    const ecs::Transform& subjectTransform = registry.getComponent<ecs::Transform>(subject);
    const core::Mat4 subjectWorld = subjectTransform.getMatrix();
    const float det = upper3x3Determinant(subjectWorld);
    if (!(std::fabs(det) >= 1e-12f)) {
        return; // degenerate (or NaN) subject matrix: nothing to place the gear against
    }
    const core::Mat4 inverseSubjectWorld = affineInverse(subjectWorld, det);
    const core::Mat4 base = core::Mat4::translate(kUiModelPreviewStageOrigin) *
                            core::Mat4::rotateY(request.yawRadians) * core::Mat4::scale(subjectTransform.scale);

    const core::Vec3 target = kUiModelPreviewStageOrigin + core::Vec3{0.0f, request.lookAtHeightOffset, 0.0f};
    const core::Vec3 eye = target + core::Vec3{0.0f, 0.0f, 0.5f * request.framedHeight / kTan15Degrees};
    const core::Mat4 view = lookAtRightHanded(eye, target, {0.0f, 1.0f, 0.0f});

    UniformData& block = *uniformScratch;
    block.viewProjection = previewProjection(request.viewportRect, width, height) * view;
    block.cameraPosition = eye;
    block.sunDirection = kUiModelPreviewDirectionTowardKeyLight.normalize();
    block.sunColor = kUiModelPreviewKeyLightColor * 1.5f;
    block.sunIntensity = kPreviewSunIntensity;
    block.fadeStartDistance = 0.0f;
    block.fadeEndDistance = 0.0f;
    block.shaderFlag = 0;
    block.shadowCompare.w = 0.0f;  // no shadows on the stage
    block.playerFocus.w = 0.0f;    // no player-focus radius

    auto uploadEntry = [&](ecs::Entity entity, const core::Mat4& model) {
        block.models[0] = model;
        const bool skinned = registry.hasComponent<ecs::SkinnedMesh>(entity);
        if (skinned) {
            const std::vector<core::Mat4>& palette = registry.getComponent<ecs::SkinnedMesh>(entity).palette;
            const size_t count = std::min<size_t>(palette.size(), kMaxJointMatrices);
            std::copy_n(palette.begin(), count, block.joints);
        }
        block.skinned = skinned ? 1 : 0;
        const uint64_t index = uiModelPreviewDrawList.size();
        uploadUniformDataRanges(*device, uiModelPreviewUniformBufferAt(index), block,
                                skinned ? kSkinnedRanges : kUnskinnedRanges);
        uiModelPreviewDrawList.push_back({entity, index});
    };

    uploadEntry(subject, base);
    for (const ecs::Entity extra : request.extraEntities) {
        if (extra == 0 || !registry.hasComponent<ecs::MeshRenderer>(extra)) {
            continue;
        }
        const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(extra);
        core::Mat4 world; // held gear keeps its hand-attached matrix as its first instance
        if (!renderer.instanceTransforms.empty()) {
            world = renderer.instanceTransforms.front();
        } else if (registry.hasComponent<ecs::Transform>(extra)) {
            world = registry.getComponent<ecs::Transform>(extra).getMatrix();
        }
        uploadEntry(extra, base * inverseSubjectWorld * world);
    }
}

void ForwardRenderer::renderUiModelPreview(rhi::CommandBuffer* commandBuffer, ecs::Registry& registry)
{
    // Opaque entries first, then blended ones, each sweep in list order.
    for (const bool blendedSweep : {false, true}) {
        for (const UiModelPreviewDrawEntry& entry : uiModelPreviewDrawList) {
            if (!registry.hasComponent<ecs::MeshRenderer>(entry.entity) ||
                entry.bufferIndex >= uiModelPreviewUniformBuffers.size()) {
                continue;
            }
            const ecs::MeshRenderer& renderer = registry.getComponent<ecs::MeshRenderer>(entry.entity);
            if ((renderer.blendMode != 0) != blendedSweep) {
                continue;
            }
            rhi::Pipeline* pipeline = blendedSweep ? transparentPipelineFor(renderer) : gpu.mainPipeline.get();
            if (!pipeline) {
                continue;
            }
            commandBuffer->bindPipeline(pipeline);
            commandBuffer->bindTexture(1, gpu.shadowMap.get());
            commandBuffer->bindUniformBuffer(0, uiModelPreviewUniformBuffers[entry.bufferIndex].get(), 0,
                                             sizeof(UniformData));
            if (usesClusterLighting(pipeline)) {
                bindClusterLightBuffers(commandBuffer);
            }
            drawMeshRenderer(commandBuffer, renderer, 1);
        }
    }
}

} // namespace vendrel::renderer

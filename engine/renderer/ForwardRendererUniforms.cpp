/*
 * Fills one reusable CPU-side UniformData block and uploads it into each mesh renderer's own
 * uniform buffer. The frame-wide fields (camera, sun, colour grade, water, shadow tuning, player
 * focus) are written once per call. Then, for each renderer, the model matrices, fade band, shader
 * flag and joint palette are overwritten in the same block, and only two byte ranges of it are
 * uploaded. The vegetation uniform update returns early until this function has created the block,
 * and it reuses the frame-wide fields set here, so it must run after this function.
 */
#include "engine/renderer/ForwardRenderer.h"

#include <algorithm>
#include <cstddef>

namespace vendrel::renderer {

namespace {

// These offsets split the block into a head that ends after the model matrices in use and a tail
// that runs from the joints or from the skinned flag to the end of the struct.
constexpr uint64_t kModelsOffset = offsetof(UniformData, models);
constexpr uint64_t kJointsOffset = offsetof(UniformData, joints);
constexpr uint64_t kEntityTailOffset = offsetof(UniformData, skinned);
// One shadow-map texel as a fraction of the map's width; for a map of N texels this is 1/N.
constexpr float kShadowTexel = 1.0f / static_cast<float>(kShadowMapSize);
// Same width as the vegetation fade band, so meshes and vegetation fade over equal distances.
constexpr float kFadeBand = 14.0f; // metres over which a limited draw distance fades out

// Below this the sun transform gives no usable direction; the shadow pass falls back to straight up.
constexpr float kMinSunVectorLength = 0.001f;

// Normalises the sun transform's position as a direction from the origin; the default (2, 20, 5)
// has length about 20.71 and gives about (0.097, 0.966, 0.241).
core::Vec3 sunDirectionOf(const core::Vec3& sunPosition)
{
    const float length = sunPosition.length();
    // Written as a negated >= so that a NaN length, which fails every comparison, also takes the
    // fallback.
    if (!(length >= kMinSunVectorLength)) {
        return {0.0f, 1.0f, 0.0f};
    }
    return sunPosition * (1.0f / length);
}

} // namespace

// Each range is copied from and written to the same offset, so the buffer's layout mirrors
// UniformData byte for byte.
void uploadUniformDataRanges(rhi::Device& device, rhi::Buffer* buffer, const UniformData& data,
                             const UniformDataUploadRanges& ranges)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&data);
    device.updateBuffer(buffer, bytes + ranges.firstOffset, ranges.firstSize, ranges.firstOffset);
    device.updateBuffer(buffer, bytes + ranges.secondOffset, ranges.secondSize, ranges.secondOffset);
}

void ForwardRenderer::updateEntityUniforms(ecs::Registry& registry, const FrameCamera& camera,
                                           const core::Mat4& lightSpace, const FrameLights& lights,
                                           float elapsedSeconds, float timeOfDay, float weatherIntensity,
                                           float rain)
{
    // The block is created on first use and kept for later frames, so every field not rewritten
    // below keeps its previous value.
    if (!uniformScratch) {
        uniformScratch = std::make_unique<UniformData>(); // zeros with identity matrices everywhere
    }
    UniformData& block = *uniformScratch;

    // Frame-wide head.
    block.viewProjection = camera.projection * camera.view;
    block.lightSpace = lightSpace;
    block.cameraPosition = camera.position;
    // The colour grade's extraConfig feeds the ambient terms: w gives the base and z gives the
    // shadow floor.
    const ColorGradeParams grade = activeColorGradeParams();
    block.ambientFactorBase = grade.extraConfig.w;
    block.ambientShadowFloor = grade.extraConfig.z;
    block.sunDirection = sunDirectionOf(lights.sunTransform.position);
    block.sunColor = lights.sunLight.color * 1.5f;
    block.sunIntensity = lights.sunLight.intensity * 3.0f;
    // Packed as x = elapsed seconds, y = time of day, z = weather intensity, w = rain.
    block.timeAndWeather = {elapsedSeconds, timeOfDay, weatherIntensity, rain};

    // Frame-wide tail.
    block.themeShading = themeShadingFlag ? 1.0f : 0.0f;
    // The shader reads these seven vectors by position, so the order here fixes their meaning.
    const core::Vec4 waterVectors[7] = {water.wave1, water.wave2,     water.wave3,       water.chop1,
                                        water.chop2, water.deepColor, water.shallowColor};
    std::copy_n(waterVectors, 7, block.water);
    block.ambient = {shadow.ambientBaseLevel, shadow.ambientSunIntensityCoupling, shadow.ambientOcclusionFloor,
                     shadow.directLightOcclusionStrength};
    block.shadowCompare = {shadow.depthCompareBias, static_cast<float>(shadow.debugViewMode), kShadowTexel,
                           shadow.castingEnabled ? 1.0f : 0.0f};
    // World width of one shadow texel: the ortho box spans twice its half extent. A half extent of
    // 50 on a 2048-texel map gives 100 / 2048, about 0.049 m.
    const float texelMetres = 2.0f * shadow.projection.orthoHalfExtent * kShadowTexel;
    // The normal offset becomes metres, and the slope bias becomes metres divided by the full
    // depth range around the focus.
    block.shadowOffsets = {texelMetres * shadow.normalOffsetTexels,
                           shadow.slopeBiasTexels * texelMetres / (2.0f * shadow.projection.depthHalfRangeAroundFocus),
                           10.0f, shadow.shadowShaderParam};
    block.playerFocus = playerFocus;
    block.playerFocusHeight = playerFocusHeight;

    ecs::ComponentArray<ecs::MeshRenderer>* renderers = registry.storeOf<ecs::MeshRenderer>();
    // Without any mesh renderers only the frame-wide fields are set, and nothing is uploaded.
    if (!renderers) {
        return;
    }
    ecs::ComponentArray<ecs::Transform>* transforms = registry.storeOf<ecs::Transform>();
    ecs::ComponentArray<ecs::SkinnedMesh>* skins = registry.storeOf<ecs::SkinnedMesh>();
    for (size_t i = 0; i < renderers->components.size(); ++i) {
        const ecs::MeshRenderer& renderer = renderers->components[i];
        if (!renderer.uniformBuffer) {
            continue;
        }
        const ecs::Entity entity = renderers->entities[i];

        uint64_t modelCount = 1;
        // A renderer with no instance list draws one model: its Transform matrix, or identity if
        // the entity has none.
        if (renderer.instanceTransforms.empty()) {
            block.models[0] = transforms && transforms->hasData(entity) ? transforms->getData(entity).getMatrix()
                                                                         : core::Mat4::identity();
        } else {
            // Instances past kMaxInstanceMatrices are dropped from the upload.
            modelCount = std::min<uint64_t>(renderer.instanceTransforms.size(), kMaxInstanceMatrices);
            std::copy_n(renderer.instanceTransforms.data(), modelCount, block.models);
        }

        const float drawDistance = effectiveMaxDrawDistance(renderer.maxDrawDistance);
        // A draw distance of 50 fades from 36 to 50; a distance of 10 clamps the start to 0. A
        // non-positive distance sets both ends to zero.
        if (drawDistance > 0.0f) {
            block.fadeStartDistance = std::max(0.0f, drawDistance - kFadeBand);
            block.fadeEndDistance = drawDistance;
        } else {
            block.fadeStartDistance = 0.0f;
            block.fadeEndDistance = 0.0f;
        }
        block.shaderFlag = renderer.shaderFlag;

        UniformDataUploadRanges ranges;
        ranges.firstOffset = 0;
        // The head holds only the models actually written, so unused matrix slots are never sent.
        ranges.firstSize = kModelsOffset + modelCount * sizeof(core::Mat4);
        if (skins && skins->hasData(entity)) {
            const std::vector<core::Mat4>& palette = skins->getData(entity).palette;
            // A palette longer than kMaxJointMatrices is cut to that many joints.
            const size_t jointCount = std::min<size_t>(palette.size(), kMaxJointMatrices);
            std::copy_n(palette.data(), jointCount, block.joints);
            block.skinned = 1;
            ranges.secondOffset = kJointsOffset;
        } else {
            block.skinned = 0;
            // An unskinned entity's tail starts at the skinned flag, which leaves the joint slots
            // out of the upload.
            ranges.secondOffset = kEntityTailOffset;
        }
        ranges.secondSize = sizeof(UniformData) - ranges.secondOffset;
        uploadUniformDataRanges(*device, renderer.uniformBuffer.get(), block, ranges);
    }
}

} // namespace vendrel::renderer

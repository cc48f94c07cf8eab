/*
 * Draws each registered mesh into its own 128 x 128 colour and depth texture pair with one shared
 * pipeline. The constructor builds the pipeline. registerIcon and registerIconData turn a mesh
 * into an IconInstance of GPU buffers and textures, kept in a map keyed by name. setIconHovered
 * sets a flag that the next render reads to spin and brighten that icon, and getIconTexture hands
 * out the colour texture for other code to sample. render keeps lastRenderTime between calls so
 * that spin advances by elapsed time.
 */
#include "engine/renderer/IconRenderer.h"

#include "engine/core/Logger.h"
#include "engine/core/MeshLoader.h"
#include "engine/renderer/ViewMatrices.h"
#include "engine/rhi/Pipeline.h"
#include "engine/rhi/ShaderLoader.h"

#include <cmath>
#include <utility>

namespace vendrel::renderer {

namespace {

constexpr float kIconCameraDistance = 2.6f;
constexpr float kIconCameraElevation = 0.5f; // radians above the horizon
constexpr float kIconFieldOfViewDegrees = 32.0f;
constexpr float kIconNearPlane = 0.1f;
constexpr float kIconFarPlane = 10.0f;

core::Vec4 withW(const core::Vec3& v, float w) { return {v.x, v.y, v.z, w}; }

} // namespace

IconRenderer::IconRenderer(rhi::Device* device, const std::string& shaderDirectory)
    : device(device), shaderDirectory(shaderDirectory)
{
    createPipeline();
}

// Releases every icon's buffers and textures, then the pipeline: the same order member destruction
// would take, written out.
IconRenderer::~IconRenderer()
{
    icons.clear();
    pipeline.reset();
}

void IconRenderer::createPipeline()
{
    if (!device) {
        return;
    }
    const std::string overridePath = shaderDirectory.empty() ? std::string() : shaderDirectory + "/icon.spv";
    std::string spirv;
    // A missing file leaves the text empty; the device then reports the pipeline and returns null.
    core::ShaderLoader::loadTextPreferringOverride(overridePath, "assets/shaders/icon.spv", spirv);

    rhi::PipelineDesc desc;
    desc.spirv = spirv;
    desc.name = "icon";
    desc.fragmentStage = 1;
    desc.depthWrite = 1;
    desc.depthTest = 1;
    desc.colorWrite = 1;
    // One sample, matching the single-sample colour and depth textures that makeInstance creates
    // for every icon.
    desc.sampleCount = 1;
    desc.blendMode = 0;
    desc.sceneGeometry = 1;
    desc.litSurface = 0;
    desc.spriteInstanceInput = 0;
    desc.instanceMatrixInput = 0;
    pipeline.reset(device->createPipeline(desc));
}

bool IconRenderer::makeInstance(const core::MeshData& mesh, IconInstance& out)
{
    // Only vertices are required: a mesh with vertices but no indices still registers, and its
    // indexCount of 0 makes render skip it.
    if (!device || mesh.vertices.size == 0) {
        return false;
    }
    // Byte sizes come from element counts; for example, 36 indices take 36 x 4 = 144 bytes.
    const uint64_t vertexBytes = mesh.vertices.size * sizeof(core::Vertex);
    const uint64_t indexBytes = mesh.indices.size * sizeof(uint32_t);
    out.vertexBuffer.reset(device->createBuffer(vertexBytes, rhi::BufferUsage::Vertex));
    device->updateBuffer(out.vertexBuffer.get(), mesh.vertices.data, vertexBytes, 0);
    out.indexBuffer.reset(device->createBuffer(indexBytes, rhi::BufferUsage::Index));
    if (indexBytes > 0) {
        device->updateBuffer(out.indexBuffer.get(), mesh.indices.data, indexBytes, 0);
    }
    out.indexCount = static_cast<uint32_t>(mesh.indices.size);
    out.uniformBuffer.reset(device->createBuffer(kIconUniformBytes, rhi::BufferUsage::Uniform));
    const rhi::TextureUsage colorUsage =
        rhi::TextureUsage::ColorTarget | rhi::TextureUsage::Sampled | rhi::TextureUsage::NoMipmaps;
    out.colorTexture.reset(device->createTexture(kIconSize, kIconSize, rhi::Format::BGRA8, colorUsage, 1));
    out.depthTexture.reset(
        device->createTexture(kIconSize, kIconSize, rhi::Format::Depth32F, rhi::TextureUsage::DepthTarget, 1));
    // A new icon starts facing front and not hovered, so it stays still until setIconHovered marks
    // it.
    out.spinAngle = 0.0f;
    out.hovered = false;
    return true;
}

void IconRenderer::registerIconData(const std::string& name, const core::MeshData& mesh)
{
    IconInstance instance;
    if (!makeInstance(mesh, instance)) {
        return;
    }
    // try_emplace leaves `instance` untouched for a known name; it is released at the end of scope.
    icons.try_emplace(name, std::move(instance));
}

void IconRenderer::registerIcon(const std::string& name, const std::string& objPath)
{
    core::MeshData mesh;
    if (!core::MeshLoader::loadOBJ(objPath, mesh)) {
        core::Logger::log(core::LogLevel::Error, "IconRenderer: failed to load " + objPath);
        return;
    }
    // An OBJ that loads but holds no vertices registers nothing, like an empty mesh given directly.
    registerIconData(name, mesh);
}

core::Mat4 IconRenderer::computeViewProjectionMatrix() const
{
    // With distance 2.6 and elevation 0.5 rad the eye sits at y = 2.6 sin 0.5 ≈ 1.25 and z = 2.6
    // cos 0.5 ≈ 2.28, looking at the origin with +y up.
    const core::Vec3 eye{0.0f, kIconCameraDistance * std::sin(kIconCameraElevation),
                         kIconCameraDistance * std::cos(kIconCameraElevation)};
    const core::Mat4 view = lookAtRightHanded(eye, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // Half the 32 degree field, turned into radians, gives tan(16 degrees) ≈ 0.287; aspect 1
    // matches the square icon textures.
    const float tanHalfFov = std::tan(0.5f * kIconFieldOfViewDegrees * 0.017453292f);
    return perspectiveRightHanded(tanHalfFov, 1.0f, kIconNearPlane, kIconFarPlane) * view;
}

void IconRenderer::render(float timeSeconds)
{
    if (!pipeline || !device) {
        return;
    }
    // Computed once per call because the camera is fixed, so every icon shares it.
    const core::Mat4 viewProjection = computeViewProjectionMatrix();
    // previous is captured before the loop so every hovered icon advances by the same elapsed
    // time. lastRenderTime starts at -1, so the first call adds no spin; calls at 1.0 s and 1.5 s
    // turn a hovered icon by 3 x 0.5 = 1.5 rad.
    const float previous = lastRenderTime;
    lastRenderTime = timeSeconds;

    for (auto& [name, icon] : icons) {
        if (icon.indexCount == 0) {
            continue;
        }
        float boost = 1.0f;
        if (icon.hovered) {
            icon.spinAngle += previous < 0.0f ? 0.0f : kIconSpinRadiansPerSecond * (timeSeconds - previous);
            boost = kIconHoverBoost;
        } else {
            icon.spinAngle = 0.0f; // an icon always starts its spin from the front
        }

        IconUniformBlock block;
        block.model = core::Mat4::rotateY(icon.spinAngle);
        block.modelViewProjection = viewProjection * block.model;
        block.lightDirection = withW(kIconLightDirection, 0.0f);
        // Hover scales the light and ambient colours by 1.45, so light red 0.72 becomes 1.044; the
        // direction is not scaled.
        block.lightColor = withW(kIconLightColor * boost, 1.0f);
        block.ambientColor = withW(kIconAmbientColor * boost, 1.0f);
        // The spin step and uniform upload come before the command buffer is requested, so an icon
        // whose command buffer cannot be made still advances its angle but keeps its old picture.
        device->updateBuffer(icon.uniformBuffer.get(), &block, sizeof block, 0);

        rhi::CommandBuffer* commands = device->createCommandBuffer();
        if (!commands) {
            continue;
        }
        commands->beginRenderPass(icon.colorTexture.get(), icon.depthTexture.get(), nullptr, 0.0f, 0.0f, 0.0f,
                                  0.0f);
        commands->bindPipeline(pipeline.get());
        commands->bindUniformBuffer(0, icon.uniformBuffer.get(), 0, kIconUniformBytes);
        commands->bindVertexBuffer(icon.vertexBuffer.get(), 0, 0);
        commands->bindIndexBuffer(icon.indexBuffer.get(), 0);
        commands->drawIndexed(icon.indexCount, 1, 0, 0, 0);
        commands->endRenderPass();
        device->submit(commands);
    }
}

void IconRenderer::setIconHovered(const std::string& name, bool hovered)
{
    const auto found = icons.find(name);
    if (found != icons.end()) {
        found->second.hovered = hovered;
    }
}

std::shared_ptr<rhi::Texture> IconRenderer::getIconTexture(const std::string& name) const
{
    const auto found = icons.find(name);
    // Returns a copy of the shared pointer, so the texture stays alive for as long as the caller
    // holds it.
    return found == icons.end() ? nullptr : found->second.colorTexture;
}

} // namespace vendrel::renderer

#pragma once

// Renders small meshes into 128 x 128 icon textures with a fixed camera and a fixed three-part light.
// Independent of ForwardRenderer and of the registry; one command buffer is submitted per icon and
// nothing is presented. Game thread only.

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/rhi/Device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace vendrel::renderer {

inline constexpr uint32_t kIconSize = 128;
inline constexpr uint64_t kIconUniformBytes = 176;
inline constexpr core::Vec3 kIconLightDirection{-0.4f, 0.8f, 0.6f}; // used as is, not normalised
inline constexpr core::Vec3 kIconLightColor{0.72f, 0.7f, 0.66f};
inline constexpr core::Vec3 kIconAmbientColor{0.22f, 0.22f, 0.26f};
inline constexpr float kIconHoverBoost = 1.45f;
inline constexpr float kIconSpinRadiansPerSecond = 3.0f;

// The icon uniform block, std140, 176 bytes (shaders/icon_block.glsl).
struct IconUniformBlock {
    core::Mat4 modelViewProjection;
    core::Mat4 model;
    core::Vec4 lightDirection; // w = 0
    core::Vec4 lightColor;     // w = 1
    core::Vec4 ambientColor;   // w = 1
};
static_assert(sizeof(IconUniformBlock) == kIconUniformBytes);

// One registered icon. Members are released in reverse order: depth texture, colour texture, uniform
// buffer, index buffer, vertex buffer.
struct IconInstance {
    std::unique_ptr<rhi::Buffer> vertexBuffer; // 88-byte vertices
    std::unique_ptr<rhi::Buffer> indexBuffer;  // u32 indices
    uint32_t indexCount = 0;                   // 0: skipped by render
    std::unique_ptr<rhi::Buffer> uniformBuffer; // IconUniformBlock
    std::shared_ptr<rhi::Texture> colorTexture; // 128 x 128 BGRA8, colour target + sampled, 1 sample
    std::unique_ptr<rhi::Texture> depthTexture; // 128 x 128 depth, 1 sample
    float spinAngle = 0.0f;
    bool hovered = false;
};

class IconRenderer {
public:
    // Stores both and builds the "icon" pipeline (shaderDirectory + "/icon.spv" preferred over
    // "assets/shaders/icon.spv"; no placeholder substitution).
    IconRenderer(rhi::Device* device, const std::string& shaderDirectory);
    ~IconRenderer();
    IconRenderer(const IconRenderer&) = delete;
    IconRenderer& operator=(const IconRenderer&) = delete;

    // Replaces the pipeline; null when the shader is missing or invalid (render then draws nothing).
    void createPipeline();

    // A mesh without vertices registers nothing; a name already registered keeps its first icon.
    void registerIconData(const std::string& name, const core::MeshData& mesh);
    // Loads an OBJ file and registers it; ERROR "IconRenderer: failed to load <path>" when it does not load.
    void registerIcon(const std::string& name, const std::string& objPath);

    // Draws every icon with indices into its texture: hovered icons spin at 3 rad/s from the previous
    // call's time and are lit 1.45x; the others face front.
    void render(float timeSeconds);

    // Unknown names change nothing.
    void setIconHovered(const std::string& name, bool hovered);
    // The icon's texture (the same object on every call), or null for an unknown name.
    std::shared_ptr<rhi::Texture> getIconTexture(const std::string& name) const;

    // projection x view of the fixed icon camera: 2.6 m from the origin, 0.5 rad above the horizon,
    // 32 degree vertical field of view, aspect 1, near 0.1, far 10.
    core::Mat4 computeViewProjectionMatrix() const;

    rhi::Device* device = nullptr; // not owned
    std::string shaderDirectory;
    std::unique_ptr<rhi::Pipeline> pipeline;
    std::unordered_map<std::string, IconInstance> icons;
    float lastRenderTime = -1.0f;

private:
    bool makeInstance(const core::MeshData& mesh, IconInstance& out);
};

} // namespace vendrel::renderer

#pragma once

// Pipeline descriptions shared by the renderer and the device. The device keeps a graphics
// description and builds one Vulkan pipeline per render pass it is bound in.

#include <cstdint>
#include <string_view>

namespace vendrel::rhi {

struct PipelineDesc {
    std::string_view spirv; // whole module, all stages
    std::string_view name;  // named by every message about the pipeline
    uint8_t fragmentStage = 1; // add "fs_main"; clear for depth-only pipelines
    uint8_t depthWrite = 1;
    uint8_t depthTest = 1;
    uint8_t colorWrite = 1;
    uint32_t sampleCount = 1; // informational: the render pass decides
    uint32_t blendMode = 0;   // 0 opaque, 1 alpha, 2 (and above) additive
    // Not read by the device: set by the renderer on its scene pipelines (`sceneGeometry`) and on
    // the pipelines of its "main" shader (`litSurface`).
    uint8_t sceneGeometry = 0;
    uint8_t litSurface = 0;
    uint8_t spriteInstanceInput = 0; // per-instance sprite stream at binding 1
    uint8_t instanceMatrixInput = 0; // per-instance matrices at binding 2, entry "vs_main_instanced"
    // Triangles facing away are dropped before they are rasterised. Only for meshes whose back faces
    // can never show (closed and wound outward): the software rasteriser shades every covered
    // fragment of a multisampled pass, hidden or not, so hidden back faces cost as much as visible ones.
    uint8_t cullBackFaces = 0;
};

struct ComputePipelineDesc {
    std::string_view spirv;
};

// Location = index: (float components, byte offset) of each field of the 88-byte vertex.
struct VertexAttribute {
    uint32_t components;
    uint32_t offset;
};

inline constexpr VertexAttribute kMeshVertexAttributes[7] = {
    {3, 0}, {3, 12}, {2, 24}, {3, 32}, {3, 44}, {4, 56}, {4, 72},
};
inline constexpr uint32_t kMeshVertexStride = 88;

// Per-instance streams; they claim the same locations and are never enabled together.
inline constexpr uint32_t kSpriteInstanceBinding = 1;
inline constexpr uint32_t kSpriteInstanceStride = 52;
inline constexpr VertexAttribute kSpriteInstanceAttributes[5] = {{2, 0}, {2, 8}, {4, 16}, {4, 32}, {1, 48}};
inline constexpr uint32_t kInstanceMatrixBinding = 2;
inline constexpr uint32_t kInstanceMatrixStride = 64;
inline constexpr uint32_t kFirstInstanceLocation = 7;

} // namespace vendrel::rhi

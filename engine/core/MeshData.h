#pragma once

// In-memory mesh records shared by every loader and procedural builder.

#include "engine/core/Array.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vendrel::core {

// The one vertex format of every mesh and every graphics pipeline: 88 bytes, stride 88.
// A normal or tangent counts as missing when its squared length is below 0.25.
struct Vertex {
    Vec3 position;                       // offset 0
    Vec3 normal;                         // offset 12
    Vec2 uv;                             // offset 24; origin bottom-left (v up)
    Vec3 color{1.0f, 1.0f, 1.0f};        // offset 32
    Vec3 tangent;                        // offset 44
    float jointIndices[4] = {0, 0, 0, 0}; // offset 56; joint numbers stored as floats
    float weights[4] = {0, 0, 0, 0};      // offset 72
};
static_assert(sizeof(Vertex) == 88, "Vertex is a GPU buffer format");

// One material's part of the index list; empty paths mean "use the fallback".
struct SubMeshRange {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    std::string diffuseTexturePath;
    std::string normalTexturePath;
    std::string roughnessTexturePath;
};

struct MeshData {
    Array<Vertex> vertices;
    Array<uint32_t> indices; // triangle list
    // First non-empty texture path of each kind met while loading.
    std::string diffuseTexturePath;
    std::string normalTexturePath;
    std::string roughnessTexturePath;
    // Ascending, non-overlapping; need not cover every index. Empty: the mesh is one drawable whole.
    Array<SubMeshRange> subMeshRanges;
};

// One MTL material; paths as the MTL file writes them.
struct MaterialDef {
    std::string name;
    Vec3 diffuseColor{1.0f, 1.0f, 1.0f};
    std::string diffuseTexturePath;
    std::string normalTexturePath;
    std::string roughnessTexturePath;
};

using MaterialLibrary = std::unordered_map<std::string, MaterialDef>;

} // namespace vendrel::core

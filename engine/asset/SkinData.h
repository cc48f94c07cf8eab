#pragma once

#include "engine/core/Array.h"
#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

#include <cstdint>
#include <string>

namespace vendrel::asset {

struct SkinJoint {
    int32_t index = -1;  // as the file gives it; stored only
    int32_t parent = -1; // position in SkinData::joints; negative for a root
    std::string name;
    core::Vec3 bindPosition; // translation relative to the parent in the bind pose
    core::Vec3 restEuler;    // radians, Rz * Rx * Ry
};

// Up to four influences per vertex; unused slots are 0.
struct SkinVertexWeights {
    uint32_t jointIndices[4] = {0, 0, 0, 0};
    float weights[4] = {0, 0, 0, 0};
};

struct SkinData {
    std::string name;
    core::Array<SkinJoint> joints;
    core::MeshData mesh;
    core::Array<SkinVertexWeights> vertexWeights; // one per mesh vertex once loaded
    bool usesGltfMetallicRoughness = false;
};

} // namespace vendrel::asset

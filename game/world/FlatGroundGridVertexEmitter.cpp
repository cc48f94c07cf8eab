#include "game/world/FlatGroundGridVertexEmitter.h"

#include <cassert>

namespace vendrel::quoravel::detail {

FlatGroundGridVertexEmitter::FlatGroundGridVertexEmitter(std::span<const float> xs, std::span<const float> zs,
                                                         float scale, core::MeshData& target)
    : xLines(xs), zLines(zs), uvScale(scale), mesh(target), indexOfCorner(xs.size() * zs.size(), -1)
{
}

uint32_t FlatGroundGridVertexEmitter::vertexIndexAt(uint64_t column, uint64_t row)
{
    assert(column < xLines.size() && row < zLines.size());
    int64_t& slot = indexOfCorner[row * xLines.size() + column];
    if (slot < 0) {
        const float x = xLines[column];
        const float z = zLines[row];
        core::Vertex vertex;
        vertex.position = {x, 0.0f, z};
        vertex.normal = {0.0f, 1.0f, 0.0f};
        vertex.uv = {x * uvScale, z * uvScale};
        vertex.color = {1.0f, 1.0f, 1.0f};
        vertex.tangent = {1.0f, 0.0f, 0.0f};
        slot = static_cast<int64_t>(mesh.vertices.size);
        mesh.vertices.push_back(vertex);
    }
    return static_cast<uint32_t>(slot);
}

} // namespace vendrel::quoravel::detail

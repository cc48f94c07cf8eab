/*
 * Creates ground-grid vertices on first use and returns their indices. Each crossing's index is
 * cached, so cells that share a corner share one vertex.
 */
#include "game/world/FlatGroundGridVertexEmitter.h"

#include <cassert>

namespace vendrel::quoravel::detail {

uint32_t FlatGroundGridVertexEmitter::vertexIndexAt(uint64_t column, uint64_t row)
{
    assert(column < spec->xLines.size() && row < spec->zLines.size());
    assert(cache.size() == spec->xLines.size() * spec->zLines.size());
    // The cache is row-major: with 3 x-lines, column 1 row 2 is entry 1 + 2 × 3 = 7. A value of -1
    // marks a crossing that has no vertex yet.
    int32_t& slot = cache[column + row * spec->xLines.size()];
    if (slot == -1) {
        const float x = spec->xLines[column];
        const float z = spec->zLines[row];
        core::Vertex vertex;
        vertex.position = {x, 0.0f, z};
        vertex.normal = {0.0f, 1.0f, 0.0f};
        vertex.uv = {x * spec->uvPerMetre, z * spec->uvPerMetre};
        vertex.color = {1.0f, 1.0f, 1.0f};
        vertex.tangent = {1.0f, 0.0f, 0.0f};
        slot = static_cast<int32_t>(vertices->size);
        vertices->push_back(vertex);
    }
    return static_cast<uint32_t>(slot);
}

} // namespace vendrel::quoravel::detail

#pragma once

// Lazily creates the vertices of a flat grid on the town plane: a corner gets its vertex the first
// time a cell asks for it, so vertex indices follow the order of first use and corners no cell
// touches get none.

#include "engine/core/MeshData.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vendrel::quoravel::detail {

class FlatGroundGridVertexEmitter {
public:
    // The line lists must outlive the emitter; vertices are appended to `mesh`. The grid must have
    // fewer than 2^32 corners.
    FlatGroundGridVertexEmitter(std::span<const float> xLines, std::span<const float> zLines, float uvScale,
                                core::MeshData& mesh);

    // Index of the vertex at (xLines[column], 0, zLines[row]); column and row must be in range.
    uint32_t vertexIndexAt(uint64_t column, uint64_t row);

private:
    std::span<const float> xLines;
    std::span<const float> zLines;
    float uvScale;
    core::MeshData& mesh;
    std::vector<int64_t> indexOfCorner; // row-major, -1 until the corner's vertex exists
};

} // namespace vendrel::quoravel::detail

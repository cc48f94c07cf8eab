#pragma once

// Lazily creates the vertices of a flat grid on the town plane: a corner gets its vertex the first
// time a cell asks for it, so vertex indices follow the order of first use and corners no cell
// touches get none.

#include "engine/core/MeshData.h"

#include <cstdint>
#include <vector>

namespace vendrel::quoravel {

// The lines of a flat ground grid.
struct FlatGroundGridSpec {
    std::vector<float> xLines; // ascending
    std::vector<float> zLines; // ascending
    float uvPerMetre = 0.0f;   // texture coordinate per metre
};

namespace detail {

// The grid and the vertex array are the owner's and must outlive the emitter. Before the first
// vertexIndexAt the owner sizes `cache` to xLines count × zLines count (at most 2^31 entries) and fills
// it with -1; entry column + row × xLines count then holds the crossing's vertex index once it exists.
struct FlatGroundGridVertexEmitter {
    const FlatGroundGridSpec* spec = nullptr;
    core::Array<core::Vertex>* vertices = nullptr;
    std::vector<int32_t> cache;

    // Index of the vertex at (xLines[column], 0, zLines[row]); column and row must be in range.
    uint32_t vertexIndexAt(uint64_t column, uint64_t row);
};

} // namespace detail

} // namespace vendrel::quoravel

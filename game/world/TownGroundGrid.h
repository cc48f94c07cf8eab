#pragma once

// The line grid of a town's flat ground: 121 regular lines per axis plus the edges of the paved
// rectangles, so the ground can leave the paved cells out and the paved mesh can fill exactly those
// cells on the same lines, meeting the ground edge to edge without cracks.

#include "engine/core/MeshData.h"
#include "engine/ecs/Components.h"
#include "game/world/FlatGroundGridVertexEmitter.h"
#include "game/world/TownTheme.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vendrel::quoravel {

// A world-space rectangle of paved ground, metres.
struct GroundPavingRectangle {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
};

// Half size and segment count of every town ground grid.
inline constexpr float kGroundGridHalfSize = 250.0f;
inline constexpr int kGroundGridSegments = 120;

// The n + 1 regular lines -h + i * (2h / n), plus every cut strictly inside (-h, h), ascending, with
// every line closer than 0.001 to the last one kept dropped (the first of a cluster survives).
// Empty when n < 1 or h is not a positive finite value.
std::vector<float> groundGridAxisLines(float halfSize, int segments, const std::vector<float>& cuts);

// The paved rectangles of a town: the citadel square and its four gate passages when the theme has
// the Mekong old-town district, all three paving textures and a positive tile size; otherwise none.
std::vector<GroundPavingRectangle> townGroundPavingRectangles(const TownTheme& theme);

// Both axes of the 250 m, 120-segment grid cut by the rectangles' edges.
FlatGroundGridSpec townGroundPlaneGridSpec(const std::vector<GroundPavingRectangle>& rectangles,
                                           float uvPerMetre);

enum class FlatGridCells : uint8_t {
    OutsideRectangles, // the ground around the paving
    InsideRectangles,  // the paving itself (a cell inside several rectangles is emitted once)
};

// Replaces the mesh's vertices and indices with the selected cells of the grid, two triangles per
// cell, corners shared between cells. A cell belongs to a rectangle when its centre lies strictly
// inside it. Returns the number of cells emitted; a grid with fewer than two lines on an axis gives
// an empty mesh.
uint64_t buildFlatGroundGridMesh(core::MeshData& mesh, const FlatGroundGridSpec& spec,
                                 std::span<const GroundPavingRectangle> rectangles, FlatGridCells cells);

// The radius around the origin that holds every rectangle, taking per rectangle the X and Z bound
// of larger magnitude (the minimum on a tie); 0 without rectangles.
float pavingBoundingRadius(std::span<const GroundPavingRectangle> rectangles);

} // namespace vendrel::quoravel

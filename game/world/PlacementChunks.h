#pragma once

// Grouping of one kind's placements into square spatial cells, so each cell becomes one instanced batch
// with a culling sphere of its own.

#include "engine/core/Math.h"
#include "game/world/TownPlacement.h"

#include <span>
#include <vector>

namespace vendrel::quoravel::mekongtown {

// Cell size of the town spawners' batches, metres.
inline constexpr float kTownChunkCellSize = 32.0f;

struct PlacementChunk {
    std::vector<WorldPlacement> placements; // the cell's placements, in input order
    core::Vec2 center;   // (x, z): middle of the placements' x and z extents
    float radius = 0.0f; // largest ground distance of a placement origin from center
    float maxScale = 1.0f; // largest placement scale, never below 1
};

// One chunk per occupied cell (floor(x / cellSize), floor(z / cellSize)), in ascending order of cell x,
// then cell z. Empty input gives an empty result. A cell size that is not a positive finite number
// gives an empty result; a placement whose position is not finite, or whose cell index does not fit
// 32 bits, is left out. Nothing is logged.
std::vector<PlacementChunk> groupPlacementsIntoSpatialChunks(const std::vector<WorldPlacement>& placements,
                                                             float cellSize);

// All placements in one chunk, its centre, radius and largest scale found as for one cell; empty input
// gives a chunk without placements.
PlacementChunk placementChunkOf(std::span<const WorldPlacement> placements);

} // namespace vendrel::quoravel::mekongtown

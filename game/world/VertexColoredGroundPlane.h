#pragma once

// The town's large ground plane, painted per vertex by its ground-cover recipe.

#include "engine/core/MeshData.h"
#include "game/world/GroundCoverColorField.h"

#include <cstdint>
#include <vector>

namespace vendrel::quoravel::groundcover {

// Planes whose axis would need more grid lines than this are refused (the shipped towns use about
// 250 to 300).
inline constexpr uint64_t kMaxGroundPlaneAxisValues = 4096;

// The grid-line coordinates shared by both axes of a plane with half-extent `outerHalfExtent` whose
// central square of half-extent min(outer, inner) is meshed finely: cells of at most 1 m while that
// half-extent is at most 128 m (at most 256 cells beyond), and at most 4 m in the outer bands.
// Ascending, ending exactly at the outer half-extent. Empty when either extent is negative or not
// finite, or the axis would exceed kMaxGroundPlaneAxisValues.
std::vector<float> groundPlaneAxisValues(float outerHalfExtent, float innerHalfExtent);

// Replaces the mesh's vertices and indices with a square grid plane on y = 0 centred on the origin,
// two counter-clockwise-from-above triangles per cell, each vertex coloured by the field. Texture
// coordinates repeat every 4 m. Returns false (mesh left empty, nothing logged) for extents the
// axis refuses.
bool buildVertexColoredGroundPlane(const GroundCoverColorField& field, float outerHalfExtent,
                                   float innerHalfExtent, core::MeshData& mesh);

} // namespace vendrel::quoravel::groundcover

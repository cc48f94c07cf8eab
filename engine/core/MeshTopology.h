#pragma once

// Questions about a mesh's surface as a whole, asked once when it is loaded.

#include "engine/core/MeshData.h"

namespace vendrel::core {

// Whether no back face of the mesh can ever be seen from outside it: every edge, with corners
// matched by position (to a ten-thousandth of the mesh's size), is crossed as often in one direction
// as in the other (the surface is closed and consistently wound), and every connected piece encloses
// its volume wound counter-clockwise seen from outside, so outward faces are front faces. A piece
// sewn back to back from both windings (a two-sided sheet) is closed and flat: each side is drawn
// by its own front face, so it passes. Degenerate triangles are ignored; an index out of range, no
// triangles or no enclosed volume at all gives false.
bool isClosedOutwardSurface(const MeshData& mesh);

} // namespace vendrel::core

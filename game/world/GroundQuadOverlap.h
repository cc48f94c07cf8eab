#pragma once

// Overlap of two convex quadrilaterals on the ground plane, by the separating-axis test.

#include "game/world/TownPlacement.h"

#include <array>

namespace vendrel::quoravel::mekongtown {

// True only when the two quadrilaterals (corners in order around each) properly overlap: on every
// normal of their eight edges the projections overlap by more than zero. Touching counts as apart.
bool groundQuadsOverlap(const std::array<GroundPoint, 4>& a, const std::array<GroundPoint, 4>& b);

} // namespace vendrel::quoravel::mekongtown

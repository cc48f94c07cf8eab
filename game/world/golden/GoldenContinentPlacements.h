#pragma once

// The placement table of the Golden Continent highlands: every placed asset of the town, built once from
// constant spot tables and fixed arithmetic in a fixed order (ring road and spokes, rice fields, mine,
// sun altar plaza, stilt hamlet, brick ruins, war camp, inner plain, forests, south savanna, outer wild,
// then the golden-grass scatter). Every placement has scale 1. The town fills a square of 146 m half size
// around the origin.

#include "game/world/TownPlacement.h"
#include "game/world/golden/GoldenContinentAssetCatalog.h"

#include <cstddef>
#include <vector>

namespace vendrel::quoravel::goldencontinent {

using GoldenContinentPlacement = village::VillagePlacement<GoldenContinentAssetKind>;

// Built on the first call; later calls return the same object, never modified.
const std::vector<GoldenContinentPlacement>& goldenContinentPlacements();

// Appends the golden grass tufts of a golden-angle spiral of 900 candidates, skipping those outside the
// town, inside the hamlet, war camp, altar plaza or mine, or overlapping a flat ground piece already in
// `out`. Returns how many it appended.
size_t appendGoldenGrassScatter(std::vector<GoldenContinentPlacement>& out);

} // namespace vendrel::quoravel::goldencontinent

#pragma once

// The placement table of the Blue Dragon continent: every placed asset of the town, built once from
// constant spot tables and fixed arithmetic in a fixed order (roads, sanctum, karst, fisher village,
// fortress, dragon grave, rainforest bands, tea garden, inner ring, then the giant-fern scatter). Every
// placement has scale 1. The town fills a square of 138 m half size around the origin.

#include "game/world/TownPlacement.h"
#include "game/world/bluedragon/BlueDragonAssetCatalog.h"

#include <vector>

namespace vendrel::quoravel::bluedragon {

using BlueDragonPlacement = village::VillagePlacement<BlueDragonAssetKind>;

// Built on the first call; later calls return the same object, never modified.
const std::vector<BlueDragonPlacement>& blueDragonPlacements();

// Appends the four rainforest bands: one band layout turned to the +z, −z, +x and −x sides, 36
// placements each.
void appendRainforestBands(std::vector<BlueDragonPlacement>& out);

// Appends the giant ferns of a golden-angle spiral of 1,100 candidates, skipping those outside the
// town, inside the sanctum, fortress, village or grave, or overlapping a flat ground piece already in
// `out`. Returns how many it appended.
size_t appendGiantFernScatter(std::vector<BlueDragonPlacement>& out);

} // namespace vendrel::quoravel::bluedragon

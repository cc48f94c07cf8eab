#pragma once

// The placement table of the White Stone marble town: every placed asset of the town, built once from
// constant spot tables and fixed arithmetic in a fixed order (flagstone avenues, temple precinct,
// homesteads, quarry, verges, rampart ring, corner towers). Every placement has scale 1. The town lies
// inside a square rampart 62.3 m out from the origin.

#include "game/world/TownPlacement.h"
#include "game/world/whitestone/WhiteStoneTownAssetCatalog.h"

#include <vector>

namespace vendrel::quoravel::whitestonetown {

using WhiteStoneTownPlacement = village::VillagePlacement<WhiteStoneTownAssetKind>;

// Built on the first call; later calls return the same object, never modified.
const std::vector<WhiteStoneTownPlacement>& whiteStoneTownPlacements();

} // namespace vendrel::quoravel::whitestonetown

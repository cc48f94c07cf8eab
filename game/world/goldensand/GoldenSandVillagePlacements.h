#pragma once

// The placement table of the Golden Sand dune village: every placed asset of the village, built once
// from constant spot tables and fixed arithmetic in a fixed order (sand lanes, lagoon, shore, salt field,
// homesteads with the temple, shelter and wells, greenery, the windbreak ring, the dune corners). Every
// placement has scale 1. The village fills the square of kGoldenSandVillageRing around the origin.

#include "game/world/TownPlacement.h"
#include "game/world/goldensand/GoldenSandVillageAssetCatalog.h"

#include <vector>

namespace vendrel::quoravel::goldensandvillage {

using GoldenSandVillagePlacement = village::VillagePlacement<GoldenSandVillageAssetKind>;

// Built on the first call; later calls return the same object, never modified.
const std::vector<GoldenSandVillagePlacement>& goldenSandVillagePlacements();

// Appends the lagoon along z = −72: its segments, footbridges, jetties, stake weirs and floating basket
// boats, in that order.
void appendDuneLagoonWater(std::vector<GoldenSandVillagePlacement>& out);

// Appends the fisher, fish-sauce merchant, garden and salt-worker homesteads (each stamped at every origin
// of its table), then the whale temple, the net-mending shelter and the communal sand wells.
void appendGoldenSandHomesteads(std::vector<GoldenSandVillagePlacement>& out);

} // namespace vendrel::quoravel::goldensandvillage

#pragma once

// The placement table of the Storm harbour town: every placed asset of the town, built once from
// constant tables and fixed arithmetic in a fixed order (cobble lanes, harbour front, piers with their
// boats, open-water boats, boat sheds with slipways, quayside and south-bank props, homesteads with the
// signal tower and sea shrine, trees and scrub, yard props, the seawall, the corner bastions). Every
// placement has scale 1. The town fills the square of kStormTownSeawallRing around the origin.

#include "game/world/TownPlacement.h"
#include "game/world/storm/StormTownAssetCatalog.h"

#include <vector>

namespace vendrel::quoravel::stormtown {

using StormTownPlacement = village::VillagePlacement<StormTownAssetKind>;

// Built on the first call; later calls return the same object, never modified.
const std::vector<StormTownPlacement>& stormTownPlacements();

// Appends the basalt fisher, harbour master, garlic farm and net mender homesteads (each stamped at every
// origin of its table), then the signal tower and the sea shrine.
void appendStormTownHomesteads(std::vector<StormTownPlacement>& out);

} // namespace vendrel::quoravel::stormtown

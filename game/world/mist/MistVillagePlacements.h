#pragma once

// The placement table of the Mist riverside village: every placed asset of the village, built once from
// constant tables and fixed arithmetic in a fixed order (dirt road, creek, bridges, boats, landings, lift
// nets, nipa palms on both banks, the three kinds of homestead, the tea stall, village trees, enclosure
// walls, corner thickets). Every placement has scale 1.

#include "game/world/TownPlacement.h"
#include "game/world/mist/MistVillageAssetCatalog.h"

#include <vector>

namespace vendrel::quoravel::mistvillage {

using MistVillagePlacement = village::VillagePlacement<MistVillageAssetKind>;

// Built on the first call; later calls return the same object, never modified.
const std::vector<MistVillagePlacement>& mistVillagePlacements();

} // namespace vendrel::quoravel::mistvillage

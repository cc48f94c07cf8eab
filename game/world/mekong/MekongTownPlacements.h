#pragma once

// The placement tables of the Mekong old town, built once from small constant tables and fixed rules:
// the main table (streets, plaza, gates, citadel, landmark blocks and palms inside the moat) and the
// outskirt table (moat, bridges, the 16 m countryside grid of paddies, canals, groves and cottage yards,
// and the ring of distant hills). Yaws turn each front toward its street or toward the town.

#include "game/world/TownPlacement.h"
#include "game/world/mekong/MekongTownAssetCatalog.h"

#include <array>
#include <vector>

namespace vendrel::quoravel::mekongtown {

// Built on the first call; later calls return the same object, never modified.
const std::vector<MekongTownPlacement>& mekongTownPlacements();
const std::vector<MekongTownPlacement>& mekongTownOutskirtPlacements();

// The four sides of the citadel: outward direction (x, z) and the yaw that turns a piece's front inward.
struct CitadelSide {
    float dirX;
    float dirZ;
    float yaw;
};

// North, south, east, west.
extern const std::array<CitadelSide, 4> kCitadelSides;

} // namespace vendrel::quoravel::mekongtown

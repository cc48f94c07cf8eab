#pragma once

// The Mekong old town's placed content: the main and outskirt tables and the brick road plan as
// instanced batches, the placement capsules of the main table and the eight capsules of the citadel walls.

#include "game/render/GameContext.h"

namespace vendrel::quoravel {

struct GameplayState;

// Creates the town's batch entities (listed in state.townEntities) and appends its capsules to
// state.colliders. A kind with at most 24 placements is one batch; larger kinds are cut into 64 m cells; road
// tiles, plaza tiles and curbs into 32 m cells, 0.01 m above the ground. Capsules: each main-table
// placement's by its kind's collider mode (outskirts, tiles and curbs get none), then two per citadel side
// (north, south, east, west), leaving the 16 m gate opening. A kind whose model fails to load is not drawn
// (the model loader reports it) but keeps its capsules. Logs one INFO line "spawnMekongOldTownDistrict:
// placements=N outskirts=M pavingTiles=T curbs=C colliders=K".
void spawnMekongOldTownDistrict(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

#pragma once

// The White Stone marble town's placed content: the placement table as instanced batches per kind and
// 32 m cell, the rampart's four wall capsules and the footprint capsules of every other kind with a
// footprint rule.

#include "game/render/GameContext.h"

namespace vendrel::quoravel {

struct GameplayState;

// Creates the town's batch entities (listed in state.townEntities; the half-moon pond and the avenue tiles
// 0.01 m up) and appends its capsules, all at the town ground height, to state.colliders: first the four
// rampart walls, then each footprint-mode placement's capsules in table order; the rampart pieces, corner
// towers and gates get none of their own. A kind whose model fails to load is not drawn (the model loader
// reports it) but keeps its colliders. Logs one INFO line "spawnWhiteStoneMarbleTown: placements=N
// colliders=M", M counting only the capsules added here.
void spawnWhiteStoneMarbleTown(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

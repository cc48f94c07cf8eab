#pragma once

// The Blue Dragon continent's placed content: the placement table as instanced batches per kind and
// 32 m cell, and the capsule colliders of every kind with a footprint rule or post table.

#include "game/render/GameContext.h"

namespace vendrel::quoravel {

struct GameplayState;

// Creates the town's batch entities (listed in state.townEntities) and appends its capsules, all at the town
// ground height, to state.colliders: first each footprint-mode placement's capsules in table order, then the
// posts of every gatehouse, triple gate and rib arch in table order. A kind whose model fails to load is not
// drawn (the model loader reports it) but keeps its colliders. Logs one INFO line
// "spawnBlueDragonJungleKarst: placements=N colliders=M", M counting only the capsules added here.
void spawnBlueDragonJungleKarst(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

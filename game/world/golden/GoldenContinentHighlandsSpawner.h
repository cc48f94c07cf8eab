#pragma once

// The Golden Continent highlands' placed content: the placement table as instanced batches per kind and
// 32 m cell, and the capsule colliders of every kind with a footprint rule or post table.

#include "game/render/GameContext.h"

namespace vendrel::quoravel {

struct GameplayState;

// Creates the town's batch entities (listed in state.townEntities; the rice fields, rail tracks and road
// tiles 0.01 m up) and appends its capsules, all at the town ground height, to state.colliders: first each
// footprint-mode placement's capsules in table order, then the posts of every palisade gate and ruined gate
// in table order. A kind whose model fails to load is not drawn (the model loader reports it) but keeps its
// colliders. Logs one INFO line "spawnGoldenContinentHighlands: placements=N colliders=M", M counting only
// the capsules added here.
void spawnGoldenContinentHighlands(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

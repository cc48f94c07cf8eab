#pragma once

// The Golden Sand dune village's placed content: the placement table as instanced batches per kind and
// 32 m cell, the four walls of the windbreak ring and the footprint capsules of every other solid kind.

#include "game/render/GameContext.h"

namespace vendrel::quoravel {

struct GameplayState;

// Creates the village's batch entities (listed in state.townEntities; the lagoon, salt pans and lane tiles
// 0.01 m up) and appends its capsules, all at the town ground height, to state.colliders: the ring's four
// walls, then each footprint-mode placement's capsules in table order, the enclosure pieces excepted. Boats,
// jetties, weirs, footbridges and scrub get none and can be walked through. A kind whose model fails to load
// is not drawn (the model loader reports it) but keeps its colliders. Logs one INFO line
// "spawnGoldenSandDuneVillage: placements=N colliders=M", M counting only the capsules added here.
void spawnGoldenSandDuneVillage(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

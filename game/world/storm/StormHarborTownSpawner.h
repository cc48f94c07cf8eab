#pragma once

// The Storm harbour town's placed content: the placement table as instanced batches per kind and 32 m
// cell, the four capsule walls of the seawall and the footprint capsules of the buildings, yard and
// quayside props and trees.

#include "game/render/GameContext.h"
#include "game/world/TownKitSpawner.h"

namespace vendrel::quoravel {

struct GameplayState;

// Creates the town's batch entities (listed in state.townEntities; the harbour water and the cobble lane
// tiles 0.01 m up) and appends its capsules, all at the town ground height, to state.colliders: first the
// four seawall walls (south, north, west, east; radius 0.9 m, 97.3 m out), then each footprint-mode
// placement's capsules in table order. The seawall pieces add none of their own; boats, piers, slipways, the
// harbour water, lanes, garlic beds and scrub get none and can be walked through. A kind whose model fails to
// load is not drawn (the model loader reports it) but keeps its colliders. Logs one INFO line
// "spawnStormHarborTown: placements=N colliders=M", M counting only the capsules added here.
void spawnStormHarborTown(GameContext& context, GameplayState& state);

namespace detail {

// How the town is put together on the town kit: catalog, flat kinds, seawall ring and the kinds it
// stands in for.
KitTownDescription stormHarborTownKitTown();

} // namespace detail

} // namespace vendrel::quoravel

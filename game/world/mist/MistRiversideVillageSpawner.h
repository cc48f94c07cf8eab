#pragma once

// The Mist riverside village's placed content: the placement table as instanced batches per kind and
// 32 m cell, the four capsule walls of the bamboo enclosure and the footprint capsules of the houses,
// yards and trees.

#include "game/render/GameContext.h"
#include "game/world/TownKitSpawner.h"

namespace vendrel::quoravel {

struct GameplayState;

// Creates the village's batch entities (listed in state.townEntities; the creek segments and dirt road tiles
// 0.01 m up) and appends its capsules, all at the town ground height, to state.colliders: first the four
// enclosure walls (south, north, west, east; radius 0.9 m, 59 m out, closed at the gate), then each
// footprint-mode placement's capsules in table order. The enclosure pieces add none of their own. A kind
// whose model fails to load is not drawn (the model loader reports it) but keeps its colliders. Logs one INFO
// line "spawnMistRiversideVillage: placements=N colliders=M", M counting only the capsules added here.
void spawnMistRiversideVillage(GameContext& context, GameplayState& state);

namespace detail {

// How the village is put together on the town kit: catalog, flat kinds, enclosure walls and the kinds
// they stand in for.
KitTownDescription mistRiversideVillageKitTown();

} // namespace detail

} // namespace vendrel::quoravel

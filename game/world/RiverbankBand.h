#pragma once

// The riverbank band: a ring of quads from the town's map rectangle outwards over the drop into the
// chasm river, carried by one entity per town that the environment tuning panel's rebuild fills.

#include "engine/core/MeshData.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

namespace config {
// Width of the flat strip between the town's edge and the river, metres; the environment tuning
// panel edits it. Game thread only.
inline float kTownEdgeToRiverTransitionWidth = 6.0f;
} // namespace config

inline constexpr int kRiverbankBandRings = 17;
inline constexpr int kRiverbankBandSteps = 256;

// Replaces the mesh with the band: 17 rings of 257 vertices at y = 0.39999998, ring 0 on the
// rectangle of half extents (halfExtentX, halfExtentZ), ring 16 `bandWidth` further out along each
// ray from the centre; 24 576 indices.
void buildRiverbankBandMesh(core::MeshData& mesh, float halfExtentX, float halfExtentZ, float bandWidth);

// Band width of the active theme: the chasm transition (when the chasm has depth) plus the strip
// to the river.
float riverbankBandWidth();

// The town's band entity: a Transform at the origin and an empty MeshRenderer (which draws nothing
// until a rebuild fills it), stored in `riverbankBandEntity` and kept out of the town's entity list
// (travel destroys it by its handle). Without a registry, or without a free entity, the handle stays 0.
void spawnRiverbankBand(GameContext& context, GameplayState& state);

// Rebuilds the mesh of `riverbankBandEntity` from the active theme and moves it into that entity's
// MeshRenderer. Does nothing unless the handle is live and already has a MeshRenderer.
void rebuildRiverbankBandMesh(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

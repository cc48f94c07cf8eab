#pragma once

// A thin glowing band along the edge of the town's map rectangle, so the player sees where the playable
// area ends: four flat strips 0.4 m wide just inside the edge, drawn additively 0.35 m above the ground.

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

inline constexpr core::Vec3 kMapBoundaryOutlineColor{1.0f, 1.0f, 1.0f};
inline constexpr float kMapBoundaryOutlineWidth = 0.4f;  // inwards from the map edge
inline constexpr float kMapBoundaryOutlineHeight = 0.75f; // the band's y; the ground is at 0.4

// Replaces the mesh with the band of the rectangle -hx..hx by -hz..hz at y = 0: ten vertices (outer then
// inner for each corner of (hx, -hz), (hx, hz), (-hx, hz), (-hx, -hz) and the first again; u runs 0 to 1
// along the loop, v is 0 outside and 1 inside) and 24 indices, two triangles per side.
void buildMapBoundaryOutlineMesh(core::MeshData& mesh, float hx, float hz);

// The band of the active theme's half extents, with the context's default material, appended to
// townEntities. Without a registry, or when it has no free entity, nothing is spawned. Nothing is
// logged.
void spawnMapBoundaryOutline(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

#pragma once

// The ground every town stands on: one 500 x 500 m plane at y = 0.4, vertex-coloured by the town's
// ground-cover recipe, or, for a town without a recipe, a flat textured grid with holes where the
// paving lies and a second, paved mesh on the same grid lines filling them. Spawn-time only; game
// thread only. Every operation reads config::g_activeTownTheme.

#include "engine/core/MeshData.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"
#include "game/world/TownTheme.h"

#include <memory>

namespace vendrel::quoravel {

// Height of the ground and paved entities.
inline constexpr float kGroundPlaneY = 0.4f;
// 250 * sqrt(2): the corner of the 500 m plane.
inline constexpr float kGroundPlaneBoundingRadius = 353.55338f;
// UV per metre of the flat ground: the ground texture repeats every 8 m.
inline constexpr float kFlatGroundUvPerMetre = 0.125f;

// Builds the ground plane entity (Transform at (0, 0.4, 0), MeshRenderer with the context's ground
// material), appends it to `townEntities`, stores it in `waterEntity`, logs two INFO lines, then
// spawns the paved ground. Without a registry nothing is spawned or logged.
void spawnWater(GameContext& context, GameplayState& state);

// The paved ground entity of a town with paving rectangles, appended to `townEntities`; nothing for
// a town without paving.
void spawnTownPavedGround(GameContext& context, GameplayState& state);

// Rebuilds the mesh of `groundEntity` as a radial disc that reaches the town's map rectangle; does
// nothing while that handle is 0 or dead.
void rebuildGroundMesh(GameContext& context, GameplayState& state);

// The radial ground mesh: 49 rings of 257 vertices from the centre out to the rectangle of
// half extents (halfExtentX, halfExtentZ), at y = 0.4; replaces the mesh's vertices and indices.
void buildRadialGroundMesh(core::MeshData& mesh, float halfExtentX, float halfExtentZ);

// A new material with the paving's "diffuse", "normal" and "roughness" images and the context's
// "detailNormal" map. The roughness image is an ARM image (occlusion, roughness, metalness) and is
// read with the glTF channel layout. A slot whose image is missing or cannot be loaded gets the
// context's matching fallback texture; only the asset manager reports a file it cannot load.
std::shared_ptr<rhi::Material> makeTownPavedGroundMaterial(GameContext& context,
                                                           const TownPavedGroundSurface& surface);

} // namespace vendrel::quoravel

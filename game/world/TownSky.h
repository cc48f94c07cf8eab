#pragma once

// The sky dome of a town: a sphere of radius 260 m around the origin that only the renderer's sky
// pass draws. Its picture is the theme's sky texture, which the town spawn hands to the renderer.

#include "engine/core/MeshData.h"
#include "game/render/GameContext.h"

#include <cstdint>

namespace vendrel::quoravel {

inline constexpr float kSkyDomeRadius = 260.0f;
inline constexpr int kSkyDomeRings = 17;    // latitudes, top pole first
inline constexpr int kSkyDomeSegments = 24; // quads per latitude band; 25 vertices a ring

// Replaces the mesh with the dome: 425 vertices (outward normals, uv (j / 24, -i / 16)) and 2 304
// indices.
void buildSkyDomeMesh(core::MeshData& mesh);

// A new entity with an identity Transform and a sky-pass MeshRenderer of the dome (no material).
// The caller owns it: it is not added to the town's entity list. 0, with one error line, without a
// registry or when the registry has no free entity.
uint32_t spawnSky(GameContext& context);

} // namespace vendrel::quoravel

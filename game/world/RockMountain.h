#pragma once

// The large rock mountain at the active theme's landmark, retextured with the theme's rock images, and
// its collider: a circular post of the theme's landmark radius. spawnTown calls it only for a theme
// with hasRockMountain.

#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

inline constexpr const char* kRockMountainModelPath = "assets/models/rock/mountain_cave.obj";

// Writes rockMountainEntity and appends one collider owned by the rock (so that approaching the rock as
// a target is not blocked by it). A model or texture that cannot be loaded gives an empty renderer or
// the fallback texture; the collider is added in any case. Without a registry, or when it has no free
// entity, nothing is spawned. Nothing is logged here.
void spawnRockMountain(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

#pragma once

// The town's campfire: its model at the active theme's campfire spot, and a bare anchor entity 1.2 m
// above it where the campfire's embers and glow are placed. Neither entity goes into the town's entity
// list: travel destroys both through their handles in GameplayState.

#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

inline constexpr const char* kCampfireModelPath = "assets/models/props/campfire/campfire.glb";
inline constexpr float kCampfireBoundingRadius = 4.0f;
inline constexpr float kCampfireLightHeight = 1.2f; // above the campfire's position

// Writes campfireEntity and campfireLightEntity. A model that cannot be loaded leaves the campfire's
// renderer empty (it draws nothing) and both entities in place; only the loader logs the file. Without
// a registry, or when it has no free entity, the missing handle stays 0, silently.
void spawnCampfire(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

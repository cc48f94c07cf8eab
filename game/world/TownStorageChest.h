#pragma once

// The town's storage chest: one per town, a few steps from the campfire on the side facing the player's
// spawn, so a newcomer walking to the fire passes it. Gathering at it opens the storage chest modal. Kept
// by its handle only (not in the town's entity list): travel destroys it through storageChestEntity.

#include "engine/core/Math.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"
#include "game/world/TownTheme.h"

namespace vendrel::quoravel {

inline constexpr const char* kStorageChestModelPath = "assets/models/props/storage_chest/storage_chest.glb";
inline constexpr float kStorageChestCampfireDistance = 6.0f; // metres apart, so the two click spheres barely overlap
inline constexpr float kStorageChestBoundingRadius = 1.0f;

struct StorageChestPlacement {
    core::Vec3 position;
    float yaw = 0.0f; // faces the player's spawn
};

// Where the theme's chest stands. A spawn on the campfire itself puts the chest on the campfire's +X side.
StorageChestPlacement storageChestPlacement(const TownTheme& theme);

// Writes storageChestEntity. A model that cannot be loaded leaves the renderer empty (the chest is
// still there to click); without a registry, or when it has no free entity, one error line and the
// handle stays 0.
void spawnStorageChest(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

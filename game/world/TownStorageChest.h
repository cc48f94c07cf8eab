#pragma once

// The town's storage chest: one per town, on the ring of gatherables around the campfire, an eighth of a
// turn off the line from the player's spawn to the fire: a click at the fire from the spawn side never
// meets the chest's click sphere first. Gathering at it opens the storage chest modal. Kept
// by its handle only (not in the town's entity list): travel destroys it through storageChestEntity.

#include "engine/core/Math.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"
#include "game/world/TownTheme.h"

namespace vendrel::quoravel {

inline constexpr const char* kStorageChestModelPath = "assets/models/props/storage_chest/storage_chest.glb";
// The ring slot it takes (see TownGatherables.h): beside the empty slot that faces the spawn.
inline constexpr int kStorageChestRingSlot = 7;
inline constexpr float kStorageChestBoundingRadius = 1.0f;

struct StorageChestPlacement {
    core::Vec3 position;
    float yaw = 0.0f; // faces the player's spawn
};

// Where the theme's chest stands.
StorageChestPlacement storageChestPlacement(const TownTheme& theme);

// Writes storageChestEntity. A model that cannot be loaded leaves the renderer empty (the chest is
// still there to click); without a registry, or when it has no free entity, one error line and the
// handle stays 0.
void spawnStorageChest(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

#pragma once

// What a player finds to gather around each town's campfire: three coconuts and two shells lying on
// the ground and one world chest of wood, on a ring 11 m out. The ring's slot towards the player's
// spawn stays empty, so nothing stands between a player coming from the spawn and the fire; the
// storage chest takes the slot beside it. The same spots in every run, so every client of a town shows
// the same nodes. A harvest report names the node by the harvesting client's own entity handle, which this
// client looks up in its own lists: another player's harvest removes the node at the same spot here
// only when both clients happened to hand out the same handle for it, and can remove a different node
// of the same kind when the handles differ. Kept in the gatherable lists and the world-chest records,
// which gathering, the server's harvest messages and travel already empty.

#include "engine/core/Math.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"
#include "game/state/ResourceKind.h"
#include "game/world/TownTheme.h"

#include <array>
#include <cstddef>

namespace vendrel::quoravel {

inline constexpr float kGatherableRingRadius = 11.0f;
inline constexpr int32_t kWorldChestWoodAmount = 5;

enum class TownGatherableKind : uint8_t { Coconut, Shell, WorldChest };

// The bearing (a yaw: atan2 of x over z) from the theme's campfire towards its player spawn; a spawn on
// the campfire itself counts as lying on the campfire's +X side.
float campfireToSpawnBearing(const TownTheme& theme);

// The ground point of ring slot `slot` of the theme's town: eight slots an eighth of a turn apart, slot 0
// towards the spawn, counting the way the bearing grows.
core::Vec3 townRingSlotPosition(const TownTheme& theme, int slot);

struct TownGatherableSpot {
    TownGatherableKind kind;
    core::Vec3 position;
};
inline constexpr size_t kTownGatherableCount = 6;

// The spots of the theme's town, in spawn order.
std::array<TownGatherableSpot, kTownGatherableCount> townGatherableSpots(const TownTheme& theme);

// Spawns every spot of the active theme. A model that cannot be loaded leaves an empty renderer (the
// node is still there to click); without a registry one error line and nothing is spawned.
void spawnTownGatherables(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

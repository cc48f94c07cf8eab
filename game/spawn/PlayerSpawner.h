#pragma once

// The local player of each town spawn: its skinned character facing the town's landmark, and the
// bow, arrow and wings it carries. Spawn-time only; game thread only.

#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

// Held gear, in spawn order.
inline constexpr const char* kPlayerBowModel = "assets/models/bow/bow_only.glb";
inline constexpr const char* kPlayerArrowModel = "assets/models/arrow/arrow.glb";
inline constexpr const char* kPlayerRightWingModel = "assets/models/items/angel_wing_R.glb";
inline constexpr const char* kPlayerLeftWingModel = "assets/models/items/angel_wing_L.glb";

// Records the new player entity in `playerEntity` at once; when the skin, every clip or the spawn
// fails the entity stays without components and no gear is made (logged). Otherwise the player gets
// its Transform, the gear entities and a BowAttachment; `bowEntity` and `arrowEntity` are recorded,
// and the wings are appended to `townEntities` so that town travel removes them too.
void spawnPlayer(GameContext& context, GameplayState& state);

} // namespace vendrel::quoravel

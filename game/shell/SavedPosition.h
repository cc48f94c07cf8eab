#pragma once

// The saved location of the login reply: the town to enter and, when it is the town entered, the
// spot to put the player on. It comes from the server, so it is checked before any use.

#include "game/auth/AuthRecords.h"

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::quoravel {

struct GameplayState;

inline constexpr float kGroundHeight = 0.4f;
// A saved height above this is brought down to it.
inline constexpr float kHighestSavedHeight = 50.0f;

// The location as it may be used: an unknown town, or a position that is not finite, gives
// BlueDragonContinent without a position; a position off the town's rectangle is brought onto it and
// its height into kGroundHeight..kHighestSavedHeight.
shared::SavedLoginLocation usableLoginLocation(const shared::SavedLoginLocation& saved);

// Puts the player on a checked saved position when it lies in the town entered and the player has a
// Transform, and records it as the applied saved location. True when applied.
bool applySavedLoginPosition(ecs::Registry& registry, GameplayState& state, const shared::SavedLoginLocation& usable);

} // namespace vendrel::quoravel

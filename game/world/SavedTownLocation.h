#pragma once

// A saved location comes from outside (the login reply, the character save state): before the player
// is put there it must name a town that exists and a finite spot inside that town's map rectangle.

#include "engine/core/Math.h"
#include "game/world/TownId.h"
#include "game/world/TownTheme.h"

#include <cstdint>
#include <optional>

namespace vendrel::quoravel {

struct CheckedTownLocation {
    shared::TownId town = shared::TownId::BlueDragonContinent;
    core::Vec3 position;
    float yaw = 0.0f;
};

// True for the eight town ids 0..7.
bool isKnownTownId(uint8_t town);

// `position` with x and z clamped into the theme's map rectangle (-halfExtentX..halfExtentX,
// -halfExtentZ..halfExtentZ); y unchanged. Expects finite values.
core::Vec3 clampIntoTownRectangle(const TownTheme& theme, const core::Vec3& position);

// The location to apply, or nothing when the town is not a known id or any of x, y, z and yaw is not
// finite (the caller then enters BlueDragonContinent at its spawn point). A position outside the town's
// rectangle is clamped into it.
std::optional<CheckedTownLocation> checkSavedTownLocation(uint8_t town, const core::Vec3& position, float yaw);

} // namespace vendrel::quoravel

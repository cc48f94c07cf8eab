/*
 * Turns the server's saved login location into one the game can use, then puts the player on it
 * once that town has been entered. usableLoginLocation comes first, because
 * applySavedLoginPosition writes the values without checking them again.
 */
#include "game/shell/SavedPosition.h"

#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "game/state/GameplayState.h"
#include "game/world/SavedTownLocation.h"

#include <algorithm>

namespace vendrel::quoravel {

shared::SavedLoginLocation usableLoginLocation(const shared::SavedLoginLocation& saved)
{
    const shared::SavedLoginLocation fallback{static_cast<uint8_t>(shared::TownId::BlueDragonContinent), 0};
    if (!isKnownTownId(saved.town)) {
        // Any failed check falls back to BlueDragonContinent with no position, never to the saved
        // town.
        return fallback;
    }
    if (!saved.hasPosition) {
        // A known town without a position keeps only the town.
        return {saved.town, 0};
    }
    const auto checked = checkSavedTownLocation(saved.town, {saved.x, saved.y, saved.z}, saved.yaw);
    if (!checked) {
        return fallback;
    }
    // The rectangle bounds x and z only; a height far above the ground would leave the player falling
    // for minutes.
    const float y = std::clamp(checked->position.y, kGroundHeight, kHighestSavedHeight);
    // The town and yaw come from the check. Example: a checked y of 120 becomes 50, and a y of -3
    // becomes 0.4.
    return {static_cast<uint8_t>(checked->town), 1, checked->position.x, y, checked->position.z, checked->yaw};
}

bool applySavedLoginPosition(ecs::Registry& registry, GameplayState& state, const shared::SavedLoginLocation& usable)
{
    // A position saved for another town is not applied, and returning false leaves the player and
    // appliedSavedLocation unchanged.
    if (!usable.hasPosition || usable.town != static_cast<uint8_t>(state.currentTown) || state.playerEntity == 0 ||
        !registry.hasComponent<ecs::Transform>(state.playerEntity)) {
        return false;
    }
    auto& transform = registry.getComponent<ecs::Transform>(state.playerEntity);
    transform.position = {usable.x, usable.y, usable.z};
    transform.rotation.y = usable.yaw;
    state.appliedSavedLocation.known = 1;
    state.appliedSavedLocation.town = state.currentTown;
    // The recorded position is the one just written to the Transform.
    state.appliedSavedLocation.position = transform.position;
    state.appliedSavedLocation.yaw = usable.yaw;
    return true;
}

} // namespace vendrel::quoravel

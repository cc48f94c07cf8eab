/*
 * Checks a saved town id and position before use. It rejects unknown ids and non-finite values and
 * clamps everything else into the town's rectangle.
 */
#include "game/world/SavedTownLocation.h"

#include "game/world/TownThemes.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel {

bool isKnownTownId(uint8_t town)
{
    // This relies on the town ids being contiguous from 0, with PineForest as the highest.
    return town <= static_cast<uint8_t>(shared::TownId::PineForest);
}

core::Vec3 clampIntoTownRectangle(const TownTheme& theme, const core::Vec3& position)
{
    return {std::clamp(position.x, -theme.halfExtentX, theme.halfExtentX), position.y,
            std::clamp(position.z, -theme.halfExtentZ, theme.halfExtentZ)};
}

std::optional<CheckedTownLocation> checkSavedTownLocation(uint8_t town, const core::Vec3& position, float yaw)
{
    // These checks run before clamping, because std::clamp would pass a NaN through unchanged.
    if (!isKnownTownId(town) || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z) || !std::isfinite(yaw)) {
        return std::nullopt;
    }
    const shared::TownId id = static_cast<shared::TownId>(town);
    return CheckedTownLocation{id, clampIntoTownRectangle(themeForTown(id), position), yaw};
}

} // namespace vendrel::quoravel

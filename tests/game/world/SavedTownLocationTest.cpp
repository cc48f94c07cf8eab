/*
 * Tests checkSavedTownLocation, which takes a saved town id, position and yaw. It accepts them
 * only when the id is 0 to 7 and all four values are finite. It then clamps x and z into that
 * town's square one axis at a time, and passes y and yaw through unchanged. Refused input yields
 * nullopt.
 */
#include "game/world/SavedTownLocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vendrel::quoravel {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct LocationCase {
    const char* name;
    uint8_t town;
    core::Vec3 position;
    float yaw;
    std::optional<core::Vec3> applied; // nothing: refused, the player enters town 5 at its spawn point
};

// The expected results imply town 4 has a half size of 60, town 0 of 90 and town 7 of 220. For
// example, (75, −10) in town 4 clamps only x, giving (60, −10).
const LocationCase kCases[] = {
    {"inside stays", 2, {-73.3f, 1.4f, 46.2f}, 0.5f, core::Vec3{-73.3f, 1.4f, 46.2f}},
    {"on the edge stays", 4, {60.0f, 1.4f, -60.0f}, 0.0f, core::Vec3{60.0f, 1.4f, -60.0f}},
    {"outside is clamped per axis", 4, {75.0f, 1.4f, -10.0f}, 0.0f, core::Vec3{60.0f, 1.4f, -10.0f}},
    {"huge values land on the corner", 0, {1e30f, 1.4f, -3.4e38f}, 1.0f, core::Vec3{90.0f, 1.4f, -90.0f}},
    {"largest town", 7, {-500.0f, 2.0f, 219.0f}, 0.0f, core::Vec3{-220.0f, 2.0f, 219.0f}},
    {"NaN x", 5, {kNaN, 1.4f, 0.0f}, 0.0f, std::nullopt},
    {"NaN y", 5, {0.0f, kNaN, 0.0f}, 0.0f, std::nullopt},
    {"infinite z", 5, {0.0f, 1.4f, -kInf}, 0.0f, std::nullopt},
    {"NaN yaw", 5, {0.0f, 1.4f, 0.0f}, kNaN, std::nullopt},
    {"town 8", 8, {0.0f, 1.4f, 0.0f}, 0.0f, std::nullopt},
    {"town 9", 9, {0.0f, 1.4f, 0.0f}, 0.0f, std::nullopt},
    {"town 255", 255, {0.0f, 1.4f, 0.0f}, 0.0f, std::nullopt},
};

TEST(SavedTownLocationTest, OnlyKnownTownsAndFiniteValuesAreAppliedInsideTheTown)
{
    for (const LocationCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<CheckedTownLocation> checked = checkSavedTownLocation(c.town, c.position, c.yaw);
        ASSERT_EQ(checked.has_value(), c.applied.has_value());
        if (!checked) {
            continue;
        }
        EXPECT_EQ(static_cast<uint8_t>(checked->town), c.town);
        EXPECT_EQ(checked->position.x, c.applied->x);
        EXPECT_EQ(checked->position.y, c.applied->y);
        EXPECT_EQ(checked->position.z, c.applied->z);
        // Yaw is never altered, only checked to be finite.
        EXPECT_EQ(checked->yaw, c.yaw);
    }
}

TEST(SavedTownLocationTest, KnownTownIdsAreZeroToSeven)
{
    for (int town = 0; town < 256; ++town) {
        // The loop counter is an int because a uint8_t counter could never reach 256 and the loop
        // would not end.
        EXPECT_EQ(isKnownTownId(static_cast<uint8_t>(town)), town <= 7) << town;
    }
}

} // namespace
} // namespace vendrel::quoravel

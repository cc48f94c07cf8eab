/*
 * Checks that appendVillageSpots turns each two-float spot of a table into one VillagePlacement of
 * the given kind, taking x and z from the spot, the yaw from the call and a scale of 1, and that
 * it appends after what the output vector already holds.
 */
#include "game/world/TownPlacement.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vendrel::quoravel::village {
namespace {

// Two distinct kinds are enough to tell the two appended batches apart.
enum class SpotKind : uint32_t { Lantern = 3, Well = 7 };

TEST(TownPlacement, AppendVillageSpotsAddsOnePlacementPerSpotInOrder)
{
    constexpr std::array<std::array<float, 2>, 3> kLanterns{{{1.0f, 2.0f}, {-3.5f, 4.0f}, {0.0f, -8.25f}}};
    std::vector<VillagePlacement<SpotKind>> out;
    appendVillageSpots(SpotKind::Lantern, kLanterns, 0.75f, out);
    ASSERT_EQ(out.size(), 3u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].kind, SpotKind::Lantern);
        EXPECT_EQ(out[i].placement.x, kLanterns[i][0]);
        EXPECT_EQ(out[i].placement.z, kLanterns[i][1]);
        EXPECT_EQ(out[i].placement.yaw, 0.75f);
        // The call takes no scale, so each placement comes out at 1.
        EXPECT_EQ(out[i].placement.scale, 1.0f);
    }

    // Appends after what the table already holds.
    constexpr std::array<std::array<float, 2>, 1> kWell{{{9.0f, 9.0f}}};
    appendVillageSpots(SpotKind::Well, kWell, 0.0f, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].placement.x, 1.0f);
    EXPECT_EQ(out[3].kind, SpotKind::Well);
}

} // namespace
} // namespace vendrel::quoravel::village

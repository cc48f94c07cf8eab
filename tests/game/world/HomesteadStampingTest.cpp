/*
 * Tests stampHomesteads, which appends one placement per piece for each origin, origins in turn.
 * Each piece's local offset is rotated by the origin's yaw and added to the origin's position, and
 * its yaw is the origin's plus the piece's own. The function returns the number of entries
 * appended and leaves earlier entries first. In these cases every result has scale 1 whatever the
 * origin's scale, and an empty span of pieces or origins appends nothing.
 */
#include "game/world/HomesteadStamping.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vendrel::quoravel::village {
namespace {

enum class Piece : uint32_t { House, Coop, Rick };

using Placement = VillagePlacement<Piece>;

constexpr float kPi = 3.14159265f;

TEST(HomesteadStampingTest, PiecesFollowEachOriginsTurnInOriginOrder)
{
    // Each piece is a kind, a local x and z offset, and a yaw added to the origin's.
    const std::array<HomesteadPiece<Piece>, 3> pieces{{
        {Piece::House, 0.0f, 0.0f, 0.0f},
        {Piece::Coop, -6.5f, 0.0f, 0.0f},
        {Piece::Rick, 7.5f, -1.0f, 0.5f},
    }};
    const std::array<mekongtown::WorldPlacement, 3> origins{{
        {-20.0f, 5.0f, kPi, 3.0f},        // turned half way; the origin's scale is not used
        {10.0f, 10.0f, 0.0f, 1.0f},       // unturned: offsets as they stand
        {0.0f, 0.0f, kPi * 0.5f, 1.0f},   // a quarter turn: local +x points to world −z
    }};
    std::vector<Placement> out{{Piece::House, {1.0f, 2.0f, 0.0f, 1.0f}}}; // earlier entries stay first
    EXPECT_EQ(stampHomesteads<Piece>(out, pieces, origins), 9u);
    ASSERT_EQ(out.size(), 10u);

    struct Expected {
        Piece kind;
        float x;
        float z;
        float yaw;
    };
    // A half turn maps Rick's offset (7.5, -1) to (-7.5, 1), so origin (-20, 5) places it at
    // (-27.5, 6). A quarter turn maps (x, z) to (z, -x), giving (-1, -7.5) for Rick and (0, 6.5)
    // for Coop.
    const Expected expected[] = {
        {Piece::House, -20.0f, 5.0f, kPi},       {Piece::Coop, -13.5f, 5.0f, kPi},
        {Piece::Rick, -27.5f, 6.0f, kPi + 0.5f}, {Piece::House, 10.0f, 10.0f, 0.0f},
        {Piece::Coop, 3.5f, 10.0f, 0.0f},        {Piece::Rick, 17.5f, 9.0f, 0.5f},
        {Piece::House, 0.0f, 0.0f, kPi * 0.5f},  {Piece::Coop, 0.0f, 6.5f, kPi * 0.5f},
        {Piece::Rick, -1.0f, -7.5f, kPi * 0.5f + 0.5f},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Index i + 1 skips the entry that was already in the list.
        const Placement& p = out[i + 1];
        EXPECT_EQ(p.kind, expected[i].kind) << i;
        EXPECT_NEAR(p.placement.x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(p.placement.z, expected[i].z, 1e-5f) << i;
        EXPECT_FLOAT_EQ(p.placement.yaw, expected[i].yaw) << i;
        EXPECT_EQ(p.placement.scale, 1.0f) << i;
    }
}

TEST(HomesteadStampingTest, NoOriginsOrNoPiecesAppendNothing)
{
    const std::array<HomesteadPiece<Piece>, 1> pieces{{{Piece::House, 0.0f, 0.0f, 0.0f}}};
    const std::array<mekongtown::WorldPlacement, 1> origins{{{1.0f, 1.0f, 0.0f, 1.0f}}};
    std::vector<Placement> out;
    // An empty origin span and an empty piece span each return 0 and leave the list empty.
    EXPECT_EQ(stampHomesteads<Piece>(out, pieces, std::span<const mekongtown::WorldPlacement>()), 0u);
    EXPECT_EQ(stampHomesteads<Piece>(out, std::span<const HomesteadPiece<Piece>>(), origins), 0u);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace vendrel::quoravel::village

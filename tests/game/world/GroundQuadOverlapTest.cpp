/*
 * Tests groundQuadsOverlap on pairs of four-corner ground quads. square builds axis-aligned quads
 * from a centre and a half side, and diamond builds squares turned 45°. Each case is checked in
 * both argument orders, and touching along an edge or at a single point must count as no overlap.
 */
#include "game/world/GroundQuadOverlap.h"

#include <gtest/gtest.h>

namespace vendrel::quoravel::mekongtown {
namespace {

using Quad = std::array<GroundPoint, 4>;

Quad square(float cx, float cz, float half)
{
    return {{{cx - half, cz - half}, {cx + half, cz - half}, {cx + half, cz + half}, {cx - half, cz + half}}};
}

// A square of half diagonal `r` turned 45°: corners on the axes.
Quad diamond(float cx, float cz, float r)
{
    return {{{cx, cz - r}, {cx + r, cz}, {cx, cz + r}, {cx - r, cz}}};
}

TEST(GroundQuadOverlapTest, OverlapNeedsAProperOverlapOnEveryAxis)
{
    struct Case {
        const char* name;
        Quad a;
        Quad b;
        bool overlap;
    };
    // Beside the corner: the diamond's edge is x + z = 2, and the square's nearest corner (1.1,
    // 1.1) has x + z = 2.2, so they are apart. Tip touching: the tip at (2, 0) meets the square's
    // edge x = 2 at one point only.
    const Case cases[] = {
        {"crossing squares", square(0, 0, 1), square(1.5f, 0.5f, 1), true},
        {"one inside the other", square(0, 0, 4), square(1, 1, 0.5f), true},
        {"sharing an edge", square(0, 0, 1), square(2, 0, 1), false},
        {"sharing a corner", square(0, 0, 1), square(2, 2, 1), false},
        {"far apart", square(0, 0, 1), square(10, -3, 1), false},
        // Axis-aligned boxes of these two overlap, yet the diamond's edge separates them.
        {"diamond beside a square corner", diamond(0, 0, 2), square(2, 2, 0.9f), false},
        {"diamond reaching into a square", diamond(0, 0, 2), square(1.5f, 0, 0.9f), true},
        {"diamond tip touching a square", diamond(0, 0, 2), square(3, 0, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groundQuadsOverlap(c.a, c.b), c.overlap) << c.name;
        EXPECT_EQ(groundQuadsOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

} // namespace
} // namespace vendrel::quoravel::mekongtown

/*
 * Tests two convex ground quadrilaterals for overlap. It projects both onto each edge normal of
 * either quad and looks for a gap between the projections.
 */
#include "game/world/GroundQuadOverlap.h"

#include <algorithm>

namespace vendrel::quoravel::mekongtown {

namespace {

using Quad = std::array<GroundPoint, 4>;

struct Interval {
    float min;
    float max;
};

Interval project(const Quad& quad, float axisX, float axisZ)
{
    // Both ends are seeded with corner 0's projection, so the loop needs no infinity sentinels.
    Interval interval{quad[0].x * axisX + quad[0].z * axisZ, quad[0].x * axisX + quad[0].z * axisZ};
    for (int i = 1; i < 4; ++i) {
        const float d = quad[i].x * axisX + quad[i].z * axisZ;
        interval.min = std::min(interval.min, d);
        interval.max = std::max(interval.max, d);
    }
    return interval;
}

// True when some edge normal of `edges` separates the two quadrilaterals.
bool separatedOnEdgesOf(const Quad& edges, const Quad& a, const Quad& b)
{
    for (int i = 0; i < 4; ++i) {
        const GroundPoint& p = edges[i];
        const GroundPoint& q = edges[(i + 1) % 4];
        // This is the edge p→q turned by a quarter. It is not normalised, which is fine because
        // only the order of the two intervals on one axis matters.
        const float axisX = -(q.z - p.z);
        const float axisZ = q.x - p.x;
        const Interval ia = project(a, axisX, axisZ);
        const Interval ib = project(b, axisX, axisZ);
        // Equal ends count as separated, so quads that share only an edge or a corner do not
        // overlap.
        if (ia.min >= ib.max || ib.min >= ia.max) {
            return true;
        }
    }
    return false;
}

} // namespace

bool groundQuadsOverlap(const Quad& a, const Quad& b)
{
    return !separatedOnEdgesOf(a, a, b) && !separatedOnEdgesOf(b, a, b);
}

} // namespace vendrel::quoravel::mekongtown

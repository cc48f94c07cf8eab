/*
 * Places ground cover on a golden-angle spiral and keeps only the candidates inside the town
 * square, outside every clear area and clear of every obstacle quad. appendGoldenSpiralScatter
 * builds those obstacles from a placement table and appends the accepted placements.
 */
#include "game/world/GoldenSpiralScatter.h"

#include "game/world/GroundQuadOverlap.h"

#include <cmath>

namespace vendrel::quoravel::village {

mekongtown::LocalFootprintRectangle shrinkFootprint(const mekongtown::LocalFootprintRectangle& rect, float margin)
{
    return {rect.minX + margin, rect.maxX - margin, rect.minZ + margin, rect.maxZ - margin};
}

size_t scatterOnGoldenSpiral(std::vector<mekongtown::WorldPlacement>& out, const GoldenSpiralScatter& scatter,
                             const mekongtown::LocalFootprintRectangle& footprint,
                             std::span<const GroundQuad> obstacles)
{
    const size_t before = out.size();
    const float count = static_cast<float>(scatter.candidateCount);
    for (uint32_t i = 0; i < scatter.candidateCount; ++i) {
        const float turns = static_cast<float>(i) * kGoldenAngle;
        const float theta = turns + scatter.phase;
        // The +0.5 keeps the first candidate off the centre. With 100 candidates, i = 0 lies about
        // 0.07 of the span beyond the inner radius, and i = 99 about 0.9975.
        const float radius = scatter.radiusSpan * std::sqrt((static_cast<float>(i) + 0.5f) / count) + scatter.innerRadius;
        const float x = radius * std::cos(theta);
        const float z = radius * std::sin(theta);
        if (std::fabs(x) > scatter.townHalfSize || std::fabs(z) > scatter.townHalfSize) {
            continue;
        }
        bool blocked = false;
        for (const ClosedGroundArea& area : scatter.clearAreas) {
            blocked = blocked || area.contains(x, z);
        }
        // The yaw is i·G without the phase, so it differs from the candidate's angle whenever
        // phase is non-zero.
        const mekongtown::WorldPlacement placement{x, z, turns, 1.0f};
        if (!blocked) {
            const GroundQuad corners = mekongtown::worldFootprintCorners(footprint, placement);
            for (const GroundQuad& obstacle : obstacles) {
                if (mekongtown::groundQuadsOverlap(corners, obstacle)) {
                    blocked = true;
                    break;
                }
            }
        }
        if (!blocked) {
            out.push_back(placement);
        }
    }
    // Counts only this call's placements, even when `out` already held entries.
    return out.size() - before;
}

} // namespace vendrel::quoravel::village

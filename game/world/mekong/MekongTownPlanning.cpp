/*
 * Turns lists of paving cell rectangles into brick tiles and curbs, and supplies the town's fixed
 * paving and compound collider rectangles. planBrickRoadNetwork first merges all rectangles into
 * an ordered map of cells, where overlaps collapse to one cell and plaza wins over road. It then
 * walks the map once, emitting each tile plus a curb on every side whose neighbour is missing from
 * the map. appendCollidersForPlacement looks up the placement's kind in the Mekong catalog and
 * passes its spec, with any fixed rectangles from mekongTownCompoundColliderRectangles, to the
 * shared collider planner.
 */
#include "game/world/mekong/MekongTownPlanning.h"

#include "game/world/TownColliderPlanning.h"
#include "game/world/mekong/MekongTownAssetCatalog.h"

#include <cmath>
#include <map>

namespace vendrel::quoravel::mekongtown {

namespace {

constexpr float kHalfPi = 1.5707964f;

constexpr PavingSurface kRoad = PavingSurface::Road;
constexpr PavingSurface kPlaza = PavingSurface::Plaza;

} // namespace

BrickRoadNetworkPlan planBrickRoadNetwork(const std::vector<PavingCellRectangle>& rectangles, float cellSize)
{
    // Ordered by x, then z. Each cell appears once however many rectangles cover it, and neighbour
    // lookups stay logarithmic.
    std::map<PavingCellCoordinate, PavingSurface> cells;
    for (const PavingCellRectangle& rect : rectangles) {
        // 64-bit counters: a rectangle reaching INT32_MAX still ends.
        for (int64_t cx = rect.minX; cx <= rect.maxX; ++cx) {
            for (int64_t cz = rect.minZ; cz <= rect.maxZ; ++cz) {
                // try_emplace keeps the first surface written, and only a later plaza overwrites
                // it, so the result does not depend on rectangle order.
                const auto [it, inserted] =
                    cells.try_emplace({static_cast<int32_t>(cx), static_cast<int32_t>(cz)}, rect.surface);
                if (!inserted && rect.surface == kPlaza) {
                    it->second = kPlaza; // a road never turns a plaza cell back
                }
            }
        }
    }

    BrickRoadNetworkPlan plan;
    plan.pavingTiles.reserve(cells.size());
    const float s = cellSize;
    for (const auto& [cell, surface] : cells) {
        // Example: cell (−1, 0) with 4 m cells is centred at (−2, 2).
        const float x = (static_cast<float>(cell.x) + 0.5f) * s;
        const float z = (static_cast<float>(cell.z) + 0.5f) * s;
        // Summing in 64 bits keeps two extreme int32 coordinates from overflowing. Example: cell
        // (1, 2) sums to 3, which is odd, so a road tile there gets π/2.
        const bool odd = ((int64_t{cell.x} + cell.z) & 1) != 0;
        plan.pavingTiles.push_back({x, z, surface == kRoad && odd ? kHalfPi : 0.0f, surface});
        for (const std::array<int32_t, 2>& step : kCellNeighbourDirections) {
            const int64_t nx = int64_t{cell.x} + step[0];
            const int64_t nz = int64_t{cell.z} + step[1];
            // A neighbour beyond the int32 range cannot be in the map, so it counts as unpaved and
            // gets a curb.
            const bool outside = nx < INT32_MIN || nx > INT32_MAX || nz < INT32_MIN || nz > INT32_MAX;
            if (!outside && cells.count({static_cast<int32_t>(nx), static_cast<int32_t>(nz)}) != 0) {
                continue;
            }
            const float dx = static_cast<float>(step[0]);
            const float dz = static_cast<float>(step[1]);
            // atan2(dx, dz) gives π/2, −π/2, 0 and π for the four steps. Example: an unpaved east
            // neighbour of cell (0, 0) with 4 m cells puts a curb at (4, 2) with yaw π/2.
            plan.curbs.push_back({x + 0.5f * s * dx, z + 0.5f * s * dz,
                                  static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dz)))});
        }
    }
    return plan;
}

const std::vector<PavingCellRectangle>& mekongTownPavingRectangles()
{
    // Rectangles overlap where streets cross and where the plaza covers the main streets; the
    // planner keeps one cell per overlap. Cell indices −19 to 18 span −76 to 76 m.
    static const std::vector<PavingCellRectangle> kRectangles{
        {-1, 0, -19, 18, kRoad},    // north-south main street, 8 m wide
        {-19, 18, -1, 0, kRoad},    // east-west main street, 8 m wide
        {11, 11, -19, 18, kRoad},   // north-south street at x 44..48
        {-12, -12, -19, 18, kRoad}, // north-south street at x −48..−44
        {-19, 18, 11, 11, kRoad},   // east-west street at z 44..48
        {-19, 18, -12, -12, kRoad}, // east-west street at z −48..−44
        {18, 18, -19, 18, kRoad},   // east edge street
        {-19, -19, -19, 18, kRoad}, // west edge street
        {-19, 18, 18, 18, kRoad},   // north edge street
        {-19, 18, -19, -19, kRoad}, // south edge street
        {-3, 2, -3, 2, kPlaza},     // central plaza, 24 × 24 m
    };
    return kRectangles;
}

const std::vector<LocalFootprintRectangle>& citadelGatehouseColliderRectangles()
{
    static const std::vector<LocalFootprintRectangle> kRectangles{
        {-8.0f, -2.5f, -2.5f, 2.5f}, // front blocks either side of the 5 m passage
        {2.5f, 8.0f, -2.5f, 2.5f},
        {-8.0f, -7.1f, -7.5f, -2.5f}, // side walls
        {7.1f, 8.0f, -7.5f, -2.5f},
        {-7.9f, 7.9f, -8.3f, -7.5f}, // back wall
    };
    return kRectangles;
}

const std::vector<LocalFootprintRectangle>& communalHallColliderRectangles()
{
    static const std::vector<LocalFootprintRectangle> kRectangles{
        {-8.3f, 8.3f, -6.3f, 7.4f},
        {-0.6f, 0.6f, 10.2f, 11.4f},
    };
    return kRectangles;
}

const std::vector<LocalFootprintRectangle>& mekongTownCompoundColliderRectangles(uint32_t kind)
{
    // kind arrives as a raw index. Only the two compound kinds get fixed rectangles; every other
    // value returns the shared empty list.
    switch (static_cast<MekongTownAssetKind>(kind)) {
    case MekongTownAssetKind::CitadelGatehouse:
        return citadelGatehouseColliderRectangles();
    case MekongTownAssetKind::CommunalHall:
        return communalHallColliderRectangles();
    default:
        return kNoRectangles;
    }
}

void appendCollidersForPlacement(const MekongTownPlacement& placement, float y, std::vector<Collider>& colliders)
{
    const MekongTownAssetCatalog& catalog = mekongTownAssetCatalog();
    // This check comes before catalog[placement.kind], so an out-of-range kind never indexes the
    // catalog.
    if (placement.kind >= catalog.size()) {
        return;
    }
    appendCollidersForSpec(colliders, catalog[placement.kind], placement.placement, y,
                           mekongTownCompoundColliderRectangles(placement.kind));
}

} // namespace vendrel::quoravel::mekongtown

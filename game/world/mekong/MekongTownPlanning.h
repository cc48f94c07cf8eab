#pragma once

// Two planning steps of the Mekong old town, pure functions: the brick road network that paves a list of
// cell rectangles (one tile per paved cell, a curb on every edge toward an unpaved cell) and the static
// capsules of one placement of the town's tables.

#include "game/world/Collider.h"
#include "game/world/TownPlacement.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vendrel::quoravel::mekongtown {

enum class PavingSurface : uint32_t {
    Road = 0,  // brick road
    Plaza = 1, // brick plaza
};

// Cells (x, z) with minX <= x <= maxX and minZ <= z <= maxZ; cell (x, z) covers the square from
// (x·s, z·s) to ((x + 1)·s, (z + 1)·s) for cell size s. Bounds the wrong way round cover no cell.
struct PavingCellRectangle {
    int32_t minX = 0;
    int32_t maxX = -1;
    int32_t minZ = 0;
    int32_t maxZ = -1;
    PavingSurface surface = PavingSurface::Road;
};

struct PavingCellCoordinate {
    int32_t x = 0;
    int32_t z = 0;

    friend bool operator<(const PavingCellCoordinate& a, const PavingCellCoordinate& b)
    {
        return a.x != b.x ? a.x < b.x : a.z < b.z;
    }
};

struct PavingTilePlacement {
    float x = 0.0f; // the cell centre, metres
    float z = 0.0f;
    float yaw = 0.0f;
    PavingSurface surface = PavingSurface::Road;
};

struct CurbPlacement {
    float x = 0.0f; // the midpoint of the open cell edge, metres
    float z = 0.0f;
    float yaw = 0.0f; // turns the curb's local +Z outward
};

struct BrickRoadNetworkPlan {
    std::vector<PavingTilePlacement> pavingTiles; // ascending cell x, then z
    std::vector<CurbPlacement> curbs;             // per cell, in kCellNeighbourDirections order
};

// (1, 0), (−1, 0), (0, 1), (0, −1).
inline constexpr std::array<std::array<int32_t, 2>, 4> kCellNeighbourDirections{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// A cell any plaza rectangle covers is plaza, whatever the order of the rectangles; road tiles alternate
// yaw 0 and π/2 in a checkerboard (π/2 where x + z is odd), plaza tiles keep yaw 0. A road cell next to a
// plaza cell gets no curb on that edge.
BrickRoadNetworkPlan planBrickRoadNetwork(const std::vector<PavingCellRectangle>& rectangles, float cellSize);

// The eleven rectangles the old town paves (4 m cells): the two main streets, the four streets 44 m out,
// the four edge streets 72 m out and the 24 m central plaza. Built on first use, kept until exit.
const std::vector<PavingCellRectangle>& mekongTownPavingRectangles();

// The capsules of one placement of the town's tables at centre height y, by its kind's collider mode:
// footprint strips, the town gate's four posts, or the strips of each of the gatehouse's and communal
// hall's fixed rectangles. Scale does not apply. A kind outside the catalog adds nothing.
void appendCollidersForPlacement(const MekongTownPlacement& placement, float y, std::vector<Collider>& colliders);

// The rectangles of every kind that is not a compound-collider kind.
inline const std::vector<LocalFootprintRectangle> kNoRectangles;

// The fixed local rectangles of a compound-collider kind; kNoRectangles for every other kind. Each list
// is built on first use and kept until the process ends.
const std::vector<LocalFootprintRectangle>& mekongTownCompoundColliderRectangles(uint32_t kind);
const std::vector<LocalFootprintRectangle>& citadelGatehouseColliderRectangles();
const std::vector<LocalFootprintRectangle>& communalHallColliderRectangles();

} // namespace vendrel::quoravel::mekongtown

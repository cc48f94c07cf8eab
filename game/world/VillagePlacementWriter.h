#pragma once

// Appends a town's placements to its table while the table is being built: single pieces, spot tables
// of (x, z) pairs, tables of whole placements and perimeter rings, each in table order and at scale 1
// unless a whole placement says otherwise.

#include "game/world/TownColliderPlanning.h"
#include "game/world/TownPlacement.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vendrel::quoravel::village {

// One side of a small walled compound: the outward direction (dx, dz) of the wall, the pieces' yaw and
// whether the side's middle piece is its gate.
struct CompoundWallSide {
    float dx;
    float dz;
    float yaw;
    uint8_t gate;
};

template <typename Kind>
class VillagePlacementWriter {
public:
    explicit VillagePlacementWriter(std::vector<VillagePlacement<Kind>>& out) : out(out) {}

    void at(Kind kind, float x, float z, float yaw) { out.push_back({kind, {x, z, yaw, 1.0f}}); }

    template <std::size_t N>
    void spots(Kind kind, const std::array<std::array<float, 2>, N>& table, float yaw = 0.0f)
    {
        appendVillageSpots(kind, table, yaw, out);
    }

    template <std::size_t N>
    void placements(Kind kind, const std::array<mekongtown::WorldPlacement, N>& table)
    {
        for (const mekongtown::WorldPlacement& placement : table) {
            out.push_back({kind, placement});
        }
    }

    // The pieces along each wall of a square ring, side by side in `sides` order, segmentLength apart and
    // centred on the wall; `kindAt(side, u)` picks each piece from its offset u along the wall.
    template <typename KindAt>
    void ringPieces(const VillagePerimeterRing& ring, std::span<const VillageRingSide> sides, KindAt kindAt)
    {
        const float firstOffset = -ring.segmentLength * static_cast<float>(ring.segmentsPerSide - 1) * 0.5f;
        for (const VillageRingSide& side : sides) {
            for (uint32_t s = 0; s < ring.segmentsPerSide; ++s) {
                const float u = static_cast<float>(s) * ring.segmentLength + firstOffset;
                const Kind kind = kindAt(side, u);
                if (side.dirZ != 0.0f) {
                    at(kind, u, ring.halfSize * side.dirZ, side.yaw);
                } else {
                    at(kind, ring.halfSize * side.dirX, u, side.yaw);
                }
            }
        }
    }

    // Five pieces 10 m apart along each side of a square compound centred at (cx, cz), the middle one the
    // gate where the side has one.
    void compoundWalls(std::span<const CompoundWallSide> sides, float cx, float cz, float halfSide, Kind wall,
                       Kind gate)
    {
        for (const CompoundWallSide& side : sides) {
            for (int i = 0; i < 5; ++i) {
                const float o = static_cast<float>(i - 2) * 10.0f;
                const float wallX = cx + halfSide * side.dx;
                const float x = side.dz == 0.0f ? wallX : wallX + o;
                const float z = side.dz == 0.0f ? cz + o : cz + halfSide * side.dz;
                at(i == 2 && side.gate != 0 ? gate : wall, x, z, side.yaw);
            }
        }
    }

    // One piece at each corner of the ring: (-c, -c), (-c, c), (c, -c), (c, c).
    void ringCorners(const VillagePerimeterRing& ring, Kind kind)
    {
        const float c = ring.cornerPosition;
        at(kind, -c, -c, 0.0f);
        at(kind, -c, c, 0.0f);
        at(kind, c, -c, 0.0f);
        at(kind, c, c, 0.0f);
    }

private:
    std::vector<VillagePlacement<Kind>>& out;
};

} // namespace vendrel::quoravel::village

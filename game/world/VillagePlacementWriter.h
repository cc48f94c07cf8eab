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

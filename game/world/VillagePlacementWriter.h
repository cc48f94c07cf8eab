#pragma once

// Appends a town's placements to its table while the table is being built: single pieces, spot tables
// of (x, z) pairs and tables of whole placements, each in table order and at scale 1 unless a whole
// placement says otherwise.

#include "game/world/TownPlacement.h"

#include <array>
#include <cstddef>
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

private:
    std::vector<VillagePlacement<Kind>>& out;
};

} // namespace vendrel::quoravel::village

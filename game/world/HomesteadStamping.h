#pragma once

// Homesteads: a house with its yard pieces, laid out once in the house's own frame and stamped at each
// of a list of origins. The first piece is the house itself at offset (0, 0).

#include "game/world/TownPlacement.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace vendrel::quoravel::village {

template <typename Kind>
struct HomesteadPiece {
    Kind kind{};
    float dx = 0.0f; // local offset from the house, metres
    float dz = 0.0f;
    float dyaw = 0.0f; // added to the origin's yaw
};

// Appends, origin by origin, every piece in table order: the origin's turn and position applied to the
// piece's offset as a WorldPlacement does, yaw origin.yaw + dyaw, scale 1 (the origin's scale is not
// used). Returns how many placements it appended.
template <typename Kind>
size_t stampHomesteads(std::vector<VillagePlacement<Kind>>& out, std::span<const HomesteadPiece<Kind>> pieces,
                       std::span<const mekongtown::WorldPlacement> origins)
{
    out.reserve(out.size() + pieces.size() * origins.size());
    for (const mekongtown::WorldPlacement& origin : origins) {
        const float c = std::cos(origin.yaw);
        const float s = std::sin(origin.yaw);
        for (const HomesteadPiece<Kind>& piece : pieces) {
            out.push_back({piece.kind,
                           {origin.x + piece.dx * c + piece.dz * s, origin.z - piece.dx * s + piece.dz * c,
                            origin.yaw + piece.dyaw, 1.0f}});
        }
    }
    return pieces.size() * origins.size();
}

} // namespace vendrel::quoravel::village

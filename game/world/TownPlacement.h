#pragma once

// Placement records of the town-building kit. The types carry the name of the first town that used
// them (mekongtown), but every town's content tables are made of them. Coordinates are metres on the
// ground plane (x, z), Y up; a yaw turns a local point (a, b) of an asset into world offsets
// (a·cos yaw + b·sin yaw, −a·sin yaw + b·cos yaw), the turn about Y of Transform; local +Z is the front.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vendrel::quoravel {

namespace mekongtown {

// Where one asset stands: origin on the ground, yaw about Y in radians, uniform scale.
struct WorldPlacement {
    float x = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;
    float scale = 1.0f;
};
static_assert(sizeof(WorldPlacement) == 16);

// A rectangle in an asset's own ground frame, before yaw and scale.
struct LocalFootprintRectangle {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
};

struct GroundPoint {
    float x = 0.0f;
    float z = 0.0f;
};

} // namespace mekongtown

namespace village {

// One placed asset of a town whose kinds are the enumeration `Kind` (32-bit).
template <typename Kind>
struct VillagePlacement {
    Kind kind{};
    mekongtown::WorldPlacement placement;
};

// Appends one placement per spot, in spot order: the kind, the spot's x and z, `yaw`, scale 1.
template <typename Kind, std::size_t N>
void appendVillageSpots(Kind kind, const std::array<std::array<float, 2>, N>& spots, float yaw,
                        std::vector<VillagePlacement<Kind>>& out)
{
    out.reserve(out.size() + N);
    for (const std::array<float, 2>& spot : spots) {
        out.push_back({kind, {spot[0], spot[1], yaw, 1.0f}});
    }
}

} // namespace village

namespace mekongtown {

// The Mekong town's placements share the village layout: a 32-bit kind, then the placement.
using MekongTownPlacement = village::VillagePlacement<uint32_t>;
static_assert(sizeof(MekongTownPlacement) == 20);

} // namespace mekongtown

} // namespace vendrel::quoravel

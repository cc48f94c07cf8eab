#pragma once

// Ground cover scattered along a golden-angle spiral: candidate i stands at angle i·G + phase and radius
// span·√((i + ½) / count) + inner, turned by i·G, so the candidates fill a disc evenly without a random
// source. A candidate is dropped outside the town square, inside a built-up area, or where its footprint
// overlaps a flat ground piece (road, field, track) already placed. All arithmetic is single precision,
// so the same table comes out on every run.

#include "game/world/TownAssetSpec.h"
#include "game/world/TownColliderPlanning.h"
#include "game/world/TownPlacement.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vendrel::quoravel::village {

// π(3 − √5) rounded to single precision.
inline constexpr float kGoldenAngle = 2.3999631f;
// Footprints shrink by this much per side before the overlap test, so pieces merely touching pass.
inline constexpr float kScatterFootprintMargin = 0.01f;

using GroundQuad = std::array<mekongtown::GroundPoint, 4>;

// A rectangle of built-up ground, bounds included; an open side is an infinite bound.
struct ClosedGroundArea {
    float minX;
    float maxX;
    float minZ;
    float maxZ;

    bool contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

struct GoldenSpiralScatter {
    uint32_t candidateCount = 0;
    float phase = 0.0f;       // radians added to i·G for the candidate's angle (not its yaw)
    float radiusSpan = 0.0f;  // metres from the inner radius to the outermost candidate
    float innerRadius = 0.0f; // metres
    float townHalfSize = 0.0f; // candidates with |x| or |z| above it are dropped
    std::span<const ClosedGroundArea> clearAreas;
};

mekongtown::LocalFootprintRectangle shrinkFootprint(const mekongtown::LocalFootprintRectangle& rect, float margin);

// Appends the accepted candidates (scale 1) to `out` in candidate order and returns how many. `footprint`
// is the scattered kind's footprint, already shrunk; the obstacles are world quadrilaterals.
size_t scatterOnGoldenSpiral(std::vector<mekongtown::WorldPlacement>& out, const GoldenSpiralScatter& scatter,
                             const mekongtown::LocalFootprintRectangle& footprint,
                             std::span<const GroundQuad> obstacles);

// The scatter of `kind` over a town's table: the obstacles are the shrunk footprints of the entries already
// in `table` for which isFlat(kind) holds, fixed before the first candidate (scattered pieces are not
// tested against each other). Returns how many placements were appended.
template <typename Kind, typename IsFlat>
size_t appendGoldenSpiralScatter(std::vector<VillagePlacement<Kind>>& table, Kind kind,
                                 std::span<const mekongtown::MekongTownAssetSpec> catalog, IsFlat isFlat,
                                 const GoldenSpiralScatter& scatter)
{
    std::vector<GroundQuad> obstacles;
    for (const VillagePlacement<Kind>& entry : table) {
        if (isFlat(entry.kind)) {
            const mekongtown::LocalFootprintRectangle& footprint = catalog[static_cast<uint32_t>(entry.kind)].footprint;
            obstacles.push_back(
                mekongtown::worldFootprintCorners(shrinkFootprint(footprint, kScatterFootprintMargin), entry.placement));
        }
    }
    const mekongtown::LocalFootprintRectangle footprint =
        shrinkFootprint(catalog[static_cast<uint32_t>(kind)].footprint, kScatterFootprintMargin);
    std::vector<mekongtown::WorldPlacement> accepted;
    scatterOnGoldenSpiral(accepted, scatter, footprint, obstacles);
    table.reserve(table.size() + accepted.size());
    for (const mekongtown::WorldPlacement& placement : accepted) {
        table.push_back({kind, placement});
    }
    return accepted.size();
}

} // namespace vendrel::quoravel::village

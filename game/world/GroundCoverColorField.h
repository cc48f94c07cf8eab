#pragma once

// Where a ground-cover recipe's zones claim the town plane, and the noise-varied colour of each
// surface. The vertex-coloured ground and the ground-tile scatter share these so tiles and colours
// agree on where a zone ends.

#include "engine/core/Math.h"
#include "game/world/GroundCoverRecipe.h"

#include <cstdint>
#include <vector>

namespace vendrel::quoravel::groundcover {

// One surface's three colours in linear RGB.
struct GroundCoverPalette {
    core::Vec3 low;
    core::Vec3 mid;
    core::Vec3 high;
};

// A recipe with its palettes converted from sRGB to linear light, one per surface in surface order.
// The recipe is not owned and must outlive the field. A zone naming a surface the recipe does not
// have is ignored everywhere; without a usable base zone the ground is white. Nothing is logged.
class GroundCoverColorField {
public:
    explicit GroundCoverColorField(const GroundCoverRecipe& recipe);
    GroundCoverColorField(GroundCoverRecipe&&) = delete; // would keep a pointer to a temporary

    const GroundCoverRecipe* recipe = nullptr;
    std::vector<GroundCoverPalette> palettes;

    // Zone `index` exists and names a surface with a palette.
    bool zoneUsable(uint64_t index) const;
};

// 0xRRGGBB sRGB to linear RGB.
core::Vec3 linearColorFromSrgb(uint32_t rgb);

// The noise displacement of every zone edge at (x, z), in [-edgeNoise, edgeNoise]; 0 when the
// recipe's edgeNoise is 0 or below.
float edgeWarp(const GroundCoverRecipe& recipe, float x, float z);

// Signed distance of (x, z) inside the zone's shape (positive inside); the largest finite float for
// `Everywhere` and unknown shapes.
float zoneInsideDistance(const GroundCoverZone& zone, float x, float z);

// How strongly a zone after the base claims the point whose inside distance is `insideDistance`
// once the edge warp is added: 1 fully, 0 not at all (the zone does not apply), between on a soft edge.
float zoneWeight(const GroundCoverZone& zone, float insideDistance, float warp);

// The noise-varied linear colour of surface `surface` at (x, z); white for a surface the field has no
// palette for.
core::Vec3 surfaceColor(const GroundCoverColorField& field, uint64_t surface, float x, float z);

// The ground's colour at (x, z): the base zone's surface, then each later zone in order pulling the
// colour toward its own surface by its weight.
core::Vec3 groundColorAt(const GroundCoverColorField& field, float x, float z);

} // namespace vendrel::quoravel::groundcover

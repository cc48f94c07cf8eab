#pragma once

// Planning of a town's ground-cover tiles: one 8 m tile per free cell of a fixed grid, on the surface the
// recipe's zones give its centre, and the grouping of the planned tiles into one list per tile model.
// Pure functions; the spawn that turns the groups into batches is in GroundCoverScatterSpawn.h.

#include "game/world/GroundCoverColorField.h"
#include "game/world/GroundCoverRecipe.h"
#include "game/world/TownAssetSpec.h"
#include "game/world/TownPlacement.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vendrel::quoravel::groundcover {

// Edge of one tile and of one grid cell, metres; cell (row i, column j) is centred at
// ((j + 0.5)·8, (i + 0.5)·8), rows along z and columns along x.
inline constexpr float kGroundScatterCellSize = 8.0f;
// Half the side of the square the town spawn covers with tiles, metres.
inline constexpr float kGroundScatterExtent = 250.0f;

struct GroundScatterTilePlacement {
    uint64_t surfaceIndex = 0; // into the recipe's surfaces
    uint64_t variant = 0;      // 0 or 1: which of the surface's two tile models
    mekongtown::WorldPlacement placement;
};

struct GroundScatterTileGroup {
    uint64_t surfaceIndex = 0;
    uint64_t variant = 0;
    mekongtown::MekongTownAssetSpec spec; // the tile model as a kind of its own: 8 m square, no collider, no shadow
    std::vector<mekongtown::WorldPlacement> placements;
};

// The four world corners of an asset footprint whose cells get no tile.
using GroundScatterBlockedQuad = std::array<mekongtown::GroundPoint, 4>;

// The tiles of the square from −extent to extent (snapped inward to whole cells), in row-major order (rows
// of increasing z, each of increasing x). Every cell whose square meets the bounding box of a blocked quad
// is left out, and so is every cell whose surface has no tile model. Each tile's variant and quarter-turn
// yaw (yaw 0 on a surface with a fixed orientation) come from a hash of its cell and the recipe's seed, so a
// town always gets the same tiles. An extent that is not a finite number up to 4096 m gives no tile; a quad
// with a corner that is not finite blocks nothing. Nothing is logged.
std::vector<GroundScatterTilePlacement> planGroundScatterTiles(const GroundCoverColorField& field,
                                                               const GroundCoverRecipe& recipe, float extent,
                                                               const std::vector<GroundScatterBlockedQuad>& blockedQuads);

// One group per surface and variant that received a tile, in surface order, variant 0 before 1; each
// group's placements keep the tiles' order. A tile naming a surface the recipe lacks is left out.
std::vector<GroundScatterTileGroup> groupGroundScatterTilesByMesh(const GroundCoverRecipe& recipe,
                                                                  const std::vector<GroundScatterTilePlacement>& tiles);

} // namespace vendrel::quoravel::groundcover

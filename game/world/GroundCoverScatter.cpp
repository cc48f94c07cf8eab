/*
 * planGroundScatterTiles first marks every grid cell met by a blocked quad's bounding box in a
 * row-major bit grid. It then walks the free cells, picks each centre's surface with the same zone
 * weights the colour field uses, but cut at 0.5, and draws the variant and yaw from a hash of the
 * cell and the seed. groupGroundScatterTilesByMesh sorts the resulting placements into two slots
 * per surface and drops empty slots. Usability is checked through the field's recipe while zones
 * are read from the recipe argument, so both must describe the same recipe.
 */
#include "game/world/GroundCoverScatter.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::groundcover {

namespace {

// Beyond this the grid's bit set would no longer be small.
constexpr float kMaxExtent = 4096.0f;
// Yaw is (h & 3) times this value, which gives 0, ½π, π or 3⁄2·π radians.
constexpr float kQuarterTurn = 1.5707964f;
// The tiles of a surface with this orientation all keep yaw 0.
constexpr uint32_t kFixedOrientation = 1;

// The cells of [first, end) that a span of the axis from lo to hi meets; empty when end <= begin.
struct CellSpan {
    int32_t begin = 0;
    int32_t end = 0;
};

CellSpan cellsMeeting(float lo, float hi, int32_t first, int32_t end)
{
    // Clamped in double before the cast, so far-off corners cannot overflow the index.
    const double from = std::max<double>(first, std::floor(double(lo / kGroundScatterCellSize)));
    // The ceil − 1 keeps a span that ends exactly on a cell line from claiming the next cell. With
    // lo −3 and hi 16, the result is cells −1 through 1, with end 2.
    const double to = std::min<double>(end - 1, std::ceil(double(hi / kGroundScatterCellSize)) - 1.0);
    if (to < from) {
        return {};
    }
    // The +1 turns the inclusive last cell into a half-open end.
    return {static_cast<int32_t>(from), static_cast<int32_t>(to) + 1};
}

bool finiteQuad(const GroundScatterBlockedQuad& quad)
{
    return std::all_of(quad.begin(), quad.end(),
                       [](const mekongtown::GroundPoint& p) { return std::isfinite(p.x) && std::isfinite(p.z); });
}

uint32_t tileHash(uint32_t seed, int32_t row, int32_t column)
{
    uint32_t h = ((seed + 4099u) * 83492791u) ^ (static_cast<uint32_t>(row) * 19349663u) ^
                 (static_cast<uint32_t>(column) * 73856093u);
    h = (h ^ (h >> 16)) * 73244475u;
    h = (h ^ (h >> 16)) * 73244475u;
    // The low two bits choose the yaw and bit 2 chooses the variant.
    return h ^ (h >> 16);
}

// The surface whose tiles cover (x, z), or -1 where the recipe has no usable base zone.
int64_t surfaceAt(const GroundCoverColorField& field, const GroundCoverRecipe& recipe, float x, float z)
{
    if (!field.zoneUsable(0)) {
        return -1;
    }
    const float warp = edgeWarp(recipe, x, z);
    // Each later zone replaces the surface once its weight reaches half, so the last such zone
    // wins.
    uint64_t surface = recipe.zones[0].surface;
    for (uint64_t i = 1; i < recipe.zoneCount; ++i) {
        if (!field.zoneUsable(i)) {
            continue;
        }
        const GroundCoverZone& zone = recipe.zones[i];
        // Half weight is where the ground's colour is half-way between the two surfaces.
        if (zoneWeight(zone, zoneInsideDistance(zone, x, z), warp) >= 0.5f) {
            surface = zone.surface;
        }
    }
    return static_cast<int64_t>(surface);
}

} // namespace

std::vector<GroundScatterTilePlacement> planGroundScatterTiles(const GroundCoverColorField& field,
                                                               const GroundCoverRecipe& recipe, float extent,
                                                               const std::vector<GroundScatterBlockedQuad>& blockedQuads)
{
    std::vector<GroundScatterTilePlacement> tiles;
    // Written as a negated test so that NaN and infinite extents are also rejected.
    if (!(std::fabs(extent) <= kMaxExtent)) {
        return tiles;
    }
    // For an extent of 250, first is ceil(−31.25) = −31 and end is floor(31.25) = 31. That gives
    // 62 cells per side, covering 496 m.
    const auto first = static_cast<int32_t>(std::ceil(-extent / kGroundScatterCellSize));
    const auto end = static_cast<int32_t>(std::floor(extent / kGroundScatterCellSize));
    // A negative extent makes end − first negative, and this clamps it to no cells.
    const int32_t n = std::max(0, end - first);
    if (n == 0) {
        return tiles;
    }

    // One flag per cell, at (row − first)·n + (column − first).
    std::vector<bool> blocked(size_t(n) * size_t(n), false);
    for (const GroundScatterBlockedQuad& quad : blockedQuads) {
        if (!finiteQuad(quad)) {
            continue;
        }
        // The box is axis-aligned, so a rotated footprint blocks every cell its bounding box
        // touches, not only the cells under the quad.
        float minX = quad[0].x, maxX = quad[0].x, minZ = quad[0].z, maxZ = quad[0].z;
        for (const mekongtown::GroundPoint& p : quad) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        const CellSpan rows = cellsMeeting(minZ, maxZ, first, end);
        const CellSpan columns = cellsMeeting(minX, maxX, first, end);
        for (int32_t i = rows.begin; i < rows.end; ++i) {
            for (int32_t j = columns.begin; j < columns.end; ++j) {
                blocked[size_t(i - first) * size_t(n) + size_t(j - first)] = true;
            }
        }
    }

    for (int32_t i = first; i < end; ++i) {
        for (int32_t j = first; j < end; ++j) {
            if (blocked[size_t(i - first) * size_t(n) + size_t(j - first)]) {
                continue;
            }
            const float x = (static_cast<float>(j) + 0.5f) * kGroundScatterCellSize;
            const float z = (static_cast<float>(i) + 0.5f) * kGroundScatterCellSize;
            const int64_t surface = surfaceAt(field, recipe, x, z);
            // Only the first tile model is checked. A surface with a null first model gets no tile
            // even when the cell is free.
            if (surface < 0 || recipe.surfaces[surface].tileModels[0] == nullptr) {
                continue; // open sea and the like
            }
            const uint32_t h = tileHash(recipe.seed, i, j);
            const float yaw = recipe.surfaces[surface].orientation == kFixedOrientation
                                  ? 0.0f
                                  : static_cast<float>(h & 3u) * kQuarterTurn;
            tiles.push_back({static_cast<uint64_t>(surface), (h >> 2) & 1u, {x, z, yaw, 1.0f}});
        }
    }
    return tiles;
}

std::vector<GroundScatterTileGroup> groupGroundScatterTilesByMesh(const GroundCoverRecipe& recipe,
                                                                  const std::vector<GroundScatterTilePlacement>& tiles)
{
    // Slot 2s + variant holds surface s with that variant, so the groups come out in surface
    // order.
    std::vector<GroundScatterTileGroup> groups(size_t(recipe.surfaceCount) * 2);
    for (uint64_t s = 0; s < recipe.surfaceCount; ++s) {
        const GroundCoverSurface& surface = recipe.surfaces[s];
        for (uint64_t variant = 0; variant < 2; ++variant) {
            GroundScatterTileGroup& group = groups[2 * s + variant];
            group.surfaceIndex = s;
            group.variant = variant;
            group.spec.modelPath = surface.tileModels[variant];
            // ±4 m on each axis matches one 8 m cell.
            group.spec.footprint = {-4.0f, 4.0f, -4.0f, 4.0f};
            group.spec.height = surface.tileHeight;
            group.spec.colliderMode = static_cast<uint32_t>(mekongtown::AssetColliderMode::None);
        }
    }
    for (const GroundScatterTilePlacement& tile : tiles) {
        // A tile with an out-of-range surface or variant is dropped without notice.
        if (tile.surfaceIndex < recipe.surfaceCount && tile.variant < 2) {
            groups[2 * tile.surfaceIndex + tile.variant].placements.push_back(tile.placement);
        }
    }
    // erase_if keeps the remaining groups in order. Slots for surfaces without tiles end up here
    // and are removed.
    std::erase_if(groups, [](const GroundScatterTileGroup& g) { return g.placements.empty(); });
    return groups;
}

} // namespace vendrel::quoravel::groundcover

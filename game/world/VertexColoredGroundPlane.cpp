/*
 * Builds the ground plane in three steps. groundPlaneAxisValues picks the grid lines, the
 * flat-grid emitter turns every cell into two triangles, and GroundPainter then colours each
 * emitted vertex from its x and z. The painter reads the recipe's zones in order, so a later zone
 * paints over earlier ones. For each vertex it keeps a list of the zones whose edge still depends
 * on the warp noise.
 */
#include "game/world/VertexColoredGroundPlane.h"

#include "game/world/FlatGroundGridVertexEmitter.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::groundcover {

namespace {

constexpr float kGroundUvScale = 0.25f;

// Colours every vertex exactly as groundColorAt does, skipping work that cannot change the result:
// zones are tested against the worst-case edge warp first, so the warp noise is evaluated only near a
// soft edge, and surfaces hidden under a later zone that fully claims the point are never coloured.
class GroundPainter {
public:
    // When zone 0 is unusable, no other zone is gathered and every vertex comes out white.
    explicit GroundPainter(const GroundCoverColorField& colorField) : field(colorField)
    {
        const GroundCoverRecipe& recipe = *field.recipe;
        const float e = recipe.edgeNoise;
        // Rounding can carry the computed warp a few ulps past e; the margin keeps the shortcut exact.
        warpBound = e > 0.0f ? static_cast<double>(e) * (1.0 + 1e-5) + 1e-4 : 0.0;
        baseUsable = field.zoneUsable(0);
        for (uint64_t i = 1; baseUsable && i < recipe.zoneCount; ++i) {
            if (field.zoneUsable(i))
                zones.push_back(&recipe.zones[i]);
        }
        pending.reserve(zones.size());
    }

    // When a zone fully claims the point, the edge zones queued before it are dropped, since
    // whatever they blended would be overwritten by its surface.
    core::Vec3 colorAt(float x, float z)
    {
        if (!baseUsable)
            return {1.0f, 1.0f, 1.0f};
        const GroundCoverRecipe& recipe = *field.recipe;
        uint64_t baseSurface = recipe.zones[0].surface;
        pending.clear();
        for (const GroundCoverZone* zone : zones) {
            const float d = zoneInsideDistance(*zone, x, z);
            switch (classify(*zone, d)) {
            case Claim::None:
                break;
            case Claim::Full:
                baseSurface = zone->surface; // everything below it is covered
                pending.clear();
                break;
            case Claim::Edge:
                pending.push_back({zone, d});
                break;
            }
        }
        core::Vec3 color = surfaceColor(field, baseSurface, x, z);
        if (pending.empty())
            return color;
        // The warp is evaluated once per vertex, and only when some zone sits on a soft edge.
        const float warp = edgeWarp(recipe, x, z);
        for (const PendingZone& p : pending) {
            const float weight = zoneWeight(*p.zone, p.insideDistance, warp);
            if (weight >= 1.0f)
                color = surfaceColor(field, p.zone->surface, x, z);
            else if (weight > 0.0f)
                color = color + (surfaceColor(field, p.zone->surface, x, z) - color) * weight;
        }
        return color;
    }

private:
    enum class Claim { None, Full, Edge };
    struct PendingZone {
        const GroundCoverZone* zone;
        float insideDistance;
    };

    // Whether the zone's weight is 0 or 1 whatever the warp, or depends on it.
    Claim classify(const GroundCoverZone& zone, float d) const
    {
        if (static_cast<GroundCoverZoneShape>(zone.shape) == GroundCoverZoneShape::Everywhere)
            return Claim::Full;
        // Negative softness counts as a hard edge. Example with softness 2 and warpBound 0.5: d =
        // 3 gives a lowest of 2.5, so Full; d = -3 gives a highest of -2.5, so None; d = 0 is
        // Edge.
        const double s = zone.softness > 0.0f ? zone.softness : 0.0;
        const double lowest = static_cast<double>(d) - warpBound;
        const double highest = static_cast<double>(d) + warpBound;
        if (s > 0.0) {
            if (lowest >= s)
                return Claim::Full;
            if (highest <= -s)
                return Claim::None;
        } else {
            if (lowest >= 0.0)
                return Claim::Full;
            // This test uses a strict <, unlike the <= above, so on a hard edge a highest value of
            // exactly 0 stays Edge.
            if (highest < 0.0)
                return Claim::None;
        }
        return Claim::Edge;
    }

    const GroundCoverColorField& field;
    double warpBound = 0.0;
    bool baseUsable = false;
    std::vector<const GroundCoverZone*> zones;
    std::vector<PendingZone> pending;
};

} // namespace

std::vector<float> groundPlaneAxisValues(float a, float b)
{
    std::vector<float> axis;
    if (!std::isfinite(a) || !std::isfinite(b) || a < 0.0f || b < 0.0f)
        return axis;
    const float m = std::min(a, b);
    // Example with outer 220 and inner 128: m = 128, the outer bands get ceil(92 / 4) = 23 cells
    // of 4 m each, and the inner square gets ceil(256 / 1) = 256 cells of 1 m. That makes 1 + 46 +
    // 256 = 303 values. With outer 90 and inner 90 there are no outer bands and 180 inner cells.
    const float outerCells = a > m ? std::max(1.0f, std::ceil((a - m) * 0.25f)) : 0.0f;
    const float innerCells =
        2.0f * m > 0.0f ? std::max(1.0f, std::ceil(2.0f * m / std::max(1.0f, b * 2.0f * 0.00390625f))) : 0.0f;
    // The limit is checked in double before the counts are cast to uint32, so enormous extents are
    // refused instead of overflowing.
    if (1.0 + 2.0 * outerCells + innerCells > static_cast<double>(kMaxGroundPlaneAxisValues))
        return axis;

    const uint32_t outerCount = static_cast<uint32_t>(outerCells);
    const uint32_t innerCount = static_cast<uint32_t>(innerCells);
    axis.reserve(1 + 2 * outerCount + innerCount);
    axis.push_back(-a);
    const float outerStep = outerCount > 0 ? (a - m) / outerCells : 0.0f;
    for (uint32_t i = 1; i <= outerCount; ++i)
        axis.push_back(-a + outerStep * static_cast<float>(i));
    if (innerCount > 0) {
        const float innerStep = 2.0f * m / innerCells;
        for (uint32_t i = 1; i <= innerCount; ++i)
            axis.push_back(innerStep * static_cast<float>(i) - m);
    }
    for (uint32_t i = 1; i <= outerCount; ++i)
        axis.push_back(m + outerStep * static_cast<float>(i));
    // Snaps the last value to exactly a, removing rounding from m + outerStep * count; with a = 0
    // the axis is just that single value.
    axis.back() = a;
    return axis;
}

bool buildVertexColoredGroundPlane(const GroundCoverColorField& field, float outerHalfExtent, float innerHalfExtent,
                                   core::MeshData& mesh)
{
    mesh.vertices.clear();
    mesh.indices.clear();
    const std::vector<float> axis = groundPlaneAxisValues(outerHalfExtent, innerHalfExtent);
    if (axis.empty()) {
        return false;
    }
    // A single grid line, from a zero outer extent, is accepted but yields an empty mesh.
    if (axis.size() < 2)
        return true;

    const uint64_t cells = axis.size() - 1;
    mesh.vertices.reserve(axis.size() * axis.size());
    mesh.indices.reserve(cells * cells * 6);
    const FlatGroundGridSpec grid{axis, axis, kGroundUvScale};
    detail::FlatGroundGridVertexEmitter emitter{&grid, &mesh.vertices, {}};
    // One slot per grid point, all set to -1 before any vertex is emitted.
    emitter.cache.assign(axis.size() * axis.size(), -1);
    for (uint64_t r = 1; r < axis.size(); ++r) {
        for (uint64_t c = 1; c < axis.size(); ++c) {
            const uint32_t nearLeft = emitter.vertexIndexAt(c - 1, r - 1);
            const uint32_t nearRight = emitter.vertexIndexAt(c, r - 1);
            const uint32_t farLeft = emitter.vertexIndexAt(c - 1, r);
            const uint32_t farRight = emitter.vertexIndexAt(c, r);
            for (uint32_t index : {nearLeft, farRight, nearRight, nearLeft, farLeft, farRight})
                mesh.indices.push_back(index);
        }
    }

    // Colouring runs after meshing, over the vertices in emission order; each colour depends only
    // on the vertex's position.
    GroundPainter painter(field);
    for (core::Vertex& vertex : mesh.vertices)
        vertex.color = painter.colorAt(vertex.position.x, vertex.position.z);
    return true;
}

} // namespace vendrel::quoravel::groundcover

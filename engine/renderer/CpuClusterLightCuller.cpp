/*
 * Fills the per-cluster point-light lists on the CPU so that they match what the compute shader
 * writes. rebuildClusterBounds sets params, bounds and a zeroed grid. Each cullLights first
 * empties the lists the previous call filled, as recorded in touchedClusters. For every light it
 * then picks depth slices from the light's padded depth span, finds candidate columns and rows,
 * and keeps each candidate box the exact sphere test accepts. Every list emptied or newly started
 * widens the changed span, which ends the call as dirtyFirst and dirtyCount. In this file the
 * separate span and append helpers are reached only through assignLightToOverlappingClusters.
 */
#include "engine/renderer/CpuClusterLightCuller.h"

#include "engine/renderer/ClusterBoundsBuilder.h"

#include <algorithm>
#include <cmath>

namespace vendrel::renderer {

namespace {

// Whether the sphere at `centre` reaches the box: the box's point nearest to it, each coordinate clamped
// as GLSL's clamp() does so the CPU lists match the shader's, lies within the range.
inline bool sphereTouchesBox(const core::Vec3& centre, float rangeSquared, const ClusterAABB& box)
{
    const float nx = std::min(std::max(centre.x, box.minPoint.x), box.maxPoint.x);
    const float ny = std::min(std::max(centre.y, box.minPoint.y), box.maxPoint.y);
    const float nz = std::min(std::max(centre.z, box.minPoint.z), box.maxPoint.z);
    const float dx = centre.x - nx;
    const float dy = centre.y - ny;
    const float dz = centre.z - nz;
    // The comparison is >=, so a sphere that just reaches the box counts. A centre inside the box
    // clamps to itself and gives distance 0.
    return rangeSquared >= dx * dx + dy * dy + dz * dz;
}

} // namespace

void CpuClusterLightCuller::rebuildClusterBounds(const ClusterParams& clusterParams)
{
    // Everything is copied, sizes and planes included; cullLights later replaces only view and
    // lightCount.
    params = clusterParams;
    buildViewSpaceClusterBounds(params, kClusterTileSize, bounds);
    // Every list starts empty here, so the touched list is cleared with them. Otherwise the next
    // cull would clear clusters for no reason and widen the dirty span.
    grid.assign(bounds.size(), ClusterLightList{});
    touchedClusters.clear();
    dirtyFirst = 0;
    // The whole grid is dirty after a rebuild. Every path of cullLights overwrites dirtyFirst and
    // dirtyCount, so this span must be read before the next cull.
    dirtyCount = static_cast<uint32_t>(grid.size());
}

uint32_t CpuClusterLightCuller::sliceContainingViewDepth(float z) const
{
    return clusterSliceOfViewDepth(params, z);
}

uint32_t CpuClusterLightCuller::cullLights(const ClusterParams& clusterParams, const LightData* lights,
                                           uint32_t count)
{
    changed = false;
    // A cluster that had lights last frame and has none now must still be uploaded as empty. Its
    // reset therefore counts as a change and widens the span.
    for (const uint32_t cluster : touchedClusters) {
        grid[cluster].count = 0;
        changedFirst = changed ? std::min(changedFirst, cluster) : cluster;
        changedLast = changed ? std::max(changedLast, cluster) : cluster;
        changed = true;
    }
    touchedClusters.clear();
    // Null lights are treated as zero lights, so only last frame's lists get cleared.
    if (!lights) {
        count = 0;
    }
    // Nothing was cleared and nothing can be added, so the dirty span is empty and the grid is
    // left untouched.
    if (count == 0 && !changed) {
        dirtyFirst = 0;
        dirtyCount = 0;
        return 0;
    }

    // Only the view matrix and the count come from this call. Tile counts, planes and field of
    // view stay those of the last rebuild, which must have been run for the current size.
    params.view = clusterParams.view;
    params.lightCount = count;
    constexpr float kLastSlice = static_cast<float>(kClusterZSlices - 1);
    // Before any rebuild the grid is empty, so no light is placed; lightCount is still recorded.
    if (!grid.empty()) {
        for (uint32_t i = 0; i < count; ++i) {
            const core::Vec3 v = params.view.transformPoint(lights[i].position);
            const float z = -v.z;
            const float r = lights[i].range;
            // A range of 10 pads to 10.011, and a range of 0 pads to 0.001. The padding widens
            // both the slice span and the column and row search, but not the exact test.
            const float p = 1.001f * r + 0.001f;
            // The slices of the padded span's two ends: floor(ln(max(near, depth)) x scale + bias), clamped to
            // 0..15, written so that NaN lands in slice 0.
            const float nearSlice =
                std::floor(std::log(std::max(params.nearPlane, z - p)) * params.logDepthScale + params.logDepthBias);
            const float farSlice =
                std::floor(std::log(std::max(params.nearPlane, z + p)) * params.logDepthScale + params.logDepthBias);
            const uint32_t s0 = !(nearSlice > 0.0f) ? 0
                                : nearSlice >= kLastSlice ? kClusterZSlices - 1
                                                          : static_cast<uint32_t>(nearSlice);
            const uint32_t s1 = !(farSlice > 0.0f) ? 0
                                : farSlice >= kLastSlice ? kClusterZSlices - 1
                                                         : static_cast<uint32_t>(farSlice);
            // One extra slice on each side, within 0 to 15. For example, a light at depth 1 with
            // range 0.2 has ends at 0.799 and 1.201, which fall in slices 4 and 5, so slices 3 to
            // 6 are visited.
            const uint32_t first = s0 > 0 ? s0 - 1 : 0;
            const uint32_t last = std::min(kClusterZSlices - 1, s1 + 1);
            for (uint32_t slice = first; slice <= last; ++slice) {
                assignLightWithinSlice(i, v, r, p, slice);
            }
        }
    }

    // Only the smallest and largest changed index are tracked, so changes at clusters 5 and 900
    // give dirtyFirst 5 and dirtyCount 896, unchanged clusters between them included.
    if (!changed) {
        dirtyFirst = 0;
        dirtyCount = 0;
    } else {
        dirtyFirst = changedFirst;
        dirtyCount = changedLast - changedFirst + 1;
    }
    return dirtyCount;
}

void CpuClusterLightCuller::assignLightToOverlappingClusters(uint32_t lightIndex, const LightData& light)
{
    const core::Vec3 v = params.view.transformPoint(light.position);
    const float z = -v.z;
    const float r = light.range;
    const float p = 1.001f * r + 0.001f;
    const uint32_t s0 = sliceContainingViewDepth(z - p);
    const uint32_t s1 = sliceContainingViewDepth(z + p);
    const uint32_t first = s0 > 0 ? s0 - 1 : 0;
    const uint32_t last = std::min(kClusterZSlices - 1, s1 + 1);
    // Unlike cullLights, this step reads params.view as the last cull left it, and it returns
    // quietly when the bounds do not cover the full grid.
    if (bounds.size() < size_t{params.tilesX} * params.tilesY * kClusterZSlices) {
        return;
    }
    for (uint32_t slice = first; slice <= last; ++slice) {
        // The candidate search uses the padded radius, and the exact test below uses the unpadded
        // range r.
        const TileSpan columns = tilesOverlappingAlongX(slice, v.x, p);
        const TileSpan rows = tilesOverlappingAlongY(slice, v.y, p);
        if (columns.empty || rows.empty) {
            continue;
        }
        for (uint32_t ty = rows.first; ty <= rows.last; ++ty) {
            for (uint32_t tx = columns.first; tx <= columns.last; ++tx) {
                // For example, with tilesX 40 and tilesY 23, slice 2, row 1 and column 3 give 40 x
                // (1 + 23 x 2) + 3 = 1883.
                const uint32_t cluster = params.tilesX * (ty + params.tilesY * slice) + tx;
                if (sphereTouchesBox(v, r * r, bounds[cluster])) {
                    appendLightToCluster(cluster, lightIndex);
                }
            }
        }
    }
}

CpuClusterLightCuller::TileSpan CpuClusterLightCuller::tilesOverlappingAlongX(uint32_t slice, float centre,
                                                                           float radius) const
{
    TileSpan span;
    // The slice's first tilesX boxes form row 0. Within a slice, every row holds the same x
    // extents.
    const ClusterAABB* row = bounds.data() + size_t{params.tilesX} * params.tilesY * slice;
    for (uint32_t tx = 0; tx < params.tilesX; ++tx) {
        // Written as the negation of "separated", so the interval counts as overlapping unless one
        // side lies wholly beyond the other.
        const bool overlaps = !(centre - radius > row[tx].maxPoint.x || row[tx].minPoint.x > centre + radius);
        if (overlaps) {
            span.first = span.empty ? tx : span.first;
            span.last = tx;
            span.empty = false;
        } else if (!span.empty) {
            // The overlapping columns form a single run, so the first miss after it ends the scan.
            break;
        }
    }
    return span;
}

CpuClusterLightCuller::TileSpan CpuClusterLightCuller::tilesOverlappingAlongY(uint32_t slice, float centre,
                                                                           float radius) const
{
    TileSpan span;
    const ClusterAABB* column = bounds.data() + size_t{params.tilesX} * params.tilesY * slice;
    for (uint32_t ty = 0; ty < params.tilesY; ++ty) {
        // Column 0 of each row lies tilesX boxes after the one before, and every column of a row
        // has the same y extents.
        const ClusterAABB& box = column[size_t{ty} * params.tilesX];
        const bool overlaps = !(centre - radius > box.maxPoint.y || box.minPoint.y > centre + radius);
        if (overlaps) {
            span.first = span.empty ? ty : span.first;
            span.last = ty;
            span.empty = false;
        } else if (!span.empty) {
            break;
        }
    }
    return span;
}

void CpuClusterLightCuller::assignLightWithinSlice(uint32_t lightIndex, const core::Vec3& viewPosition, float range,
                                                   float paddedRadius, uint32_t slice)
{
    // A slice past 15, or bounds smaller than the grid that params describes, adds nothing.
    if (slice >= kClusterZSlices || bounds.size() < size_t{params.tilesX} * params.tilesY * kClusterZSlices) {
        return;
    }
    const ClusterAABB* sliceBoxes = bounds.data() + size_t{params.tilesX} * params.tilesY * slice;

    // Columns: the run in row 0 whose boxes overlap the padded sphere on x. Boxes widen monotonically
    // with the column (and row) index inside a slice, so the scan stops at the run's end.
    uint32_t firstColumn = 0;
    uint32_t lastColumn = 0;
    bool anyColumn = false;
    for (uint32_t tx = 0; tx < params.tilesX; ++tx) {
        const ClusterAABB& box = sliceBoxes[tx];
        // The same negated separation test as tilesOverlappingAlongX, against the padded radius.
        if (!(viewPosition.x - paddedRadius > box.maxPoint.x || box.minPoint.x > viewPosition.x + paddedRadius)) {
            firstColumn = anyColumn ? firstColumn : tx;
            lastColumn = tx;
            anyColumn = true;
        } else if (anyColumn) {
            break;
        }
    }
    if (!anyColumn) {
        return;
    }

    // Rows: the same in column 0, on y.
    uint32_t firstRow = 0;
    uint32_t lastRow = 0;
    bool anyRow = false;
    for (uint32_t ty = 0; ty < params.tilesY; ++ty) {
        const ClusterAABB& box = sliceBoxes[size_t{ty} * params.tilesX];
        if (!(viewPosition.y - paddedRadius > box.maxPoint.y || box.minPoint.y > viewPosition.y + paddedRadius)) {
            firstRow = anyRow ? firstRow : ty;
            lastRow = ty;
            anyRow = true;
        } else if (anyRow) {
            break;
        }
    }
    if (!anyRow) {
        return;
    }

    // Candidates came from the padded square, but a cluster is kept only if the true range reaches
    // its box.
    const float rangeSquared = range * range;
    for (uint32_t ty = firstRow; ty <= lastRow; ++ty) {
        const uint32_t rowStart = params.tilesX * (ty + params.tilesY * slice);
        for (uint32_t tx = firstColumn; tx <= lastColumn; ++tx) {
            const uint32_t cluster = rowStart + tx;
            if (!sphereTouchesBox(viewPosition, rangeSquared, bounds[cluster])) {
                continue;
            }
            // Append: the first light of a list marks the cluster touched; a ninth and later is dropped.
            ClusterLightList& list = grid[cluster];
            // An empty list becomes non-empty here, so the cluster is recorded for clearing next
            // frame and widens the changed span.
            if (list.count == 0) {
                touchedClusters.push_back(cluster);
                changedFirst = changed ? std::min(changedFirst, cluster) : cluster;
                changedLast = changed ? std::max(changedLast, cluster) : cluster;
                changed = true;
            }
            // Lights arrive in ascending index order, so a full list keeps the eight lowest
            // indices that reach it and drops the rest.
            if (list.count < kMaxLightsPerCluster) {
                list.lightIndices[list.count] = lightIndex;
                ++list.count;
            }
        }
    }
}

void CpuClusterLightCuller::appendLightToCluster(uint32_t cluster, uint32_t lightIndex)
{
    // The same append as inside assignLightWithinSlice: the first light marks the cluster touched
    // and widens the changed span, and lights past eight are dropped.
    ClusterLightList& list = grid[cluster];
    if (list.count == 0) {
        touchedClusters.push_back(cluster);
        changedFirst = changed ? std::min(changedFirst, cluster) : cluster;
        changedLast = changed ? std::max(changedLast, cluster) : cluster;
        changed = true;
    }
    if (list.count < kMaxLightsPerCluster) {
        list.lightIndices[list.count] = lightIndex;
        ++list.count;
    }
}

} // namespace vendrel::renderer

/*
 * Gives the depth range of each logarithmic slice, maps a view depth back to its slice, and builds
 * every cluster's view-space box from its tile's screen edges at the slice's near and far depth.
 * The slice functions are inverses of each other: slice s spans exp((s - bias) / scale) to exp((s
 * + 1 - bias) / scale), clamped to the clip planes.
 */
#include "engine/renderer/ClusterBoundsBuilder.h"

#include <algorithm>
#include <cmath>

namespace vendrel::renderer {

float clusterSliceNearDepth(const ClusterParams& params, uint32_t slice)
{
    // For slice 4 with the default constants, exp((4 - 4.6415) / 2.0158) is about 0.728, and its
    // far depth is about 1.195. Slice 0 starts at the near plane, 0.1.
    const float depth = std::exp((static_cast<float>(slice) - params.logDepthBias) / params.logDepthScale);
    return std::max(params.nearPlane, depth);
}

float clusterSliceFarDepth(const ClusterParams& params, uint32_t slice)
{
    const float depth = std::exp((static_cast<float>(slice) + 1.0f - params.logDepthBias) / params.logDepthScale);
    return std::min(params.farPlane, depth);
}

uint32_t clusterSliceOfViewDepth(const ClusterParams& params, float z)
{
    // A depth of 1 gives floor(0 x 2.0158 + 4.6415) = 4. A depth of 280 gives about 16, which the
    // clamp turns into 15.
    const float slice = std::floor(std::log(std::max(params.nearPlane, z)) * params.logDepthScale + params.logDepthBias);
    // Written so that NaN lands in slice 0 as well.
    if (!(slice > 0.0f)) {
        return 0;
    }
    const float last = static_cast<float>(kClusterZSlices - 1);
    return slice >= last ? kClusterZSlices - 1 : static_cast<uint32_t>(slice);
}

void buildViewSpaceClusterBounds(const ClusterParams& params, uint32_t tileSize, std::vector<ClusterAABB>& bounds)
{
    const uint32_t tilesX = params.tilesX;
    const uint32_t tilesY = params.tilesY;
    bounds.resize(size_t{tilesX} * tilesY * kClusterZSlices);
    const float t = params.tanHalfFovY;
    const float tile = static_cast<float>(tileSize);
    for (uint32_t slice = 0; slice < kClusterZSlices; ++slice) {
        const float zn = clusterSliceNearDepth(params, slice);
        const float zf = clusterSliceFarDepth(params, slice);
        for (uint32_t ty = 0; ty < tilesY; ++ty) {
            // Tile edges go from pixels to NDC and then onto the plane at depth 1. With ty = 0, y0
            // = t, the top of the screen, so row indices grow downward.
            const float y0 = ((1.0f - static_cast<float>(ty) * tile / params.screenHeight) * 2.0f - 1.0f) * t;
            const float y1 = ((1.0f - static_cast<float>(ty + 1) * tile / params.screenHeight) * 2.0f - 1.0f) * t;
            // The tile's frustum piece widens with depth, so the box takes its extremes over both
            // edges at both depths. Which corner gives the extreme depends on the sign of the
            // edge.
            const float ys[4] = {y0 * zn, y1 * zn, y0 * zf, y1 * zf};
            const float minY = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]));
            const float maxY = std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]));
            // Rows sit tilesX boxes apart within a slice and slices sit tilesX x tilesY boxes
            // apart, which matches the header's index.
            ClusterAABB* row = bounds.data() + tilesX * (ty + size_t{tilesY} * slice);
            for (uint32_t tx = 0; tx < tilesX; ++tx) {
                const float x0 = (static_cast<float>(tx) * tile / params.screenWidth * 2.0f - 1.0f) * t * params.aspect;
                const float x1 =
                    (static_cast<float>(tx + 1) * tile / params.screenWidth * 2.0f - 1.0f) * t * params.aspect;
                const float xs[4] = {x0 * zn, x1 * zn, x0 * zf, x1 * zf};
                // View space looks down -z, so the far depth gives the smaller z. The w components
                // are written as 0.
                row[tx].minPoint = {std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3])), minY, -zf, 0.0f};
                row[tx].maxPoint = {std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3])), maxY, -zn, 0.0f};
            }
        }
    }
}

} // namespace vendrel::renderer

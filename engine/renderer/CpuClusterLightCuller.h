#pragma once

// Light culling on the CPU, for devices without compute shaders: the same cluster lists the
// "light_cull" shader writes. The grid persists between frames; each cull clears only the lists it
// filled the frame before and reports the changed span of `grid` so only that span is uploaded.

#include "engine/core/Math.h"
#include "engine/renderer/ClusterTypes.h"

#include <cstdint>
#include <vector>

namespace vendrel::renderer {

class CpuClusterLightCuller {
public:
    // Copies `clusterParams`, rebuilds `bounds` for its size and field of view, zeroes every list and
    // marks the whole grid dirty.
    void rebuildClusterBounds(const ClusterParams& clusterParams);

    // Lists, in every cluster, up to kMaxLightsPerCluster of `lights[0..count)` (in order) whose sphere
    // touches the cluster's box, seen through the view matrix of `clusterParams`. The cluster layout is
    // the one of the last rebuildClusterBounds. Returns dirtyCount.
    uint32_t cullLights(const ClusterParams& clusterParams, const LightData* lights, uint32_t count);

    // Lists light `lightIndex` (view-space centre `viewPosition`, range `range`) in the clusters of
    // depth slice `slice` its sphere touches; `paddedRadius` picks the candidate columns and rows. The
    // column scan, row scan and append are written out here, as the slice formula is written out in
    // cullLights: neither calls the separate steps below.
    void assignLightWithinSlice(uint32_t lightIndex, const core::Vec3& viewPosition, float range,
                                float paddedRadius, uint32_t slice);

    // The steps above on their own, for tests: the program calls none of them. The one-light step,
    // built from the separate slice choice, scans and append, must list exactly what cullLights lists.
    struct TileSpan {
        uint32_t first = 0;
        uint32_t last = 0;
        bool empty = true;
    };
    void assignLightToOverlappingClusters(uint32_t lightIndex, const LightData& light);
    // The slice of view depth `z`, with the near-plane floor and the 0..15 clamp.
    uint32_t sliceContainingViewDepth(float z) const;
    // The run of columns (rows) of `slice` whose boxes overlap [centre - radius, centre + radius].
    TileSpan tilesOverlappingAlongX(uint32_t slice, float centre, float radius) const;
    TileSpan tilesOverlappingAlongY(uint32_t slice, float centre, float radius) const;
    void appendLightToCluster(uint32_t cluster, uint32_t lightIndex);

    ClusterParams params;
    std::vector<ClusterAABB> bounds;
    std::vector<ClusterLightList> grid;
    std::vector<uint32_t> touchedClusters; // clusters whose list is not empty
    uint32_t dirtyFirst = 0;               // span of `grid` changed since the last upload
    uint32_t dirtyCount = 0;

private:
    // Smallest and largest cluster index written by the current cull.
    uint32_t changedFirst = 0;
    uint32_t changedLast = 0;
    bool changed = false;
};

} // namespace vendrel::renderer

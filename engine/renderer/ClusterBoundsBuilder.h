#pragma once

// View-space boxes of the light clusters: the same boxes the "cluster_bounds" shader writes.

#include "engine/renderer/ClusterTypes.h"

#include <cstdint>
#include <vector>

namespace vendrel::renderer {

// Near and far view depth of depth slice `slice` (0 nearest), clamped to the clip planes.
float clusterSliceNearDepth(const ClusterParams& params, uint32_t slice);
float clusterSliceFarDepth(const ClusterParams& params, uint32_t slice);

// The depth slice holding view depth `z` (> 0 in front of the camera), clamped to 0..zSlices-1.
// Depths below the near plane count as the near plane.
uint32_t clusterSliceOfViewDepth(const ClusterParams& params, float z);

// Resizes `bounds` to tilesX x tilesY x kClusterZSlices and writes every cluster's box, indexed
// tx + tilesX x (ty + tilesY x slice), tile row 0 at the top of the screen. `tileSize` is in pixels.
void buildViewSpaceClusterBounds(const ClusterParams& params, uint32_t tileSize, std::vector<ClusterAABB>& bounds);

} // namespace vendrel::renderer

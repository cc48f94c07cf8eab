/*
 * Filters one batch's instance spheres by draw distance and the camera frustum, then sorts the
 * survivors nearest first.
 */
#include "engine/renderer/VegetationCulling.h"

#include "engine/renderer/SceneCulling.h"

#include <algorithm>

namespace vendrel::renderer {

size_t cullVegetationInstances(std::span<VisibleInstance> out, std::span<const core::Vec4> spheres,
                               const ViewFrustum& frustum, float maxDrawDistance)
{
    size_t count = 0;
    for (size_t i = 0; i < spheres.size() && count < out.size(); ++i) {
        const core::Vec3 centre{spheres[i].x, spheres[i].y, spheres[i].z};
        const float radius = spheres[i].w;
        // Distance to the sphere's surface: a centre 10 m away with radius 2 gives 8, and an eye
        // inside the sphere gives a negative value.
        const float surfaceDistance = (centre - frustum.origin).length() - radius;
        // A maxDrawDistance of 0 or below turns the distance limit off.
        if (maxDrawDistance > 0.0f && surfaceDistance > maxDrawDistance) {
            continue;
        }
        if (!detail::sphereInFrustum(frustum, centre, radius)) {
            continue;
        }
        out[count++] = {surfaceDistance, static_cast<uint32_t>(i)};
    }
    // Front to back, so the early depth test rejects what the nearer instances hide before it is shaded.
    std::sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count),
              [](const VisibleInstance& a, const VisibleInstance& b) {
                  // Equal distances fall back to index, so the order never depends on the sort
                  // algorithm.
                  return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
              });
    return count;
}

} // namespace vendrel::renderer

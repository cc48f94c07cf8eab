/*
 * Maps world points to screen positions for overhead tags. It builds a view-projection from the
 * camera's pitch and yaw, then projects a point, rejecting it behind the camera or past the NDC
 * limit. Tags are scaled by clip-space w. A tag is hidden when its line of sight passes a capsule
 * collider, tested on the XZ plane only by comparing the camera-to-anchor segment with each
 * capsule's axis segment.
 */
#include "game/hud/OverheadProjection.h"

#include "engine/renderer/ViewMatrices.h"

#include <algorithm>
#include <cmath>

namespace vendrel::systems::hud {

namespace {

// Tangent of 22.5 degrees, half of a 45 degree field of view.
constexpr float kTanHalfFov45 = 0.41421357f;
// Segments shorter than this are treated as the point at their start.
constexpr float kShortSegment = 1e-4f;

struct Point2 {
    float x = 0.0f;
    float z = 0.0f;
};

// Twice the signed area of o, a, b; its sign tells which side of the line from o to a the point b
// lies on.
float cross2(const Point2& o, const Point2& a, const Point2& b)
{
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

float pointSegmentDistanceSquared(const Point2& p, const Point2& a, const Point2& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSquared = dx * dx + dz * dz;
    float t = 0.0f;
    if (lengthSquared > kShortSegment * kShortSegment) {
        t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSquared, 0.0f, 1.0f);
    }
    const float ex = a.x + dx * t - p.x;
    const float ez = a.z + dz * t - p.z;
    return ex * ex + ez * ez;
}

float segmentDistanceSquared(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1)
{
    const float d1 = cross2(b0, b1, a0);
    const float d2 = cross2(b0, b1, a1);
    const float d3 = cross2(a0, a1, b0);
    const float d4 = cross2(a0, a1, b1);
    // Strictly opposite signs for both segments mean a proper crossing. Touching or collinear
    // cases fall through to the endpoint distances, which are then 0.
    if (((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
        ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f))) {
        return 0.0f;
    }
    return std::min({pointSegmentDistanceSquared(a0, b0, b1), pointSegmentDistanceSquared(a1, b0, b1),
                     pointSegmentDistanceSquared(b0, a0, a1), pointSegmentDistanceSquared(b1, a0, a1)});
}

} // namespace

core::Mat4 computeOverheadViewProjection(const ecs::Transform& cameraTransform, const ecs::Camera& camera,
                                         uint32_t screenWidth, uint32_t screenHeight)
{
    const float pitch = cameraTransform.rotation.x;
    const float yaw = cameraTransform.rotation.y;
    // Pitch 0 with yaw 0 looks along +X, and yaw pi/2 looks along +Z. Only the camera's near and
    // far planes are read; the field of view is fixed.
    const core::Vec3 forward{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
    const core::Mat4 view =
        renderer::lookAlongRightHanded(cameraTransform.position, forward, core::Vec3{0.0f, 1.0f, 0.0f});
    const float aspect = static_cast<float>(screenWidth) / static_cast<float>(std::max<uint32_t>(screenHeight, 1));
    const core::Mat4 projection =
        renderer::perspectiveRightHanded(kTanHalfFov45, aspect, camera.nearPlane, camera.farPlane);
    return projection * view;
}

OverheadAnchor projectOverheadAnchor(const core::Mat4& viewProjection, const core::Vec3& point, uint32_t screenWidth,
                                     uint32_t screenHeight)
{
    const core::Vec4 clip = viewProjection * core::Vec4{point.x, point.y, point.z, 1.0f};
    OverheadAnchor anchor;
    // Written so that NaN fails every test and hides the anchor.
    if (!(clip.w > 0.0f)) {
        return anchor;
    }
    // E.g. NDC (0.5, 0.5) on 1920 x 1080 maps to (1440, 270); y is flipped so that NDC +1 is the
    // top row.
    const float ndcX = clip.x / clip.w;
    const float ndcY = clip.y / clip.w;
    if (!(ndcX > -kOverheadNdcLimit && ndcX < kOverheadNdcLimit && ndcY > -kOverheadNdcLimit &&
          ndcY < kOverheadNdcLimit)) {
        return anchor;
    }
    anchor.visible = true;
    anchor.x = (ndcX + 1.0f) / 2.0f * static_cast<float>(screenWidth);
    anchor.y = (1.0f - ndcY) / 2.0f * static_cast<float>(screenHeight);
    anchor.clipW = clip.w;
    return anchor;
}

float overheadTagScale(const OverheadViewContext& view, float clipW)
{
    // Closer anchors have a smaller clip w and so larger tags; e.g. reference distance 10 at w 20
    // gives 0.5 before clamping.
    return std::clamp(view.referenceDistance / clipW, view.minScale, view.maxScale);
}

// Heights are ignored: a capsule whose footprint comes within its radius of the ray's footprint
// hides the anchor, even if it stands below or above the line of sight.
bool isOverheadAnchorOccluded(const core::Vec3& cameraPosition, const core::Vec3& anchor,
                              const std::vector<quoravel::Collider>& colliders)
{
    const Point2 ray0{cameraPosition.x, cameraPosition.z};
    const Point2 ray1{anchor.x, anchor.z};
    const float rayMinX = std::min(ray0.x, ray1.x);
    const float rayMaxX = std::max(ray0.x, ray1.x);
    const float rayMinZ = std::min(ray0.z, ray1.z);
    const float rayMaxZ = std::max(ray0.z, ray1.z);
    for (const quoravel::Collider& c : colliders) {
        // A capsule whose box, grown by its radius, misses the ray's box cannot come within reach;
        // most of a town's walls leave here.
        const float reachX = std::fabs(c.halfSegment.x) + c.radius;
        const float reachZ = std::fabs(c.halfSegment.z) + c.radius;
        if (c.center.x - reachX > rayMaxX || c.center.x + reachX < rayMinX || c.center.z - reachZ > rayMaxZ ||
            c.center.z + reachZ < rayMinZ) {
            continue;
        }
        const Point2 axis0{c.center.x - c.halfSegment.x, c.center.z - c.halfSegment.z};
        const Point2 axis1{c.center.x + c.halfSegment.x, c.center.z + c.halfSegment.z};
        if (segmentDistanceSquared(ray0, ray1, axis0, axis1) < c.radius * c.radius) {
            return true;
        }
    }
    return false;
}

bool projectUnoccludedOverheadAnchor(const OverheadViewContext& view, const core::Vec3& worldPoint,
                                     OverheadAnchorScreen& out)
{
    if (view.viewProjection == nullptr) {
        return false;
    }
    const OverheadAnchor anchor =
        projectOverheadAnchor(*view.viewProjection, worldPoint, view.screenWidth, view.screenHeight);
    if (!anchor.visible) {
        return false;
    }
    // out gets position and scale before the occlusion test, so it is filled even when an occluded
    // anchor returns false. Without a camera position or occluders, no occlusion test runs.
    out.x = anchor.x;
    out.y = anchor.y;
    out.scale = overheadTagScale(view, anchor.clipW);
    if (view.cameraPosition != nullptr && view.occluders != nullptr &&
        isOverheadAnchorOccluded(*view.cameraPosition, worldPoint, *view.occluders)) {
        return false;
    }
    return true;
}

} // namespace vendrel::systems::hud

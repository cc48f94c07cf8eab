/*
 * Turns placed town assets and the square village wall into static capsule colliders. Each capsule
 * has a centre, a radius and a half segment with rounded caps at both ends. A rectangle is covered
 * by parallel capsules laid side by side, and a post is a capsule with a zero half segment. Local
 * offsets go through turn for the placement's yaw and are then moved to its position.
 * appendCollidersForSpec sends one placement to a planner chosen by its catalog row's collider
 * mode.
 */
#include "game/world/TownColliderPlanning.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel {

namespace {

// The yaw turn of a local ground offset (a, b).
core::Vec2 turn(float a, float b, float cosYaw, float sinYaw)
{
    // For yaw π/2 (cos 0, sin 1), (1, 0) becomes (0, −1) and (0, 1) becomes (1, 0).
    return {a * cosYaw + b * sinYaw, -a * sinYaw + b * cosYaw};
}

// The centre and the half segment are both turned, so the capsule keeps its direction relative to
// the asset. Scale is not applied, and y is used as given.
Collider placedCapsule(float localX, float localZ, float halfX, float halfZ, float radius,
                       const mekongtown::WorldPlacement& placement, float y, float cosYaw, float sinYaw)
{
    const core::Vec2 centre = turn(localX, localZ, cosYaw, sinYaw);
    const core::Vec2 half = turn(halfX, halfZ, cosYaw, sinYaw);
    Collider collider;
    collider.center = {placement.x + centre.x, y, placement.z + centre.y};
    collider.radius = radius;
    collider.owner = 0;
    collider.halfSegment = {half.x, 0.0f, half.y};
    return collider;
}

} // namespace

namespace mekongtown {

std::array<GroundPoint, 4> worldFootprintCorners(const LocalFootprintRectangle& rect, const WorldPlacement& placement)
{
    // Unlike the capsule planners, this scales each corner before turning it: at yaw 0 with scale
    // 1.5, corner (2, 1) lands at (x + 3, z + 1.5).
    const float c = std::cos(placement.yaw);
    const float s = std::sin(placement.yaw);
    const float local[4][2] = {
        {rect.minX, rect.minZ}, {rect.maxX, rect.minZ}, {rect.maxX, rect.maxZ}, {rect.minX, rect.maxZ}};
    std::array<GroundPoint, 4> corners;
    for (int i = 0; i < 4; ++i) {
        const core::Vec2 offset = turn(local[i][0] * placement.scale, local[i][1] * placement.scale, c, s);
        corners[i] = {placement.x + offset.x, placement.z + offset.y};
    }
    return corners;
}

std::vector<Collider> planRectangularFootprintColliders(const LocalFootprintRectangle& rect,
                                                        const WorldPlacement& placement, float y)
{
    std::vector<Collider> colliders;
    const bool finite = std::isfinite(rect.minX) && std::isfinite(rect.maxX) && std::isfinite(rect.minZ) &&
                        std::isfinite(rect.maxZ);
    // A NaN bound would fail every comparison below, so finiteness is checked before any size is
    // derived.
    if (!finite || rect.maxX < rect.minX || rect.maxZ < rect.minZ) {
        return colliders;
    }
    const float hx = (rect.maxX - rect.minX) * 0.5f;
    const float hz = (rect.maxZ - rect.minZ) * 0.5f;
    const bool alongX = hz <= hx;
    const float shortHalf = alongX ? hz : hx;
    const float longHalf = alongX ? hx : hz;
    // A 6 × 2 rectangle (x −3..3, z −1..1) runs along X: strips = ceil(1 / 0.75) = 2, so r = 0.5
    // and half = 2.5. Its two capsules sit at z −0.5 and 0.5, and with their caps each reaches x
    // ±3.
    const float strips = std::ceil(shortHalf / kFootprintCapsuleMaxRadius);
    // Compared as a float before the cast, so a huge short side cannot overflow the uint32_t
    // conversion.
    if (strips > static_cast<float>(kMaxCapsulesPerFootprint)) {
        return colliders;
    }
    // A zero-width rectangle gives strips 0, and the max still yields one capsule of radius 0 at
    // its centre.
    const uint32_t n = std::max(1u, static_cast<uint32_t>(strips));
    const float r = shortHalf / static_cast<float>(n);
    // Shortened by the radius so the rounded caps end on the rectangle's edges.
    const float half = std::max(0.0f, longHalf - r);
    const float c = std::cos(placement.yaw);
    const float s = std::sin(placement.yaw);
    colliders.reserve(n);
    for (uint32_t k = 0; k < n; ++k) {
        // Strip k is centred (2k + 1)·r in from the min edge, so n strips of width 2r tile the
        // short side exactly.
        const float across = static_cast<float>(2 * k + 1) * r;
        if (alongX) {
            colliders.push_back(
                placedCapsule((rect.minX + rect.maxX) * 0.5f, rect.minZ + across, half, 0.0f, r, placement, y, c, s));
        } else {
            colliders.push_back(
                placedCapsule(rect.minX + across, (rect.minZ + rect.maxZ) * 0.5f, 0.0f, half, r, placement, y, c, s));
        }
    }
    return colliders;
}

std::array<Collider, 4> planGatePostColliders(const WorldPlacement& placement, float y)
{
    constexpr float kPostX[4] = {-5.8f, -2.8f, 2.8f, 5.8f};
    constexpr float kPostRadius = 0.5f;
    const float c = std::cos(placement.yaw);
    const float s = std::sin(placement.yaw);
    std::array<Collider, 4> posts;
    for (int i = 0; i < 4; ++i) {
        // A zero half segment makes each post a circle of radius 0.5 on the ground.
        posts[i] = placedCapsule(kPostX[i], 0.0f, 0.0f, 0.0f, kPostRadius, placement, y, c, s);
    }
    return posts;
}

size_t appendCollidersForSpec(std::vector<Collider>& out, const MekongTownAssetSpec& spec,
                              const WorldPlacement& placement, float y,
                              std::span<const LocalFootprintRectangle> compoundRectangles)
{
    const size_t before = out.size();
    // Footprint mode uses the row's own footprint and ignores compoundRectangles; only mode 3
    // reads the span.
    switch (static_cast<AssetColliderMode>(spec.colliderMode)) {
    case AssetColliderMode::None:
        break;
    case AssetColliderMode::Footprint: {
        const std::vector<Collider> capsules = planRectangularFootprintColliders(spec.footprint, placement, y);
        out.insert(out.end(), capsules.begin(), capsules.end());
        break;
    }
    case AssetColliderMode::GatePosts: {
        const std::array<Collider, 4> posts = planGatePostColliders(placement, y);
        out.insert(out.end(), posts.begin(), posts.end());
        break;
    }
    case AssetColliderMode::CompoundRectangles:
        for (const LocalFootprintRectangle& rect : compoundRectangles) {
            const std::vector<Collider> capsules = planRectangularFootprintColliders(rect, placement, y);
            out.insert(out.end(), capsules.begin(), capsules.end());
        }
        break;
    default:
        break;
    }
    return out.size() - before;
}

} // namespace mekongtown

namespace village {

std::vector<Collider> planVillageRingColliders(const VillagePerimeterRing& ring, GroundHeightFunction groundHeightAt)
{
    // Only each side's direction is used here; its yaw is not.
    std::vector<Collider> walls(kVillageRingSides.size());
    for (size_t i = 0; i < kVillageRingSides.size(); ++i) {
        const VillageRingSide& side = kVillageRingSides[i];
        const float x = side.dirX * ring.halfSize;
        const float z = side.dirZ * ring.halfSize;
        Collider& wall = walls[i];
        // With a null height function every wall sits at kGroundSurfaceY.
        wall.center = {x, groundHeightAt != nullptr ? groundHeightAt(x, z) : config::kGroundSurfaceY, z};
        wall.radius = ring.wallRadius;
        wall.owner = 0;
        // For halfSize 20, the south wall is centred at (0, h, −20) with half segment (20, 0, 0),
        // so it spans x −20..20 plus its radius at each end.
        wall.halfSegment = side.dirZ != 0.0f ? core::Vec3{ring.halfSize, 0.0f, 0.0f}
                                             : core::Vec3{0.0f, 0.0f, ring.halfSize};
    }
    return walls;
}

} // namespace village

} // namespace vendrel::quoravel

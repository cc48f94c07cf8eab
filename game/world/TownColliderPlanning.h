#pragma once

// Static capsule colliders of town assets: footprints, gate posts and perimeter walls. Pure functions;
// every capsule made here has owner 0 and lies in the ground plane at the height it is given.

#include "game/world/Collider.h"
#include "game/world/GroundSurfaceHeight.h"
#include "game/world/TownAssetSpec.h"
#include "game/world/TownPlacement.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vendrel::quoravel {

namespace mekongtown {

// Capsules across a footprint's short side are at most this wide, in metres per half width.
inline constexpr float kFootprintCapsuleMaxRadius = 0.75f;
// A footprint needing more capsules than this is taken for bad data and gets none.
inline constexpr uint32_t kMaxCapsulesPerFootprint = 1024;

// Corners (minX, minZ), (maxX, minZ), (maxX, maxZ), (minX, maxZ) of the rectangle, each scaled by the
// placement's scale, turned by its yaw and moved to its position.
std::array<GroundPoint, 4> worldFootprintCorners(const LocalFootprintRectangle& rect, const WorldPlacement& placement);

// Covers the rectangle with n = max(1, ceil(s / 0.75)) capsules of radius s / n side by side across its
// short side (s = the short half side; along X when the sides are equal), each running along the long
// side with half length max(0, long half − radius). The placement's yaw and position apply, its scale
// does not. Centres at height y. A rectangle with min above max or a non-finite bound, or one needing
// more than kMaxCapsulesPerFootprint capsules, gives none; nothing is logged.
std::vector<Collider> planRectangularFootprintColliders(const LocalFootprintRectangle& rect,
                                                        const WorldPlacement& placement, float y);

// The four circular posts of a town gate: radius 0.5 at local (−5.8, 0), (−2.8, 0), (2.8, 0), (5.8, 0),
// turned and moved like footprints (scale not applied).
std::array<Collider, 4> planGatePostColliders(const WorldPlacement& placement, float y);

// Appends the capsules of one placement by its kind's collider mode: none, the footprint, the gate posts,
// or the footprint capsules of each of `compoundRectangles` (mode 3; an empty list gives none). An
// unknown mode appends nothing. Returns how many were appended.
size_t appendCollidersForSpec(std::vector<Collider>& out, const MekongTownAssetSpec& spec,
                              const WorldPlacement& placement, float y,
                              std::span<const LocalFootprintRectangle> compoundRectangles);

} // namespace mekongtown

namespace village {

// A square wall around the town centre (the world origin). The ring colliders use halfSize and
// wallRadius; the town content uses the rest to place the wall pieces.
struct VillagePerimeterRing {
    float halfSize = 0.0f; // distance from the centre to each wall
    float segmentLength = 0.0f;
    uint32_t segmentsPerSide = 0;
    float cornerPosition = 0.0f;
    float wallRadius = 0.0f;
};

struct VillageRingSide {
    float dirX;
    float dirZ;
    float yaw;
};

// South, north, west, east.
inline constexpr std::array<VillageRingSide, 4> kVillageRingSides{{
    {0.0f, -1.0f, 0.0f},
    {0.0f, 1.0f, 3.14159265f},
    {-1.0f, 0.0f, 3.14159265f * 0.5f},
    {1.0f, 0.0f, -3.14159265f * 0.5f},
}};

using GroundHeightFunction = float (*)(float x, float z);

// One capsule per side, in kVillageRingSides order: centre (dirX·halfSize, ground height there,
// dirZ·halfSize), radius wallRadius, half segment (halfSize, 0, 0) on the north and south sides and
// (0, 0, halfSize) on the west and east ones. The sides overlap at the corners, and a gate in a wall
// gets no opening here.
std::vector<Collider> planVillageRingColliders(const VillagePerimeterRing& ring,
                                               GroundHeightFunction groundHeightAt = config::groundSurfaceYAt);

} // namespace village

} // namespace vendrel::quoravel

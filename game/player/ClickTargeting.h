#pragma once

// What the pointer ray points at: the ray itself, the entity a click hits, what kind of thing a target
// is, and the push of a ground point out of the town's colliders.

#include "engine/core/Math.h"

#include <cstdint>
#include <optional>

namespace vendrel::ecs {
class Registry;
struct Transform;
} // namespace vendrel::ecs

namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::systems {

// What a target is, by the state's entity lists.
enum PlayerTargetClass : int {
    Campfire = 0,
    StorageChest = 1,
    Tree = 2,
    Shell = 3,
    Stone = 4,
    Coconut = 5, // also everything not listed elsewhere
    RockMountain = 6,
    DroppedItem = 7,
    Animal = 8, // animals and other players
    WorldChest = 9,
};

// The hit of a click ray: entity 0 with radius 0.5 and a zero offset when nothing was hit.
struct ClickPick {
    uint32_t entity = 0;
    float pickRadius = 0.5f;
    core::Vec3 centreOffset; // from the entity's position to the hit sphere's centre
};

int classifyPlayerTarget(const quoravel::GameplayState& state, uint32_t entity);

// Radii of three of the click spheres below: a drop is picked with the first and kept out of the others.
inline constexpr float kDroppedItemPickRadius = 1.75f;
inline constexpr float kCampfirePickRadius = 4.0f;
inline constexpr float kStorageChestPickRadius = 3.0f;

// Height of the plane a click that hits nothing walks the player to.
inline constexpr float kClickGroundPlaneY = 0.4f;

// How far along the ray (unit `direction`) it meets the click ground plane; -1 when the ray does not
// point downwards or meets the plane behind its origin.
float clickGroundDistance(const core::Vec3& origin, const core::Vec3& direction);

// The nearest clickable entity along the ray (unit `direction`); on an equal distance the earlier
// candidate stays. A sphere the ray enters only beyond the ground point (clickGroundDistance) is hidden
// by the ground there and not hit. Trees, stones and the rock mountain are not clickable.
ClickPick pickClickTargetEntity(ecs::Registry& registry, quoravel::GameplayState& state, const core::Vec3& origin,
                                const core::Vec3& direction);

// The unit ray through a pointer position (logical pixels) for a camera with a 45 degree vertical field
// of view, from the camera Transform's pitch (rotation x) and yaw (rotation y).
core::Vec3 computeMouseRayDir(const ecs::Transform& camera, float pointerX, float pointerY, uint32_t viewportWidth,
                              uint32_t viewportHeight);

} // namespace vendrel::systems

namespace vendrel::quoravel {

// How far beyond the edge of a click sphere a drop goes when no turn gets it out (see below).
inline constexpr float kDropPickSphereClearance = 0.5f;

// The farthest from where it is dropped a drop goes to be seen (as far as a ground click walks), and the
// steps it goes out in.
inline constexpr float kDropFarthestReach = 10.0f;
inline constexpr float kDropReachStep = 0.5f;

// How a camera sees a stack it is about to drop: the camera's eye, and where the stack will be drawn:
// its model's origin `lift` metres above the click ground plane, the model within `reach` of it.
struct DropView {
    core::Vec3 eye;
    float lift = 0.0f;
    float reach = 0.0f;
};

// Where an item dropped `distance` metres from `from` at `angle` (radians; x goes with its cosine, z
// with its sine) lands so that a click can reach it. Every click ray that enters the campfire's or the
// storage chest's large click sphere picks that thing first, so a drop inside one could not be picked
// up; nor could a drop that a click sphere hides from the camera. A landing point counts when it lies
// out of both spheres' circles (flat distance from the centre at least the radius) and, given `view`,
// when every click from its eye aimed at the stack as drawn there (its model's origin and two rings
// round it, square to the view, of `reach` and half that) enters the stack's own sphere
// (kDroppedItemPickRadius round the origin) before the click ground plane and before any other click
// sphere. A point that does not count is turned about `from`, at the same distance, to the counting
// angle that lies farthest out of both circles: straight away from the one it lay in, where the camera
// sees that. When no angle gets out (`from` deep inside one), it goes on along the farthest angle to
// kDropPickSphereClearance beyond the edge. Given `view`, when no turn counts, it goes instead to the
// nearest counting point along any of these angles, from the drawn distance (or that edge) out in
// kDropReachStep steps to kDropFarthestReach from `from`, on an equal reach the angle farthest out of the
// circles first; where the camera sees none, it lands as it would without `view`. The height stays
// `from`'s; a thing without a Transform has no sphere.
core::Vec3 clickableDropPoint(ecs::Registry& registry, GameplayState& state, const core::Vec3& from,
                              float angle, float distance, const std::optional<DropView>& view);

// Clearance kept from a collider beyond its radius (the player's own half width).
inline constexpr float kColliderClearance = 0.5f;

// `position` moved in XZ to `kColliderClearance` beyond every collider it lies within, one pass in list
// order; colliders owned by `ignoredOwner` (when not 0) are skipped. The height is unchanged.
core::Vec3 pushPositionOutsideColliders(core::Vec3 position, const GameplayState& state, uint32_t ignoredOwner);

// The closest point of a collider's segment to `point` in the XZ plane.
core::Vec3 closestPointOnCollider(const core::Vec3& centre, const core::Vec3& halfSegment, const core::Vec3& point);

} // namespace vendrel::quoravel

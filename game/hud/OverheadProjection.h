#pragma once

// Camera projection shared by everything the HUD draws at a place in the world: the view-projection
// of the gameplay camera, anchors projected to screen pixels, the distance scale of tags and the
// capsule occlusion test. Pure functions; no registry access.

#include "engine/core/Math.h"
#include "engine/ecs/Components.h"
#include "game/world/Collider.h"

#include <cstdint>
#include <vector>

namespace vendrel::systems::hud {

// The view data of one HUD frame; the pointers stay valid for the frame.
struct OverheadViewContext {
    const core::Mat4* viewProjection = nullptr;
    const core::Vec3* cameraPosition = nullptr;
    const std::vector<quoravel::Collider>* occluders = nullptr; // null: nothing hides a tag
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    float referenceDistance = 10.0f;
    float minScale = 0.45f;
    float maxScale = 1.0f;
};

// Health shown under a tag.
struct OverheadHealthReading {
    float current = 0.0f;
    float maximum = 0.0f;
};

// Tags may hang up to a tenth of the screen beyond its edges.
inline constexpr float kOverheadNdcLimit = 1.2f;

// projection x view of the camera: looking along (cos pitch cos yaw, sin pitch, cos pitch sin yaw)
// from the transform's position, 45 degree vertical field of view, aspect width / height, depth 0 at
// the camera's near plane and 1 at its far plane. A zero height counts as 1.
core::Mat4 computeOverheadViewProjection(const ecs::Transform& cameraTransform, const ecs::Camera& camera,
                                         uint32_t screenWidth, uint32_t screenHeight);

struct OverheadAnchor {
    bool visible = false;
    float x = 0.0f;     // pixels from the left
    float y = 0.0f;     // pixels from the top
    float clipW = 0.0f; // view depth, for the distance scale
};

// Hidden when clip w is not positive, or either NDC coordinate is not strictly inside (-1.2, 1.2);
// anything not finite is hidden too.
OverheadAnchor projectOverheadAnchor(const core::Mat4& viewProjection, const core::Vec3& point, uint32_t screenWidth,
                                     uint32_t screenHeight);

// clamp(referenceDistance / clipW, minScale, maxScale).
float overheadTagScale(const OverheadViewContext& view, float clipW);

// Whether the XZ segment from the camera to the anchor passes closer than a collider's radius to the
// collider's axis segment (centre -/+ half-segment). Heights play no part; a radius of 0 hides nothing.
bool isOverheadAnchorOccluded(const core::Vec3& cameraPosition, const core::Vec3& anchor,
                              const std::vector<quoravel::Collider>& colliders);

struct OverheadAnchorScreen {
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
};

// The anchor on screen with its distance scale, unless a static collider of the view hides it. `out`
// is written once the point passes the screen test, even when a collider then hides it.
bool projectUnoccludedOverheadAnchor(const OverheadViewContext& view, const core::Vec3& worldPoint,
                                     OverheadAnchorScreen& out);

} // namespace vendrel::systems::hud

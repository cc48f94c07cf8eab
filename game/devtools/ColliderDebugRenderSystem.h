#pragma once

// Red outlines of the current town's static colliders: one flat band per collider, 0.08 wide, traced
// just above the collider's centre and drawn additively. Built after every town spawn; each gameplay
// update shows or hides them by scale. Game thread only.

#include "engine/core/MeshData.h"
#include "engine/ecs/Entity.h"
#include "engine/rhi/Device.h"

#include <memory>
#include <vector>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::quoravel {
struct Collider;
struct GameContext;
struct GameplayState;
} // namespace vendrel::quoravel

namespace vendrel::systems {

inline constexpr float kColliderOutlineBandWidth = 0.08f;
inline constexpr float kColliderOutlineLift = 0.05f;
inline constexpr float kColliderOutlineCapsuleThreshold = 0.0001f;
inline constexpr uint32_t kColliderOutlineCapsuleSamples = 25;
inline constexpr uint32_t kColliderOutlineRingSamples = 33;

// The band of one collider in its local frame (y = 0), replacing `out`'s vertices and indices: a
// stadium around a segment along local x when the half-segment's x^2 + z^2 exceeds 0.0001 (50
// vertices, 150 indices), a ring otherwise (66 vertices, 192 indices). Each sample gives an outer
// then an inner vertex. Returns the yaw that lays local x along the half-segment (0 for a ring).
float buildColliderOutlineMesh(core::MeshData& out, const quoravel::Collider& collider);

// The outline material: "diffuse" a 1 x 1 texel (255, 60, 60, 255), "normal" and "roughness" the
// context's shared flat-normal and roughness textures. Null (logged) without a device or when the
// texel texture cannot be made.
std::shared_ptr<rhi::Material> createColliderOutlineMaterial(quoravel::GameContext& context);

struct ColliderDebugRenderSystem {
    // The outline entities in collider order.
    std::vector<ecs::Entity> entities;
    // Shared by every outline; made once before the first rebuild.
    std::shared_ptr<rhi::Material> material;

    // Appends one outline entity per static collider of `state` (Transform at the centre lifted by
    // 0.05 with the band's yaw and a zero scale, MeshRenderer with `material` and additive blending).
    // Earlier outlines are left alone: destroy them first on travel. A collider with a non-finite
    // centre, radius or half-segment gets no outline (logged).
    void rebuild(quoravel::GameContext& context, const quoravel::GameplayState& state);

    // Town travel: destroys every outline still alive and empties the list.
    void destroyOutlines(ecs::Registry& registry);

    // Every gameplay update: scale 1 while the outlines are shown, 0 while hidden.
    void applyVisibility(ecs::Registry& registry, bool visible);
};

} // namespace vendrel::systems

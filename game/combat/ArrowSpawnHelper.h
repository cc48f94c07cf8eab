#pragma once

#include "engine/core/Math.h"
#include "game/combat/ArrowVolley.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}
namespace vendrel::rhi {
class Device;
}
namespace vendrel::quoravel {
struct GameplayState;
}

namespace vendrel::quoravel::combat {

// Size of the per-entity uniform block every drawn arrow gets.
inline constexpr uint64_t kArrowUniformBufferBytes = 62496;

// Spawns one volley at once: `params.count` arrows fanned over `params.spreadDegrees` of yaw around
// the direction from the start point to the aim point. Always queues one release phase request and
// one positional BowShoot cue, then per arrow an entity (Transform, ArrowComponent, a copy of the
// arrow model when one is found, a point light when the skill's flight light is on) and one
// VisualArrowRecord for the server. Without a device the arrows fly without a mesh.
void spawnArrowVolley(ecs::Registry& registry, GameplayState& state, rhi::Device* device, const core::Vec3& origin,
                      const core::Vec3& targetPoint, uint32_t targetEntity, const ArrowVolleyParams& params);

// The yaw offset of arrow `index` of a volley, in radians: 0 for a single arrow, else evenly from
// -spread/2 to +spread/2 inclusive.
float volleyYawOffsetRadians(int32_t count, float spreadDegrees, int32_t index);

} // namespace vendrel::quoravel::combat

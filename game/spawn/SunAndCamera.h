#pragma once

// The scene's sun, the gameplay camera with its orbit controller, and the light that travels with the
// camera. Made anew by every town spawn; nothing here fails or logs (a missing registry makes nothing).

#include "engine/core/Math.h"
#include "engine/ecs/Entity.h"
#include "game/render/GameContext.h"
#include "game/state/GameplayState.h"

namespace vendrel::quoravel {

namespace config {
inline constexpr core::Vec3 kSunColor{1.0f, 0.98f, 0.92f};
inline constexpr core::Vec3 kSunPosition{12.0f, 18.0f, 10.0f};
inline constexpr core::Vec3 kCameraFillLightColor{0.85f, 0.9f, 1.0f};
} // namespace config

// Appends the sun to `townEntities` and writes the camera and fill-light entities into `camera` and
// `fillLight`. The camera controller always starts from the same orbit, whatever the previous town's.
void spawnSunAndCamera(GameContext& context, GameplayState& state, ecs::Entity& camera, ecs::Entity& fillLight);

} // namespace vendrel::quoravel

namespace vendrel::systems {

// Every directional light stands where the sun tuning puts it (config::kSunPosition while the tuning's
// position is zero) with the tuning's colour and intensity; point lights are left alone.
void updateSunTransform(ecs::Registry& registry);

} // namespace vendrel::systems

namespace vendrel::quoravel {

} // namespace vendrel::quoravel

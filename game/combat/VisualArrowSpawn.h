#pragma once

// The entity that shows one arrow shot by another player. Spawned when the game connection receives a
// shot; flown and removed by VisualProjectileSystem.

#include "engine/core/Math.h"

#include <cstdint>

namespace vendrel::quoravel {

struct GameContext;

inline constexpr const char* kVisualArrowModelPath = "assets/models/arrow/arrow.glb";

// A new entity at `origin` with the model's +Y axis turned along `velocity`, the arrow model (over the
// context's white, flat-normal and default-roughness textures, kept off the map) and a VisualProjectile
// of velocity, origin and `targetEntity` (0 none). A missing model still spawns the arrow without mesh
// buffers. Spawns nothing, with a log line, when the context has no registry, the registry has no free
// entity, or origin or velocity is not finite (a damaged message).
void spawnVisualArrow(GameContext& context, const core::Vec3& origin, const core::Vec3& velocity,
                      uint32_t targetEntity);

// Euler rotation (x, 0, z) that turns +Y along `direction`; zero for a zero direction.
core::Vec3 visualArrowRotation(const core::Vec3& direction);

} // namespace vendrel::quoravel

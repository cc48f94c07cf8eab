#pragma once

// Developer labels over flying arrows: distance flown, time to arrival and speed.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/UITextSystem.h"

#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

// "<distance> m  <eta> s  <speed> m/s" with one decimal each: distance from the arrow's origin,
// seconds until it reaches its target entity ("-" in free flight or at zero speed) and its speed.
std::string flyingArrowDebugLabelText(float distanceMetres, float arrivalSeconds, bool hasArrival, float speed);

// One label 0.3 m above every entity with an ArrowComponent and a Transform, size 12, yellow.
void drawFlyingArrowDebugLabels(UITextSystem& layer, ecs::Registry& registry, const core::Mat4& viewProjection,
                                uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud

#pragma once

// Developer labels over flying arrows while the character debug studio is shown: distance to the
// target, time until the arrow is within its 2 m hit reach, and speed.

#include "engine/core/Math.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/UITextSystem.h"

#include <cstdint>
#include <string>

namespace vendrel::systems::hud {

// "arrow dist=<d> eta=<e>s spd=<s>" with eta = max(d - 2, 0) / speed (0 at a speed of 0.001 or
// less) when the arrow's target has a Transform; otherwise "arrow no-target spd=<s>".
std::string flyingArrowDebugLabelText(ecs::Registry& registry, ecs::Entity arrow);

// One plain label 0.6 m above every entity with an ArrowComponent and a Transform, centred, size 14,
// in (1, 0.85, 0.3); arrows behind the camera or beyond 1.2 in device coordinates get none.
void drawFlyingArrowDebugLabels(UITextSystem& layer, ecs::Registry& registry, const core::Mat4& viewProjection,
                                uint32_t screenWidth, uint32_t screenHeight);

} // namespace vendrel::systems::hud

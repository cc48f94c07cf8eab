#pragma once

// The small health bar drawn under world-space tags.

#include "engine/core/Math.h"
#include "engine/systems/UITextSystem.h"

#include <cstdint>

namespace vendrel::systems::hud {

// clamp(current / maximum, 0, 1); 0 when the quotient is not a number (NaN health, 0 / 0).
float worldHealthBarRatio(float current, float maximum);

// Fill colour of a ratio: healthy above 0.6, wounded above 0.3, critical otherwise.
core::Vec3 worldHealthBarFillColor(float ratio);

// With s the tag scale, a 50 s x 4 s bar whose top-left corner is (x - 25 s, y + 10 s): shadow,
// black frame, dark background, then the fill (only when ratio > 0). Every alpha is multiplied by
// `alpha`.
void drawWorldHealthBar(UITextSystem& layer, float x, float y, float s, float ratio, uint32_t screenWidth,
                        uint32_t screenHeight, float alpha = 1.0f);

} // namespace vendrel::systems::hud

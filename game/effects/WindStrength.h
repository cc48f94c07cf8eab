#pragma once

// The wind strength handed to the wind sway of plants and cloth, from the weather the player sees.

namespace vendrel::quoravel {

// 0.0454545 in clear weather (intensity 0), 0.448513 in a full storm (1); always below 0.5.
float windStrengthForWeather(float weatherIntensity);

} // namespace vendrel::quoravel

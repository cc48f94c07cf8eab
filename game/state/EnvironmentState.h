#pragma once

// What the HUD, the renderer, the sound director and the network see of the sky and weather: the
// environment system's values with the town's weather limit applied.

namespace vendrel::quoravel {

struct EnvironmentState {
    float timeOfDay = 0.25f;       // 0..1
    float weatherIntensity = 0.0f; // 0..1, at most weatherLimit
    float lightningFlash = 0.0f;   // 0..1; always 0 while weatherLimit is below 0.8
    float weatherLimit = 1.0f;     // the town theme's maxWeatherIntensity
};

} // namespace vendrel::quoravel

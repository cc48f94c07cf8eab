#pragma once

// Time of day, weather and lightning of the running game, and the rain streaks that fall around the
// camera. The playing frame calls update() and then updateRainStreaks() once per frame; a server
// message can take the time of day and weather over for the rest of the process. Game thread only.

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"
#include "game/state/EnvironmentState.h"

#include <cstdint>

namespace vendrel::ecs {
class Registry;
}

namespace vendrel::systems {

struct RainSystem;
struct RainSplashSystem;
struct ParticleSystem;

// Below this weather limit a town shows no lightning; above this intensity lightning strikes.
inline constexpr float kLightningWeatherThreshold = 0.8f;
// One full day of automatic advance, seconds.
inline constexpr float kDaySeconds = 30.0f;

class EnvironmentSystem {
public:
    float timeOfDay = 0.25f;
    float weatherIntensity = 0.0f;
    float lightningFlash = 0.0f;
    quoravel::EnvironmentState state;
    uint8_t serverDriven = 0; // set by the first server sync, never cleared
    float lightningTimer = 1.0f;
    float weatherTarget = 0.0f;
    float nextRollSeconds = 5.0f;
    uint8_t raining = 0;
    float rainSecondsLeft = 0.0f;
    float logCooldown = 0.0f;

    // One playing frame: consumes `clearWeatherRequest` (and clears it), advances time, weather and
    // lightning unless server-driven, applies the debug keys "[", "]", ",", "." of `input`, and
    // refreshes `state` with `weatherLimit` (the town theme's maxWeatherIntensity). Rolls draw from
    // effectRand().
    void update(float dt, uint8_t& clearWeatherRequest, const platform::InputState& input, float weatherLimit);

    // The server's time of day, weather intensity and lightning flash. A message holding a value that
    // is not finite is dropped whole (false; logged with a running count at the 1st, 2nd, 4th, ... drop); time and weather are clamped to 0..1 and the
    // flash to 0..1. Refreshes `state` and makes the environment server-driven.
    bool applyServerSync(float serverTimeOfDay, float serverWeather, float serverFlash, float weatherLimit);

    // `state` from the current values and `weatherLimit`.
    void refreshState(float weatherLimit);
};

// Where the rain streaks of one frame land.
struct RainStreakTargets {
    ecs::Registry& registry;
    RainSystem& rain;
    RainSplashSystem& splashRingsOutside; // landings outside the town rectangle
    RainSplashSystem& splashRingsInside;
    ParticleSystem& droplets; // the splash-droplet pool
};

// Moves the streaks visible at the state's weather intensity, splashes those that land (droplets,
// one ring inside or outside the rectangle |x| <= halfExtentX, |z| <= halfExtentZ) and re-places them
// around `centre`, and rebuilds the streak entity's instance list. Streaks beyond the visible count are
// neither moved nor drawn. Random draws from effectRand().
void updateRainStreaks(RainStreakTargets& targets, const quoravel::EnvironmentState& state, const core::Vec3& centre,
                       float halfExtentX, float halfExtentZ, float dt);

// The streaks shown at a weather intensity out of `streakCount`: none up to 0.33, all from 0.75.
uint32_t visibleRainStreakCount(float weatherIntensity, uint32_t streakCount);

// The rain level of a weather intensity: clamp((intensity - 0.33) / 0.42, 0, 1).
float rainLevelForWeather(float weatherIntensity);

} // namespace vendrel::systems

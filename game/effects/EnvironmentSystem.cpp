/*
 * Drives the time of day, weather and lightning, either from its own timers and random rolls or
 * from server messages, and turns the weather into moving rain streaks with ground splashes.
 * update() first applies a pending clear-weather request, then advances the clock and weather
 * unless a server sync has arrived, then applies the debug keys, and publishes the results into
 * `state`. The internal values run uncapped, while `state` caps them by the town's weather limit.
 * updateRainStreaks reads only the state it is handed, so passing this `state` makes the weather
 * limit also cap how much rain is drawn.
 */
#include "game/effects/EnvironmentSystem.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/systems/EffectRandom.h"
#include "engine/systems/ParticleSystem.h"
#include "engine/systems/RainSplashSystem.h"
#include "game/effects/RainSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vendrel::systems {

namespace {

constexpr float kRainSpellTarget = 0.95f;
constexpr float kRainSpellSeconds = 30.0f;
constexpr float kRollIntervalSeconds = 5.0f;
constexpr float kClearWeatherRollDelay = 120.0f;
constexpr float kWeatherDriftSeconds = 1.2f;
constexpr float kFlashDecayPerSecond = 4.0f;
constexpr float kCalmLightningTimer = 4.0f;
constexpr float kDebugKeyRate = 0.15f;
constexpr float kDebugLogCooldown = 0.3f;

constexpr unsigned char kKeyEarlier = '[';
constexpr unsigned char kKeyLater = ']';
constexpr unsigned char kKeyCalmer = ',';
constexpr unsigned char kKeyStormier = '.';

constexpr float kGroundY = 0.4f;
constexpr core::Vec3 kStreakVelocity{4.0f, -18.0f, 1.5f};
constexpr int kDropletsPerLanding = 4;
constexpr std::size_t kDropletPoolLimit = 9999;
constexpr std::size_t kSplashRingLimit = 199;

float wrapUnit(float value)
{
    return value - std::floor(value);
}

// Rule P: a new spot in the ring between radius / 15 and radius around the centre, 5 to 35 m above it.
core::Vec3 placeStreak(const core::Vec3& centre, float radius)
{
    // The distance is uniform in radius rather than in area, so streaks are denser near the
    // centre. With the default 45 m radius the ring spans 3 to 45 m, the same band
    // RainSystem::init scatters into.
    const float inner = radius / 15.0f;
    const float distance = inner + (radius - inner) * effectRandFraction();
    const float angle = 2.0f * std::numbers::pi_v<float> * effectRandFraction();
    const float height = 5.0f + 30.0f * effectRandFraction();
    return {centre.x + std::cos(angle) * distance, centre.y + height, centre.z + std::sin(angle) * distance};
}

// The pool size is checked before each droplet, so once the pool holds more than 9999 entries the
// rest of the burst is skipped.
void splashDroplets(std::vector<ParticleData>& droplets, const core::Vec3& point)
{
    for (int i = 0; i < kDropletsPerLanding; ++i) {
        if (droplets.size() > kDropletPoolLimit) {
            return;
        }
        const float a = effectRandDegreeAngle();
        const float q1 = effectRandPercent();
        const float q2 = effectRandPercent();
        const float q3 = effectRandPercent();
        // For draws from 0 to 1, the horizontal speed spans 0.6 to 1.2 m/s, the upward speed 1.4
        // to 2.2 m/s and the lifetime 0.18 to 0.30 s.
        const float speed = 0.6f + 0.6f * q1;
        ParticleData droplet;
        droplet.position = point;
        droplet.velocity = {std::cos(a) * speed, 1.4f + 0.8f * q2, std::sin(a) * speed};
        droplet.age = 0.0f;
        droplet.lifetime = 0.18f + 0.12f * q3;
        droplet.startScale = 0.05f;
        droplet.endScale = 0.01f;
        droplet.gravityScale = 1.0f;
        droplets.push_back(droplet);
    }
}

// A quad stretched along the fall direction and turned towards the centre.
core::Mat4 streakMatrix(const core::Vec3& position, const core::Vec3& centre)
{
    // The quad's Y axis follows the streak velocity, X is perpendicular to both that and the line
    // to the centre, and Z completes the frame, so each streak faces the centre while leaning
    // along its fall. Elements 0 to 10 hold the three axes as columns and elements 12 to 14 the
    // translation.
    const core::Vec3 fall = kStreakVelocity.normalize();
    const core::Vec3 xAxis = core::cross(fall, centre - position).normalize();
    const core::Vec3 zAxis = core::cross(xAxis, fall);
    core::Mat4 m;
    m.m[0] = xAxis.x;
    m.m[1] = xAxis.y;
    m.m[2] = xAxis.z;
    m.m[4] = fall.x;
    m.m[5] = fall.y;
    m.m[6] = fall.z;
    m.m[8] = zAxis.x;
    m.m[9] = zAxis.y;
    m.m[10] = zAxis.z;
    m.m[12] = position.x;
    m.m[13] = position.y;
    m.m[14] = position.z;
    return m;
}

} // namespace

// Weather is capped at the town's limit, and a limit below 0.8 hides the flash entirely. For
// example, intensity 0.9 under limit 0.6 publishes weather 0.6 and flash 0.
void EnvironmentSystem::refreshState(float weatherLimit)
{
    state.weatherLimit = weatherLimit;
    state.timeOfDay = timeOfDay;
    state.weatherIntensity = std::min(weatherLimit, weatherIntensity);
    state.lightningFlash = weatherLimit < kLightningWeatherThreshold ? 0.0f : lightningFlash;
}

void EnvironmentSystem::update(float dt, uint8_t& clearWeatherRequest, const platform::InputState& input,
                               float weatherLimit)
{
    // A clear request sets the clock to 0.5 and drops all weather at once instead of drifting. It
    // also holds off the next rain roll for 120 s, and leaves serverDriven and the lightning timer
    // as they are.
    if (clearWeatherRequest) {
        raining = 0;
        timeOfDay = 0.5f;
        weatherIntensity = 0.0f;
        lightningFlash = 0.0f;
        rainSecondsLeft = 0.0f;
        weatherTarget = 0.0f;
        nextRollSeconds = kClearWeatherRollDelay;
        clearWeatherRequest = 0;
    }
    refreshState(weatherLimit);

    // After the first server sync none of this runs, and only the debug keys below still move the
    // values between server messages.
    if (!serverDriven) {
        // One full day takes kDaySeconds, so each second advances the clock by 1/30.
        timeOfDay = wrapUnit(timeOfDay + dt / kDaySeconds);

        if (raining) {
            // During a spell the target is pinned at 0.95 for 30 s. When the spell ends, the
            // target stays at 0.95 until the next roll 5 s later replaces it.
            weatherTarget = kRainSpellTarget;
            rainSecondsLeft -= dt;
            if (rainSecondsLeft <= 0.0f) {
                raining = 0;
                nextRollSeconds = kRollIntervalSeconds;
            }
        } else {
            nextRollSeconds -= dt;
            if (nextRollSeconds <= 0.0f) {
                // Each roll sets the target to the roll itself, so a roll below 0.8 still drifts
                // the weather towards that value. Only a roll of 0.8 or more starts a 30 s spell,
                // and rolling stops until the spell ends.
                const float roll = effectRandFraction();
                rainSecondsLeft = kRainSpellSeconds;
                weatherTarget = roll;
                raining = roll >= kLightningWeatherThreshold ? 1 : 0;
                if (!raining) {
                    nextRollSeconds = kRollIntervalSeconds;
                }
            }
        }

        // The easing does not depend on the frame rate: k = 1 - exp(-dt / 1.2), so intensity
        // closes about 63% of the gap to the target every 1.2 s. At 60 fps, k is about 0.0138 per
        // frame.
        const float k = 1.0f - std::exp(-dt / kWeatherDriftSeconds);
        weatherIntensity = std::clamp(weatherIntensity + (weatherTarget - weatherIntensity) * k, 0.0f, 1.0f);

        // A flash fades from 1 to 0 in 0.25 s. Above 0.8 intensity a strike comes each time the
        // timer runs out, and the next one waits 8 to 20 s for fractions from 0 to 1. Calmer
        // weather holds the timer at 4 s, so the first strike comes 4 s after the weather crosses
        // the threshold.
        lightningFlash = std::max(lightningFlash - kFlashDecayPerSecond * dt, 0.0f);
        if (weatherIntensity > kLightningWeatherThreshold) {
            lightningTimer -= dt;
            if (lightningTimer <= 0.0f) {
                lightningFlash = 1.0f;
                lightningTimer = 8.0f + 12.0f * effectRandFraction();
            }
        } else {
            lightningTimer = kCalmLightningTimer;
        }
    }

    // The debug keys work whether or not the server drives the environment. Each held key moves
    // its value by 0.15 per second, so holding '.' for two seconds raises the weather by 0.3.
    const bool earlier = input.keys[kKeyEarlier] != 0;
    const bool later = input.keys[kKeyLater] != 0;
    const bool calmer = input.keys[kKeyCalmer] != 0;
    const bool stormier = input.keys[kKeyStormier] != 0;
    const float step = kDebugKeyRate * dt;
    if (earlier) {
        timeOfDay = wrapUnit(timeOfDay - step);
    }
    if (later) {
        timeOfDay = wrapUnit(timeOfDay + step);
    }
    if (calmer) {
        weatherIntensity -= step;
    }
    if (stormier) {
        weatherIntensity += step;
    }
    logCooldown -= dt;
    // Any key press clamps the weather and makes it the target, so the automatic drift does not
    // pull a debug-set value back. The cooldown counts down every frame, so the first press logs
    // at once, and later log lines come at most once per 0.3 s.
    if (earlier || later || calmer || stormier) {
        weatherIntensity = std::clamp(weatherIntensity, 0.0f, 1.0f);
        weatherTarget = weatherIntensity;
        if (logCooldown <= 0.0f) {
            char line[96];
            std::snprintf(line, sizeof line, "[Environment] timeOfDay=%.6f weatherIntensity=%.6f",
                          static_cast<double>(timeOfDay), static_cast<double>(weatherIntensity));
            core::Logger::log(core::LogLevel::Info, line);
            logCooldown = kDebugLogCooldown;
        }
    }

    // Publishes this frame's advanced and debug-adjusted values.
    refreshState(weatherLimit);
}

// A rejected message changes nothing and leaves serverDriven as it was. The drop counter is a
// function-level static, so it counts across every EnvironmentSystem in the process. Time is
// clamped rather than wrapped, so a server value of 1.2 becomes 1.0.
bool EnvironmentSystem::applyServerSync(float serverTimeOfDay, float serverWeather, float serverFlash,
                                        float weatherLimit)
{
    if (!std::isfinite(serverTimeOfDay) || !std::isfinite(serverWeather) || !std::isfinite(serverFlash)) {
        // A misbehaving server may send these by the thousand: log the 1st, 2nd, 4th, 8th ... drop.
        static uint64_t dropped = 0;
        ++dropped;
        if ((dropped & (dropped - 1)) == 0) {
            char line[128];
            std::snprintf(line, sizeof line,
                          "EnvironmentSystem: dropped an environment sync holding a value that is not finite "
                          "(%llu so far)",
                          static_cast<unsigned long long>(dropped));
            core::Logger::log(core::LogLevel::Warn, line);
        }
        return false;
    }
    timeOfDay = std::clamp(serverTimeOfDay, 0.0f, 1.0f);
    weatherIntensity = std::clamp(serverWeather, 0.0f, 1.0f);
    lightningFlash = std::clamp(serverFlash, 0.0f, 1.0f);
    refreshState(weatherLimit);
    // From here on update() no longer advances the environment on its own.
    serverDriven = 1;
    return true;
}

float rainLevelForWeather(float weatherIntensity)
{
    // The level rises linearly between 0.33 and 0.75; intensity 0.54 gives (0.54 - 0.33) / 0.42 =
    // 0.5.
    return std::clamp((weatherIntensity - 0.33f) / 0.42f, 0.0f, 1.0f);
}

uint32_t visibleRainStreakCount(float weatherIntensity, uint32_t streakCount)
{
    // The count rounds down: at intensity 0.54 with 400 streaks, 0.5 * 400 = 200 are visible, and
    // at 0.331 none are.
    return static_cast<uint32_t>(std::floor(rainLevelForWeather(weatherIntensity) * static_cast<float>(streakCount)));
}

void updateRainStreaks(RainStreakTargets& targets, const quoravel::EnvironmentState& state, const core::Vec3& centre,
                       float halfExtentX, float halfExtentZ, float dt)
{
    RainSystem& rain = targets.rain;
    const float radius = rain.radius;
    std::vector<core::Vec3>& streaks = rain.streakOffsets;
    // The visible streaks are always the first ones in the vector, and the min keeps the count
    // within the vector size.
    const uint32_t visible = std::min<uint32_t>(
        visibleRainStreakCount(state.weatherIntensity, static_cast<uint32_t>(streaks.size())),
        static_cast<uint32_t>(streaks.size()));

    // A reseed re-places every streak around the current centre, visible or not.
    if (rain.reseedRequested) {
        for (core::Vec3& streak : streaks) {
            streak = placeStreak(centre, radius);
        }
        rain.reseedRequested = false;
    }

    // The instance list is rebuilt from scratch each frame, so hidden streaks get no instance.
    // Without a MeshRenderer the streaks still move and splash, but nothing is listed for drawing.
    std::vector<core::Mat4>* instances = nullptr;
    if (targets.registry.hasComponent<ecs::MeshRenderer>(rain.entity)) {
        instances = &targets.registry.getComponent<ecs::MeshRenderer>(rain.entity).instanceTransforms;
        instances->clear();
    }

    const core::Vec3 move = kStreakVelocity * dt;
    for (uint32_t i = 0; i < visible; ++i) {
        core::Vec3& streak = streaks[i];
        streak += move;
        // A streak below 0.4 m lands at that height: it sprays droplets, adds one splash ring and
        // is re-placed. The inside test compares the point's world X and Z with the half extents,
        // not its offset from the centre. Each ring list holds at most 200 splashes from here.
        if (streak.y < kGroundY) {
            const core::Vec3 point{streak.x, kGroundY, streak.z};
            splashDroplets(targets.droplets.particles, point);
            const bool outside = std::fabs(point.x) > halfExtentX || std::fabs(point.z) > halfExtentZ;
            RainSplashSystem& rings = outside ? targets.splashRingsOutside : targets.splashRingsInside;
            if (rings.splashes.size() <= kSplashRingLimit) {
                rings.splashes.push_back(RainSplash{point, 0.0f, 0.4f});
            }
            streak = placeStreak(centre, radius);
        } else {
            const float dx = streak.x - centre.x;
            const float dz = streak.z - centre.z;
            const float horizontal = std::sqrt(dx * dx + dz * dz);
            // A streak that drifts horizontally past the outer radius, or comes within radius / 15
            // of the centre in full 3D distance, is re-placed, which keeps the rain in the ring
            // around a moving centre.
            if (horizontal > radius || (streak - centre).length() < radius / 15.0f) {
                streak = placeStreak(centre, radius);
            }
        }
        if (instances) {
            instances->push_back(streakMatrix(streak, centre));
        }
    }
}

} // namespace vendrel::systems

// Playing one shot: its start, the camera and environment pose for the shot clock, the player cues,
// the fades of a recording and the step to the next shot.

#include "game/director/DirectorMode.h"

#include "engine/core/Logger.h"
#include "engine/ecs/Components.h"
#include "engine/ecs/Registry.h"
#include "engine/renderer/ForwardRenderer.h"
#include "game/effects/EnvironmentSystem.h"
#include "game/effects/RainSystem.h"
#include "game/director/DirectorModeDetail.h"
#include "game/director/FilterText.h"
#include "game/state/GameplayState.h"
#include "game/systems/GameSystems.h"
#include "game/world/TownThemes.h"

#include <algorithm>
#include <cmath>

namespace vendrel::quoravel::director {

using core::Logger;
using core::LogLevel;
using core::Vec3;

namespace {

// The rain used when a shot sets no rainDrops.
constexpr size_t kDefaultRainDrops = 400;
constexpr float kDefaultRainRadius = 45.0f;
constexpr float kFirstFlashSeconds = 0.12f;
constexpr float kSecondFlashEnd = 0.32f;
constexpr float kSecondFlashPeak = 0.6f;
// Lightning reaches the environment state only when the town theme allows weather of at least this
// intensity.
constexpr float kLightningWeatherLimit = 0.8f;

// Maps progress u from [0, 1] onto [0, 1], keeping both ends fixed. At u = 0.5, EaseIn gives 0.25,
// EaseOut gives 0.75 and EaseInOut gives 0.5.
float eased(Easing easing, float u)
{
    switch (easing) {
    case Easing::EaseIn:
        return u * u;
    case Easing::EaseOut:
        return u * (2.0f - u);
    case Easing::EaseInOut:
        return u * u * (3.0f - 2.0f * u);
    case Easing::Linear:
        break;
    }
    return u;
}

float catmullRom(float p0, float p1, float p2, float p3, float s)
{
    // At s = 0 this returns p1, and at s = 1 it returns p2. p0 and p3 only shape the tangents.
    return 0.5f * (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s * s +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * s * s * s);
}

Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float s)
{
    return {catmullRom(p0.x, p1.x, p2.x, p3.x, s), catmullRom(p0.y, p1.y, p2.y, p3.y, s),
            catmullRom(p0.z, p1.z, p2.z, p3.z, s)};
}

struct CameraPose {
    Vec3 position;
    Vec3 lookAt;
    float fov = 45.0f;
};

// The uniform Catmull-Rom spline through the keyframes at eased progress u.
CameraPose cameraPathAt(const std::vector<CameraKeyframe>& keys, float u)
{
    // No keyframes gives a pose at the origin with the default 45 degree field of view.
    if (keys.empty()) {
        return {};
    }
    const size_t n = keys.size();
    // u is held inside the keyframes' time range. The max keeps the range valid when the last time
    // is below the first.
    u = std::clamp(u, keys.front().t, std::max(keys.front().t, keys.back().t));
    size_t i = 0;
    // Finds the segment holding u, with i at most n - 2. With times 0, 0.5 and 1 and u = 0.75, i
    // becomes 1: p0 = k0, p1 = k1, p2 = p3 = k2, and s = 0.5.
    while (i + 1 < n - 1 && u >= keys[i + 1].t) {
        ++i;
    }
    const CameraKeyframe& p1 = keys[i];
    const CameraKeyframe& p0 = keys[i > 0 ? i - 1 : 0];
    const CameraKeyframe& p2 = keys[std::min(i + 1, n - 1)];
    const CameraKeyframe& p3 = keys[std::min(i + 2, n - 1)];
    const float span = p2.t - p1.t;
    // With a single keyframe, or a zero-length segment, s is 0 and the pose is p1 itself.
    const float s = span > 0.0f ? (u - p1.t) / span : 0.0f;
    return {catmullRom(p0.position, p1.position, p2.position, p3.position, s),
            catmullRom(p0.lookAt, p1.lookAt, p2.lookAt, p3.lookAt, s), catmullRom(p0.fov, p1.fov, p2.fov, p3.fov, s)};
}

void setRainStreaks(systems::RainSystem& rain, size_t count, float radius)
{
    // Reseeding is asked for only when the count or radius changes, so shots with the same rain
    // keep their drops.
    if (rain.streakOffsets.size() != count) {
        rain.streakOffsets.resize(count); // new drops start at zero; the re-seed places them all
        rain.radius = radius;
        rain.reseedRequested = true;
    } else if (rain.radius != radius) {
        rain.radius = radius;
        rain.reseedRequested = true;
    }
}

float horizontalDistance(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

// Traced: 0.05 s after a strike gives 1 - 0.05/0.12, about 0.58. At 0.22 s it gives 0.6 × (1 -
// 0.1/0.2) = 0.3. A strike still in the future gives 0.
float lightningFlashAt(std::span<const float> strikeTimes, float t)
{
    float flash = 0.0f;
    for (const float strike : strikeTimes) {
        const float d = t - strike;
        float value = 0.0f;
        if (d < 0.0f || d > kSecondFlashEnd) {
            value = 0.0f;
        } else if (d < kFirstFlashSeconds) {
            value = 1.0f - d / kFirstFlashSeconds;
        } else {
            value = kSecondFlashPeak * (1.0f - (d - kFirstFlashSeconds) / (kSecondFlashEnd - kFirstFlashSeconds));
        }
        flash = std::max(flash, value);
    }
    return std::clamp(flash, 0.0f, 1.0f);
}

// For a player-anchored shot, the offset is rotated about the vertical axis by the shot's heading
// and then added to the player's position. At a heading of 90, the offset (1, 0, 0) becomes the
// player's position plus (0, 0, 1).
Vec3 DirectorMode::inWorld(DirectorFrameTargets& targets, const Shot& shot, const Vec3& offset)
{
    if (!shot.anchorPlayer) {
        return offset;
    }
    const float h = detail::radians(shot.heading);
    const float c = std::cos(h);
    const float s = std::sin(h);
    const Vec3 p = detail::positionOf(targets.registry, targets.gameplay.playerEntity);
    return {p.x + offset.x * c - offset.z * s, p.y + offset.y, p.z + offset.x * s + offset.z * c};
}

void DirectorMode::beginShot(DirectorFrameTargets& targets, uint64_t index)
{
    const Shot& shot = sequence.shots[index];
    const OutputFormat& output = sequence.output;
    shotIndex = index;
    // Counts negative sub-frames through the preroll. With fps 30, 2 subframes and a 0.5 s preroll
    // it starts at -30, and shotClock starts at -0.5.
    frameCounter = -static_cast<int32_t>(
        std::lround(static_cast<float>(output.fps) * static_cast<float>(output.subframes) * shot.preroll));
    shotClock = -shot.preroll;
    // Every cue of the new shot can fire again.
    cueFired.assign(shot.cues.size(), false);
    if (shot.rainDrops) {
        setRainStreaks(targets.rainStreaks, static_cast<size_t>(std::max(*shot.rainDrops, 0)), shot.rainRadius);
    } else {
        setRainStreaks(targets.rainStreaks, kDefaultRainDrops, kDefaultRainRadius);
    }
    actionStarted = false;

    GameplayState& gameplay = targets.gameplay;
    // A shot in another town first clears the herd and asks the game to travel. travelStep then
    // waits for the travel to finish before settling.
    if (shot.town && *shot.town != gameplay.currentTown) {
        destroyHerd(targets);
        gameplay.travelRequested = 1;
        gameplay.travelDestination = *shot.town;
        gameplay.pendingTravelRequests.push_back(*shot.town);
        state = DirectorState::Travel;
        return;
    }
    shotBegun = true;
    settleTimer = sequence.settleSeconds;
    state = skipSettle ? DirectorState::Rolling : DirectorState::Settle;
}

void DirectorMode::placePlayerAtShotStart(DirectorFrameTargets& targets, const Shot& shot)
{
    ecs::Transform* player = detail::transformOf(targets.registry, targets.gameplay.playerEntity);
    if (!shot.playerStart || player == nullptr) {
        return;
    }
    // Only x and z are set, so the player keeps its current height.
    player->position.x = shot.playerStart->x;
    player->position.z = shot.playerStart->z;
    const float h = detail::radians(shot.heading);
    // Wraps the heading into the atan2 range of -pi to pi.
    player->rotation.y = std::atan2(std::sin(h), std::cos(h));
    // Drops any walk, target or pending cast from the previous shot, so the player starts the shot
    // standing still.
    targets.gameplay.walkingToDestination = 0;
    targets.gameplay.targetEntity = 0;
    targets.gameplay.castPending = 0;
}

void DirectorMode::applyShotFrame(DirectorFrameTargets& targets)
{
    const Shot& shot = sequence.shots[shotIndex];
    const float t = shotClock;
    // Preroll times clamp to 0, so the camera holds the first keyframe. A shot of zero duration
    // shows the end of the path.
    const float progress = shot.duration > 0.0f ? std::clamp(t / shot.duration, 0.0f, 1.0f) : 1.0f;
    CameraPose pose = cameraPathAt(shot.keyframes, eased(shot.easing, progress));
    if (shot.anchorPlayer) {
        pose.position = inWorld(targets, shot, pose.position);
        pose.lookAt = inWorld(targets, shot, pose.lookAt);
    }
    const Vec3 d = (pose.lookAt - pose.position).normalize();
    // Pitch and yaw follow viewDirection's convention, so scouting and playback agree on the same
    // pose.
    float pitch = std::clamp(std::asin(std::clamp(d.y, -1.0f, 1.0f)), -detail::kPitchLimit, detail::kPitchLimit);
    float yaw = std::atan2(d.z, d.x);
    // The handheld sway mixes sines of unrelated frequencies, with an amplitude of up to 1.35
    // times the handheld angle.
    const float h = detail::radians(shot.handheld);
    pitch += (std::sin(0.83f * t) + 0.35f * std::sin(2.11f * t)) * h;
    yaw += (std::sin(0.61f * t + 1.7f) + 0.35f * std::sin(1.73f * t + 1.7f)) * h;
    placeCamera(targets, pose.position, Vec3{pitch, yaw, 0.0f}, pose.fov);

    if (shot.timeOfDay) {
        // The overrides outlive the shot: a later shot without timeOfDay or weather keeps the last
        // values. timeOfDayTo blends linearly with progress.
        timeOfDayOverride = *shot.timeOfDay;
        if (shot.timeOfDayTo) {
            timeOfDayOverride = *shot.timeOfDay + (*shot.timeOfDayTo - *shot.timeOfDay) * progress;
        }
    }
    if (shot.weather) {
        weatherOverride = *shot.weather;
    }
    // Until a shot sets the time of day or the weather, the environment runs on its own.
    if (!timeOfDayOverride && !weatherOverride) {
        return;
    }
    systems::EnvironmentSystem& environment = targets.systems.environment;
    const float limit = config::g_activeTownTheme.maxWeatherIntensity;
    const float timeOfDay = timeOfDayOverride.value_or(environment.state.timeOfDay);
    const float weather = weatherOverride.value_or(environment.state.weatherIntensity);
    environment.timeOfDay = timeOfDay;
    environment.weatherIntensity = weather;
    environment.weatherTarget = weather;
    environment.state.timeOfDay = timeOfDay;
    // Only the state's intensity is capped at the town's limit. The target and driving value keep
    // the shot's value.
    environment.state.weatherIntensity = std::min(weather, limit);
    const float flash = shot.lightningAt.empty() ? 0.0f : lightningFlashAt(shot.lightningAt, t);
    environment.lightningFlash = flash;
    environment.state.lightningFlash = limit < kLightningWeatherLimit ? 0.0f : flash;
}

void DirectorMode::updateRolling(DirectorFrameTargets& targets)
{
    // In a preview, Play returns to scouting from the current camera. A recording ignores the key.
    if (!recording() && pressed(kDirectorKeyPlay)) {
        state = DirectorState::Scout;
        scoutFromCamera(targets);
        return;
    }
    const Shot& shot = sequence.shots[shotIndex];
    // Shots that skip Settle place the player and cast herds here, on their first rolling frame,
    // and only when the shot has herds.
    if (shotBegun) {
        shotBegun = false;
        placePlayerAtShotStart(targets, shot);
        if (shot.herds) {
            castHerds(targets);
        }
    }
    // On the first frame past the preroll, the player's position is noted for the log at the
    // shot's end, and a recording arms the shot's transition.
    if (shotClock >= 0.0f && !actionStarted) {
        actionStarted = true;
        actionStartPosition = detail::positionOf(targets.registry, targets.gameplay.playerEntity);
        if (recording()) {
            encoder.armTransition(shot.transition, sequence.output.fps);
        }
    }
    applyShotFrame(targets);
    fireCues(targets, shot);

    bool ended = false;
    if (recording()) {
        // Preroll frames run the world but are never captured.
        captureFrame = frameCounter >= 0;
        float f = shotClock < 0.0f ? 0.0f : 1.0f;
        if (shot.fadeIn > 0.0f) {
            // Fades limit brightness. With fadeIn 1 and shotClock 0.25 the factor is 0.25.
            // exposure then scales the clamped factor.
            f = std::min(f, shotClock / shot.fadeIn);
        }
        if (shot.fadeOut > 0.0f) {
            f = std::min(f, (shot.duration - shotClock) / shot.fadeOut);
        }
        frameBrightness = std::clamp(f, 0.0f, 1.0f) * shot.exposure;
        const int32_t perSecond = sequence.output.fps * sequence.output.subframes;
        ++frameCounter;
        // The clock is derived from the whole frame count, so no floating-point drift builds up
        // over a long shot.
        shotClock = static_cast<float>(frameCounter) / static_cast<float>(perSecond);
        // The shot ends after subframes × round(fps × duration) frames. With fps 30, 2 subframes
        // and 2.5 s, that is 150 frames.
        ended = frameCounter >= sequence.output.subframes * static_cast<int32_t>(std::lround(
                                                                 static_cast<float>(sequence.output.fps) * shot.duration));
    } else {
        shotClock += realDt;
        ended = shotClock >= shot.duration;
    }
    if (!ended) {
        return;
    }
    const Vec3 now = detail::positionOf(targets.registry, targets.gameplay.playerEntity);
    Logger::log(LogLevel::Info, "Director: '" + shot.name + "' player travelled " +
                                    detail::formatReal(horizontalDistance(now, actionStartPosition)) + "m while recording");
    // The next shot begins, or else a recording asks flushRecording to finish the video after this
    // frame's render.
    if (shotIndex + 1 < sequence.shots.size()) {
        beginShot(targets, shotIndex + 1);
    } else if (recording()) {
        flushRequested = true;
    } else {
        beginShot(targets, 0); // a preview loops for ever
    }
}

void DirectorMode::fireCues(DirectorFrameTargets& targets, const Shot& shot)
{
    GameplayState& gameplay = targets.gameplay;
    // Both sizes bound the loop, so a sequence reload mid-shot cannot index past cueFired.
    for (size_t i = 0; i < shot.cues.size() && i < cueFired.size(); ++i) {
        const ShotCue& cue = shot.cues[i];
        if (cue.at > shotClock) {
            continue;
        }
        // A cue's face, moveTo and skill act once, on the first frame at or past its time.
        const bool first = !cueFired[i];
        cueFired[i] = true;
        if (first) {
            if (cue.face) {
                if (ecs::Transform* player = detail::transformOf(targets.registry, gameplay.playerEntity)) {
                    const float a = detail::radians(*cue.face + shot.heading);
                    player->rotation.y = std::atan2(std::sin(a), std::cos(a));
                }
            }
            if (cue.hasMoveTo) {
                gameplay.walkingToDestination = 1;
                gameplay.moveDestination = inWorld(targets, shot, cue.moveTo);
            }
            if (cue.skill != combat::SkillId{}) {
                // A lasting change of the skill's effect light, as the cue asks.
                const auto found = gameplay.profiles.skillVfx.find(static_cast<uint32_t>(cue.skill));
                if (found != gameplay.profiles.skillVfx.end()) {
                    for (combat::SkillPhaseVfx& phase : found->second.phases) {
                        if (cue.lightIntensity) {
                            phase.light.intensity = *cue.lightIntensity;
                        }
                        if (cue.lightRange) {
                            phase.light.range = *cue.lightRange;
                        }
                    }
                }
                // Clearing the walk and target leaves the queued cast as the player's only order.
                gameplay.pendingSkillId = cue.skill;
                gameplay.walkingToDestination = 0;
                gameplay.targetEntity = 0;
                gameplay.castSeconds = 0.0f;
                gameplay.castPending = 1;
            }
        }
        // The key is pressed from cue.at until cue.at + hold, and at least on the cue's first
        // frame even when hold is 0. Because gameInput is cleared every update, it is set anew
        // each frame. Keys outside 0 to 255 are ignored.
        if ((first || shotClock < cue.at + cue.hold) && cue.key >= 0 && cue.key < 256) {
            gameInput.keys[static_cast<size_t>(cue.key)] = 1;
        }
    }
}

void DirectorMode::logPlayerPosition(DirectorFrameTargets& targets)
{
    const Shot& shot = sequence.shots[shotIndex];
    const Vec3 p = detail::positionOf(targets.registry, targets.gameplay.playerEntity);
    Logger::log(LogLevel::Info, "Director: rolling '" + shot.name + "', player at [" + detail::formatReal(p.x) + ", " +
                                    detail::formatReal(p.y) + ", " + detail::formatReal(p.z) + "]");
}

void DirectorMode::placeCamera(DirectorFrameTargets& targets, const Vec3& position, const Vec3& rotation,
                               float fovDegrees)
{
    // Static, and shared by scouting and shot playback. It does nothing when the camera entity has
    // no Transform.
    ecs::Transform* camera = detail::transformOf(targets.registry, targets.cameraEntity);
    if (camera == nullptr) {
        return;
    }
    // The camera's controller, when it has one, is switched to freeCam before the new pose is
    // written.
    if (targets.registry.hasComponent<ecs::CameraControllerComponent>(targets.cameraEntity)) {
        targets.registry.getComponent<ecs::CameraControllerComponent>(targets.cameraEntity).freeCam = true;
    }
    camera->position = position;
    camera->rotation = rotation;
    if (targets.renderer != nullptr) {
        targets.renderer->fieldOfViewDegrees = fovDegrees;
    }
}

} // namespace vendrel::quoravel::director

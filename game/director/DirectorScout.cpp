// The scouting camera: a free-flying camera for finding shots, with a keyframe log ready to paste into
// a sequence file and a reload of the sequence file without restarting the game.

#include "game/director/DirectorMode.h"

#include "engine/core/Logger.h"
#include "game/director/DirectorModeDetail.h"
#include "game/director/SequenceReader.h"
#include "game/state/GameplayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace vendrel::quoravel::director {

using core::Logger;
using core::LogLevel;
using core::Vec3;

namespace {

// Radians of turn per pixel of look or pan movement: 100 pixels turn 0.4 radians.
constexpr float kTurnPerPixel = 0.004f;
// Units per second when moving. Holding Shift selects kFastSpeed instead.
constexpr float kSlowSpeed = 8.0f;
constexpr float kFastSpeed = 32.0f;
// Degrees of field of view per second while z or x is held. The result is clamped between kMinFov
// and kMaxFov.
constexpr float kZoomPerSecond = 20.0f;
constexpr float kMinFov = 8.0f;
constexpr float kMaxFov = 100.0f;
// The noted lookAt lies this far along the view direction.
constexpr float kLookAtDistance = 10.0f;

// Unit view vector, with pitch in rotation.x and yaw in rotation.y. Roll is ignored. A pitch and
// yaw of 0 look along +x, and a positive pitch looks up.
Vec3 viewDirection(const Vec3& rotation)
{
    const float pitch = rotation.x;
    const float yaw = rotation.y;
    return {std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
}

} // namespace

std::string keyframeText(const Vec3& position, const Vec3& lookAt, float fovDegrees)
{
    // snprintf cuts off any text longer than the 192-byte buffer.
    char text[192];
    std::snprintf(text, sizeof text, R"({"position": [%.2f, %.2f, %.2f], "lookAt": [%.2f, %.2f, %.2f], "fov": %.1f})",
                  static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z),
                  static_cast<double>(lookAt.x), static_cast<double>(lookAt.y), static_cast<double>(lookAt.z),
                  static_cast<double>(fovDegrees));
    return text;
}

// Uses realDt, so flying and zooming speed do not depend on any shot's time scale.
void DirectorMode::scoutStep(DirectorFrameTargets& targets)
{
    const platform::InputState& in = directorInput;
    const float dt = realDt;
    const float yaw = scoutRotation.y + (in.lookDeltaX + in.panX) * kTurnPerPixel;
    // Moving the mouse down lowers the pitch. Clamping to kPitchLimit keeps forward off the
    // vertical axis, so the cross product below never collapses to zero.
    const float pitch = std::clamp(scoutRotation.x - (in.lookDeltaY + in.panY) * kTurnPerPixel, -detail::kPitchLimit,
                                   detail::kPitchLimit);
    scoutRotation.x = pitch;
    scoutRotation.y = yaw;

    const Vec3 forward = viewDirection(scoutRotation);
    // The horizontal right vector, at right angles to both forward and up.
    const Vec3 right = core::cross(forward, Vec3{0.0f, 1.0f, 0.0f}).normalize();
    const auto held = [&](int key) { return in.keys[static_cast<size_t>(key)] != 0; };
    Vec3 move;
    if (held('w')) {
        move = move + forward;
    }
    if (held('s')) {
        move = move - forward;
    }
    if (held('d')) {
        move = move + right;
    }
    if (held('a')) {
        move = move - right;
    }
    if (held('e')) {
        move.y += 1.0f;
    }
    if (held('q')) {
        move.y -= 1.0f;
    }
    const float speed = held(platform::kKeyShift) ? kFastSpeed : kSlowSpeed;
    // The summed direction is normalised, so holding w and d together moves no faster than w
    // alone.
    if (move.length() > 0.0f) {
        scoutPosition = scoutPosition + move.normalize() * (speed * dt);
    }
    if (held('z')) {
        scoutFov -= kZoomPerSecond * dt;
    }
    if (held('x')) {
        scoutFov += kZoomPerSecond * dt;
    }
    scoutFov = std::clamp(scoutFov, kMinFov, kMaxFov);
    placeCamera(targets, scoutPosition, scoutRotation, scoutFov);

    if (pressed(kDirectorKeyNote)) {
        noteKeyframe(targets);
    }
    if (pressed(kDirectorKeyReload)) {
        reloadSequence();
    }
    // Play starts shot 0 with skipSettle set, so it rolls at once without settling.
    if (pressed(kDirectorKeyPlay) && !sequence.shots.empty()) {
        skipSettle = true;
        beginShot(targets, 0);
    }
}

void DirectorMode::noteKeyframe(DirectorFrameTargets& targets)
{
    // Notes the pose twice. The world keyframe is used as it stands. The player keyframe subtracts
    // the player position without rotation, so it equals inWorld's offset only for a shot heading
    // of 0.
    const Vec3 p = scoutPosition;
    const Vec3 l = p + viewDirection(scoutRotation) * kLookAtDistance;
    const Vec3 q = detail::positionOf(targets.registry, targets.gameplay.playerEntity);
    const std::string world = keyframeText(p, l, scoutFov);
    const std::string player = keyframeText(p - q, l - q, scoutFov);
    Logger::log(LogLevel::Info, "Director keyframe (world): " + world);
    Logger::log(LogLevel::Info, "Director keyframe (player anchor): " + player);
    if (launch.keyframeLogPath.empty()) {
        return;
    }
    // Appends, so keyframes from earlier sessions stay in the file.
    std::ofstream log(launch.keyframeLogPath, std::ios::app);
    if (!log) {
        Logger::log(LogLevel::Warn, "Director: cannot append to " + launch.keyframeLogPath);
        return;
    }
    log << "world  " << world << '\n' << "player " << player << '\n';
    // The lines sit in the stream's buffer until now: a full disk shows only here.
    log.flush();
    if (!log) {
        Logger::log(LogLevel::Warn, "Director: could not write the keyframe to " + launch.keyframeLogPath);
    }
}

void DirectorMode::reloadSequence()
{
    if (launch.sequencePath.empty()) {
        return;
    }
    SequenceLoadResult loaded = loadSequenceFile(launch.sequencePath);
    // A failed reload keeps the sequence already in use.
    if (!loaded.ok) {
        Logger::log(LogLevel::Error, "Director: " + launch.sequencePath + ": " + loaded.error);
        return;
    }
    sequence = std::move(loaded.sequence);
    Logger::log(LogLevel::Info, "Director: reloaded " + launch.sequencePath);
}

} // namespace vendrel::quoravel::director

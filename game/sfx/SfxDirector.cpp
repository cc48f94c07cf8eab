/*
 * Turns per-frame state and the queued cue requests into calls on an SfxPlayer. update first adds
 * its own requests by comparing this frame's SfxFrame and hovered control with what it kept from
 * the previous frame. It then loads every sound the first time one is needed, merges the queue
 * into one gain per cue, plays each cue at most once with optional pitch jitter, sets the rain
 * loop level, and empties the queue. It has to run after all code that requests cues for the
 * frame.
 */
#include "game/sfx/SfxDirector.h"

#include "engine/core/Logger.h"
#include "game/sfx/CueQueue.h"
#include "game/sfx/PitchJitterRandom.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vendrel::quoravel::sfx {

using core::Logger;
using core::LogLevel;

namespace {

// A flash intensity at or above this counts as lit. Thunder is requested only on the unlit-to-lit
// edge.
constexpr float kThunderFlash = 0.5f;
// Rain loop volume at full rain level; a rainLevel of 0.5 gives 0.275.
constexpr float kRainLoopGain = 0.55f;

// 0..1; NaN lands on 0.
float clampUnit(float v)
{
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

float requestGain(const CueRequest& request, const SfxCueSound& sound, const SfxFrame& frame)
{
    // Full gain for non-positional requests, for cues without a hearing distance, and for frames
    // without a listener. The negated comparison also treats a NaN maxDistance as none.
    if (!request.positional || !(sound.maxDistance > 0.0f) || !frame.hasListener) {
        return 1.0f;
    }
    const float dx = request.position.x - frame.listenerPosition.x;
    const float dy = request.position.y - frame.listenerPosition.y;
    const float dz = request.position.z - frame.listenerPosition.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Linear falloff, squared. With maxDistance 40, a source 20 m away gives g = 0.5 and gain
    // 0.25; at 40 m or beyond the gain is 0 and the cue does not play.
    const float g = clampUnit(1.0f - distance / sound.maxDistance);
    return g * g;
}

} // namespace

float rainLevelFromWeather(float weatherIntensity)
{
    // Intensity 0.33 gives 0, 0.54 gives 0.5, and 0.75 or more gives 1.
    return clampUnit((weatherIntensity - 0.33f) / 0.42f);
}

void SfxDirector::update(audio::SfxPlayer& player, const SfxFrame& frame)
{
    CueRequestQueue& queue = cueRequests();

    const uint32_t hovered = queue.hoveredControlId;
    // A press counts only on the frame the button goes down, so holding it does not repeat the
    // click.
    const bool freshPress = frame.pointerDown && !pointerWasDown;
    if (hovered != 0) {
        // Hover plays when the pointer moves onto a different control, not on every frame it stays
        // there.
        if (hovered != lastHoveredControlId) {
            requestCue(SfxCue::UiHover);
        }
        lastHoveredControlId = hovered;
        if (freshPress) {
            requestCue(SfxCue::UiClick);
        }
    } else {
        lastHoveredControlId = 0;
        // With no control hovered, a press clicks only when the frame reports that the interface
        // took it.
        if (freshPress && frame.clickOnUi) {
            requestCue(SfxCue::UiClick);
        }
    }
    pointerWasDown = frame.pointerDown;

    if (frame.anyModalOpen != modalWasOpen) {
        requestCue(frame.anyModalOpen ? SfxCue::UiModalOpen : SfxCue::UiModalClose);
    }
    modalWasOpen = frame.anyModalOpen;

    const bool flashing = frame.lightningFlash >= kThunderFlash;
    if (flashing && !thunderLatched) {
        requestCue(SfxCue::Thunder);
    }
    thunderLatched = flashing;

    const float rainLevel = clampUnit(frame.rainLevel);
    // Loading starts only once something would sound: a queued cue, including those added just
    // above, or rain.
    if (!loadAttempted && (!queue.pending.empty() || rainLevel > 0.0f)) {
        // Decoding every sound is left to the first frame that needs one, keeping start-up and the
        // silent login screens free of it. A failed start is not retried.
        loadAttempted = true;
        if (player.init()) {
            for (size_t i = 0; i < kSfxCueCount; ++i) {
                // soundIds is indexed by cue value, matching the rows of kSfxCueSounds.
                soundIds[i] = player.loadSound(std::string(kSfxCueSounds[i].path), kSfxCueSounds[i].voices);
            }
            rainLoopId = player.loadLoop(std::string(kRainLoopPath));
        }
    }

    if (player.isInitialized()) {
        // One gain per cue. Repeated requests in a frame merge into a single play at the loudest
        // gain; for example, arrow hits at 0.25 and 0.64 play once at 0.64.
        std::array<float, kSfxCueCount> gains{};
        for (const CueRequest& request : queue.pending) {
            const auto index = static_cast<size_t>(request.cue);
            // Skips SfxCue values cast from numbers outside the enum.
            if (index >= kSfxCueCount) {
                Logger::log(LogLevel::Error, "SfxDirector: ignored request for unknown cue " + std::to_string(index));
                continue;
            }
            gains[index] = std::max(gains[index], requestGain(request, kSfxCueSounds[index], frame));
        }
        for (size_t i = 0; i < kSfxCueCount; ++i) {
            // Skips cues that were not requested, and positional ones whose gain faded to 0.
            if (!(gains[i] > 0.0f)) {
                continue;
            }
            const SfxCueSound& sound = kSfxCueSounds[i];
            float pitch = 1.0f;
            if (sound.pitchJitter > 0.0f) {
                const float c = drawPitchJitterFraction(random);
                // Maps c in [0, 1) to a pitch in [1 - j, 1 + j). With j = 0.12 and c = 0.25, the
                // pitch is 0.94.
                pitch = 1.0f + sound.pitchJitter * (2.0f * c - 1.0f);
            }
            player.play(soundIds[i], gains[i] * sound.volume, pitch);
        }
        // Set on every frame while the player runs, so the loop falls silent when the rain stops.
        player.setLoopVolume(rainLoopId, kRainLoopGain * rainLevel);
    }

    // Cleared even when no player is running. Requests from frames before loading, or after a
    // failed start, are dropped rather than played later.
    queue.pending.clear();
    queue.hoveredControlId = 0;
}

} // namespace vendrel::quoravel::sfx

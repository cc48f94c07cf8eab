#pragma once

#include "engine/audio/SfxPlayer.h"
#include "engine/core/Math.h"
#include "game/sfx/SfxCue.h"

#include <array>
#include <cstdint>

namespace vendrel::quoravel::sfx {

// What one frame hands to the sound director. The pre-game frame sets only pointerDown.
struct SfxFrame {
    // The primary pointer button is down.
    bool pointerDown = false;
    // This frame's click was taken by an interface button.
    bool clickOnUi = false;
    // A modal or panel is open.
    bool anyModalOpen = false;
    // 0..1, the rain loop's level (see rainLevelFromWeather); values outside are clamped.
    float rainLevel = 0.0f;
    // The current lightning flash intensity.
    float lightningFlash = 0.0f;
    core::Vec3 listenerPosition{};
    // listenerPosition is valid.
    bool hasListener = false;
};

// The rain loop's level for a weather intensity: (intensity - 0.33) / 0.42, clamped to 0..1.
float rainLevelFromWeather(float weatherIntensity);

// Turns the frame's cue requests into playback on one SfxPlayer, adds the interface sounds (hover,
// click, modal open and close), thunder on each lightning flash, and the rain loop. Sounds load on
// the first frame that needs one and are never reloaded. Game thread only.
struct SfxDirector {
    // Once per frame, after everything that may request cues in it. Always empties the cue queue and
    // clears its hovered control; without a running player nothing plays.
    void update(audio::SfxPlayer& player, const SfxFrame& frame);

    // The player's sound id of each cue, 0 until loaded; -1 (ignored by the player) for a cue whose
    // file failed. A player that failed to start loads nothing and never plays, so the ids stay 0.
    std::array<int32_t, kSfxCueCount> soundIds{};
    int32_t rainLoopId = -1;
    bool loadAttempted = false;
    uint32_t lastHoveredControlId = 0;
    bool pointerWasDown = false;
    bool modalWasOpen = false;
    bool thunderLatched = false;
    // Pitch-jitter generator state (see PitchJitterRandom.h).
    uint32_t random = 1;
};

} // namespace vendrel::quoravel::sfx

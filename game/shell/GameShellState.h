#pragma once

// The game object's own bookkeeping between frames: the town lifecycle, the music phase, the
// settings as last written, the renderer switches last pushed, the sound director and the language
// the inventory texts were last built in. The playing frame reaches all of it through one reference.

#include "game/settings/GameSettings.h"
#include "game/sfx/SfxDirector.h"
#include "game/world/TownLifecycleCoordinator.h"

#include <cstdint>

namespace vendrel::quoravel {

// The values of GameShellState::musicPhase; the phase only moves forward.
namespace MusicPhase {
inline constexpr int32_t Menu = 0;
inline constexpr int32_t MenuFadingOut = 1;
inline constexpr int32_t WaitingForSmoothFrames = 2; // in the world, waiting for a smooth frame rate
inline constexpr int32_t Gameplay = 3;
} // namespace MusicPhase

struct GameShellState {
    TownLifecycleCoordinator townLifecycle;
    int32_t musicPhase = MusicPhase::Menu;
    int32_t smoothFrameCount = 0;
    float musicPhaseSeconds = 0.0f;
    settings::GameSettings lastSavedSettings;
    uint8_t appliedShadows = 0;
    uint8_t shadowsApplied = 0;
    uint8_t appliedBloom = 0;
    uint8_t bloomApplied = 0;
    sfx::SfxDirector sfxDirector;
    int32_t relabelledLanguage = 0;
    uint8_t relabelDone = 0;
};

} // namespace vendrel::quoravel

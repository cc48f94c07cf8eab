#pragma once

// The game object's own bookkeeping between frames: the town lifecycle, the music phase, the
// settings as last written, the renderer switches last pushed, the sound director and the language
// the inventory texts were last built in. The playing frame reaches all of it through one reference.

#include "game/settings/GameSettings.h"
#include "game/sfx/SfxDirector.h"
#include "game/world/TownLifecycleCoordinator.h"

#include <cstdint>
#include <optional>

namespace vendrel::quoravel {

// 0 menu music, 1 menu fading out, 2 in the world waiting for a smooth frame rate, 3 gameplay music.
enum class MusicPhase : int32_t {
    Menu = 0,
    MenuFadingOut = 1,
    WaitingForSmoothFrames = 2,
    Gameplay = 3,
};

struct GameShellState {
    TownLifecycleCoordinator townLifecycle;
    MusicPhase musicPhase = MusicPhase::Menu;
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
    // The settings of the last write that failed; not retried until the settings change again.
    std::optional<settings::GameSettings> lastFailedSettings;
};

} // namespace vendrel::quoravel

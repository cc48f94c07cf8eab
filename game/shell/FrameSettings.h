#pragma once

// The per-frame upkeep of the player's settings: the live settings record follows the UI language,
// the music volume and the renderer's shadow and bloom switches follow the record, a changed record
// is written to the settings file (never while a slider is dragged), and inventory texts are rebuilt
// after a language change.

#include "game/shell/GameShellState.h"

#include <string>

namespace vendrel::audio {
class MusicPlayer;
}
namespace vendrel::renderer {
class ForwardRenderer;
}

namespace vendrel::quoravel {

struct GameplayState;

// The HUD switches the language directly; this turns the switch into a settings change.
void copyLanguageIntoSettings(GameplayState& state);

// The settings' music volume while music is on, else 0; the player is touched only on a change.
void applyMusicVolume(const GameplayState& state, audio::MusicPlayer& player);

// Pushes the shadow and bloom switches on their first frame and whenever they change. No renderer,
// nothing pushed.
void applyRendererSwitches(const GameplayState& state, GameShellState& shell, renderer::ForwardRenderer* renderer);

// A settings modal slider is being dragged.
bool settingsSliderHeld(const GameplayState& state);

// Writes the settings file when the live record differs from the last-saved copy, which then becomes
// the live record whether or not the write succeeded: a failed write is tried again only after the
// next change. True when written.
bool saveSettingsWhenChanged(const GameplayState& state, GameShellState& shell,
                             const std::string& path = settings::kGameSettingsFileName);

// On the first frame and after every language change: equipment items are rebuilt from their loot,
// resource stacks take the label of their kind and the "Resource" subtitle. True when it ran.
bool relabelInventoryAfterLanguageChange(GameplayState& state, GameShellState& shell);

} // namespace vendrel::quoravel

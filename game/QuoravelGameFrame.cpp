// The game object's frame: settings upkeep, then either the pre-game phase (login screens, menu
// music, waiting for the first town) or the playing frame.

#include "game/QuoravelGame.h"

#include "game/sfx/CueQueue.h"
#include "game/shell/FrameSettings.h"
#include "game/shell/MusicPhases.h"
#include "game/world/TownLifecycleCoordinator.h"
#include "game/world/TownThemes.h"

#include <algorithm>

namespace vendrel::quoravel {

namespace {

const platform::InputState& frameInput(const platform::Window* window)
{
    static const platform::InputState kNoInput{};
    return window ? window->getInputState() : kNoInput;
}

} // namespace

void QuoravelGame::onUpdate(float seconds)
{
    const platform::InputState& input = frameInput(window);
    const bool sliderHeld = settingsSliderHeld(gameplayState);
    copyLanguageIntoSettings(gameplayState);
    applyMusicVolume(gameplayState, systems.musicPlayer);
    applyRendererSwitches(gameplayState, shell, renderer.get());
    if (!sliderHeld) {
        saveSettingsWhenChanged(gameplayState, shell);
    }
    relabelInventoryAfterLanguageChange(gameplayState, shell);
    const float dt = std::clamp(seconds, 0.0f, kMaxFrameSeconds);
    if (preGame) {
        runPreGamePhase(dt, input);
        return;
    }
}

void QuoravelGame::runPreGamePhase(float dt, const platform::InputState& input)
{
    systems.musicPlayer.update(dt);
    authGate.update(dt, input, window, device.get(), renderer.get(), registry, elapsedSeconds);
    sfx::SfxFrame frame;
    frame.pointerDown = input.mouseLeftDown;
    shell.sfxDirector.update(systems.sfxPlayer, frame);

    const bool connecting = authGate.state.screen == auth::AuthScreen::Connecting;
    PlayerMusicPhaseOutput music(systems.musicPlayer, systems.musicLoader);
    advanceMusicPhasePreGame(shell, music, connecting, dt);
    elapsedSeconds += dt;

    if (connecting) {
        const shared::SavedLoginLocation saved = authGate.state.savedLocation;
        const std::optional<shared::TownId> town =
            shell.townLifecycle.loginTownOnceAssetsSettled(static_cast<shared::TownId>(saved.town));
        if (town && authGate.state.screen == auth::AuthScreen::Connecting &&
            authGate.state.connectingSeconds >= kConnectingSecondsBeforeWorld) {
            (void)saved;
        }
    }
    preGame = authGate.state.screen != auth::AuthScreen::InGame;
}

} // namespace vendrel::quoravel

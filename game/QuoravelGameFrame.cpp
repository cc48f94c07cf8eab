// The game object's frame: settings upkeep, then either the pre-game phase (login screens, menu
// music, waiting for the first town) or the playing frame.

#include "game/QuoravelGame.h"

#include "game/sfx/CueQueue.h"
#include "game/shell/FrameSettings.h"
#include "game/shell/MusicPhases.h"
#include "game/shell/PlayingFrame.h"
#include "game/shell/SavedPosition.h"
#include "game/systems/GameSystemsBootstrapper.h"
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
    PlayingFrameTargets targets{registry,        *device,      renderer.get(),    assets.get(),  window,
                                gameplayState,   systems,      renderResources,   shell,         questManager,
                                questPresentation, cameraEntity, skyEntity,       paused,        escHeld,
                                elapsedSeconds};
    runPlayingFrame(targets, dt, input);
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
        const shared::SavedLoginLocation saved = usableLoginLocation(authGate.state.savedLocation);
        const std::optional<shared::TownId> town =
            shell.townLifecycle.loginTownOnceAssetsSettled(static_cast<shared::TownId>(saved.town));
        if (town && authGate.state.screen == auth::AuthScreen::Connecting &&
            authGate.state.connectingSeconds >= kConnectingSecondsBeforeWorld) {
            enterWorld(*town, saved);
        }
    }
    preGame = authGate.state.screen != auth::AuthScreen::InGame;
}

void QuoravelGame::enterWorld(shared::TownId town, const shared::SavedLoginLocation& saved)
{
    GameContext context = renderResources.makeGameContext(registry, device.get(), assets.get());
    gameplayState.playerName = authGate.state.username;
    gameplayState.loginReplyId = authGate.state.sessionValue;
    gameplayState.currentTown = town;
    gameplayState.travelDestination = town;
    TownLifecycleCoordinator::spawnTown(context, gameplayState, renderResources, renderer.get(), cameraEntity,
                                        skyEntity, themeForTown(town));
    GameSystemsBootstrapper::initSystems(context, registry, device.get(), assets.get(), gameplayState, systems,
                                         renderResources);
    applySavedLoginPosition(registry, gameplayState, saved);
    authGate.markGameplayStarted(registry);
    sfx::requestCue(sfx::SfxCue::EnterWorld);
}

} // namespace vendrel::quoravel

// The game object's frame: settings upkeep, then either the pre-game phase (login screens, menu
// music, waiting for the first town) or the playing frame.

#include "game/QuoravelGame.h"

#include "engine/core/Logger.h"
#include "game/sfx/CueQueue.h"
#include "game/shell/FrameSettings.h"
#include "game/shell/HoveredControlHandOff.h"
#include "game/shell/MusicPhases.h"
#include "game/shell/PlayingFrame.h"
#include "game/shell/SavedPosition.h"
#include "game/systems/GameSystemsBootstrapper.h"
#include "game/world/TownLifecycleCoordinator.h"
#include "game/world/TownThemes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace vendrel::quoravel {

namespace {

// With no window, callers get a static default input state, so a reference is always valid and
// lives for the whole program.
const platform::InputState& frameInput(const platform::Window* window)
{
    static const platform::InputState kNoInput{};
    return window ? window->getInputState() : kNoInput;
}

} // namespace

void QuoravelGame::onUpdate(float seconds)
{
    // Before anything else: a director run that has finished or failed ends the process.
    if (director.finishCode != director::kDirectorRunning) {
        endFinishedDirectorRun();
        return;
    }
    const platform::InputState& input = frameInput(window);
    // The slider state is read before the settings steps, and saving is skipped on every frame
    // where a settings slider is held.
    const bool sliderHeld = settingsSliderHeld(gameplayState);
    copyLanguageIntoSettings(gameplayState);
    applyMusicVolume(gameplayState, systems.musicPlayer);
    applyRendererSwitches(gameplayState, shell, renderer.get());
    if (!sliderHeld) {
        saveSettingsWhenChanged(gameplayState, shell);
    }
    relabelInventoryAfterLanguageChange(gameplayState, shell);
    // Negative frame times become 0 and long ones are capped: 0.2 s advances the game by 1/15 ≈
    // 0.0667 s.
    const float dt = std::clamp(seconds, 0.0f, kMaxFrameSeconds);
    // The pre-game path returns before the playing-frame targets are built.
    if (preGame) {
        runPreGamePhase(dt, input);
        return;
    }
    PlayingFrameTargets targets{registry,        *device,      renderer.get(),    assets.get(),  window,
                                gameplayState,   systems,      renderResources,   shell,         questManager,
                                questPresentation, cameraEntity, skyEntity,       paused,        escHeld,
                                elapsedSeconds,  director};
    if (director.active()) {
        // The director reads the window's keys; the game gets only what the director's cues hold.
        const float frameSeconds = director.handOffFrame(dt, input);
        runPlayingFrame(targets, frameSeconds, director.gameInput);
        return;
    }
    runPlayingFrame(targets, dt, input);
}

void QuoravelGame::endFinishedDirectorRun()
{
    // A failed run exits with 1; any other finish code exits with 0. onShutdown runs first so that
    // the network and the players stop before the process ends.
    const int status = director.finishCode == director::kDirectorFailed ? 1 : 0;
    onShutdown();
    std::exit(status);
}

void QuoravelGame::runPreGamePhase(float dt, const platform::InputState& input)
{
    // An offline director run skips the login gate, music and sounds entirely. Until its town is
    // ready this branch returns on every frame.
    if (director.active() && director.launch.offline) {
        enterWorldOffline();
        return;
    }
    systems.musicPlayer.update(dt);
    authGate.update(dt, input, window, device.get(), renderer.get(), registry, elapsedSeconds);
    sfx::SfxFrame frame;
    frame.pointerDown = input.mouseLeftDown;
    handHoveredControlToSounds(sfx::cueRequests());
    shell.sfxDirector.update(systems.sfxPlayer, frame);

    // Connecting is read once here and used both by the music phase and by the world-entry check
    // below.
    const bool connecting = authGate.state.screen == auth::AuthScreen::Connecting;
    PlayerMusicPhaseOutput music(systems.musicPlayer, systems.musicLoader);
    advanceMusicPhasePreGame(shell, music, connecting, dt);
    elapsedSeconds += dt;

    if (connecting) {
        const shared::SavedLoginLocation saved = usableLoginLocation(authGate.state.savedLocation);
        const std::optional<shared::TownId> town =
            shell.townLifecycle.loginTownOnceAssetsSettled(static_cast<shared::TownId>(saved.town));
        // All three conditions must hold: the town's assets have settled, the gate is still on
        // Connecting, and it has been shown at least 1.5 s. At 1.2 s nothing happens, even if the
        // town is ready.
        if (town && authGate.state.screen == auth::AuthScreen::Connecting &&
            authGate.state.connectingSeconds >= kConnectingSecondsBeforeWorld) {
            enterWorld(*town, saved);
        }
    }
    // preGame follows the gate's screen on every frame, so the next onUpdate runs the playing
    // frame once the screen is InGame.
    preGame = authGate.state.screen != auth::AuthScreen::InGame;
}

void QuoravelGame::enterWorld(shared::TownId town, const shared::SavedLoginLocation& saved)
{
    // How long the world entry holds the frame, for whoever measures the way into the town.
    const auto started = std::chrono::steady_clock::now();
    const auto msSince = [](std::chrono::steady_clock::time_point from) {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count());
    };
    // The identity, town and travel destination are set before spawnTown and initSystems, which
    // both receive gameplayState. The saved position is applied only after the systems start.
    GameContext context = renderResources.makeGameContext(registry, device.get(), assets.get());
    gameplayState.playerName = authGate.state.username;
    gameplayState.loginReplyId = authGate.state.sessionValue;
    gameplayState.currentTown = town;
    gameplayState.travelDestination = town;
    TownLifecycleCoordinator::spawnTown(context, gameplayState, renderResources, renderer.get(), cameraEntity,
                                        skyEntity, themeForTown(town));
    // The logged total covers spawning and system start; the two parts are also logged separately.
    const std::string spawnMs = msSince(started);
    const auto systemsStarted = std::chrono::steady_clock::now();
    GameSystemsBootstrapper::initSystems(context, registry, device.get(), assets.get(), gameplayState, systems,
                                         renderResources);
    const std::string systemsMs = msSince(systemsStarted);
    applySavedLoginPosition(registry, gameplayState, saved);
    authGate.markGameplayStarted(registry);
    core::Logger::log(core::LogLevel::Info, "QuoravelGame: entered town " + std::to_string(static_cast<int>(town)) +
                                                " in " + msSince(started) + " ms (spawn " + spawnMs + " ms, systems " +
                                                systemsMs + " ms)");
    sfx::requestCue(sfx::SfxCue::EnterWorld);
}

void QuoravelGame::enterWorldOffline()
{
    const std::vector<director::Shot>& shots = director.sequence.shots;
    // Falls back to BlueDragonContinent when the sequence has no shots or its first shot names no
    // town.
    const shared::TownId wanted =
        !shots.empty() && shots.front().town ? *shots.front().town : shared::TownId::BlueDragonContinent;
    const std::optional<shared::TownId> town = shell.townLifecycle.loginTownOnceAssetsSettled(wanted);
    // Returns while the town's assets are still unsettled; preGame stays 1, so this is retried on
    // the next frame.
    if (!town) {
        return;
    }
    GameContext context = renderResources.makeGameContext(registry, device.get(), assets.get());
    // No game connection is ever opened: the systems start the network side without a server.
    gameplayState.offlineMode = 1;
    gameplayState.currentTown = *town;
    gameplayState.travelDestination = *town;
    TownLifecycleCoordinator::spawnTown(context, gameplayState, renderResources, renderer.get(), cameraEntity,
                                        skyEntity, themeForTown(*town));
    GameSystemsBootstrapper::initSystems(context, registry, device.get(), assets.get(), gameplayState, systems,
                                         renderResources);
    authGate.markGameplayStarted(registry);
    // Cleared here directly, unlike the login path, which clears it from the gate's screen.
    preGame = 0;
}

} // namespace vendrel::quoravel

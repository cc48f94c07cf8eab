/*
 * Drives the music phase machine kept in GameShellState, one frame at a time, and sends its two
 * actions to a MusicPhaseOutput. Pre-game frames fade the menu out once connecting. Playing frames
 * reset the smooth-frame counters and then count them, and the gameplay playlist is requested a
 * single time, after which the machine stays in Gameplay.
 */
#include "game/shell/MusicPhases.h"

#include "engine/audio/MusicPlayer.h"
#include "game/music/BackgroundMusicLoader.h"

namespace vendrel::quoravel {

void PlayerMusicPhaseOutput::fadeOutMenuMusic(float seconds)
{
    player.fadeOutToSilence(seconds);
}

void PlayerMusicPhaseOutput::requestGameplayMusic(float fadeInSeconds)
{
    loader.requestPlaylist(music::kGameplayPlaylist, fadeInSeconds);
}

namespace {

void countSmoothFrames(GameShellState& shell, MusicPhaseOutput& output, float dt)
{
    shell.musicPhaseSeconds += dt;
    // A frame of 1/30 s or less adds one and any longer frame resets the run, so 29 smooth frames
    // followed by one of 0.05 s start again from zero.
    shell.smoothFrameCount = dt <= kSmoothFrameSeconds ? shell.smoothFrameCount + 1 : 0;
    if (shell.musicPhaseSeconds >= kGameplayMusicLatestSeconds ||
        shell.smoothFrameCount >= kSmoothFramesForGameplayMusic) {
        // Once the phase is Gameplay, neither caller reaches this function again, so the playlist
        // is requested only once.
        shell.musicPhase = MusicPhase::Gameplay;
        output.requestGameplayMusic(kGameplayMusicFadeInSeconds);
    }
}

} // namespace

void advanceMusicPhasePreGame(GameShellState& shell, MusicPhaseOutput& output, bool connecting, float dt)
{
    switch (shell.musicPhase) {
    case MusicPhase::Menu:
        if (connecting) {
            output.fadeOutMenuMusic(kMenuMusicFadeOutSeconds);
            shell.musicPhase = MusicPhase::MenuFadingOut;
        }
        break;
    case MusicPhase::WaitingForSmoothFrames:
        countSmoothFrames(shell, output, dt);
        break;
    case MusicPhase::MenuFadingOut:
    case MusicPhase::Gameplay:
        break;
    }
}

void advanceMusicPhasePlaying(GameShellState& shell, MusicPhaseOutput& output, float dt)
{
    if (shell.musicPhase == MusicPhase::Menu || shell.musicPhase == MusicPhase::MenuFadingOut) {
        // From MenuFadingOut the fade is already running, so only Menu starts one here.
        if (shell.musicPhase == MusicPhase::Menu) {
            output.fadeOutMenuMusic(kMenuMusicFadeOutSeconds);
        }
        shell.musicPhase = MusicPhase::WaitingForSmoothFrames;
        // Both counters restart, and the same frame's dt is counted just below.
        shell.smoothFrameCount = 0;
        shell.musicPhaseSeconds = 0.0f;
    }
    if (shell.musicPhase == MusicPhase::WaitingForSmoothFrames) {
        countSmoothFrames(shell, output, dt);
    }
}

} // namespace vendrel::quoravel

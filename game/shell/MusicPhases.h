#pragma once

// The music between the login screens and play: the menu track fades out when the login connects,
// and the gameplay playlist fades in only once the world runs smoothly (30 frames in a row of at
// most 1/30 s, or 5 s at the latest), so a stuttering first few seconds do not cut into it.

#include "game/shell/GameShellState.h"

namespace vendrel::audio {
class MusicPlayer;
}
namespace vendrel::quoravel::music {
struct BackgroundMusicLoader;
}

namespace vendrel::quoravel {

inline constexpr float kMenuMusicFadeOutSeconds = 1.2f;
inline constexpr float kGameplayMusicFadeInSeconds = 2.5f;
inline constexpr float kSmoothFrameSeconds = 1.0f / 30.0f;
inline constexpr int32_t kSmoothFramesForGameplayMusic = 30;
inline constexpr float kGameplayMusicLatestSeconds = 5.0f;

// Where the phase machine's two actions go.
class MusicPhaseOutput {
public:
    virtual ~MusicPhaseOutput() = default;
    virtual void fadeOutMenuMusic(float seconds) = 0;
    virtual void requestGameplayMusic(float fadeInSeconds) = 0;
};

// The game's music: fades on the player, the gameplay playlist through the loader.
class PlayerMusicPhaseOutput final : public MusicPhaseOutput {
public:
    PlayerMusicPhaseOutput(audio::MusicPlayer& player, music::BackgroundMusicLoader& loader)
        : player(player), loader(loader)
    {
    }
    void fadeOutMenuMusic(float seconds) override;
    void requestGameplayMusic(float fadeInSeconds) override;

private:
    audio::MusicPlayer& player;
    music::BackgroundMusicLoader& loader;
};

// One pre-game frame: the menu fades out once the login flow is connecting; a machine already in
// phase 2 keeps counting.
void advanceMusicPhasePreGame(GameShellState& shell, MusicPhaseOutput& output, bool connecting, float dt);

// One playing frame: phases 0 and 1 move to 2 (0 fading the menu out first), then phase 2 counts.
void advanceMusicPhasePlaying(GameShellState& shell, MusicPhaseOutput& output, float dt);

} // namespace vendrel::quoravel

#include "game/shell/MusicPhases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrel::quoravel {
namespace {

class RecordingMusic : public MusicPhaseOutput {
public:
    void fadeOutMenuMusic(float seconds) override { calls.push_back("fade out " + std::to_string(seconds)); }
    void requestGameplayMusic(float fadeInSeconds) override
    {
        calls.push_back("gameplay " + std::to_string(fadeInSeconds));
    }
    std::vector<std::string> calls;
};

const std::string kFadeOut = "fade out " + std::to_string(1.2f);
const std::string kGameplay = "gameplay " + std::to_string(2.5f);

TEST(MusicPhasesTest, LoginConnectingFadesTheMenuOutOnceAndWaitsForTheWorld)
{
    GameShellState shell;
    RecordingMusic music;
    advanceMusicPhasePreGame(shell, music, false, 0.016f);
    EXPECT_TRUE(music.calls.empty());
    for (int frame = 0; frame < 200; ++frame) {
        advanceMusicPhasePreGame(shell, music, true, 0.016f);
    }
    EXPECT_EQ(music.calls, std::vector<std::string>{kFadeOut});
    EXPECT_EQ(shell.musicPhase, MusicPhase::MenuFadingOut);
}

// Frames after entering the world, from the phase the login left: how many frames until the
// gameplay music is asked for, and what was asked.
struct WorldCase {
    const char* name;
    int32_t start;
    std::vector<float> frames; // frame times, repeated until the gameplay music is requested
    int expectedFrame;         // 1-based frame that requests it
    std::vector<std::string> expectedCalls;
};

TEST(MusicPhasesTest, GameplayMusicStartsAfterThirtySmoothFramesOrFiveSeconds)
{
    const std::vector<WorldCase> cases{
        {"smooth after fade-out", MusicPhase::MenuFadingOut, {1.0f / 60.0f}, 30, {kGameplay}},
        {"exactly 1/30 s counts as smooth", MusicPhase::MenuFadingOut, {1.0f / 30.0f}, 30, {kGameplay}},
        // Entered without a login fade (menu still playing): the fade-out comes first, same frame.
        {"menu still playing", MusicPhase::Menu, {1.0f / 60.0f}, 30, {kFadeOut, kGameplay}},
        // Every other frame stutters: the count never reaches 30, the 5 s limit starts it.
        {"stuttering", MusicPhase::MenuFadingOut, {0.016f, 0.05f}, 0, {kGameplay}},
        // 29 smooth frames, one stutter, then 30 smooth frames again.
        {"reset by a stutter", MusicPhase::MenuFadingOut, {}, 60, {kGameplay}},
    };
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameShellState shell;
        shell.musicPhase = c.start;
        RecordingMusic music;
        int requestedAt = -1;
        float seconds = 0.0f;
        for (int frame = 1; frame <= 1000 && requestedAt < 0; ++frame) {
            float dt = 0.0f;
            if (c.frames.empty()) {
                dt = frame == 30 ? 0.05f : 0.01f;
            } else {
                dt = c.frames[static_cast<size_t>(frame - 1) % c.frames.size()];
            }
            seconds += dt;
            advanceMusicPhasePlaying(shell, music, dt);
            if (shell.musicPhase == MusicPhase::Gameplay) {
                requestedAt = frame;
            }
        }
        if (c.expectedFrame > 0) {
            EXPECT_EQ(requestedAt, c.expectedFrame);
        } else {
            EXPECT_NEAR(seconds, 5.0f, 0.06f);
        }
        EXPECT_EQ(music.calls, c.expectedCalls);
        advanceMusicPhasePlaying(shell, music, 0.01f);
        EXPECT_EQ(music.calls, c.expectedCalls) << "the gameplay phase asks for nothing more";
    }
}

} // namespace
} // namespace vendrel::quoravel

// The director on real output: generated WAV files under a private working directory, rendered
// through OpenAL Soft's loopback device.
#include "game/sfx/CueQueue.h"
#include "game/sfx/SfxDirector.h"

#include "engine/audio/SfxPlayer.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/game/support/LoopbackAudio.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace vendrel::quoravel::sfx {
namespace {

using test::AudioFixtureDir;

// Each test starts and ends with an empty global cue queue, so requests left by one test cannot
// play in the next.
class SfxDirectorOutputTest : public test::LoopbackAudioTest {
protected:
    SfxDirectorOutputTest() : LoopbackAudioTest("assets/sfx") { cueRequests().pending.clear(); }
    ~SfxDirectorOutputTest() override { cueRequests().pending.clear(); }
};

TEST_F(SfxDirectorOutputTest, CuesAndRainLoopReachTheOutput)
{
    for (const SfxCueSound& sound : kSfxCueSounds) {
        // Every cue path gets a 0.1 s tone, so any cue that plays finds its file.
        ASSERT_FALSE(files.tone(std::string(sound.path), AudioFixtureDir::Format::Wav, 0.1, 22050, 440).empty());
    }
    ASSERT_FALSE(files.tone(std::string(kRainLoopPath), AudioFixtureDir::Format::Wav, 0.5, 22050, 220).empty());
    test::LogCapture log;
    audio::SfxPlayer player{backend};
    SfxDirector director;

    requestCue(SfxCue::Coin);
    director.update(player, {});
    // The coin tone is audible in the first 50 ms. The next 100 ms render consumes its end, so the
    // 100 ms after that are silent.
    EXPECT_GT(renderRms(0.05), 0.02);
    renderRms(0.1);
    EXPECT_LT(renderRms(0.1), 1e-4);

    director.update(player, {.rainLevel = 1.0f});
    // The rain tone lasts only 0.5 s, so sound through 0.6 s shows that the loop restarts.
    EXPECT_GT(renderRms(0.6), 0.02);
    director.update(player, {.rainLevel = 0.0f});
    EXPECT_LT(renderRms(0.1), 1e-4);
    EXPECT_EQ(log.err(), "");
}

TEST_F(SfxDirectorOutputTest, MissingSoundFilesAreReportedOnceAndNothingBreaks)
{
    test::LogCapture log;
    audio::SfxPlayer player{backend};
    SfxDirector director;
    // Three frames each need the missing sounds. Each failed load is logged once, not once per
    // frame, and the output stays silent.
    for (int i = 0; i < 3; ++i) {
        requestCueAt(SfxCue::ArrowHit, {1.0f, 0.0f, 0.0f});
        director.update(player, {.rainLevel = 0.5f, .lightningFlash = 1.0f, .hasListener = true});
    }
    EXPECT_EQ(log.count("SfxPlayer: failed to load sound assets/sfx/arrow_hit.wav"), 1);
    EXPECT_EQ(log.count("SfxPlayer: failed to load sound assets/sfx/rain_loop.wav"), 1);
    EXPECT_EQ(renderRms(0.05), 0.0);
}

} // namespace
} // namespace vendrel::quoravel::sfx

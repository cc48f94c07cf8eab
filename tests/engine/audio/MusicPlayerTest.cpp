/*
 * Checks MusicPlayer against RecordingAudioBackend, a backend that records loads, starts, volumes
 * and cursor positions and moves time only when told to. The fixture registers three files of
 * known length. Tests then drive init, play, pause, volume, fades, track switching, seeking and
 * update. The update watchdog restarts a track that playback still wants once it has been stopped
 * for a full second. track() assumes exactly one sound is loaded at a time.
 */
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/backend/RecordingAudioBackend.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vendrel::audio {
namespace {

// Three playlist entries whose paths match the files registered in the fixture constructor; only
// path and title are filled.
const std::vector<TrackInfo> kMenu = {{"a.mp3", "A", "", ""}, {"b.mp3", "B", "", ""}, {"c.mp3", "C", "", ""}};

class MusicPlayerTest : public ::testing::Test {
protected:
    MusicPlayerTest()
    {
        // Durations are in seconds; a.mp3 lasts 0.5 s, so advancing past that wraps the looping
        // track.
        backend->addFile("a.mp3", 0.5);
        backend->addFile("b.mp3", 2.0);
        backend->addFile("c.mp3", 3.0);
    }

    // The one loaded track.
    RecordingSound& track()
    {
        EXPECT_EQ(backend->sounds().size(), 1u);
        // The newest sound is the one the player loaded last.
        return *backend->sounds().back();
    }

    std::shared_ptr<RecordingAudioBackend> backend = RecordingAudioBackend::create();
    MusicPlayer player{backend};
};

TEST_F(MusicPlayerTest, EmptyPlaylistChangesNothing)
{
    EXPECT_FALSE(player.init({}));
    EXPECT_FALSE(player.switchToPlaylist({}));
    EXPECT_EQ(backend->enginesOpened, 0);
    EXPECT_EQ(player.trackCount(), 0);
    EXPECT_EQ(player.currentTrack().path, "");
    EXPECT_EQ(player.currentTimeSeconds(), 0.0);
    EXPECT_EQ(player.durationSeconds(), 0.0);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(MusicPlayerTest, EngineThatCannotStartLeavesAPlayerThatDoesNothing)
{
    test::LogCapture log;
    // Every later call must do nothing once the engine failed to open: nothing is loaded and
    // nothing plays.
    backend->failOpen = true;
    EXPECT_FALSE(player.init(kMenu));
    EXPECT_TRUE(log.hasError("MusicPlayer: failed to initialize audio engine"));
    player.play();
    player.update(5.0f);
    player.fadeOutToSilence(1.0f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(backend->loads, 0);
}

TEST_F(MusicPlayerTest, MissingFirstTrackFailsAndNeverPlays)
{
    test::LogCapture log;
    EXPECT_FALSE(player.init({{"assets/music/missing.mp3", "Missing", "", ""}}));
    EXPECT_TRUE(log.hasError("MusicPlayer: failed to load track assets/music/missing.mp3"));
    player.play();
    player.update(2.0f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(backend->sounds().empty());
}

TEST_F(MusicPlayerTest, InitLoadsTrackZeroLoopingButDoesNotStartIt)
{
    ASSERT_TRUE(player.init(kMenu));
    EXPECT_EQ(track().path, "a.mp3");
    EXPECT_EQ(track().mode, SoundMode::Stream);
    EXPECT_TRUE(track().looping);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentTrack().title, "A");
    EXPECT_DOUBLE_EQ(player.durationSeconds(), 0.5);

    player.play();
    EXPECT_TRUE(player.isPlaying());
    // 1.2 s on a 0.5 s looping track wraps twice, leaving the cursor at 1.2 - 2 × 0.5 = 0.2 s.
    backend->advance(1.2);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.currentTimeSeconds(), 0.2, 1e-3);
}

TEST_F(MusicPlayerTest, PlayOnAPlayingTrackDoesNotRestartIt)
{
    ASSERT_TRUE(player.init(kMenu));
    player.play();
    backend->advance(0.3);
    // A second play while already playing must neither restart nor rewind the track.
    player.play();
    EXPECT_EQ(track().starts, 1);
    EXPECT_NEAR(player.currentTimeSeconds(), 0.3, 1e-3);
}

TEST_F(MusicPlayerTest, PauseKeepsThePositionAndPlayResumes)
{
    ASSERT_TRUE(player.init(kMenu));
    player.play();
    backend->advance(0.25);
    player.togglePlayPause();
    EXPECT_FALSE(player.isPlaying());
    backend->advance(0.1);
    player.update(3.0f); // not wanted: the watchdog stays out of it
    EXPECT_FALSE(player.isPlaying());
    player.togglePlayPause();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.currentTimeSeconds(), 0.25, 1e-3);
}

TEST_F(MusicPlayerTest, VolumeIsClampedAndReachesTheTrack)
{
    struct Case {
        float in;
        float stored;
    };
    // NaN is stored as 0, like values below the range; values above 1 are capped at 1.
    const Case cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {0.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    ASSERT_TRUE(player.init(kMenu));
    for (const Case& c : cases) {
        player.setVolume(c.in);
        EXPECT_FLOAT_EQ(player.volume(), c.stored) << c.in;
        EXPECT_FLOAT_EQ(track().volume, c.stored) << c.in;
    }
}

TEST_F(MusicPlayerTest, VolumeSetBeforeLoadingAppliesToTheNextTrack)
{
    player.setVolume(0.3f);
    ASSERT_TRUE(player.init(kMenu));
    // A volume set before init is kept and applied to the track that init loads.
    EXPECT_FLOAT_EQ(track().gain(), 0.3f);
}

TEST_F(MusicPlayerTest, FadeOutMultipliesTheVolumeAndKeepsPlaying)
{
    ASSERT_TRUE(player.init(kMenu));
    player.setVolume(0.8f);
    player.play();
    // Gain is volume times fade level, and the level falls linearly: halfway through a 1.2 s fade
    // from 0.8, at 0.6 s, the gain is 0.4.
    player.fadeOutToSilence(1.2f);
    EXPECT_FLOAT_EQ(track().gain(), 0.8f);
    backend->advance(0.6);
    EXPECT_NEAR(track().gain(), 0.4f, 1e-4);
    backend->advance(0.6);
    EXPECT_FLOAT_EQ(track().gain(), 0.0f);
    EXPECT_TRUE(player.isPlaying());

    // Fading in climbs back to the stored volume of 0.8, not to 1.
    player.fadeInFromSilence(1.0f);
    backend->advance(0.5);
    EXPECT_NEAR(track().gain(), 0.4f, 1e-4);
    backend->advance(0.5);
    EXPECT_FLOAT_EQ(track().gain(), 0.8f);
}

TEST_F(MusicPlayerTest, FadeOutStartsFromTheCurrentLevel)
{
    ASSERT_TRUE(player.init(kMenu));
    player.play();
    player.fadeOutToSilence(1.0f);
    backend->advance(0.5);
    // Restarting a fade begins from the level already reached: 0.5 falling to 0 over 1 s gives
    // 0.25 after 0.5 s.
    player.fadeOutToSilence(1.0f);
    EXPECT_NEAR(track().fadeLevel(), 0.5f, 1e-4);
    backend->advance(0.5);
    EXPECT_NEAR(track().fadeLevel(), 0.25f, 1e-4);
}

TEST_F(MusicPlayerTest, WatchdogRestartsAWantedStoppedTrackAfterOneSecond)
{
    struct Case {
        std::vector<float> frames;
        bool restarted;
    };
    // Stopped time accumulates across updates: 0.5 + 0.49 = 0.99 s is not enough, while 1.0 s is;
    // three 16 ms frames total only 0.048 s.
    const Case cases[] = {
        {{0.5f, 0.49f}, false},
        {{0.5f, 0.49f, 0.01f}, true},
        {{1.0f}, true},
        {{0.016f, 0.016f, 0.016f}, false},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh player on the shared backend, and s is the sound this player has
        // just loaded.
        MusicPlayer p{backend};
        ASSERT_TRUE(p.init(kMenu));
        p.play();
        RecordingSound& s = *backend->sounds().back();
        s.halt();
        for (float f : c.frames) {
            p.update(f);
        }
        EXPECT_EQ(p.isPlaying(), c.restarted) << c.frames.size();
    }
}

TEST_F(MusicPlayerTest, WatchdogLeavesAnUnwantedOrPlayingTrackAlone)
{
    ASSERT_TRUE(player.init(kMenu));
    // A track that is loaded but never wanted is not started by update.
    player.update(2.0f); // loaded, never asked to play
    EXPECT_FALSE(player.isPlaying());
    player.play();
    // A track that is already playing is not started again.
    player.update(2.0f);
    EXPECT_EQ(track().starts, 1);
}

TEST_F(MusicPlayerTest, SwitchWhileWantedStartsTheNewTrackThroughTheWatchdog)
{
    ASSERT_TRUE(player.init(kMenu));
    player.play();
    ASSERT_TRUE(player.switchToPlaylist({{"c.mp3", "C", "", ""}}));
    EXPECT_EQ(track().path, "c.mp3");
    // The new track is loaded but not started directly; because playback is still wanted, the
    // watchdog starts it once a second has passed after the switch.
    EXPECT_FALSE(player.isPlaying());
    player.update(0.9f);
    EXPECT_FALSE(player.isPlaying());
    player.update(0.1f);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.trackCount(), 1);
}

TEST_F(MusicPlayerTest, SwitchResetsTheWatchdogTimer)
{
    ASSERT_TRUE(player.init(kMenu));
    player.play();
    track().halt();
    player.update(0.9f);
    ASSERT_TRUE(player.switchToPlaylist(kMenu));
    // Without the reset, the 0.9 s before the switch plus 0.5 s after it would exceed one second
    // and restart the track.
    player.update(0.5f);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(MusicPlayerTest, NextAndPreviousWrapAndStartOnlyWhenWanted)
{
    struct Case {
        bool next;
        int steps;
        int index;
    };
    // Each row gives direction, number of steps and expected index. With three tracks, three nexts
    // wrap from 0 back to 0, and four previous go 0 → 2 → 1 → 0 → 2.
    const Case cases[] = {{true, 1, 1}, {true, 3, 0}, {false, 1, 2}, {false, 4, 2}};
    for (const bool wanted : {false, true}) {
        for (const Case& c : cases) {
            MusicPlayer p{backend};
            ASSERT_TRUE(p.init(kMenu));
            if (wanted) {
                p.play();
            }
            for (int i = 0; i < c.steps; ++i) {
                c.next ? p.playNextTrack() : p.playPreviousTrack();
            }
            EXPECT_EQ(p.currentTrackIndex(), c.index);
            EXPECT_EQ(p.currentTrack().path, kMenu[static_cast<size_t>(c.index)].path);
            // The new track plays only if play was asked for before stepping.
            EXPECT_EQ(p.isPlaying(), wanted);
        }
    }
}

TEST_F(MusicPlayerTest, FailedNextTrackKeepsTheIndexAndLoadsNothing)
{
    test::LogCapture log;
    ASSERT_TRUE(player.init({{"a.mp3", "A", "", ""}, {"gone.mp3", "Gone", "", ""}}));
    player.play();
    player.playNextTrack();
    EXPECT_TRUE(log.hasError("MusicPlayer: failed to load track gone.mp3"));
    EXPECT_EQ(player.currentTrackIndex(), 0);
    // After the failed load no track is loaded, so duration reads 0 and nothing plays, yet the
    // index still points at track 0.
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.durationSeconds(), 0.0);
}

TEST_F(MusicPlayerTest, CurrentTrackIsEmptyWhenTheIndexIsPastAShorterPlaylist)
{
    ASSERT_TRUE(player.init(kMenu));
    player.playNextTrack();
    player.playNextTrack();
    ASSERT_EQ(player.currentTrackIndex(), 2);
    // The failed switch installs a single-entry playlist but leaves the index at 2, past its end,
    // so currentTrack returns an empty record.
    EXPECT_FALSE(player.switchToPlaylist({{"gone.mp3", "Gone", "", ""}}));
    EXPECT_EQ(player.currentTrackIndex(), 2);
    EXPECT_EQ(player.currentTrack().path, "");
    EXPECT_EQ(player.currentTrack().title, "");
}

TEST_F(MusicPlayerTest, InitOnARunningEngineSwitchesThePlaylist)
{
    ASSERT_TRUE(player.init(kMenu));
    player.play();
    track().halt();
    player.update(0.9f);
    ASSERT_TRUE(player.init({{"b.mp3", "B", "", ""}}));
    // init on an engine that is already open reuses it instead of opening a second one.
    EXPECT_EQ(backend->enginesOpened, 1);
    EXPECT_EQ(backend->enginesOpen, 1);
    EXPECT_EQ(track().path, "b.mp3");
    player.update(0.5f); // the timer restarted with the switch
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(MusicPlayerTest, ShutdownThenInitStartsAgainKeepingPlaylistAndVolume)
{
    ASSERT_TRUE(player.init(kMenu));
    player.setVolume(0.4f);
    player.play();
    player.shutdown();
    EXPECT_EQ(backend->enginesOpen, 0);
    EXPECT_TRUE(backend->sounds().empty());
    EXPECT_FALSE(player.isPlaying());
    // Shutdown releases the engine and the sounds but keeps the playlist, the volume and the
    // request to play.
    EXPECT_EQ(player.trackCount(), 3);

    ASSERT_TRUE(player.init(kMenu));
    EXPECT_EQ(backend->enginesOpen, 1);
    EXPECT_FLOAT_EQ(track().volume, 0.4f);
    player.update(1.0f); // playback is still wanted
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(MusicPlayerTest, SeekUsesTheTracksOwnSampleRate)
{
    backend->engineSampleRate = 48000;
    // The file's rate of 44100 differs from the engine's 48000; landing exactly on the asked time
    // shows the seek converts seconds using the track's own rate.
    backend->addFile("long.mp3", 10.0, 44100);
    ASSERT_TRUE(player.init({{"long.mp3", "Long", "", ""}}));
    struct Case {
        float asked;
        double landed;
    };
    // Negative and NaN requests land at the start of the track.
    const Case cases[] = {{3.0f, 3.0}, {0.25f, 0.25}, {-1.0f, 0.0}, {std::numeric_limits<float>::quiet_NaN(), 0.0}};
    for (const Case& c : cases) {
        player.seekToSeconds(c.asked);
        EXPECT_NEAR(player.currentTimeSeconds(), c.landed, 1e-4) << c.asked;
    }
}

} // namespace
} // namespace vendrel::audio

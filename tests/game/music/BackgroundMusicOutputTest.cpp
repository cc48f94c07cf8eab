// The loader on real output: generated MP3 files under a private working directory, rendered through
// OpenAL Soft's loopback device.
#include "game/music/BackgroundMusicLoader.h"
#include "game/music/BackgroundMusicTracks.h"

#include "engine/audio/MusicPlayer.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/game/support/LoopbackAudio.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace vendrel::quoravel::music {
namespace {

using test::AudioFixtureDir;

// LoopbackAudioTest supplies backend, files and renderRms. The "assets/music" argument is the
// directory the track paths start with.
class BackgroundMusicOutputTest : public test::LoopbackAudioTest {
protected:
    BackgroundMusicOutputTest() : LoopbackAudioTest("assets/music") {}
};

TEST_F(BackgroundMusicOutputTest, MenuMusicPlaysThenGameplayMusicFadesIn)
{
    // Both files are generated before the player exists. An empty result from tone() stops the
    // test here.
    ASSERT_FALSE(files.tone(kBackgroundMusicTracks[0].path, AudioFixtureDir::Format::Mp3, 1.0, 44100, 440).empty());
    ASSERT_FALSE(
        files.tone(kGameplayBackgroundMusicTracks[0].path, AudioFixtureDir::Format::Mp3, 1.0, 44100, 330).empty());
    test::LogCapture log;
    audio::MusicPlayer player{backend};
    BackgroundMusicLoader loader{&player};

    loader.beginDownloadingThemes();
    loader.requestPlaylist(kMenuPlaylist);
    ASSERT_TRUE(player.isPlaying());
    EXPECT_EQ(player.currentTrack().path, kBackgroundMusicTracks[0].path);
    EXPECT_GT(renderRms(0.3), 0.05);

    loader.requestPlaylist(kGameplayPlaylist, 1.0f);
    EXPECT_EQ(player.currentTrack().title, "Drifting Past the Reeds");
    // The fade lasts 1.0 s. The first 0.1 s is measured near its start, 0.8 s is rendered
    // unmeasured, and the last measure spans 0.9 s to 1.2 s, mostly past the fade. The start level
    // must stay below 30% of the end level.
    const double start = renderRms(0.1);
    renderRms(0.8);
    const double end = renderRms(0.3);
    EXPECT_LT(start, 0.3 * end);
    EXPECT_GT(end, 0.05);
    EXPECT_EQ(log.err(), "");
}

// No files are generated here, so both loads fail. The player logs each failure, the loader logs
// nothing, and nothing plays.
TEST_F(BackgroundMusicOutputTest, MissingFilesAreReportedByThePlayerOnly)
{
    test::LogCapture log;
    audio::MusicPlayer player{backend};
    BackgroundMusicLoader loader{&player};

    loader.beginDownloadingThemes();
    loader.requestPlaylist(kMenuPlaylist);
    loader.requestPlaylist(kGameplayPlaylist, 2.5f);

    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(log.hasError("MusicPlayer: failed to load track assets/music/khactenlenda.mp3"));
    EXPECT_TRUE(log.hasError("MusicPlayer: failed to load track assets/music/Drifting_Past_the_Reeds.mp3"));
    EXPECT_FALSE(log.has("BackgroundMusicLoader"));
}

} // namespace
} // namespace vendrel::quoravel::music

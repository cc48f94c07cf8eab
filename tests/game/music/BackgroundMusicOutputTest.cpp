// The loader on real output: generated MP3 files under a private working directory, rendered through
// OpenAL Soft's loopback device.
#include "game/music/BackgroundMusicLoader.h"
#include "game/music/BackgroundMusicTracks.h"

#include "engine/audio/MusicPlayer.h"
#include "engine/audio/backend/OpenAlBackend.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vendrel::quoravel::music {
namespace {

using test::AudioFixtureDir;
constexpr uint32_t kDeviceRate = 48000;

class BackgroundMusicOutputTest : public ::testing::Test {
protected:
    BackgroundMusicOutputTest()
    {
        std::filesystem::create_directories(files.path("assets/music"));
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(files.path(""));
    }
    ~BackgroundMusicOutputTest() override { std::filesystem::current_path(previousDir); }

    // Root mean square of the left channel over `seconds` of fresh output.
    double renderRms(double seconds)
    {
        const auto frames = static_cast<size_t>(seconds * kDeviceRate);
        std::vector<float> stereo(frames * 2);
        EXPECT_TRUE(backend->renderLoopback(stereo.data(), frames));
        double sum = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            sum += double(stereo[i * 2]) * stereo[i * 2];
        }
        return std::sqrt(sum / double(frames));
    }

    AudioFixtureDir files;
    std::filesystem::path previousDir;
    std::shared_ptr<audio::OpenAlBackend> backend =
        audio::OpenAlBackend::create({.deviceName = {}, .loopback = true, .loopbackSampleRate = kDeviceRate});
};

TEST_F(BackgroundMusicOutputTest, MenuMusicPlaysThenGameplayMusicFadesIn)
{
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
    const double start = renderRms(0.1);
    renderRms(0.8);
    const double end = renderRms(0.3);
    EXPECT_LT(start, 0.3 * end);
    EXPECT_GT(end, 0.05);
    EXPECT_EQ(log.err(), "");
}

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

// Real output: players on OpenAL Soft's loopback device, rendered and measured.
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/SfxPlayer.h"
#include "engine/audio/backend/OpenAlBackend.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace vendrel::audio {
namespace {

using test::AudioFixtureDir;
// Loopback render rate; every conversion between seconds and samples in the helpers uses it.
constexpr uint32_t kDeviceRate = 48000;

class OpenAlOutputTest : public ::testing::Test {
protected:
    // Renders `seconds` of output; returns the left channel.
    std::vector<float> render(double seconds)
    {
        // Loopback output is interleaved stereo, so frames × 2 floats are needed; e.g. 0.3 s is
        // 14400 frames and 28800 floats. The tests rely on each render moving the players'
        // position by exactly this span.
        const auto frames = static_cast<size_t>(std::llround(seconds * kDeviceRate));
        std::vector<float> stereo(frames * 2);
        EXPECT_TRUE(backend->renderLoopback(stereo.data(), frames));
        std::vector<float> left(frames);
        for (size_t i = 0; i < frames; ++i) {
            // The left sample of each frame sits at an even offset.
            left[i] = stereo[i * 2];
        }
        return left;
    }

    static double rms(const std::vector<float>& s, double from, double to)
    {
        // The window [from, to) in seconds becomes sample indices; the end is clamped to the
        // buffer, so a window running past the end just gets shorter.
        const auto a = static_cast<size_t>(from * kDeviceRate);
        const auto b = std::min(s.size(), static_cast<size_t>(to * kDeviceRate));
        double sum = 0.0;
        for (size_t i = a; i < b; ++i) {
            sum += double(s[i]) * s[i];
        }
        // An empty window gives 0 instead of dividing by zero.
        return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
    }

    // Rising zero crossings per second.
    static double frequency(const std::vector<float>& s, double from, double to)
    {
        const auto a = static_cast<size_t>(from * kDeviceRate);
        const auto b = std::min(s.size(), static_cast<size_t>(to * kDeviceRate));
        // first and last record the sample positions of the first and last rising crossing.
        size_t first = 0, last = 0, crossings = 0;
        for (size_t i = a + 1; i < b; ++i) {
            if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
                if (crossings == 0) {
                    first = i;
                }
                last = i;
                crossings++;
            }
        }
        // Between the first and last of n rising crossings lie n - 1 whole periods; two crossings
        // 109 samples apart at 48000 Hz read as about 440.4 Hz. Fewer than two crossings give 0.
        return crossings > 1 ? double(crossings - 1) * kDeviceRate / double(last - first) : 0.0;
    }

    AudioFixtureDir files;
    // A loopback device produces output only when render() asks for it, so timing is exact and
    // independent of wall-clock time.
    std::shared_ptr<OpenAlBackend> backend =
        OpenAlBackend::create({.deviceName = {}, .loopback = true, .loopbackSampleRate = kDeviceRate});
};

TEST_F(OpenAlOutputTest, DeviceThatCannotOpenLeavesBothPlayersSilent)
{
    test::LogCapture log;
    // No device has this name, so opening it fails.
    auto missing = OpenAlBackend::create({.deviceName = "vendrel: no such device"});
    MusicPlayer music{missing};
    SfxPlayer sfx{missing};
    EXPECT_FALSE(music.init({{files.tone("t.wav", AudioFixtureDir::Format::Wav, 0.2, 44100, 440), "", "", ""}}));
    EXPECT_TRUE(log.hasError("MusicPlayer: failed to initialize audio engine"));
    EXPECT_FALSE(sfx.init());
    EXPECT_TRUE(log.hasError("SfxPlayer: failed to initialize audio engine"));
    music.play();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(missing->deviceOpen());
}

TEST_F(OpenAlOutputTest, DefaultDevicePlaysInRealTime)
{
    const std::string song = files.tone("song.mp3", AudioFixtureDir::Format::Mp3, 0.5, 44100, 440, 0.25f, 2);
    const std::string hit = files.tone("hit.wav", AudioFixtureDir::Format::Wav, 0.2, 22050, 660);
    // Players built without a backend use real-time output, so progress here is polled rather than
    // rendered.
    MusicPlayer music;
    SfxPlayer sfx;
    ASSERT_TRUE(music.init({{song, "Song", "", ""}}));
    ASSERT_TRUE(sfx.init());
    const int id = sfx.loadSound(hit, 2);
    ASSERT_EQ(id, 0);
    music.play();
    sfx.play(id, 1.0f, 1.0f);
    // Much longer than the queued audio: the service thread must keep the stream fed, so the
    // cursor keeps wrapping at the loop point.
    int wraps = 0;
    double last = 0.0;
    // Sixty polls of 20 ms cover about 1.2 s of a 0.5 s track. The position must stay within the
    // track and fall back at least once, which shows the loop wraps while the stream keeps
    // playing.
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double now = music.currentTimeSeconds();
        EXPECT_LT(now, 0.5);
        wraps += now < last ? 1 : 0;
        last = now;
    }
    EXPECT_TRUE(music.isPlaying());
    EXPECT_GE(wraps, 1);
    music.shutdown();
    sfx.shutdown();
}

TEST_F(OpenAlOutputTest, MusicLoopsSeamlesslyAndReportsItsPosition)
{
    const std::string song = files.tone("song.mp3", AudioFixtureDir::Format::Mp3, 0.5, 44100, 440, 0.25f, 2);
    MusicPlayer music{backend};
    ASSERT_TRUE(music.init({{song, "Song", "", ""}}));
    EXPECT_NEAR(music.durationSeconds(), 0.5, 0.005);
    music.play();
    EXPECT_TRUE(music.isPlaying());
    const auto out = render(1.2);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_LT(music.currentTimeSeconds(), 0.5);
    // 1.2 s into a 0.5 s loop is 0.2 s.
    EXPECT_NEAR(music.currentTimeSeconds(), 0.2, 0.02);

    const double level = rms(out, 0.1, 0.4);
    EXPECT_GT(level, 0.05);
    // Every 50 ms window across both loop seams, at 0.5 s and 1.0 s, must keep at least 70% of the
    // steady level, so a gap at the wrap fails.
    for (double t = 0.05; t < 1.15; t += 0.05) {
        EXPECT_GT(rms(out, t, t + 0.05), 0.7 * level) << "gap at " << t;
    }
}

TEST_F(OpenAlOutputTest, PauseKeepsThePositionAndRendersSilence)
{
    const std::string song = files.tone("song.wav", AudioFixtureDir::Format::Wav, 2.0, 44100, 440);
    MusicPlayer music{backend};
    ASSERT_TRUE(music.init({{song, "Song", "", ""}}));
    music.play();
    render(0.3);
    music.pause();
    const double kept = music.currentTimeSeconds();
    EXPECT_NEAR(kept, 0.3, 0.02);
    const auto silent = render(0.3);
    EXPECT_LT(rms(silent, 0.05, 0.3), 1e-4);
    // While paused, rendering must not move the position at all.
    EXPECT_NEAR(music.currentTimeSeconds(), kept, 1e-6);
    music.play();
    render(0.1);
    EXPECT_NEAR(music.currentTimeSeconds(), kept + 0.1, 0.02);
}

TEST_F(OpenAlOutputTest, FadeOutReachesHalfThenSilenceWhileStillPlaying)
{
    const std::string song = files.tone("song.mp3", AudioFixtureDir::Format::Mp3, 0.5, 44100, 440, 0.25f, 2);
    MusicPlayer music{backend};
    ASSERT_TRUE(music.init({{song, "Song", "", ""}}));
    music.play();
    const double full = rms(render(0.3), 0.05, 0.3);
    music.fadeOutToSilence(1.2f);
    const auto out = render(1.3);
    // At 0.6 s, halfway through the 1.2 s fade, the level is about half; the window from 0.57 to
    // 0.63 s is centred on that point.
    EXPECT_NEAR(rms(out, 0.57, 0.63) / full, 0.5, 0.08);
    // Just after the fade ends, the output is under 1% of full level.
    EXPECT_LT(rms(out, 1.22, 1.3), 0.01 * full);
    EXPECT_TRUE(music.isPlaying());

    music.fadeInFromSilence(0.2f);
    const auto back = render(0.4);
    // A 0.2 s fade-in is complete well before the 0.25 to 0.4 s window.
    EXPECT_NEAR(rms(back, 0.25, 0.4) / full, 1.0, 0.08);
}

TEST_F(OpenAlOutputTest, SeekOnA44kTrackWithA48kDeviceLandsAtTheAskedTime)
{
    const std::string song = files.tone("song.wav", AudioFixtureDir::Format::Wav, 2.0, 44100, 440);
    MusicPlayer music{backend};
    ASSERT_TRUE(music.init({{song, "Song", "", ""}}));
    music.seekToSeconds(1.5f);
    EXPECT_NEAR(music.currentTimeSeconds(), 1.5, 1e-3);
    music.play();
    render(0.2);
    // 1.5 s plus 0.2 s rendered gives 1.7 s.
    EXPECT_NEAR(music.currentTimeSeconds(), 1.7, 0.02);
    music.seekToSeconds(0.25f); // while playing
    EXPECT_NEAR(music.currentTimeSeconds(), 0.25, 1e-3);
    render(0.1);
    EXPECT_NEAR(music.currentTimeSeconds(), 0.35, 0.02);
}

TEST_F(OpenAlOutputTest, SoundVolumeScalesTheOutput)
{
    const std::string tone = files.tone("tone.wav", AudioFixtureDir::Format::Wav, 0.5, 44100, 440);
    SfxPlayer sfx{backend};
    ASSERT_TRUE(sfx.init());
    const int id = sfx.loadSound(tone, 1);
    sfx.play(id, 1.0f, 1.0f);
    // The 0.5 s sound finishes within each 0.6 s render, so the single voice is free for the next
    // play.
    const double full = rms(render(0.6), 0.05, 0.45);
    EXPECT_GT(full, 0.05);
    sfx.play(id, 0.5f, 1.0f);
    // Halving the play volume halves the amplitude and therefore halves the RMS.
    EXPECT_NEAR(rms(render(0.6), 0.05, 0.45) / full, 0.5, 0.02);
    sfx.setMasterVolume(0.5f);
    sfx.play(id, 1.0f, 1.0f);
    // Master volume scales the output the same way as the per-play volume.
    EXPECT_NEAR(rms(render(0.6), 0.05, 0.45) / full, 0.5, 0.02);
}

TEST_F(OpenAlOutputTest, PitchTwoDoublesTheFrequency)
{
    const std::string tone = files.tone("tone.wav", AudioFixtureDir::Format::Wav, 0.5, 44100, 440);
    SfxPlayer sfx{backend};
    ASSERT_TRUE(sfx.init());
    const int id = sfx.loadSound(tone, 1);
    sfx.play(id, 1.0f, 1.0f);
    const double base = frequency(render(0.6), 0.02, 0.45);
    EXPECT_NEAR(base, 440.0, 5.0);
    sfx.play(id, 1.0f, 2.0f);
    const auto out = render(0.3);
    // The window from 0.02 to 0.23 s ends before the sped-up sound does.
    EXPECT_NEAR(frequency(out, 0.02, 0.23) / base, 2.0, 0.03);
    EXPECT_LT(rms(out, 0.26, 0.3), 1e-4) << "twice as fast means half as long";
}

TEST_F(OpenAlOutputTest, LoopVoiceStopsAndResumesWhereItWas)
{
    const std::string rain = files.tone("rain.wav", AudioFixtureDir::Format::Wav, 0.25, 44100, 300);
    SfxPlayer sfx{backend};
    ASSERT_TRUE(sfx.init());
    const int id = sfx.loadLoop(rain);
    sfx.setLoopVolume(id, 0.5f);
    const auto on = render(0.6); // more than two loops
    // The level late in the third pass must still exceed half of the first pass, so the loop keeps
    // going.
    EXPECT_GT(rms(on, 0.45, 0.6), 0.5 * rms(on, 0.05, 0.2));
    sfx.setLoopVolume(id, 0.0f);
    EXPECT_LT(rms(render(0.2), 0.02, 0.2), 1e-4);
    sfx.setLoopVolume(id, 0.3f);
    // 0.3 over the earlier 0.5 gives a ratio of 0.6.
    EXPECT_NEAR(rms(render(0.2), 0.02, 0.2) / rms(on, 0.05, 0.2), 0.6, 0.03);
}

TEST_F(OpenAlOutputTest, BothPlayersShareOneDeviceUntilTheLastShutsDown)
{
    const std::string song = files.tone("song.wav", AudioFixtureDir::Format::Wav, 0.5, 44100, 440);
    MusicPlayer music{backend};
    SfxPlayer sfx{backend};
    ASSERT_TRUE(music.init({{song, "Song", "", ""}}));
    ASSERT_TRUE(sfx.init());
    EXPECT_TRUE(backend->deviceOpen());
    music.shutdown();
    // The device stays open while either player still uses it, closes with the last shutdown, and
    // reopens on the next init.
    EXPECT_TRUE(backend->deviceOpen());
    sfx.shutdown();
    EXPECT_FALSE(backend->deviceOpen());
    ASSERT_TRUE(music.init({{song, "Song", "", ""}}));
    EXPECT_TRUE(backend->deviceOpen());
}

TEST_F(OpenAlOutputTest, MusicAndSfxGainsAreIndependent)
{
    const std::string tone = files.tone("tone.wav", AudioFixtureDir::Format::Wav, 0.5, 44100, 440);
    MusicPlayer music{backend};
    SfxPlayer sfx{backend};
    ASSERT_TRUE(music.init({{tone, "Tone", "", ""}}));
    ASSERT_TRUE(sfx.init());
    music.play();
    const double full = rms(render(0.3), 0.05, 0.3);
    sfx.setMasterVolume(0.0f);
    // Silencing the SFX master leaves the music at full level.
    EXPECT_NEAR(rms(render(0.3), 0.05, 0.3) / full, 1.0, 0.02);
}

TEST_F(OpenAlOutputTest, UndecodableFilesFailToLoadWithTheirPath)
{
    const std::string good = files.tone("good.wav", AudioFixtureDir::Format::Wav, 0.1, 44100, 440);
    std::string wavBytes;
    {
        FILE* f = std::fopen(good.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            wavBytes.append(buf, n);
        }
        std::fclose(f);
    }
    // Each entry must fail to decode: a missing file, an empty file, plain text, only 12 bytes of
    // header, the first 44 bytes with no sample data, and a copy whose leading magic is replaced.
    const std::string bad[] = {
        files.path("absent.wav"),
        files.raw("empty.wav", ""),
        files.raw("text.mp3", "not an mp3 at all, just text\n"),
        files.raw("header.wav", wavBytes.substr(0, 12)),
        files.raw("noframes.wav", wavBytes.substr(0, 44)),
        files.raw("badmagic.wav", "RIFX" + wavBytes.substr(4)),
    };
    MusicPlayer music{backend};
    SfxPlayer sfx{backend};
    ASSERT_TRUE(sfx.init());
    for (const std::string& path : bad) {
        test::LogCapture log;
        EXPECT_EQ(sfx.loadSound(path, 2), -1) << path;
        EXPECT_TRUE(log.hasError("SfxPlayer: failed to load sound " + path)) << path;
        EXPECT_FALSE(music.init({{path, "", "", ""}})) << path;
        EXPECT_TRUE(log.hasError("MusicPlayer: failed to load track " + path)) << path;
    }
    // Failed loads take no id, so the first successful sound still gets 0.
    EXPECT_EQ(sfx.loadSound(good, 1), 0);
}

} // namespace
} // namespace vendrel::audio

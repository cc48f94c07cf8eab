/*
 * Checks how the director turns a Sequence's sound cues into an ffmpeg audio filter graph and
 * writes it to files. Each placement of a cue becomes one chain that reads the file, trims it,
 * resamples it, sets its volume and delays it to its time on the output timeline, under the label
 * soundN. The chains feed one amix, whose output is padded and trimmed to the sequence length as
 * [soundtrack]. Graphs are read back with the FilterGraphModel parser to pull out delays and
 * volumes and to prove that file names stay one option value.
 */
#include "game/director/Soundtrack.h"
#include "tests/game/director/FilterGraphModel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace director = vendrel::quoravel::director;
namespace detail = director::detail;
namespace model = vendrel::test::ffmpeg_model;
using director::Sequence;
using director::Shot;
using director::SoundCue;

namespace {

SoundCue sound(const std::string& file, float at)
{
    SoundCue cue;
    cue.file = file;
    cue.at = at;
    return cue;
}

// With a single shot, the cue times equal the output times.
Sequence oneShot(float duration, std::vector<SoundCue> sounds)
{
    Sequence sequence;
    Shot shot;
    shot.name = "a";
    shot.duration = duration;
    shot.sounds = std::move(sounds);
    sequence.shots.push_back(shot);
    return sequence;
}

// The adelay milliseconds and volume texts of every chain, in order.
struct Placement {
    std::string delay;
    std::string volume;
};
// Each volume filter opens a new placement and the following adelay fills in its delay, which
// relies on volume coming before adelay in each chain, as it does in these graphs.
std::vector<Placement> placementsOf(const std::string& graph)
{
    std::vector<Placement> out;
    for (const model::Filter& filter : model::parseGraph(graph)) {
        if (filter.name == "volume") {
            out.push_back({"", filter.options.at(0).second});
        } else if (filter.name == "adelay") {
            out.back().delay = filter.options.at(0).second;
        }
    }
    return out;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(Soundtrack, OneSoundInOneShot)
{
    SoundCue cue = sound("sfx/bell.wav", 1.0f);
    cue.gain = -6.0f;
    EXPECT_EQ(director::soundtrackFilterGraph(oneShot(5.0f, {cue})),
              "amovie='sfx/bell.wav',atrim=start=0.000000,asetpts=PTS-STARTPTS,aresample=48000,"
              "aformat=sample_fmts=fltp:channel_layouts=stereo,volume=-6.000000dB,adelay=1000:all=1[sound0];"
              "[sound0]amix=inputs=1:normalize=0:dropout_transition=0,apad,atrim=duration=5.000000[soundtrack]");
}

TEST(Soundtrack, ChainWithEveryStep)
{
    SoundCue cue = sound("wind.mp3", 0.0f);
    cue.loop = true;
    cue.from = 2.5f;
    cue.duration = 4.0f;
    cue.rate = 0.5f;
    cue.lowpass = 800.0f;
    cue.fadeIn = 0.5f;
    cue.fadeOut = 1.5f;
    // The second argument is the placement time in seconds, written as whole milliseconds (1.2345
    // s gives 1235). The third is the volume in dB, used here in place of the cue's gain of 0. A
    // rate of 0.5 relabels the samples at 24000 Hz and resamples back to 48000 Hz. The fade-out
    // starts at 4 - 1.5 = 2.5 s.
    EXPECT_EQ(detail::soundChain(cue, 1.2345f, 3.0f, "sound7"),
              "amovie='wind.mp3':loop=0,atrim=start=2.500000:duration=4.000000,asetpts=PTS-STARTPTS,aresample=48000,"
              "asetrate=24000,aresample=48000,lowpass=f=800.000000,"
              "aformat=sample_fmts=fltp:channel_layouts=stereo,volume=3.000000dB,afade=t=in:d=0.500000,"
              "afade=t=out:st=2.500000:d=1.500000,adelay=1235:all=1[sound7];");
    // A fade-out needs a duration to place it.
    cue.duration.reset();
    EXPECT_EQ(detail::soundChain(cue, 0.0f, 0.0f, "s").find("t=out"), std::string::npos);
}

TEST(Soundtrack, ScatterGeneratorIsFixed)
{
    // Pins the seeding and the first four draws. The seed-1 state shows that the start value is
    // (seed + 1) x 0x9E3779B1 + 1 modulo 2^32.
    detail::SoundScatter first(0);
    EXPECT_EQ(first.state, 0x9E3779B2u);
    EXPECT_EQ(first.next(), -0.757415771484375f);
    EXPECT_EQ(first.next(), 0.214569091796875f);
    EXPECT_EQ(first.next(), 0.201141357421875f);
    EXPECT_EQ(first.next(), -0.321319580078125f);
    EXPECT_EQ(detail::SoundScatter(1).state, static_cast<uint32_t>(2ull * 0x9E3779B1ull + 1ull));
}

TEST(Soundtrack, RepeatsWithScatter)
{
    SoundCue cue = sound("hoof.wav", 1.0f);
    cue.repeat = 3;
    cue.every = 2.0f;
    cue.gain = -3.0f;
    const struct {
        float scatter;
        float gainScatter;
        std::vector<std::string> delays;
        std::vector<std::string> volumes;
    } cases[] = {
        {0.0f, 0.0f, {"1000", "3000", "5000"}, {"-3.000000dB", "-3.000000dB", "-3.000000dB"}},
        // 1 - 0.757 x 0.5 = 0.621 s; 3 + 0.201 x 0.5 = 3.101 s; gains -3 + r2 x 2.
        {0.5f, 2.0f, {"621", "3101"}, {"-2.570862dB", "-3.642639dB"}},
    };
    // Each scattered placement takes two draws, one for time and then one for gain, matching the
    // SoundScatter(0) sequence. The second placement uses -0.321 for its gain, which gives -3 +
    // (-0.321 x 2) = -3.643 dB. Only the first two placements are compared.
    for (const auto& c : cases) {
        cue.scatter = c.scatter;
        cue.gainScatter = c.gainScatter;
        const auto placements = placementsOf(director::soundtrackFilterGraph(oneShot(8.0f, {cue})));
        ASSERT_EQ(placements.size(), 3u);
        for (size_t i = 0; i < c.delays.size(); ++i) {
            EXPECT_EQ(placements[i].delay, c.delays[i]) << "scatter " << c.scatter << " placement " << i;
            EXPECT_EQ(placements[i].volume, c.volumes[i]) << "scatter " << c.scatter << " placement " << i;
        }
    }

    // A single placement ignores both scatters and keeps the cue's own time and gain.
    cue.repeat = 1;
    cue.scatter = 5.0f;
    cue.gainScatter = 10.0f;
    const auto single = placementsOf(director::soundtrackFilterGraph(oneShot(8.0f, {cue})));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].delay, "1000");
    EXPECT_EQ(single[0].volume, "-3.000000dB");
}

TEST(Soundtrack, NegativeDelayStartsAtZero)
{
    SoundCue cue = sound("a.wav", 0.1f);
    cue.repeat = 2;
    cue.every = 1.0f;
    cue.scatter = 1.0f;
    // With scatter 1 the first draw moves 0.1 s to 0.1 - 0.757 s, below zero, so the delay is
    // clamped to 0.
    const auto placements = placementsOf(director::soundtrackFilterGraph(oneShot(3.0f, {cue})));
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0].delay, "0");
}

TEST(Soundtrack, PlacesSoundsOnTheOutputTimeline)
{
    Sequence sequence = oneShot(4.0f, {sound("a.wav", 0.0f)});
    sequence.output.fps = 60;
    Shot second;
    second.name = "b";
    second.duration = 3.0f;
    second.transition = {director::TransitionType::Dissolve, 0.5f, true};
    second.sounds = {sound("b.wav", 0.25f), sound("c.wav", 1.0f)};
    sequence.shots.push_back(second);

    // The dissolve starts the second shot at 4 - 0.5 = 3.5 s, so its sounds at 0.25 s and 1 s land
    // at 3750 ms and 4500 ms, and the whole sequence runs 4 + 3 - 0.5 = 6.5 s.
    const std::string graph = director::soundtrackFilterGraph(sequence);
    const auto placements = placementsOf(graph);
    ASSERT_EQ(placements.size(), 3u);
    EXPECT_EQ(placements[0].delay, "0");
    EXPECT_EQ(placements[1].delay, "3750") << "the dissolve pulls the second shot 0.5 s earlier";
    EXPECT_EQ(placements[2].delay, "4500");
    EXPECT_NE(graph.find("[sound0][sound1][sound2]amix=inputs=3:"), std::string::npos);
    EXPECT_NE(graph.find("atrim=duration=6.500000[soundtrack]"), std::string::npos);
}

TEST(Soundtrack, EmptyWithoutPlacements)
{
    // With no shots, no sounds, or only zero-repeat cues there is no placement, and the result is
    // an empty string rather than an amix of nothing.
    EXPECT_EQ(director::soundtrackFilterGraph(Sequence{}), "");
    EXPECT_EQ(director::soundtrackFilterGraph(oneShot(2.0f, {})), "");
    SoundCue never = sound("a.wav", 0.0f);
    never.repeat = 0;
    EXPECT_EQ(director::soundtrackFilterGraph(oneShot(2.0f, {never})), "");
}

TEST(Soundtrack, HostileFileNamesStayOneValue)
{
    // Each name must come back from the parser as the single value of amovie, with the trim, the
    // mix and the [soundtrack] label still in place.
    const std::string names[] = {"it's.wav", "a;b[x],c.wav", "C:\\sfx\\bell.wav", "50%.wav", " pad .wav",
                                 "q\"uote.wav", "[out]amix=inputs=9;x.wav"};
    for (const std::string& name : names) {
        const std::string graph = director::soundtrackFilterGraph(oneShot(2.0f, {sound(name, 0.0f)}));
        const auto filters = model::parseGraph(graph);
        ASSERT_FALSE(filters.empty()) << name;
        EXPECT_EQ(filters[0].name, "amovie") << name;
        ASSERT_EQ(filters[0].options.size(), 1u) << name;
        EXPECT_EQ(filters[0].options[0].second, name);
        ASSERT_EQ(filters[1].name, "atrim") << name;
        EXPECT_EQ(filters.back().name, "atrim") << name;
        EXPECT_EQ(filters.back().outputLabels, std::vector<std::string>{"soundtrack"}) << name;
    }
}

TEST(Soundtrack, PlacementsAreBounded)
{
    vendrel::test::LogCapture log;
    SoundCue cue = sound("rain.wav", 0.0f);
    // A million repeats at 0.01 s are cut down to the first 4096 placements, with a warning.
    cue.repeat = 1'000'000;
    cue.every = 0.01f;
    const std::string graph = director::soundtrackFilterGraph(oneShot(2.0f, {cue}));
    EXPECT_NE(graph.find("amix=inputs=4096:"), std::string::npos);
    EXPECT_TRUE(log.hasWarn("Director: the soundtrack keeps only its first 4096 sound placements"));
}

TEST(Soundtrack, LoudnessText)
{
    const struct {
        float loudness;
        const char* text;
    } cases[] = {{-14.0f, "-14"}, {-16.5f, "-16.5"}, {-23.25f, "-23.25"}, {0.0f, "0"}, {-14.2f, "-14.2"}};
    // The expectations use the shortest decimal text with no trailing zeros.
    for (const auto& c : cases) {
        EXPECT_EQ(detail::loudnessText(c.loudness), c.text);
    }
}

TEST(Soundtrack, OnlyJobZeroWritesTheFiles)
{
    // The process id keeps concurrent runs of this test out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("soundtrack_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Sequence sequence = oneShot(5.0f, {sound("a.wav", 0.0f)});
    director::LaunchRequest launch;
    launch.sequencePath = "seq.json";
    launch.outputPath = "out.mp4";
    launch.soundtrackPath = (dir / "track.txt").string();

    // A job other than 0 returns false and writes nothing.
    launch.job = 1;
    EXPECT_FALSE(director::writeSoundtrackFiles(sequence, launch));
    EXPECT_FALSE(std::filesystem::exists(launch.soundtrackPath));

    // An empty output path, or a sequence without sounds, also returns false and leaves no file.
    director::LaunchRequest noOutput = launch;
    noOutput.job = 0;
    noOutput.outputPath.clear();
    EXPECT_FALSE(director::writeSoundtrackFiles(sequence, noOutput));
    EXPECT_FALSE(director::writeSoundtrackFiles(oneShot(5.0f, {}), launch));
    EXPECT_FALSE(std::filesystem::exists(launch.soundtrackPath));

    launch.job = 0;
    // Job 0 writes the graph text to soundtrackPath and the loudness text to the same path with
    // .loudness appended.
    ASSERT_TRUE(director::writeSoundtrackFiles(sequence, launch));
    EXPECT_EQ(readFile(launch.soundtrackPath), director::soundtrackFilterGraph(sequence));
    EXPECT_EQ(readFile(launch.soundtrackPath + ".loudness"), "-14");

    // One file that cannot be opened, one that opens but fails while being written (a full device).
    std::filesystem::create_symlink("/dev/full", dir / "full.txt");
    for (const std::filesystem::path& path : {dir / "missing" / "track.txt", dir / "full.txt"}) {
        vendrel::test::LogCapture log;
        launch.soundtrackPath = path.string();
        EXPECT_FALSE(director::writeSoundtrackFiles(sequence, launch)) << path;
        // Both failures return false and log nothing.
        EXPECT_EQ(log.all(), "") << path << ": a file that cannot be written is skipped silently";
    }
    std::filesystem::remove_all(dir);
}

// Director recordings of the real program (Xvfb, lavapipe, validation on, offline, the generated content)
// encoded by the real ffmpeg: a two-shot sequence with a title and a dissolve becomes a 640 x 360 video,
// and the same sequence cutting between its shots is split over two jobs. Three program runs in all,
// which share one private shader cache: the first compiles every pipeline, the other two load them. The
// frames looked at are kept as PNG beside the logs.

#include "tests/e2e/GameProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vendrel::quoravel::e2e {
namespace {

constexpr auto kRunTimeout = std::chrono::seconds(1500);

// Two shots of 1 s at 30 fps, two sub-frames each, 640 x 360; the second shot places the player, names
// its (no) herds and carries a magenta title for its first 0.6 s. `dissolve`: the second shot dissolves
// in over 0.1 s (3 frames) instead of cutting.
std::string twoShotSequence(bool dissolve)
{
    const std::string transition =
        dissolve ? R"("transition": {"type": "dissolve", "seconds": 0.1},)" : R"("transition": {"type": "cut"},)";
    return R"({
  "output": {"width": 640, "height": 360, "fps": 30, "subframes": 2},
  "settleSeconds": 0.5,
  "shots": [
    {"name": "arrival", "town": "BlueDragonContinent", "duration": 1, "anchor": "player",
     "keyframes": [{"position": [0, 4, -9], "lookAt": [0, 1, 0]}],
     "sounds": [{"file": "assets/sfx/coin.wav", "at": 0.2}]},
    {"name": "square", "duration": 1, "anchor": "player", "playerStart": [0, 0, 0], "herds": [], )" +
           transition + R"(
     "keyframes": [{"position": [3, 3, -8], "lookAt": [0, 1, 0]}],
     "titles": [{"text": "QUORAVEL", "at": 0, "duration": 0.6, "fadeIn": 0, "fadeOut": 0, "size": 0.15,
                 "color": "magenta"}]}
  ]
})";
}

// A shader cache folder of this process's own, removed when it ends: the runs share their compiled
// pipelines, while no test reads or fills the user's cache.
class SharedShaderCache {
public:
    static const std::string& folder()
    {
        static SharedShaderCache cache;
        return cache.path;
    }

    ~SharedShaderCache()
    {
        std::error_code ignored;
        if (!path.empty()) {
            fs::remove_all(path, ignored);
        }
    }

private:
    SharedShaderCache()
    {
        std::string pattern = (fs::temp_directory_path() / "quoravel-shader-cache-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }

    std::string path;
};

// One recording run in its own working folder.
struct RecordingRun : GameProcess {
    bool start(const std::string& runName, const std::string& sequence, const std::vector<std::string>& extra)
    {
        if (!prepareFromEnvironment(runName, false)) {
            return false;
        }
        std::ofstream(workDir / "sequence.json") << sequence;
        const std::string& shaderCache = SharedShaderCache::folder();
        if (shaderCache.empty()) {
            return false;
        }
        std::vector<std::string> environment{"QUORAVEL_DIRECTOR_SEQUENCE=sequence.json",
                                             "QUORAVEL_DIRECTOR_OUTPUT=" + video().filename().string(),
                                             "QUORAVEL_DIRECTOR_OFFLINE=1",
                                             "MESA_SHADER_CACHE_DISABLE=false",
                                             "MESA_SHADER_CACHE_DIR=" + shaderCache,
                                             "MESA_GLSL_CACHE_DIR=" + shaderCache};
        environment.insert(environment.end(), extra.begin(), extra.end());
        return startGame(environment);
    }

    fs::path video() const { return workDir / "recording.mp4"; }

    // "width,height,frames" of the video as ffprobe counts them.
    std::string probe() const
    {
        return run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                   "stream=width,height,nb_read_frames -of csv=p=0 '" +
                   video().string() + "' 2>&1");
    }

    // Frame `index` of the video, kept as `name`.png beside the run's log.
    Image frame(int index, const std::string& name) const
    {
        const std::string png = (screenshots / (name + ".png")).string();
        run("ffmpeg -v error -y -i '" + video().string() + "' -vf 'select=eq(n\\," + std::to_string(index) +
            ")' -frames:v 1 '" + png + "' 2>&1");
        return loadImage(png);
    }

    ~RecordingRun() { finish(); }
};

// Seconds between the first log line holding `from` and the first holding `to` (same day), or -1.
double secondsBetween(const std::string& log, const std::string& from, const std::string& to)
{
    const auto stamp = [&log](const std::string& text) {
        const size_t at = log.find(text);
        const size_t line = at == std::string::npos ? std::string::npos : log.rfind('\n', at) + 1;
        int h = 0;
        int m = 0;
        double s = 0;
        if (line == std::string::npos || std::sscanf(log.c_str() + line, "[%d:%d:%lf]", &h, &m, &s) != 3) {
            return -1.0;
        }
        return h * 3600.0 + m * 60.0 + s;
    };
    const double a = stamp(from);
    const double b = stamp(to);
    return a < 0 || b < 0 ? -1.0 : b - a;
}

// Magenta title pixels in the middle band of a 640 x 360 frame.
double titleShare(const Image& image)
{
    if (image.width != 640 || image.height != 360) {
        return 0.0;
    }
    return share(image, 120, 130, 520, 230, [](const uint8_t* p) { return p[0] > 150 && p[1] < 100 && p[2] > 150; });
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string testName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

TEST(DirectorRecordingTest, TwoShotsWithATitleAndADissolveBecomeTheVideoOfTheirTimeline)
{
    const auto start = std::chrono::steady_clock::now();
    RecordingRun run;
    ASSERT_TRUE(run.start(testName(), twoShotSequence(true), {"QUORAVEL_DIRECTOR_SOUNDTRACK=soundtrack.txt"}));
    EXPECT_EQ(run.waitForExit(kRunTimeout), 0) << run.logText();
    std::printf("director run ended after %.1f s\n", secondsSince(start));
    const std::string log = run.logText();
    EXPECT_EQ(log.find("Vulkan validation:"), std::string::npos);
    EXPECT_NE(log.find("Director: wrote recording.mp4"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(run.workDir / "soundtrack.txt"));
    EXPECT_TRUE(fs::is_regular_file(run.workDir / "soundtrack.txt.loudness"));

    // 2 s of shots overlapped by the dissolve's 3 frames.
    ASSERT_EQ(run.probe(), "640,360,57");
    const Image middle = run.frame(28, "middle_frame_28");
    const Image late = run.frame(52, "late_frame_52");
    EXPECT_GT(titleShare(middle), 0.04);
    EXPECT_LT(titleShare(late), 0.002);

    const double seconds = secondsBetween(log, "Director: rolling", "Director: wrote");
    std::printf("director recording: %.1f s of wall time from the first rolling shot to the written video, "
                "%.1f s per recorded second (1.9 s recorded)\n",
                seconds, seconds / 1.9);
}

TEST(DirectorRecordingTest, TwoJobsRenderTwoPartsThatTogetherHoldEveryFrame)
{
    RecordingRun first;
    RecordingRun second;
    const std::string sequence = twoShotSequence(false);
    ASSERT_TRUE(first.start(testName() + "/job0", sequence, {"QUORAVEL_DIRECTOR_JOBS=2", "QUORAVEL_DIRECTOR_JOB=0"}));
    ASSERT_TRUE(second.start(testName() + "/job1", sequence, {"QUORAVEL_DIRECTOR_JOBS=2", "QUORAVEL_DIRECTOR_JOB=1"}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(first.waitForExit(kRunTimeout), 0) << first.logText();
    EXPECT_EQ(second.waitForExit(kRunTimeout), 0) << second.logText();
    std::printf("both director jobs ended after %.1f s\n", secondsSince(start));
    for (const RecordingRun* part : {&first, &second}) {
        EXPECT_EQ(part->logText().find("Vulkan validation:"), std::string::npos);
    }
    // Job 0 renders the first shot, job 1 the second with its title (which fades in from nothing at its
    // start: the second frame shows it whole).
    EXPECT_EQ(first.probe(), "640,360,30");
    EXPECT_EQ(second.probe(), "640,360,30");
    EXPECT_LT(titleShare(first.frame(1, "job0_frame_1")), 0.002);
    EXPECT_GT(titleShare(second.frame(1, "job1_frame_1")), 0.04);
}

} // namespace
} // namespace vendrel::quoravel::e2e

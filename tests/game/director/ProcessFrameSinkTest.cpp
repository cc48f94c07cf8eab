// The recording's encoding process: small real programs started without a shell, then the real ffmpeg
// with the recording's own argument list.

#include "game/director/FfmpegCommand.h"
#include "game/director/ProcessFrameSink.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace director = vendrel::quoravel::director;
namespace fs = std::filesystem;

namespace {

// Gives each test its own empty directory, named from the process id and the test name so
// concurrent runs do not share files. remove_all before create clears anything an earlier failed
// run left behind.
class ProcessFrameSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) /
              ("director_sink_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
    static std::string contents(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The i >> 9 term changes the bytes every 512 positions: byte 512 is 1 where byte 0 is 0, so a
    // misplaced block shows up in the comparison.
    static std::vector<uint8_t> pattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
        }
        return bytes;
    }

    fs::path dir;
};

TEST_F(ProcessFrameSinkTest, AReaderOfEverythingGetsEveryByteUnderAnExactFileName)
{
    // No shell sees the argument: the quote, the semicolon and the substitution stay in the file name.
    const fs::path out = dir / "it's; $(echo no) `id`.raw";
    // dd copies its standard input to the of= file in 64 KiB blocks, and status=none keeps its
    // transfer report off standard error.
    auto sink = director::startProcessFrameSink({"dd", "of=" + out.string(), "bs=65536", "status=none"});
    ASSERT_NE(sink, nullptr);
    const std::vector<uint8_t> bytes = pattern(3 * 1024 * 1024 + 17);
    // Two writes, one of 1000 bytes and one of about 3 MiB, must reach the file in order and in
    // full.
    EXPECT_EQ(sink->write(bytes.data(), 1000), 1000u);
    EXPECT_EQ(sink->write(bytes.data() + 1000, bytes.size() - 1000), bytes.size() - 1000);
    EXPECT_TRUE(sink->close());
    EXPECT_EQ(contents(out), std::string(bytes.begin(), bytes.end()));
    // Only the one file exists, so no part of the name was split off into another path.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(ProcessFrameSinkTest, CloseIsTrueOnlyForExitStatusZero)
{
    struct Case {
        std::vector<std::string> arguments;
        bool closed;
    };
    // dd cannot create a file inside a directory that does not exist, so it exits non-zero and
    // close must report false.
    const Case cases[] = {
        {{"true"}, true},
        {{"false"}, false},
        {{"dd", "of=" + (dir / "missing" / "x").string(), "status=none"}, false},
    };
    for (const Case& c : cases) {
        auto sink = director::startProcessFrameSink(c.arguments);
        ASSERT_NE(sink, nullptr) << c.arguments[0];
        EXPECT_EQ(sink->close(), c.closed) << c.arguments[0];
    }
}

TEST_F(ProcessFrameSinkTest, AProcessThatStopsReadingMakesWritesShortWithoutEndingOurs)
{
    const fs::path out = dir / "head.raw";
    // bs=1 count=10 makes dd read ten bytes, write them and exit, closing the pipe while most of
    // the 4 MiB is still unsent.
    auto sink = director::startProcessFrameSink({"dd", "of=" + out.string(), "bs=1", "count=10", "status=none"});
    ASSERT_NE(sink, nullptr);
    const std::vector<uint8_t> bytes = pattern(4 * 1024 * 1024);
    EXPECT_LT(sink->write(bytes.data(), bytes.size()), bytes.size());  // SIGPIPE would have ended the test
    // Once the reader is gone, a further write takes nothing.
    EXPECT_EQ(sink->write(bytes.data(), bytes.size()), 0u);
    EXPECT_TRUE(sink->close());  // the process itself ended well
    EXPECT_EQ(contents(out), std::string(bytes.begin(), bytes.begin() + 10));
}

TEST_F(ProcessFrameSinkTest, TheChildGetsTheDefaultSigpipeBack)
{
    const fs::path out = dir / "status.txt";
    // dd copies its own /proc/self/status, so the file shows the signal dispositions the started
    // process actually inherited.
    auto sink = director::startProcessFrameSink({"dd", "if=/proc/self/status", "of=" + out.string(), "status=none"});
    ASSERT_NE(sink, nullptr);
    ASSERT_TRUE(sink->close());
    const std::string status = contents(out);
    const size_t at = status.find("SigIgn:\t");
    ASSERT_NE(at, std::string::npos) << status;
    // "SigIgn:" plus a tab is 8 characters, followed by 16 hex digits of the ignored-signal mask.
    // SIGPIPE is signal 13, so its bit is 1 << 12.
    const unsigned long long ignored = std::stoull(status.substr(at + 8, 16), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (13 - 1)), 0u) << "SIGPIPE ignored in the child";
}

TEST_F(ProcessFrameSinkTest, AProgramThatCannotStartGivesNullAndAnError)
{
    // A program that does not exist and an empty argument list must both give no sink and an error
    // line beginning "Director: ".
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"quoravel-no-such-encoder"}, std::vector<std::string>{}}) {
        vendrel::test::LogCapture log;
        EXPECT_EQ(director::startProcessFrameSink(arguments), nullptr);
        EXPECT_TRUE(log.hasError("Director: ")) << log.all();
    }
}

// The recording's own argument list with the real ffmpeg: a quote or a leading "-" in the output path
// still names exactly that file.
TEST_F(ProcessFrameSinkTest, FfmpegWritesTheVideoUnderTheExactOutputName)
{
    director::OutputFormat format;
    format.width = 32;
    format.height = 16;
    format.fps = 10;
    // At four bytes per pixel, 32 x 16 x 4 = 2048 bytes a frame, and three frames are written.
    const size_t frameBytes = size_t{32} * 16 * 4;
    const std::vector<uint8_t> frames = pattern(frameBytes * 3);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);  // a leading "-" only makes sense relative to where ffmpeg runs
    // The quoted name is passed as an absolute path, while "-clip.mp4" stays relative so ffmpeg
    // sees a path that begins with a dash.
    for (const std::string name : {"it's a clip.mp4", "-clip.mp4"}) {
        const std::string outputPath = name[0] == '-' ? name : (dir / name).string();
        auto sink = director::startProcessFrameSink(director::ffmpegArguments(format, outputPath, ""));
        ASSERT_NE(sink, nullptr) << name;
        EXPECT_EQ(sink->write(frames.data(), frames.size()), frames.size()) << name;
        EXPECT_TRUE(sink->close()) << name;
        EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;

        const fs::path probed = dir / "probe.txt";
        // ffprobe writes the first video stream's width, height and decoded frame count as one csv
        // line to probe.txt. The file: prefix keeps "-clip.mp4" from being read as an option.
        auto probe = director::startProcessFrameSink(
            {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames,width,height", "-of", "csv=p=0", "-o", probed.string(), "file:" + name});
        ASSERT_NE(probe, nullptr);
        EXPECT_TRUE(probe->close()) << name;
        EXPECT_EQ(contents(probed), "32,16,3\n") << name;
        fs::remove(probed);
        fs::remove(dir / name);
    }
    fs::current_path(previous);
    // After the working directory is restored, every file made here has been removed, so the
    // directory must be empty.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
}

} // namespace

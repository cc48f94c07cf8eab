/*
 * Checks the ffmpeg invocation built from an output format: the argument vector from
 * ffmpegArguments, the shell display line from ffmpegCommand, the letterbox and watermark filter
 * text, and the escaping helpers in detail. Argument vectors are compared whole or at fixed
 * indexes, because the same sixteen input and -vf words always come first. The display line is
 * split with wordexp and must give back exactly the argument vector, so its shell quoting is
 * tested without running a shell. Filter text goes through the ffmpeg_model parser, and the test
 * reads back labels, filter names and option values.
 */
#include "game/director/FfmpegCommand.h"
#include "game/director/FilterText.h"
#include "game/director/SequenceReader.h"
#include "tests/game/director/FilterGraphModel.h"

#include <gtest/gtest.h>

#include <wordexp.h>

#include <string>
#include <vector>

namespace director = vendrel::quoravel::director;
namespace detail = director::detail;
namespace model = vendrel::test::ffmpeg_model;
using director::OutputFormat;
using director::Sequence;

namespace {

// How a POSIX shell would split the display line, refusing command substitution and unset variables.
std::vector<std::string> shellWords(const std::string& line, int* status)
{
    wordexp_t words{};
    *status = wordexp(line.c_str(), &words, WRDE_NOCMD | WRDE_UNDEF);
    std::vector<std::string> out;
    // On any failure the result stays empty, so comparing it with the argument vector also fails,
    // not just the status check.
    if (*status == 0) {
        for (size_t i = 0; i < words.we_wordc; ++i) {
            out.emplace_back(words.we_wordv[i]);
        }
        wordfree(&words);
    }
    return out;
}

// Texts holding shell metacharacters (quotes, backslash, $( ), backticks, semicolon), filter-graph
// separators (brackets, comma, colon), a percent expansion, edge white space and a lone backslash
// or quote; every escaping test loops over all of them.
const char* const kHostileTexts[] = {
    "it's",
    "C:\\Videos\\out",
    "a;b",
    "[in],[out];x",
    "$(rm -rf ~)",
    "`id`",
    "\"quoted\"",
    " lead and trail ",
    "100%{pts}",
    "back\\slash'quote:colon",
    "\\",
    "'",
};

} // namespace

TEST(FfmpegCommand, DefaultCommandLine)
{
    // The display line wraps the -vf value in double quotes and the file:-prefixed output path in
    // single quotes.
    EXPECT_EQ(director::ffmpegCommand(OutputFormat{}, "out.mp4", ""),
              "ffmpeg -y -loglevel error -f rawvideo -pixel_format bgra -video_size 1920x1080 -framerate 60 -i - "
              "-vf \"scale=1920:1080:flags=lanczos:out_color_matrix=bt709\" -c:v libx264 -preset slow -crf 14 "
              "-pix_fmt yuv420p -movflags +faststart -colorspace bt709 -color_primaries bt709 -color_trc bt709 "
              "'file:out.mp4'");
}

TEST(FfmpegCommand, ArgumentsPerOutputFormat)
{
    // The sixteen leading words shared by every format: later tests read the video size at 9, the
    // frame rate at 11 and the -vf value at 15.
    const std::vector<std::string> head = {"ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pixel_format",
                                           "bgra", "-video_size", "1920x1080", "-framerate", "60", "-i", "-",
                                           "-vf", "scale=1920:1080:flags=lanczos:out_color_matrix=bt709"};
    const std::vector<std::string> prores = {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"};
    const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "slow", "-crf", "14",
                                           "-pix_fmt", "yuv420p", "-movflags", "+faststart"};
    const std::vector<std::string> tail = {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                                           "bt709"};
    struct Case {
        const char* path;
        bool proRes;
    };
    // Only a path ending in lower-case .mov selects ProRes, and .mov alone counts; out.MOV and a
    // bare mov fall back to H.264, and an empty path still gets the file: prefix.
    const Case cases[] = {
        {"out.mov", true}, {"renders/a b.mov", true}, {".mov", true},  {"out.MOV", false},
        {"out.mp4", false}, {"out.mkv", false},        {"mov", false}, {"", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected = head;
        const auto& codec = c.proRes ? prores : h264;
        expected.insert(expected.end(), codec.begin(), codec.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        expected.push_back(std::string("file:") + c.path);
        EXPECT_EQ(director::ffmpegArguments(OutputFormat{}, c.path, ""), expected) << c.path;
    }
}

TEST(FfmpegCommand, SupersampledFramesAreScaledToTheOutputSize)
{
    OutputFormat format;
    format.supersample = 2;
    format.fps = 24;
    // The extra text is appended straight after the scale filter, leading comma included.
    const std::vector<std::string> args = director::ffmpegArguments(format, "out.mp4", ",extra");
    EXPECT_EQ(args[9], "3840x2160");
    EXPECT_EQ(args[11], "24");
    EXPECT_EQ(args[15], "scale=1920:1080:flags=lanczos:out_color_matrix=bt709,extra");

    // 2000000000 × 4 is 8000000000, past 32 bits, so the size must come from a wider product; the
    // height is 1080 × 4 = 4320.
    format.width = 2000000000;
    format.supersample = 4;
    EXPECT_EQ(director::ffmpegArguments(format, "out.mp4", "")[9], "8000000000x4320");
}

TEST(FfmpegCommand, LetterboxBars)
{
    struct Case {
        float letterbox;
        int bar;
    };
    // The bars match half of 1080 minus 1920/letterbox, truncated: 2.39 gives (1080 − 803.3)/2 =
    // 138, 2.0 gives 60 and 1.5 gives −100; zero, negative and denormal ratios give 0.
    const Case cases[] = {{2.39f, 138}, {2.0f, 60}, {0.0f, 0}, {-2.39f, 0}, {1.5f, -100}, {1e-45f, 0}};
    for (const Case& c : cases) {
        OutputFormat format;
        format.letterbox = c.letterbox;
        EXPECT_EQ(director::letterboxBarHeight(format), c.bar) << c.letterbox;
        const std::string chain = director::ffmpegFilterChain(format);
        // A bar of zero or less adds no drawbox, so −100 leaves the plain scale filter.
        if (c.bar > 0) {
            const std::string b = std::to_string(c.bar);
            EXPECT_EQ(chain, "scale=1920:1080:flags=lanczos:out_color_matrix=bt709,drawbox=x=0:y=0:w=iw:h=" + b +
                                 ":color=black:t=fill,drawbox=x=0:y=ih-" + b + ":w=iw:h=" + b +
                                 ":color=black:t=fill")
                << c.letterbox;
        } else {
            EXPECT_EQ(chain, "scale=1920:1080:flags=lanczos:out_color_matrix=bt709") << c.letterbox;
        }
    }
}

TEST(FfmpegWatermark, FiltersAndHiddenRanges)
{
    Sequence s;
    s.output.letterbox = 2.39f;
    s.watermark.image = "logo.png";
    s.shots.resize(2);
    s.shots[0].duration = 2.0f;
    s.shots[1].duration = 3.0f;
    s.shots[1].hidesWatermark = true;
    // With the 138 bar the overlay sits 138 + 30 = 168 down, below the top bar; with bar 0 it sits
    // at 30.
    const int bar = director::letterboxBarHeight(s.output);
    // Shot 1 starts at 2 s and lasts 3 s, so the logo is off from 2 to 5 s; the leading [picture]
    // label ends the chain it is appended to.
    EXPECT_EQ(director::watermarkFilters(s, bar),
              "[picture];movie='logo.png',scale=-1:86:flags=lanczos,format=rgba,colorchannelmixer=aa=0.600000"
              "[watermark];[picture][watermark]overlay=x=W-w-30:y=168:enable='not(between(t,2.000000,5.000000))'");

    s.shots[1].hidesWatermark = false;
    EXPECT_EQ(director::watermarkFilters(s, 0),
              "[picture];movie='logo.png',scale=-1:86:flags=lanczos,format=rgba,colorchannelmixer=aa=0.600000"
              "[watermark];[picture][watermark]overlay=x=W-w-30:y=30");

    s.shots[0].hidesWatermark = true;
    s.shots[1].hidesWatermark = true;
    const std::string both = director::watermarkFilters(s, 0);
    // Several hiding shots are summed inside one not(), so the logo is off during any of their
    // ranges.
    EXPECT_NE(both.find(":enable='not(between(t,0.000000,2.000000)+between(t,2.000000,5.000000))'"),
              std::string::npos)
        << both;

    // Without an image no text is produced, whatever the opacity or bar.
    s.watermark.image.clear();
    s.watermark.opacity = 1.0f;
    EXPECT_EQ(director::watermarkFilters(s, 138), "");
}

TEST(FfmpegWatermark, HiddenShotAfterADissolveStartsWithTheDissolve)
{
    Sequence s;
    s.watermark.image = "logo.png";
    s.shots.resize(2);
    s.shots[0].duration = 2.0f;
    s.shots[1].duration = 3.0f;
    s.shots[1].hidesWatermark = true;
    s.shots[1].transition = {director::TransitionType::Dissolve, 0.1f, true};
    // The 0.1 s dissolve pulls shot 1's start back from 2.0 to 1.9 s, so the hidden range is 1.9
    // to 4.9.
    const float start = director::shotStartSeconds(s, 1);
    const std::string text = director::watermarkFilters(s, 0);
    EXPECT_NE(text.find("between(t," + detail::formatReal(start) + "," + detail::formatReal(start + 3.0f) + ")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("between(t,1.900000,4.900000)"), std::string::npos) << text;
}

TEST(FfmpegWatermark, ParsesAsTwoChainsWithTheOverlayOnTop)
{
    Sequence s;
    s.watermark.image = "assets/textures/ui/logo.png";
    s.shots.resize(1);
    // Joined, the texts parse into six filters: scale, movie, scale, format, colorchannelmixer,
    // overlay.
    const std::string graph = director::ffmpegFilterChain(s.output) + director::watermarkFilters(s, 0);
    const std::vector<model::Filter> filters = model::parseGraph(graph);
    ASSERT_EQ(filters.size(), 6u);
    EXPECT_EQ(filters[0].name, "scale");
    EXPECT_EQ(filters[0].outputLabels, std::vector<std::string>{"picture"});
    EXPECT_EQ(filters[1].name, "movie");
    // The movie path is positional, and the model strips its quotes.
    EXPECT_EQ(filters[1].options[0].second, "assets/textures/ui/logo.png");
    EXPECT_EQ(filters[4].outputLabels, std::vector<std::string>{"watermark"});
    EXPECT_EQ(filters[5].name, "overlay");
    EXPECT_EQ(filters[5].inputLabels, (std::vector<std::string>{"picture", "watermark"}));
}

TEST(FfmpegCommand, HostileOutputPathStaysOneArgument)
{
    for (const char* text : kHostileTexts) {
        const std::string path = std::string("renders/") + text + ".mp4";
        const std::vector<std::string> args = director::ffmpegArguments(OutputFormat{}, path, "");
        EXPECT_EQ(args.back(), "file:" + path);

        // The display line reads back, word for word, as the arguments: nothing in it runs or expands.
        int status = -1;
        // The whole hostile path must come back as one word, with nothing expanded.
        EXPECT_EQ(shellWords(director::ffmpegCommand(OutputFormat{}, path, ""), &status), args) << path;
        EXPECT_EQ(status, 0) << path;
    }
}

TEST(FfmpegCommand, HostileFilterTextStaysOneArgumentInTheDisplayLine)
{
    for (const char* text : kHostileTexts) {
        // The escaped filter value gets quoted again for the shell in the display line.
        const std::string extra = std::string(",drawtext=textfile=") + detail::quotedFilterValue(text);
        const std::vector<std::string> args = director::ffmpegArguments(OutputFormat{}, "out.mp4", extra);
        int status = -1;
        EXPECT_EQ(shellWords(director::ffmpegCommand(OutputFormat{}, "out.mp4", extra), &status), args) << text;
        EXPECT_EQ(status, 0) << text;
    }
}

TEST(FfmpegCommand, OutputPathIsAlwaysAFileNeverAnOptionOrAProtocol)
{
    // A leading dash, a protocol-like colon such as pipe: and a plain path all get file:, so
    // ffmpeg reads none as an option or protocol.
    for (const std::string path : {"-filter_complex.mp4", "take:2.mp4", "pipe:1.ts", "/renders/a:b.mp4", "out.mp4"}) {
        EXPECT_EQ(director::ffmpegArguments(OutputFormat{}, path, "").back(), "file:" + path);
    }
    // Index 17 is the codec after -c:v; a leading dash does not stop .mov selecting prores_ks.
    EXPECT_EQ(director::ffmpegArguments(OutputFormat{}, "-out.mov", "")[17], "prores_ks");
}

TEST(FilterText, EscapedValuesReachTheFilterUnchangedAndSplitNothing)
{
    for (const char* text : kHostileTexts) {
        // Each text goes in twice quoted and once bare between two plain filters; the model must
        // still see three filters and four options, each value equal to the text.
        const std::string graph = "scale=2:2,drawtext=fontfile=" + detail::quotedFilterValue(text) +
                                  ":textfile=" + detail::quotedFilterValue(text) +
                                  ":fontcolor=" + detail::bareFilterValue(text) + ":fontsize=5,null";
        const std::vector<model::Filter> filters = model::parseGraph(graph);
        ASSERT_EQ(filters.size(), 3u) << graph;
        const model::Filter& drawtext = filters[1];
        EXPECT_EQ(drawtext.name, "drawtext");
        ASSERT_EQ(drawtext.options.size(), 4u) << graph;
        EXPECT_EQ(model::option(drawtext, "fontfile"), text) << graph;
        EXPECT_EQ(model::option(drawtext, "textfile"), text) << graph;
        EXPECT_EQ(model::option(drawtext, "fontcolor"), text) << graph;
        EXPECT_EQ(model::option(drawtext, "fontsize"), "5") << graph;
        EXPECT_EQ(filters[2].name, "null");
    }
}

TEST(FilterText, SafeValuesAreWrittenAsTheyAre)
{
    // A value without special characters is only wrapped in single quotes; bare values keep @ and
    // #.
    EXPECT_EQ(detail::quotedFilterValue("assets/fonts/NotoSans-Regular.ttf"), "'assets/fonts/NotoSans-Regular.ttf'");
    EXPECT_EQ(detail::bareFilterValue("0xFFFFFF@0.5"), "0xFFFFFF@0.5");
    EXPECT_EQ(detail::bareFilterValue("#ff8800"), "#ff8800");
    EXPECT_EQ(detail::formatReal(0.6f), "0.600000");
    EXPECT_EQ(detail::formatReal(-2.0f), "-2.000000");
    // 3.4e38f prints as 39 integer digits, a point and six decimals: 46 characters.
    EXPECT_EQ(detail::formatReal(3.4e38f).size(), 46u);
}

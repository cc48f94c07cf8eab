/*
 * Tests that titleFilters turns each title of a Sequence into a chain of drawtext filters, writes
 * each title's text to its own file beside the output and appends that file's path to a list the
 * caller owns. The fixture gives every test a fresh temporary directory named after the test, so
 * written files can be counted and read back. Filter strings are either compared whole or parsed
 * with the test graph model after a leading "null" filter. That makes index 0 the null filter and
 * puts the drawtext filters from index 1. The spacing table checks detail::spacedTitleText on its
 * own.
 */
#include "game/director/TitleFilters.h"
#include "game/director/FilterText.h"
#include "game/director/SequenceReader.h"
#include "tests/game/director/FilterGraphModel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace director = vendrel::quoravel::director;
namespace detail = director::detail;
namespace model = vendrel::test::ffmpeg_model;
namespace fs = std::filesystem;
using director::Sequence;
using director::TitleSpec;

namespace {

// A private directory for the title files of one test, removed afterwards.
class TitleFiltersTest : public ::testing::Test {
protected:
    // Any directory of the same name left by an earlier run is removed before creating it, so
    // stale files cannot break the emptiness check in NoTitlesNoFiltersNoFiles.
    void SetUp() override
    {
        dir = fs::path(::testing::TempDir()) /
              ("director_titles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Gives an absolute path inside the test's directory; titleFilters names each title file by
    // appending ".titleN.txt" to this string.
    std::string output(const std::string& name = "out.mp4") const { return (dir / name).string(); }

    // Reads the whole file byte for byte; if the file cannot be opened the stream fails and the
    // result is an empty string.
    static std::string contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    fs::path dir;
};

// Builds a Sequence of one shot holding only the given title, so that title is number 0 unless the
// file list already has entries.
Sequence oneTitle(const TitleSpec& title, float shotDuration = 4.0f)
{
    Sequence s;
    s.shots.resize(1);
    s.shots[0].duration = shotDuration;
    s.shots[0].titles.push_back(title);
    return s;
}


TEST_F(TitleFiltersTest, ShadowedTitleFilterAndFile)
{
    TitleSpec title;
    title.text = "TITLE";
    title.at = 0.5f;
    std::vector<std::string> files;
    // Relative output path as in a real run: work inside the private directory.
    const fs::path previous = fs::current_path();
    // The working directory is switched so the relative "out.mp4" title file lands inside dir, and
    // it is restored straight after the call, before any expectation can fail.
    fs::current_path(dir);
    const std::string filters = director::titleFilters(oneTitle(title), "out.mp4", files);
    fs::current_path(previous);

    // The string starts with a comma because it is appended to an existing filter chain. With at
    // 0.5 and the default timing the title shows from 0.5 to 2.5 s. Alpha is the smaller of a
    // rising and a falling 0.4 s ramp, clipped to [0,1]. The rise term is multiplied by 0, so the
    // text does not move. fontsize 65 is 64.8 px rounded.
    EXPECT_EQ(filters,
              ",drawtext=fontfile='assets/fonts/NotoSans-Regular.ttf':textfile='out.mp4.title0.txt':fontsize=65"
              ":expansion=none:x=w*0.500000-text_w/2:y='h*0.500000-text_h/2+0.000000*pow(1-clip((t-0.500000)"
              "/0.400000,0,1),2)':alpha='clip(min((t-0.500000)/0.400000,(2.500000-t)/0.400000),0,1)'"
              ":enable='between(t,0.500000,2.500000)':fontcolor=white:shadowcolor=black@0.6:shadowx=0"
              ":shadowy=3:borderw=3:bordercolor=black@0.45");
    // The listed path keeps the relative form of the output argument.
    EXPECT_EQ(files, std::vector<std::string>{"out.mp4.title0.txt"});
    EXPECT_EQ(contents((dir / "out.mp4.title0.txt").string()), "TITLE");
}

TEST_F(TitleFiltersTest, NoTitlesNoFiltersNoFiles)
{
    Sequence s;
    s.shots.resize(2);
    std::vector<std::string> files;
    EXPECT_EQ(director::titleFilters(s, output(), files), "");
    EXPECT_TRUE(files.empty());
    // With no titles nothing is written, so the directory stays empty.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(TitleFiltersTest, GlowDrawsFiveRingsUnderTheText)
{
    TitleSpec title;
    title.text = "Glow";
    title.glow = "0xFFCC66";
    title.color = "#ffffff";
    std::vector<std::string> files;
    const std::vector<model::Filter> filters =
        model::parseGraph("null" + director::titleFilters(oneTitle(title), output(), files));
    // Seven filters: the leading null, five glow rings, then the text itself, drawn last so it
    // sits on top.
    ASSERT_EQ(filters.size(), 7u);
    const char* widths[] = {"29", "20", "12", "6", "3"}; // of sizeF 64.8
    const char* alphas[] = {"0.035000", "0.050000", "0.070000", "0.100000", "0.140000"};
    for (int i = 0; i < 5; ++i) {
        const model::Filter& ring = filters[1 + i];
        EXPECT_EQ(ring.name, "drawtext");
        // Each ring's fill colour has alpha 0, so only its border draws, forming a halo in the
        // glow colour.
        EXPECT_EQ(model::option(ring, "fontcolor"), "0xFFCC66@0");
        // Ring widths shrink from the outermost ring to the innermost while their alphas grow, so
        // the glow is densest near the letters.
        EXPECT_EQ(model::option(ring, "borderw"), widths[i]);
        EXPECT_EQ(model::option(ring, "bordercolor"), std::string("0xFFCC66@") + alphas[i]);
        // Every ring reads the same text file as the main text, so one file serves the whole
        // title.
        EXPECT_EQ(model::option(ring, "textfile"), files[0]);
    }
    const model::Filter& text = filters[6];
    EXPECT_EQ(model::option(text, "fontcolor"), "#ffffff");
    // With a glow the main text carries five options fewer than the fourteen of the shadowed title
    // above.
    EXPECT_EQ(text.options.size(), 9u);
    // With at left at 0, the default timing shows the title from 0 to 2 s.
    EXPECT_EQ(model::option(text, "enable"), "between(t,0.000000,2.000000)");
}

TEST_F(TitleFiltersTest, SmallTitlesKeepOnePixelRingsAndShadow)
{
    TitleSpec title;
    title.text = "tiny";
    title.size = 0.01f; // 10.8 px
    std::vector<std::string> files;
    const std::string shadowed = director::titleFilters(oneTitle(title), output(), files);
    // 10.8 px rounds to a font size of 11.
    EXPECT_NE(shadowed.find(":fontsize=11:"), std::string::npos);
    // At this size the shadow offset and border width are held at 1 px rather than shrinking
    // further.
    EXPECT_NE(shadowed.find(":shadowy=1:borderw=1:"), std::string::npos);

    // The same files vector is reused, so this second call writes title file 1.
    title.glow = "red";
    const std::vector<model::Filter> glowing =
        model::parseGraph("null" + director::titleFilters(oneTitle(title), output(), files));
    ASSERT_EQ(glowing.size(), 7u);
    // The two innermost rings, at indices 4 and 5, are kept at one pixel at this size.
    EXPECT_EQ(model::option(glowing[4], "borderw"), "1");
    EXPECT_EQ(model::option(glowing[5], "borderw"), "1");
}

TEST_F(TitleFiltersTest, TimingFollowsTheOutputTimeline)
{
    Sequence s;
    s.shots.resize(2);
    s.shots[0].duration = 2.0f;
    // Shot 1 opens with a 0.1 s dissolve, so it overlaps shot 0 and starts before shot 0's full 2
    // s have passed.
    s.shots[1].transition = {director::TransitionType::Dissolve, 0.1f, true};
    TitleSpec first;
    first.text = "one";
    // A fade of 0 and a fade of -1 both show up below as 0.001 s, so the alpha and rise ramps keep
    // a divisor above zero.
    first.fadeIn = 0.0f;
    first.fadeOut = -1.0f;
    first.rise = 0.5f;
    s.shots[0].titles.push_back(first);
    TitleSpec second;
    second.text = "two";
    second.at = 0.25f;
    second.duration = 1.0f;
    second.x = 0.25f;
    second.y = 0.75f;
    second.font = "fonts/Own.ttf";
    s.shots[1].titles.push_back(second);

    std::vector<std::string> files;
    const std::vector<model::Filter> filters = model::parseGraph("null" + director::titleFilters(s, output(), files));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(model::option(filters[1], "alpha"), "clip(min((t-0.000000)/0.001000,(2.000000-t)/0.001000),0,1)");
    // A rise of 0.5 gives a start offset of 32.4 px (0.5 × 64.8). The squared ramp eases it to 0
    // as the fade-in ends.
    EXPECT_EQ(model::option(filters[1], "y"),
              "h*0.500000-text_h/2+32.399998*pow(1-clip((t-0.000000)/0.001000,0,1),2)");
    // An empty font falls back to the bundled default font path.
    EXPECT_EQ(model::option(filters[1], "fontfile"), "assets/fonts/NotoSans-Regular.ttf");

    const float start = 0.25f + director::shotStartSeconds(s, 1); // 0.25 + 1.9
    EXPECT_EQ(model::option(filters[2], "enable"),
              "between(t," + detail::formatReal(start) + "," + detail::formatReal(start + 1.0f) + ")");
    // Also pins the absolute value 2.15 (0.25 + 1.9). A change to shotStartSeconds that moved both
    // sides of the first check alike would still fail here.
    EXPECT_NE(model::option(filters[2], "enable").find("2.150000"), std::string::npos);
    EXPECT_EQ(model::option(filters[2], "x"), "w*0.250000-text_w/2");
    // A font given in the spec is used as written, without the assets prefix.
    EXPECT_EQ(model::option(filters[2], "fontfile"), "fonts/Own.ttf");
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(TitleFiltersTest, FilesAreNumberedAfterTheEntriesAlreadyListed)
{
    TitleSpec title;
    title.text = "third";
    // With two entries already listed, the new file is numbered 2, even though the title is the
    // first of its sequence.
    std::vector<std::string> files = {"a", "b"};
    director::titleFilters(oneTitle(title), output(), files);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[2], output() + ".title2.txt");
    EXPECT_EQ(contents(files[2]), "third");
}

TEST_F(TitleFiltersTest, HostileTextAndOutputPathStayData)
{
    // The text mixes quotes, colons, brackets, commas, semicolons, percent signs, backslashes and
    // shell syntax, any of which would split or alter a filter graph if placed into it.
    const std::string hostileText = "it's: $(rm -rf ~); [x], 100%{pts} \\ `id` \"q\"";
    TitleSpec title;
    title.text = hostileText;
    title.glow = "gold";
    const std::string hostileOutput = output("o'ut; $(id) [a],b:c \\ 100%.mp4");
    std::vector<std::string> files;
    const std::vector<model::Filter> filters =
        model::parseGraph("null" + director::titleFilters(oneTitle(title), hostileOutput, files));

    // Parsing still yields exactly seven filters, so neither the text nor the odd output path
    // leaked into the graph structure.
    ASSERT_EQ(filters.size(), 7u);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], hostileOutput + ".title0.txt");
    // The file holds the text byte for byte, unescaped.
    EXPECT_EQ(contents(files[0]), hostileText);
    for (size_t i = 1; i < filters.size(); ++i) {
        EXPECT_EQ(filters[i].name, "drawtext");
        EXPECT_EQ(model::option(filters[i], "textfile"), files[0]);
        // expansion=none stops drawtext from expanding %{...} sequences in the file's text.
        EXPECT_EQ(model::option(filters[i], "expansion"), "none");
    }
}

TEST_F(TitleFiltersTest, UnwritableFileIsStillListedWithoutALine)
{
    vendrel::test::LogCapture log;
    TitleSpec title;
    title.text = "lost";
    std::vector<std::string> files;
    // The "missing" parent directory is never created, so writing the title file fails.
    const std::string missingDir = (dir / "missing" / "out.mp4").string();
    const std::string filters = director::titleFilters(oneTitle(title), missingDir, files);
    EXPECT_EQ(files, std::vector<std::string>{missingDir + ".title0.txt"});
    EXPECT_NE(filters.find("textfile='" + files[0] + "'"), std::string::npos);
    EXPECT_FALSE(fs::exists(files[0]));
    // A failed write still lists the path and points the filter at it, and writes nothing to the
    // log.
    EXPECT_EQ(log.all(), "");
}

TEST(TitleSpacing, SpacedTextTable)
{
    struct Case {
        std::string text;
        int spacing;
        std::string expected;
    };
    // Spacing of zero or below leaves the text as it is. A positive spacing puts that many spaces
    // between characters, and an existing space grows to spacing + 1 + spacing ("XY Z" with 1
    // gives three spaces before Z). Leading spaces are dropped, characters are taken as UTF-8 code
    // points, and a combining mark stays on its letter.
    const Case cases[] = {
        {"XY Z", 0, "XY Z"},
        {"XY Z", -3, "XY Z"},
        {"XY Z", 1, "X Y   Z"},
        {" AB", 2, "A  B"},
        {"ĐÀ", 1, "Đ À"},
        // "a" + combining grave accent (U+0300, CC 80) + "b": no space between the letter and its mark.
        {"a\xCC\x80" "b", 1, "a\xCC\x80 b"},
        {"", 3, ""},
        {"A", 5, "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detail::spacedTitleText(c.text, c.spacing), c.expected) << c.text << " / " << c.spacing;
    }
    // A huge spacing is capped at kMaxTitleSpacing, so the output stays bounded.
    EXPECT_EQ(detail::spacedTitleText("AB", 2147483647),
              "A" + std::string(detail::kMaxTitleSpacing, ' ') + "B");
}

TEST_F(TitleFiltersTest, SpacedTextGoesIntoTheFile)
{
    TitleSpec title;
    title.text = "HA LONG";
    title.spacing = 1;
    std::vector<std::string> files;
    director::titleFilters(oneTitle(title), output(), files);
    // Spacing is applied before the text is written to the title file.
    EXPECT_EQ(contents(files[0]), "H A   L O N G");
}

} // namespace

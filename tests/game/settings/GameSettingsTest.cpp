/*
 * Checks the settings text format and the settings file in both directions. The pure tests run
 * parseGameSettingsText and formatGameSettingsText on strings. Parsing starts from the defaults
 * and lets each accepted line overwrite one field, while formatting writes nine key=value lines.
 * The file tests give each test its own mkdtemp directory through GameSettingsFileTest, plant or
 * write files there, and check what readGameSettingsFile and writeGameSettingsFile leave on disk
 * and in the log. The last test switches the process into a decimal-comma locale and restores it
 * before its checks run.
 */
#include "game/settings/GameSettings.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace vendrel::quoravel::settings {
namespace {

using i18n::Language;

// The exact text that the default GameSettings formats to: nine lines in field order, each ended
// by a single line feed, with floats printed without trailing zeros (0.5, 1).
const char* const kDefaultText = "music_enabled=1\n"
                                 "music_volume=0.5\n"
                                 "shadows_enabled=1\n"
                                 "bloom_enabled=1\n"
                                 "camera_rotate_sensitivity=1\n"
                                 "camera_zoom_sensitivity=1\n"
                                 "invert_camera_vertical=0\n"
                                 "language=en\n"
                                 "show_overhead_nameplates=1\n";

// Builds a default GameSettings and applies one change, so each expectation names only the fields
// that differ from the defaults.
GameSettings with(const std::function<void(GameSettings&)>& change)
{
    GameSettings s;
    change(s);
    return s;
}

TEST(GameSettingsTest, DefaultsAndEquality)
{
    const GameSettings s;
    EXPECT_TRUE(s.musicEnabled);
    EXPECT_EQ(s.musicVolume, 0.5f);
    EXPECT_TRUE(s.shadowsEnabled);
    EXPECT_TRUE(s.bloomEnabled);
    EXPECT_EQ(s.cameraRotateSensitivity, 1.0f);
    EXPECT_EQ(s.cameraZoomSensitivity, 1.0f);
    EXPECT_FALSE(s.invertCameraVertical);
    EXPECT_EQ(s.language, Language::English);
    EXPECT_TRUE(s.showOverheadNameplates);
    // The two inequalities below show that operator== also compares the last field and a float
    // field, not only the first members.
    EXPECT_EQ(s, GameSettings{});
    EXPECT_NE(s, with([](GameSettings& g) { g.showOverheadNameplates = false; }));
    EXPECT_NE(s, with([](GameSettings& g) { g.cameraZoomSensitivity = 1.5f; }));
}

TEST(GameSettingsTest, ParsesEachCase)
{
    struct Case {
        const char* name;
        std::string text;
        GameSettings expected;
    };
    const GameSettings defaults;
    // Each case gives the whole expected record, so a line that changed the wrong field also
    // fails. The cases pin these rules. Floats are clamped into range (volume 0 to 1, zoom at
    // least 0.25, rotate at most 2) and are read up to the first unparsable character, after
    // optional leading spaces. Non-finite, overflowing, empty or letter-only floats are dropped.
    // Booleans accept only the exact text 0 or 1. Keys match exactly, with no spaces. One carriage
    // return before the line feed is stripped, but not two. A later accepted line overwrites an
    // earlier one.
    const Case cases[] = {
        {"empty text", "", defaults},
        {"no equals sign", "music_enabled 0\nhello\n\n", defaults},
        {"volume above range", "music_volume=1.7", with([](GameSettings& g) { g.musicVolume = 1.0f; })},
        {"volume below range", "music_volume=-3", with([](GameSettings& g) { g.musicVolume = 0.0f; })},
        {"volume with trailing letters", "music_volume=0.25abc", with([](GameSettings& g) { g.musicVolume = 0.25f; })},
        {"volume of letters", "music_volume=loud", defaults},
        {"empty volume", "music_volume=", defaults},
        {"volume after a leading space", "music_volume= 0.8", with([](GameSettings& g) { g.musicVolume = 0.8f; })},
        {"volume nan", "music_volume=nan", defaults},
        {"zoom below range", "camera_zoom_sensitivity=0.1", with([](GameSettings& g) { g.cameraZoomSensitivity = 0.25f; })},
        {"rotate above range", "camera_rotate_sensitivity=5", with([](GameSettings& g) { g.cameraRotateSensitivity = 2.0f; })},
        {"rotate inf", "camera_rotate_sensitivity=inf", defaults},
        {"rotate overflow", "camera_rotate_sensitivity=1e50", defaults},
        {"zoom in range", "camera_zoom_sensitivity=1.75", with([](GameSettings& g) { g.cameraZoomSensitivity = 1.75f; })},
        {"bool word", "music_enabled=true", defaults},
        {"bool off", "music_enabled=0", with([](GameSettings& g) { g.musicEnabled = false; })},
        {"space before equals", "music_enabled =0", defaults},
        {"space after equals", "music_enabled= 0", defaults},
        {"capital key", "Music_enabled=0", defaults},
        {"value after the first equals", "music_enabled=1=0", defaults},
        {"unknown key", "volume=0\nfoo==music_enabled=0", defaults},
        {"language in capitals", "language=EN\nlanguage=VI", defaults},
        {"language vi", "language=vi", with([](GameSettings& g) { g.language = Language::Vietnamese; })},
        {"crlf line ends", "bloom_enabled=0\r\nshadows_enabled=0\r\n",
         with([](GameSettings& g) { g.bloomEnabled = false; g.shadowsEnabled = false; })},
        {"one carriage return only", "bloom_enabled=0\r\r\n", defaults},
        {"last line without line feed", "invert_camera_vertical=1",
         with([](GameSettings& g) { g.invertCameraVertical = true; })},
        {"later line wins", "music_volume=0.2\nmusic_volume=0.9\nlanguage=vi\nlanguage=en",
         with([](GameSettings& g) { g.musicVolume = 0.9f; })},
        {"rejected later value keeps the earlier one", "music_volume=0.2\nmusic_volume=x",
         with([](GameSettings& g) { g.musicVolume = 0.2f; })},
        {"every field",
         "music_enabled=0\nmusic_volume=0.3\nshadows_enabled=0\nbloom_enabled=0\ncamera_rotate_sensitivity=0.5\n"
         "camera_zoom_sensitivity=2\ninvert_camera_vertical=1\nlanguage=vi\nshow_overhead_nameplates=0\n",
         GameSettings{false, 0.3f, false, false, 0.5f, 2.0f, true, Language::Vietnamese, false}},
    };
    // All cases share one loop, so a failing case prints its name.
    for (const Case& c : cases) {
        EXPECT_EQ(parseGameSettingsText(c.text), c.expected) << c.name;
    }
}

TEST(GameSettingsTest, FormatsTheDefaultsExactly)
{
    EXPECT_EQ(formatGameSettingsText(GameSettings{}), kDefaultText);
}

TEST(GameSettingsTest, FormatsFloatsAndTheLanguage)
{
    struct Case {
        GameSettings settings;
        const char* expectedLine;
    };
    // Floats print with six significant digits in their shortest form: 0.123456789 becomes
    // 0.123457 and 0.00001 becomes 1e-05. A language value outside the known ones is written as
    // en.
    const Case cases[] = {
        {with([](GameSettings& g) { g.musicVolume = 0.3f; }), "music_volume=0.3\n"},
        {with([](GameSettings& g) { g.cameraZoomSensitivity = 1.75f; }), "camera_zoom_sensitivity=1.75\n"},
        {with([](GameSettings& g) { g.cameraRotateSensitivity = 0.25f; }), "camera_rotate_sensitivity=0.25\n"},
        {with([](GameSettings& g) { g.musicVolume = 0.123456789f; }), "music_volume=0.123457\n"},
        {with([](GameSettings& g) { g.musicVolume = 0.00001f; }), "music_volume=1e-05\n"},
        {with([](GameSettings& g) { g.language = Language::Vietnamese; }), "language=vi\n"},
        {with([](GameSettings& g) { g.language = static_cast<Language>(7); }), "language=en\n"},
        {with([](GameSettings& g) { g.invertCameraVertical = true; }), "invert_camera_vertical=1\n"},
    };
    for (const Case& c : cases) {
        const std::string text = formatGameSettingsText(c.settings);
        EXPECT_NE(text.find(c.expectedLine), std::string::npos) << text;
        // Whatever the values, the text has exactly nine lines, one per field.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
    }
}

TEST(GameSettingsTest, FormatThenParseRoundTrips)
{
    // Each float here has at most six significant digits, so its formatted text parses back to the
    // identical float and the records compare equal. A value that needs more digits is cut to six,
    // as the 0.123457 case above shows.
    const GameSettings records[] = {
        GameSettings{},
        GameSettings{false, 0.3f, false, true, 1.75f, 0.25f, true, Language::Vietnamese, false},
        GameSettings{true, 0.0f, true, false, 2.0f, 0.333333f, false, Language::English, true},
        GameSettings{false, 1.0f, false, false, 0.25f, 1.23457f, true, Language::Vietnamese, true},
        GameSettings{true, 0.654321f, true, true, 0.999999f, 1.5f, false, Language::English, false},
    };
    for (const GameSettings& record : records) {
        EXPECT_EQ(parseGameSettingsText(formatGameSettingsText(record)), record) << formatGameSettingsText(record);
    }
    // Any language value other than Vietnamese comes back as English.
    EXPECT_EQ(parseGameSettingsText(formatGameSettingsText(with([](GameSettings& g) {
                  g.language = static_cast<Language>(3);
              }))).language,
              Language::English);
}

class GameSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh directory under /tmp. mkdtemp replaces the six X characters in
        // place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/quoravel_settings_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The settings file inside that directory, which does not exist until a test writes it.
        path = (dir / kGameSettingsFileName).string();
    }
    // Removes the directory and everything the test wrote into it.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string readBack() const
    {
        // Reads the file as raw bytes, so line ends and any leftover tail are compared exactly.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir;
    std::string path;
};

// A first start has no settings file: that is not worth a line.
TEST_F(GameSettingsFileTest, MissingFileGivesTheDefaultsSilentlyAndCreatesNothing)
{
    // Capturing the log shows that a missing file writes nothing to it.
    test::LogCapture log;
    EXPECT_EQ(readGameSettingsFile(path), GameSettings{});
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(log.all(), "");
}

TEST_F(GameSettingsFileTest, WriteReplacesTheWholeFileAndReadsBack)
{
    {
        std::ofstream old(path, std::ios::binary);
        // A long old file: a write that only overwrote the start of the file, instead of replacing
        // it, would leave a tail of x characters and readBack would differ.
        old << std::string(4096, 'x') << "\nmusic_enabled=0\n";
    }
    const GameSettings record{false, 0.3f, true, false, 1.25f, 0.5f, true, Language::Vietnamese, false};
    ASSERT_TRUE(writeGameSettingsFile(record, path));
    EXPECT_EQ(readBack(), formatGameSettingsText(record));
    EXPECT_EQ(readGameSettingsFile(path), record);
}

TEST_F(GameSettingsFileTest, ReadsWindowsLineEnds)
{
    {
        std::ofstream file(path, std::ios::binary);
        // Written in binary mode so the carriage returns reach the file unchanged.
        file << "music_enabled=0\r\nlanguage=vi\r\nmusic_volume=0.75\r\n";
    }
    EXPECT_EQ(readGameSettingsFile(path), with([](GameSettings& g) {
                  g.musicEnabled = false;
                  g.language = Language::Vietnamese;
                  g.musicVolume = 0.75f;
              }));
}

TEST_F(GameSettingsFileTest, UnwritableFileReportsFailure)
{
    test::LogCapture log;
    // The parent directory does not exist, and the write must not create it.
    const std::string inMissingDir = (dir / "absent" / kGameSettingsFileName).string();
    EXPECT_FALSE(writeGameSettingsFile(GameSettings{}, inMissingDir));
    EXPECT_EQ(log.all(), "") << "a settings file that cannot be written is not reported";
    EXPECT_FALSE(std::filesystem::exists(inMissingDir));
}

// The old file survives a write that cannot finish: nothing truncates it before the new text is
// safely on disk, and a successful write leaves no temporary file behind.
TEST_F(GameSettingsFileTest, FailedWriteKeepsTheOldFileAndSuccessLeavesNoTemporary)
{
    const GameSettings old{false, 0.3f, true, false, 1.25f, 0.5f, true, Language::Vietnamese, false};
    ASSERT_TRUE(writeGameSettingsFile(old, path));
    // Counts the directory's entries, so a temporary file left beside the settings file shows up
    // as a second entry.
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
    };
    EXPECT_EQ(entries(), 1) << "no temporary file is left";

    test::LogCapture log;
    {
        test::FileSizeLimit fullDisk(16); // the new text cannot be written whole
        ASSERT_TRUE(fullDisk.active);
        EXPECT_FALSE(writeGameSettingsFile(GameSettings{}, path));
    }
    // The size limit ended with its scope. The failed write was silent, the old record still reads
    // back, and no temporary file remains.
    EXPECT_EQ(log.all(), "");
    EXPECT_EQ(readGameSettingsFile(path), old);
    EXPECT_EQ(entries(), 1);
}

TEST_F(GameSettingsFileTest, DefaultPathIsTheWorkingDirectory)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // Both calls below use their default path, which resolves in the current directory. The
    // previous directory is restored before any expectation runs.
    std::filesystem::current_path(dir);
    ASSERT_TRUE(writeGameSettingsFile(with([](GameSettings& g) { g.bloomEnabled = false; })));
    const GameSettings back = readGameSettingsFile();
    std::filesystem::current_path(previous);
    EXPECT_FALSE(back.bloomEnabled);
    EXPECT_TRUE(std::filesystem::exists(dir / "quoravel_settings.txt"));
}

// A numpunct facet whose decimal point is a comma, so that C++ stream formatting switches as well
// as the C library's.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// A process running in a decimal-comma locale still reads and writes "0.25". The locale is compiled
// into the test's own directory so the machine needs no generated locales.
TEST_F(GameSettingsFileTest, NumbersUseADotWhateverTheLocale)
{
    // localedef compiles the locale into the test directory. Its exit status decides whether the
    // test can run at all.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    }
    // LOCPATH makes setlocale look for the compiled locale in the test directory.
    ASSERT_EQ(setenv("LOCPATH", dir.c_str(), 1), 0);
    const std::locale previousGlobal;
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "de_DE.UTF-8 does not load";
    }
    // The global C++ locale gets the comma facet. This locale has no name, so installing it leaves
    // the C locale set to the de_DE chosen above.
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    char probe[16];
    // snprintf follows the C locale. The probe is checked later to prove that the switch took
    // effect.
    std::snprintf(probe, sizeof probe, "%.2f", 0.5);

    const GameSettings parsed = parseGameSettingsText("music_volume=0.75\ncamera_zoom_sensitivity=1,5\n");
    const std::string text = formatGameSettingsText(with([](GameSettings& g) { g.musicVolume = 0.25f; }));

    // All three changes are undone before any expectation runs, so a failed check cannot leave the
    // comma locale in place for later tests.
    std::locale::global(previousGlobal);
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    EXPECT_STREQ(probe, "0,50"); // the C locale really is switched
    EXPECT_EQ(parsed.musicVolume, 0.75f);
    EXPECT_EQ(parsed.cameraZoomSensitivity, 1.0f); // "1,5" reads as 1, as in the C locale
    EXPECT_NE(text.find("music_volume=0.25\n"), std::string::npos) << text;
}

} // namespace
} // namespace vendrel::quoravel::settings

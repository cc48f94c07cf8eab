/*
 * Tests the text reader for animation clip files, both directly through loadAnimFromTextFormat and
 * through AnimLoader::loadANIM, which picks a reader by file extension. Each test writes its input
 * into a per-test temporary directory and loads it into an AnimationLibrary. It then checks the
 * resulting clips, tracks, root-motion keys and events, and the lines LogCapture collected. The
 * cases pin how clip, k, t, r and e lines are parsed and how missing or unparsable fields fall
 * back to defaults. They also pin that every bad line logs its own error while the load still
 * succeeds, and that repeated loads append to one library.
 */
#include "engine/asset/AnimLoader.h"
#include "engine/asset/AnimLoaderText.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vendrel::asset;
using vendrel::test::LogCapture;

namespace {

class AnimText : public testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        // The name joins the process id and the running test's name, so concurrent test processes
        // and separate tests in one run do not share a directory.
        dir = std::filesystem::temp_directory_path() /
              ("anim_text_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    // remove_all deletes the directory and every file a test wrote into it, whether or not the
    // test passed.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path p = dir / name;
        // Binary mode keeps the bytes exactly as given, so "\r\n" endings reach the reader
        // untouched; the temporary stream closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

// VENDREL_TEST_DATA must be set, because getenv's result goes straight into a std::string with no
// check.
std::string animFixture(const std::string& name) { return std::string(std::getenv("VENDREL_TEST_DATA")) + "/anims/" + name; }

} // namespace

// The defaults are a duration of 1 and looping; only the exact lower-case word "once" turns
// looping off, so "ONCE" still loops, a bare "clip" gives an empty name, and words after the mode
// are ignored.
TEST_F(AnimText, ClipLineNameDurationAndMode)
{
    struct Case {
        std::string line;
        std::string name;
        float duration;
        bool loop;
    };
    const Case cases[] = {
        {"clip walk", "walk", 1.0f, true},
        {"clip jump 0.8 once", "jump", 0.8f, false},
        {"clip jump 0.8 ONCE", "jump", 0.8f, true},
        {"clip jump once", "jump", 0.0f, true}, // the mode read as the duration
        {"clip", "", 1.0f, true},
        {"clip run 2 loop extra words", "run", 2.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AnimationLibrary lib;
        // The same file name is rewritten for every case, and a fresh library per case keeps clips
        // from earlier cases out of the size check.
        ASSERT_TRUE(loadAnimFromTextFormat(write("c.anim", c.line + "\n"), lib));
        ASSERT_EQ(lib.clips.size(), 1u);
        EXPECT_EQ(lib.clips[0].name, c.name);
        EXPECT_FLOAT_EQ(lib.clips[0].duration, c.duration);
        EXPECT_EQ(lib.clips[0].loop, c.loop);
    }
}

// A key before the first clip is logged with its whole line and dropped, not kept for the clip
// that follows, which is why that clip ends up with no tracks.
TEST_F(AnimText, StatementsBeforeAnyClip)
{
    LogCapture log;
    AnimationLibrary lib;
    const std::string path = write("pre.anim", "version 2\nskeleton rig\nk 1 0 0 0 0\nclip a\n");
    ASSERT_TRUE(loadAnimFromTextFormat(path, lib));
    EXPECT_TRUE(log.hasError("ANIM file '" + path + "': key before any clip: k 1 0 0 0 0"));
    EXPECT_EQ(log.count("ANIM file"), 1); // version and skeleton are silent
    ASSERT_EQ(lib.clips.size(), 1u);
    EXPECT_TRUE(lib.clips[0].tracks.empty());
}

// Errors name only the first whitespace-separated word. "K" shows keywords are case sensitive, and
// the indented "#" shows a comment is only recognised in the first column. An all-space line
// yields an empty word. "version" after a clip stays silent, so the four errors come from K, #,
// the blank line and foo.
TEST_F(AnimText, UnknownStatementsNameTheirFirstWord)
{
    LogCapture log;
    AnimationLibrary lib;
    const std::string path = write("u.anim", "clip a\nversion 3\nK 1 0 0 0 0\n  # note\n   \nfoo bar\n");
    ASSERT_TRUE(loadAnimFromTextFormat(path, lib));
    const std::string prefix = "ANIM file '" + path + "': unknown statement: ";
    EXPECT_TRUE(log.hasError(prefix + "K"));
    EXPECT_TRUE(log.hasError(prefix + "#"));
    EXPECT_TRUE(log.hasError(prefix + "foo"));
    EXPECT_EQ(log.count(prefix), 4); // the blank line with an empty word
    EXPECT_TRUE(lib.clips[0].tracks.empty());
}

// Bad lines are reported one by one and in full. A 1000-character tail on a stray key and a
// 1001-character first word appear whole, and 42 errors = 1 key before any clip + 40 bogus lines +
// 1 long word.
TEST_F(AnimText, EveryBadLineLogsItsOwnWholeErrorLine)
{
    const std::string longLine = "k 1 0 0 0 0 " + std::string(1000, 'x');
    const std::string longWord = "z" + std::string(1000, 'x');
    std::string text = longLine + "\nclip a 1\n";
    for (int i = 0; i < 40; ++i) {
        text += "bogus " + std::to_string(i) + "\n";
    }
    text += longWord + " tail\nk 1 0 0 0 0\n";
    LogCapture log;
    AnimationLibrary lib;
    const std::string path = write("many.anim", text);
    ASSERT_TRUE(loadAnimFromTextFormat(path, lib));
    const std::string prefix = "ANIM file '" + path + "': ";
    // Anchoring on "] [ERROR] " and the trailing newline makes the match cover one whole log line,
    // so a message cut short or run together with another would not match.
    EXPECT_NE(log.err().find("] [ERROR] " + prefix + "key before any clip: " + longLine + "\n"), std::string::npos);
    // The expected text ends straight after "bogus", showing that the number following it on each
    // line is not part of the message.
    EXPECT_EQ(log.count(prefix + "unknown statement: bogus\n"), 40);
    EXPECT_NE(log.err().find("] [ERROR] " + prefix + "unknown statement: " + longWord + "\n"), std::string::npos);
    EXPECT_EQ(log.count("[ERROR]"), 42); // nothing held back, no summary line
    ASSERT_EQ(lib.clips.size(), 1u);
    EXPECT_EQ(lib.clips[0].tracks.size(), 1u); // good lines after the bad ones still count
}

// Keys within a track are sorted by time: joint 3's keys arrive at 0.5, 0.0, 0.25 and read back at
// 0, 0.25, 0.5 with x values 1, 2, 3 moving with them. Tracks stay in the order their joints first
// appear (5, 3, 2), not sorted by joint number.
TEST_F(AnimText, KeysSortedByTimeAndTracksInFirstSeenOrder)
{
    AnimationLibrary lib;
    const std::string text = "clip a 1\n"
                             "k 5 0 1 1 1\n"
                             "k 3 0.5 3 0 0\n"
                             "k 2 0 0 0 0\n"
                             "k 3 0.0 1 0 0\n"
                             "k 3 0.25 2 0 0\n"
                             "k 5 0.1 2 2 2\n";
    ASSERT_TRUE(loadAnimFromTextFormat(write("k.anim", text), lib));
    const AnimationClip& clip = lib.clips[0];
    ASSERT_EQ(clip.tracks.size(), 3u);
    EXPECT_EQ(clip.tracks[0].joint, 5);
    EXPECT_EQ(clip.tracks[1].joint, 3);
    EXPECT_EQ(clip.tracks[2].joint, 2);
    ASSERT_EQ(clip.tracks[1].keys.size(), 3u);
    const float times[] = {0.0f, 0.25f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(clip.tracks[1].keys[i].time, times[i]);
        EXPECT_FLOAT_EQ(clip.tracks[1].keys[i].euler.x, static_cast<float>(i + 1));
    }
}

// Missing fields take defaults, and an unparsable number ends the reading of its line. "k 7 0.1"
// gives a zero rotation, and a bare "k" still adds a track. "t 0.5 0.25" stores its value in slot
// 1 with the other slots zero, while "r" fills all four slots.
TEST_F(AnimText, MissingAndMalformedFields)
{
    AnimationLibrary lib;
    const std::string text = "clip a\n"
                             "k 7 0.1\n"
                             "k\n"
                             "k 8 0.2 1 abc 3\n"
                             "t 0.5 0.25\n"
                             "r 0.75 1 2 3 4\n"
                             "e 0.4 step extra\n";
    ASSERT_TRUE(loadAnimFromTextFormat(write("f.anim", text), lib));
    const AnimationClip& clip = lib.clips[0];
    ASSERT_EQ(clip.tracks.size(), 3u);
    EXPECT_EQ(clip.tracks[0].joint, 7);
    EXPECT_FLOAT_EQ(clip.tracks[0].keys[0].time, 0.1f);
    EXPECT_EQ(clip.tracks[0].keys[0].euler, (vendrel::core::Vec3{0, 0, 0}));
    // The bare "k" becomes its own track with joint -1 and time 0, which is why the clip holds
    // three tracks rather than two.
    EXPECT_EQ(clip.tracks[1].joint, -1);
    EXPECT_EQ(clip.tracks[1].keys[0].time, 0.0f);
    // "abc" reads as 0 and leaves the fields after it at their defaults.
    EXPECT_EQ(clip.tracks[2].keys[0].euler, (vendrel::core::Vec3{1, 0, 0}));

    ASSERT_EQ(clip.rootMotion.size(), 2u);
    EXPECT_FLOAT_EQ(clip.rootMotion[0].time, 0.5f);
    EXPECT_EQ(clip.rootMotion[0].values[0], 0.0f);
    EXPECT_FLOAT_EQ(clip.rootMotion[0].values[1], 0.25f);
    EXPECT_EQ(clip.rootMotion[0].values[2], 0.0f);
    EXPECT_EQ(clip.rootMotion[0].values[3], 0.0f);
    const float r[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(clip.rootMotion[1].values[i], r[i]);
    }

    // The event keeps only the word after its time; "extra" is dropped.
    ASSERT_EQ(clip.events.size(), 1u);
    EXPECT_FLOAT_EQ(clip.events[0].time, 0.4f);
    EXPECT_EQ(clip.events[0].name, "step");
}

// The CRLF copy must give the event name "hit" and treat the empty and "# c" lines as silently as
// the LF copy does. Neither copy ends with a newline, and the final "e 1 hit" line is still read
// in both.
TEST_F(AnimText, CrLfAndMissingFinalNewlineReadLikeLf)
{
    const std::string lf = "clip a 2 once\n\n# c\nk 1 0 1 2 3\nt 0.5 0.1\ne 1 hit";
    std::string crlf;
    // A '\r' goes in before each '\n', so the unterminated last line stays unterminated in the
    // CRLF copy.
    for (char ch : lf) {
        if (ch == '\n') {
            crlf += '\r';
        }
        crlf += ch;
    }
    LogCapture log;
    AnimationLibrary a;
    AnimationLibrary b;
    ASSERT_TRUE(loadAnimFromTextFormat(write("lf.anim", lf), a));
    ASSERT_TRUE(loadAnimFromTextFormat(write("crlf.anim", crlf), b));
    EXPECT_FALSE(log.hasError("ANIM file"));
    for (const AnimationLibrary* lib : {&a, &b}) {
        ASSERT_EQ(lib->clips.size(), 1u);
        const AnimationClip& c = lib->clips[0];
        EXPECT_EQ(c.name, "a");
        EXPECT_FALSE(c.loop);
        ASSERT_EQ(c.tracks.size(), 1u);
        EXPECT_EQ(c.tracks[0].keys[0].euler, (vendrel::core::Vec3{1, 2, 3}));
        ASSERT_EQ(c.rootMotion.size(), 1u);
        ASSERT_EQ(c.events.size(), 1u);
        EXPECT_EQ(c.events[0].name, "hit");
    }
}

// A second load appends: the repeated name "walk" becomes a third clip rather than replacing or
// merging with the first. The info line reports the library's total after the load (2, then 3),
// not the number of clips in that file.
TEST_F(AnimText, CountsAddUpOverTwoFilesAndOldClipsStay)
{
    LogCapture log;
    AnimationLibrary lib;
    const std::string first = write("one.anim", "clip walk\nk 0 0 0 0 0\nclip run\n");
    const std::string second = write("two.anim", "clip walk\nk 4 0 1 0 0\n");
    ASSERT_TRUE(loadAnimFromTextFormat(first, lib));
    ASSERT_TRUE(loadAnimFromTextFormat(second, lib));
    EXPECT_TRUE(log.hasInfo("Loaded ANIM: " + first + " (Clips: 2)"));
    EXPECT_TRUE(log.hasInfo("Loaded ANIM: " + second + " (Clips: 3)"));
    ASSERT_EQ(lib.clips.size(), 3u);
    // The first "walk" keeps its joint 0 track, while the appended "walk" at index 2 holds only
    // the joint 4 track from the second file.
    EXPECT_EQ(lib.clips[0].tracks[0].joint, 0);
    EXPECT_EQ(lib.clips[2].name, "walk");
    EXPECT_EQ(lib.clips[2].tracks[0].joint, 4);

    // A file without clips still loads and reports the library's count.
    const std::string empty = write("empty.anim", "# nothing\n");
    ASSERT_TRUE(loadAnimFromTextFormat(empty, lib));
    EXPECT_TRUE(log.hasInfo("Loaded ANIM: " + empty + " (Clips: 3)"));
}

// A path that cannot be opened returns false and logs an error, and the clip already in the
// library stays, so nothing is cleared before the open.
TEST_F(AnimText, UnopenableFileFailsAndLeavesLibraryAlone)
{
    LogCapture log;
    AnimationLibrary lib;
    lib.clips.push_back(AnimationClip{});
    const std::string path = (dir / "missing.anim").string();
    EXPECT_FALSE(loadAnimFromTextFormat(path, lib));
    EXPECT_TRUE(log.hasError("Failed to open ANIM file: " + path));
    EXPECT_EQ(lib.clips.size(), 1u);
}

// The fixture goes through AnimLoader::loadANIM, so its extension must route it to the text
// reader; it holds two clips, the second of which does not loop.
TEST_F(AnimText, FixtureWalkCycle)
{
    LogCapture log;
    AnimationLibrary lib;
    ASSERT_TRUE(AnimLoader::loadANIM(animFixture("walk.anim"), lib));
    EXPECT_FALSE(log.hasError(""));
    ASSERT_EQ(lib.clips.size(), 2u);
    EXPECT_EQ(lib.clips[0].name, "walk");
    EXPECT_EQ(lib.clips[1].name, "wave");
    EXPECT_FALSE(lib.clips[1].loop);
    EXPECT_EQ(lib.clips[0].tracks.size(), 2u);
}

// The extension comparison is case sensitive: ".GLB" is not taken as glTF and is read as text,
// while ".glb" and ".gltf" go to another reader, fail on text content, and log neither the text
// reader's open failure nor its loaded line.
TEST_F(AnimText, ReaderChosenByCaseSensitiveExtension)
{
    LogCapture log;
    AnimationLibrary lib;
    // Upper-case glTF extensions are ANIM text.
    const std::string upper = write("clip.GLB", "clip upper\n");
    ASSERT_TRUE(AnimLoader::loadANIM(upper, lib));
    EXPECT_EQ(lib.clips.size(), 1u);
    // Lower-case ones never open the file as text, even when it holds ANIM text.
    for (const char* name : {"clip.glb", "clip.gltf"}) {
        const std::string path = write(name, "clip text\n");
        EXPECT_FALSE(AnimLoader::loadANIM(path, lib)) << name;
        EXPECT_FALSE(log.has("Failed to open ANIM file"));
        EXPECT_FALSE(log.hasInfo("Loaded ANIM: " + path));
    }
    // The failed lower-case loads add no clip, leaving only the one from the upper-case file.
    EXPECT_EQ(lib.clips.size(), 1u);
}

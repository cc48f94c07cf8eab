/*
 * Tests the shader loader's file and text helpers: picking an override file over a default,
 * reading files as raw bytes, replacing {{key}} placeholders, and expanding quoted #include
 * directives down to a fixed depth. Each fixture test gets its own temporary directory, named from
 * gtest's random seed and the test name. SetUp creates it empty and TearDown removes it. write()
 * puts files into it and pathOf() only builds a path inside it. A LogCapture per case lets the
 * tests check that a failure logs one error naming the file and that a success logs nothing.
 */
#include "engine/rhi/ShaderLoader.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vendrel::core {
namespace {

namespace fs = std::filesystem;

class ShaderLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed and the test name go into the directory name, so different tests and different
        // runs do not share files.
        directory = fs::temp_directory_path() /
                    ("vendrel_shader_loader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run with the same seed and name are removed first; otherwise a
        // file that should be missing could still be found.
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = directory / name;
        // Binary mode writes the bytes without newline translation. The temporary stream is closed
        // at the end of the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string pathOf(const std::string& name) const { return (directory / name).string(); }

    fs::path directory;
};

// One row of the override table. The two exists flags decide which files are written before the
// call. expectedText is what `out` holds afterwards, and "untouched" means the loader never
// assigned it.
struct OverrideCase {
    const char* label;
    const char* overrideFile;  // nullptr: empty override path
    bool overrideExists;
    bool defaultExists;
    bool expectedResult;
    const char* expectedText;
    int expectedErrors;
};

TEST_F(ShaderLoaderTest, OverrideTable)
{
    const OverrideCase cases[] = {
        {"override readable", "over.spv", true, true, true, "override bytes", 0},
        {"override readable, default missing", "over.spv", true, false, true, "override bytes", 0},
        {"override missing", "over.spv", false, true, true, "default bytes", 0},
        {"empty override name", nullptr, true, true, true, "default bytes", 0},
        {"both missing", "over.spv", false, false, false, "untouched", 1},
        {"override is a directory", "folder", false, true, true, "default bytes", 0},
    };
    // The directory is created once, outside the loop. The last row points the override at it, and
    // the loader must then fall back to the default exactly as if the override were missing.
    fs::create_directories(pathOf("folder"));
    for (const OverrideCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Both files are removed on every pass so that only the row's flags decide what exists;
        // removing a file that is not there is not an error.
        fs::remove(pathOf("over.spv"));
        fs::remove(pathOf("default.spv"));
        if (c.overrideExists) {
            write("over.spv", "override bytes");
        }
        if (c.defaultExists) {
            write("default.spv", "default bytes");
        }
        test::LogCapture log;
        std::string out = "untouched";
        const std::string overridePath = c.overrideFile != nullptr ? pathOf(c.overrideFile) : std::string();
        EXPECT_EQ(ShaderLoader::loadTextPreferringOverride(overridePath, pathOf("default.spv"), out),
                  c.expectedResult);
        EXPECT_EQ(out, c.expectedText);
        // A missing override falls back silently. Only a failure to open the default is logged, at
        // most once.
        EXPECT_EQ(log.count("Failed to open shader file: "), c.expectedErrors);
        if (c.expectedErrors != 0) {
            EXPECT_TRUE(log.hasError("Failed to open shader file: " + pathOf("default.spv")));
            // In the both-missing row, the one error names the default path and never the
            // override.
            EXPECT_FALSE(log.has("over.spv"));
        } else {
            EXPECT_EQ(log.all(), "");
        }
    }
}

TEST_F(ShaderLoaderTest, FilesAreReadByteForByte)
{
    // The length is given explicitly because the bytes contain zero bytes, and a C-string
    // constructor would stop at the first of them. The CR LF pair would also show any text-mode
    // translation in the read.
    const std::string bytes("\x03\x02\x23\x07\0\0\r\n\0tail", 14);
    const std::string path = write("binary.spv", bytes);
    std::string out;
    ASSERT_TRUE(ShaderLoader::loadText(path, out));
    EXPECT_EQ(out.size(), 14u);
    EXPECT_EQ(out, bytes);

    const std::string empty = write("empty.spv", "");
    // `out` is made non-empty first, so the check proves that an empty file replaces the contents
    // rather than leaving them in place.
    out.assign(1, 'x');
    ASSERT_TRUE(ShaderLoader::loadText(empty, out));
    EXPECT_EQ(out, "");
}

TEST(ShaderLoaderSubstitute, Table)
{
    struct Case {
        const char* text;
        const char* key;
        const char* value;
        const char* expected;
    };
    // Only the exact form {{key}} matches. In "{{{N}}}" the match starts at the second brace, so
    // one brace is left on each side and the result is "{7}". Single braces and inner spaces are
    // not placeholders.
    const Case cases[] = {
        {"a{{N}}b{{N}}", "N", "64", "a64b64"},
        {"{{N}}", "N", "{{N}}{{N}}", "{{N}}{{N}}"},  // inserted text is never searched again
        {"x{{N}}y", "N", "", "xy"},
        {"no placeholder {{M}}", "N", "1", "no placeholder {{M}}"},
        {"{N} {{N} {{ N}}", "N", "1", "{N} {{N} {{ N}}"},
        {"{{{N}}}", "N", "7", "{7}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        ShaderLoader::substitute(text, c.key, c.value);
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(ShaderLoaderTest, IncludesExpandEightLevelsDeepButNotNine)
{
    // top includes level1, ..., level<n> includes nothing.
    auto writeChain = [&](int depth) {
        // For depth 3 the files are "L1 #include \"level2.glsl\" after", "L2 #include
        // \"level3.glsl\" after" and "L3". Each level except the last adds one "after" to the
        // expanded text, so depth 8 yields seven.
        for (int level = 1; level <= depth; ++level) {
            std::string body = "L";
            body += std::to_string(level);
            if (level < depth) {
                body += " #include \"level" + std::to_string(level + 1) + ".glsl\" after";
            }
            write("level" + std::to_string(level) + ".glsl", body);
        }
    };
    writeChain(8);
    {
        test::LogCapture log;
        std::string text = "top #include \"level1.glsl\"; end";
        ASSERT_TRUE(ShaderLoader::expandIncludes(text, directory.string()));
        EXPECT_EQ(text, "top L1 L2 L3 L4 L5 L6 L7 L8 after after after after after after after; end");
        EXPECT_EQ(log.all(), "");
    }
    // Rewriting the chain at depth 9 makes level8 include a new level9. One more level pushes
    // expansion past the supported nesting, so the whole call fails and logs the depth error.
    writeChain(9);
    {
        test::LogCapture log;
        std::string text = "top #include \"level1.glsl\"";
        EXPECT_FALSE(ShaderLoader::expandIncludes(text, directory.string()));
        EXPECT_TRUE(log.hasError("Shader include nesting exceeds the supported depth"));
    }
}

TEST_F(ShaderLoaderTest, IncludeFailures)
{
    write("part.glsl", "P");
    struct Case {
        const char* text;
        bool expected;
        const char* expectedText;
        const char* expectedError;
    };
    // Angle-bracket includes are left as written and still succeed. An unterminated quote and an
    // empty name make the call fail. Only the missing-file row checks the logged message, which
    // must name the resolved path.
    const Case cases[] = {
        {"a #include \"part.glsl\" b #include \"part.glsl\"", true, "a P b P", nullptr},
        {"#include <part.glsl>", true, "#include <part.glsl>", nullptr},
        {"#include \"part.glsl", false, nullptr, nullptr},
        {"#include \"\"", false, nullptr, nullptr},
        {"#include \"missing.glsl\"", false, nullptr, "Failed to open shader file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::LogCapture log;
        std::string text = c.text;
        EXPECT_EQ(ShaderLoader::expandIncludes(text, directory.string()), c.expected);
        // Failing rows carry no expected text, so the text they leave behind is not checked.
        if (c.expectedText != nullptr) {
            EXPECT_EQ(text, c.expectedText);
        }
        if (c.expectedError != nullptr) {
            EXPECT_TRUE(log.hasError(std::string(c.expectedError) + pathOf("missing.glsl")));
        }
    }
}

} // namespace
} // namespace vendrel::core

/*
 * Checks the store that keeps a remembered username in the file kRememberedLoginFileName, resolved
 * against the working directory. The fixture moves each test into a fresh directory made by
 * mkdtemp, then restores the previous working directory and the permissions afterwards. This lets
 * tests make the directory read-only or put a directory where the file should be. Loading returns
 * the bytes up to the first newline, saving replaces the whole file with exactly the name, and
 * clearing deletes it. The failure tests expect each operation to fail without logging and without
 * disturbing what was saved before.
 */
#include "game/auth/FileRememberedLoginStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vendrel::quoravel::auth {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh temporary working directory.
class FileRememberedLoginStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        // mkdtemp needs a writable template ending in six X characters, which it replaces in
        // place; string::data gives a writable buffer from C++17 on.
        std::string pattern = (fs::temp_directory_path() / "remembered_login_XXXXXX").string();
        // On failure mkdtemp returns null, and the test stops before changing directory.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        // Relative file names used by the store now resolve inside the scratch directory.
        fs::current_path(scratch);
    }
    void TearDown() override {
        // The old directory is restored first, so the scratch tree is not the working directory
        // while it is removed.
        fs::current_path(previous);
        std::error_code ignored;
        // Gives the owner full rights back after a test made the directory read-only, since
        // remove_all needs them to delete the contents. Errors are ignored.
        fs::permissions(scratch, fs::perms::owner_all, ignored);
        fs::remove_all(scratch, ignored);
    }

    static void writeFile(const std::string& bytes) {
        // Binary mode writes the bytes unchanged, so carriage returns and UTF-8 arrive as given.
        std::ofstream(kRememberedLoginFileName, std::ios::binary) << bytes;
    }
    static std::string readFile() {
        std::ifstream file(kRememberedLoginFileName, std::ios::binary);
        // Reads the whole file as raw bytes.
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    fs::path previous;
    fs::path scratch;
    FileRememberedLoginStore store;
};

TEST_F(FileRememberedLoginStoreTest, MissingFileReadsAsEmpty) {
    // With no file, the result is an empty name rather than an error.
    EXPECT_EQ(store.loadRememberedUsername(), "");
}

TEST_F(FileRememberedLoginStoreTest, LoadReturnsTheFirstLineAsStored) {
    struct Case {
        std::string file;
        std::string username;
    };
    // Only a newline ends the name. A carriage return before it stays, leading and trailing spaces
    // stay, and a file that starts with a newline gives an empty name.
    const Case cases[] = {
        {"", ""},
        {"hana", "hana"},
        {"hana\nsecond line", "hana"},
        {"\nhana", ""},
        {"  Hana Lê  ", "  Hana Lê  "},
        {"hana\r\n", "hana\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(c.file);
        EXPECT_EQ(store.loadRememberedUsername(), c.username);
    }
}

TEST_F(FileRememberedLoginStoreTest, SaveWritesExactlyTheUsernameBytesAndReplacesOlderContent) {
    // The older, longer two-line content must be replaced entirely, not just overwritten at the
    // start.
    writeFile("a much longer earlier name\nwith a second line");
    store.saveRememberedUsername("Mina");
    EXPECT_EQ(readFile(), "Mina");
    // Four bytes, so no newline or terminator is written.
    EXPECT_EQ(fs::file_size(kRememberedLoginFileName), 4u);
    EXPECT_EQ(store.loadRememberedUsername(), "Mina");

    // Multi-byte UTF-8 names round-trip unchanged.
    store.saveRememberedUsername("Trần Minh");
    EXPECT_EQ(readFile(), "Trần Minh");
}

TEST_F(FileRememberedLoginStoreTest, ClearRemovesTheFileAndAMissingFileIsNoError) {
    vendrel::test::LogCapture log;
    store.saveRememberedUsername("mina");
    store.clearRememberedUsername();
    EXPECT_FALSE(fs::exists(kRememberedLoginFileName));
    EXPECT_EQ(store.loadRememberedUsername(), "");
    // A second clear, with the file already gone, must not log.
    store.clearRememberedUsername();
    // Neither clear writes a line with the store's log prefix.
    EXPECT_EQ(log.count("FileRememberedLoginStore:"), 0);
}

TEST_F(FileRememberedLoginStoreTest, UnwritableDirectoryIsSkippedSilently) {
    // Root ignores directory write permissions, so for root a directory with the file's name is
    // what makes the write fail.
    if (::geteuid() == 0) {
        // root writes through directory permissions; a directory in the file's place blocks it instead.
        fs::create_directory(kRememberedLoginFileName);
    } else {
        // The owner may list and enter the directory but not create files in it.
        fs::permissions(scratch, fs::perms::owner_read | fs::perms::owner_exec);
    }
    vendrel::test::LogCapture log;
    // The save fails, load then finds no file, and the store writes nothing to the log.
    store.saveRememberedUsername("mina");
    EXPECT_EQ(store.loadRememberedUsername(), "");
    EXPECT_EQ(log.all(), "");
}

TEST_F(FileRememberedLoginStoreTest, AFullDiskKeepsTheNameRememberedBefore) {
    store.saveRememberedUsername("Mina");
    vendrel::test::LogCapture log;
    {
        // The limit is in force only inside this block, and the test requires it to be active.
        vendrel::test::FileSizeLimit disk(2);
        ASSERT_TRUE(disk.active);
        // The new name is longer than the limit allows.
        store.saveRememberedUsername("Trần Minh");
    }
    // The earlier name survives whole, so the failed save did not cut the file short.
    EXPECT_EQ(readFile(), "Mina");
    EXPECT_EQ(log.all(), "");
    // The directory holds exactly one entry, the file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(FileRememberedLoginStoreTest, UnremovableFileIsLeftSilently) {
    // A non-empty directory under the file's name cannot be removed as a file.
    fs::create_directory(kRememberedLoginFileName);
    // Writing a file inside makes the directory non-empty.
    std::ofstream(fs::path(kRememberedLoginFileName) / "inside") << "x";
    vendrel::test::LogCapture log;
    store.clearRememberedUsername();
    // Clear leaves the directory in place and logs nothing.
    EXPECT_TRUE(fs::exists(kRememberedLoginFileName));
    EXPECT_EQ(log.all(), "");
}

} // namespace
} // namespace vendrel::quoravel::auth

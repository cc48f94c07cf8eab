/*
 * Checks writeFileAtomically and its silent form. A write replaces or creates the whole target,
 * and a failure at any step keeps the old file and removes the temporary. Concurrent writers of
 * one path each leave a complete file, and only the non-silent form logs a warning naming the
 * failed step. Each test counts directory entries to prove that no temporary file remains beside
 * the target.
 */
#include "engine/core/AtomicFileWrite.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

#include <unistd.h>

using vendrel::core::writeFileAtomically;
using vendrel::core::writeFileAtomicallySilently;
using vendrel::test::LogCapture;
namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode so the comparison sees exactly the bytes written.
std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct TempFolder {
    // The process id and test name keep the folders of parallel runs and of different tests apart.
    // The member initializer sets the path before the constructor body creates it, and the
    // destructor removes everything inside.
    fs::path path = fs::temp_directory_path() / ("atomic_write_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
};

} // namespace

TEST(AtomicFileWrite, ReplacesOrCreatesTheWholeFileAndLeavesNoTemporary)
{
    TempFolder folder;
    const fs::path target = folder.path / "settings.txt";
    // Runs once with no file and once with a longer old file; passing shows the target is replaced
    // whole rather than overwritten in place, which would leave the old tail behind.
    for (const std::string existing : {"", "old contents that are longer than the new ones\n"}) {
        SCOPED_TRACE(existing);
        fs::remove(target);
        if (!existing.empty()) {
            std::ofstream(target) << existing;
        }
        LogCapture log;
        ASSERT_TRUE(writeFileAtomically(target.string(), "a=1\n"));
        EXPECT_EQ(readText(target), "a=1\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
        EXPECT_EQ(log.err(), "");
    }
    ASSERT_TRUE(writeFileAtomicallySilently(target.string(), "b=2\n"));
    EXPECT_EQ(readText(target), "b=2\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST(AtomicFileWrite, AFullDiskKeepsTheOldFileWholeAndLeavesNoTemporary)
{
    TempFolder folder;
    const fs::path target = folder.path / "settings.txt";
    std::ofstream(target) << "music=1\n";
    LogCapture log;
    {
        // The inner scope ends the size limit before the old file is read back; the 64-byte write
        // is four times the 16 bytes the limit is given.
        vendrel::test::FileSizeLimit disk(16);
        ASSERT_TRUE(disk.active);
        EXPECT_FALSE(writeFileAtomically(target.string(), std::string(64, 'x')));
    }
    EXPECT_EQ(readText(target), "music=1\n");
    EXPECT_TRUE(log.hasWarn("AtomicFileWrite: failed to write the temporary file for " + target.string() +
                            ", the old file is kept"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST(AtomicFileWrite, ConcurrentWritersOfOneFileEachLeaveAWholeFile)
{
    TempFolder folder;
    const fs::path target = folder.path / "profile.json";
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    // Eight threads each write a 4096-byte file of their own letter twenty times; a result of a
    // single letter at full length shows that no writer's bytes were interleaved with another's.
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            const std::string text(4096, char('a' + w));
            for (int i = 0; i < 20; ++i) {
                if (!writeFileAtomically(target.string(), text)) ++failures;
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string text = readText(target);
    ASSERT_EQ(text.size(), 4096u);
    EXPECT_EQ(text, std::string(4096, text[0])) << "one writer's bytes, never a mix";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST(AtomicFileWrite, AFailedStepKeepsTheOldFileAndWarns)
{
    TempFolder folder;
    struct Case {
        const char* name;
        fs::path target;
        void (*prepare)(const fs::path& target);
        const char* step;
    };
    const Case cases[] = {
        // No folder to put the temporary file in.
        {"missing folder", folder.path / "absent" / "settings.txt", [](const fs::path&) {}, "open the temporary file"},
        // The rename cannot replace a folder that holds files; the folder and its contents stay.
        {"target is a full folder", folder.path / "taken",
         [](const fs::path& target) {
             fs::create_directories(target);
             std::ofstream(target / "keep.txt") << "kept";
         },
         "rename the temporary file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(c.target);
        LogCapture log;
        EXPECT_FALSE(writeFileAtomically(c.target.string(), "new\n"));
        EXPECT_TRUE(log.hasWarn(std::string("AtomicFileWrite: failed to ") + c.step + " for " + c.target.string()))
            << log.err();
        // Holds when the parent folder is absent, as in the first case, or has exactly one entry,
        // the target itself, as in the second.
        EXPECT_FALSE(fs::exists(c.target.parent_path()) &&
                     std::distance(fs::directory_iterator(c.target.parent_path()), fs::directory_iterator()) != 1)
            << "the temporary file is removed";

        log.clear();
        EXPECT_FALSE(writeFileAtomicallySilently(c.target.string(), "new\n"));
        EXPECT_EQ(log.all(), "") << "the silent form fails the same way without a line";
    }
    // The failed rename onto a non-empty folder left that folder's contents untouched.
    EXPECT_EQ(readText(folder.path / "taken" / "keep.txt"), "kept");
}

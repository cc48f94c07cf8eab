#include "engine/core/AtomicFileWrite.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using vendrel::core::writeFileAtomically;
using vendrel::test::LogCapture;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct TempFolder {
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
    for (const std::string existing : {"", "old contents that are longer than the new ones\n"}) {
        SCOPED_TRACE(existing);
        fs::remove(target);
        if (!existing.empty()) {
            std::ofstream(target) << existing;
        }
        LogCapture log;
        ASSERT_TRUE(writeFileAtomically(target.string(), "a=1\n"));
        EXPECT_EQ(readText(target), "a=1\n");
        EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
        EXPECT_EQ(log.err(), "");
    }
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
        EXPECT_FALSE(fs::exists(c.target.string() + ".tmp"));
    }
    EXPECT_EQ(readText(folder.path / "taken" / "keep.txt"), "kept");
}

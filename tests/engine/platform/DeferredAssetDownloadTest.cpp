/*
 * Checks downloadDeferredAssetIntoFileSystem on a real temporary tree. The callback must run
 * exactly once, on the calling thread, before the call returns, and it must receive whether the
 * path exists. Directories and symlinks to files count as existing; a dangling link or a path
 * through a file does not. An empty callback is logged as an error.
 */
#include "engine/platform/DeferredAssetDownload.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace vendrel::platform {
namespace {

namespace fs = std::filesystem;

class DeferredAssetDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent runs apart, and remove_all first clears anything that a
        // killed earlier run left behind.
        root = fs::temp_directory_path() / ("vendrel_deferred_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "models");
        std::ofstream(root / "models" / "house.glb") << "glb";
        // gone.glb is never created, so this link dangles.
        fs::create_symlink(root / "gone.glb", root / "dangling.glb");
        fs::create_symlink(root / "models" / "house.glb", root / "link.glb");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(DeferredAssetDownloadTest, ReportsExistenceOnceBeforeReturning)
{
    const struct {
        const char* name;
        bool exists;
    } cases[] = {{"models/house.glb", true}, {"models", true},        {"link.glb", true},
                 {"missing.glb", false},     {"dangling.glb", false}, {"models/house.glb/x", false}};
    for (const auto& c : cases) {
        int calls = 0;
        // Starting at the opposite of the expected answer makes a callback that never runs fail
        // the check.
        bool result = !c.exists;
        // Compared with the test's own thread id, this shows whether the callback ran
        // synchronously.
        std::thread::id thread;
        downloadDeferredAssetIntoFileSystem((root / c.name).string(), [&](bool exists) {
            ++calls;
            result = exists;
            thread = std::this_thread::get_id();
        });
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(result, c.exists) << c.name;
        EXPECT_EQ(thread, std::this_thread::get_id()) << c.name;
    }
}

TEST_F(DeferredAssetDownloadTest, EmptyCallbackIsReportedAndIgnored)
{
    vendrel::test::LogCapture log;
    // An empty std::function stands for a missing callback.
    downloadDeferredAssetIntoFileSystem((root / "models").string(), {});
    EXPECT_TRUE(log.hasError("Platform: deferred asset download"));
}

} // namespace
} // namespace vendrel::platform

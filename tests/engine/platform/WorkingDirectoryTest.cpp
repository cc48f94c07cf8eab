/*
 * Checks the working-directory choice by running the probe program from a fresh temporary folder
 * and comparing the directory it prints. A start folder holding an "assets" directory, or a link
 * to one, should be kept. Any other start folder, including one with a plain file named "assets",
 * should give way to the probe's own folder. Each test makes its own folder in SetUp and removes
 * it in TearDown.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The probe prints the current directory after the working-directory choice.
std::string runProbeIn(const fs::path& directory)
{
    // The shell changes into the folder first, so the probe starts with that folder as its current
    // directory; both paths are single-quoted so spaces in them survive the shell.
    const std::string command = "cd '" + directory.string() + "' && '" + VENDREL_WORKDIR_PROBE + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return "<popen failed>";
    }
    std::string out;
    char buffer[512];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    const int status = pclose(pipe);
    // Any non-zero exit, including the probe's own 2 when getcwd fails, gives a marker that never
    // equals a real path, so the comparison fails instead of matching partial output.
    return status == 0 ? out : "<probe failed>";
}

class WorkingDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // canonical resolves any links in the temp path so the result compares equal to what
        // getcwd prints; the pid in the name keeps concurrent runs apart.
        root = fs::canonical(fs::temp_directory_path()) / ("vendrel_workdir_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    // Canonical for the same reason: the expected folder must match getcwd's resolved form.
    const fs::path probeFolder = fs::canonical(fs::path(VENDREL_WORKDIR_PROBE).parent_path());
};

TEST_F(WorkingDirectoryTest, WithoutAssetsMovesToTheExecutablesFolder)
{
    EXPECT_EQ(fs::path(runProbeIn(root)), probeFolder);
}

TEST_F(WorkingDirectoryTest, WithAnAssetsDirectoryStays)
{
    fs::create_directory(root / "assets");
    EXPECT_EQ(fs::path(runProbeIn(root)), root);
}

TEST_F(WorkingDirectoryTest, AnAssetsFileIsNotAnAssetsDirectory)
{
    std::ofstream(root / "assets") << "not a folder";
    EXPECT_EQ(fs::path(runProbeIn(root)), probeFolder);
}

TEST_F(WorkingDirectoryTest, AnAssetsLinkToADirectoryCounts)
{
    fs::create_directory(root / "real_assets");
    fs::create_directory_symlink(root / "real_assets", root / "assets");
    EXPECT_EQ(fs::path(runProbeIn(root)), root);
}

} // namespace

// The stand-in content generator writes the same bytes on every run: a second run, at another time and
// on another number of threads, reproduces every file of this build's generated assets exactly.
#include "game/content/AssetTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace vendrel::tools::assetgen {
namespace {

namespace fs = std::filesystem;

std::vector<char> readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "assetgen-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty()) {
            fs::remove_all(path, ignored);
        }
    }
    fs::path path;
};

TEST(AssetgenDeterminismTest, ASecondRunOnAnotherThreadCountWritesTheBuildsBytes)
{
    const char* generator = std::getenv("VENDREL_ASSETGEN");
    ASSERT_NE(generator, nullptr) << "VENDREL_ASSETGEN must name the generator";
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());

    // The build ran on every core; another count hands the files to the threads in another order.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = cores == 3 ? 2 : 3;
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(generator) + "' '" +
                                scratch.path.string() + "' " + std::to_string(threads);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::set<std::string> tablePaths;
    for (const quoravel::content::AssetRow& row : quoravel::content::gameAssetTable()) {
        tablePaths.insert(row.path);
    }
    size_t compared = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scratch.path)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string path = fs::relative(entry.path(), scratch.path).generic_string();
        EXPECT_EQ(tablePaths.count(path), 1u) << "written but not in the asset table: " << path;
        const std::vector<char> again = readAll(entry.path());
        const std::vector<char> built = readAll(path); // this build's copy, beside the working folder
        ASSERT_FALSE(built.empty()) << "missing in the build: " << path;
        if (again != built) {
            const auto first = std::mismatch(again.begin(), again.end(), built.begin(), built.end()).first;
            ADD_FAILURE() << path << " differs from byte " << (first - again.begin()) << " (" << again.size()
                          << " bytes now, " << built.size() << " in the build)";
        }
        ++compared;
    }
    EXPECT_EQ(compared, tablePaths.size()) << "every file of the table is written once";
}

} // namespace
} // namespace vendrel::tools::assetgen

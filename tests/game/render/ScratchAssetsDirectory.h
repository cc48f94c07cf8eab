#pragma once

// Runs a test inside a fresh working directory, so relative "assets/..." paths resolve to files the test
// places there. The decoded-image cache is process-wide and keyed by path: a path that once loaded
// keeps loading in later tests, so a test binary should place the same files in every test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace vendrel::test {

// The small PNG of the test data that stands in for any image a test places.
inline constexpr const char* kTestImage = "textures/rgba8_3x2.png";

class ScratchAssetsDirectory {
public:
    ScratchAssetsDirectory()
    {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "quoravel-render-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            root = buffer.data();
            std::filesystem::current_path(root);
        }
    }
    ~ScratchAssetsDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        if (!root.empty()) {
            std::filesystem::remove_all(root, ignored);
        }
    }
    ScratchAssetsDirectory(const ScratchAssetsDirectory&) = delete;
    ScratchAssetsDirectory& operator=(const ScratchAssetsDirectory&) = delete;

    // Copies a file of tests/data to `relative` under the scratch directory.
    bool placeTestData(const std::string& dataFile, const std::string& relative) const
    {
        const char* data = std::getenv("VENDREL_TEST_DATA");
        if (data == nullptr || root.empty()) {
            return false;
        }
        const std::filesystem::path target = root / relative;
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        return std::filesystem::copy_file(std::filesystem::path(data) / dataFile, target,
                                          std::filesystem::copy_options::overwrite_existing, error);
    }

    // Writes `text` to `relative` under the scratch directory.
    bool writeText(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path target = root / relative;
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        std::ofstream file(target, std::ios::binary);
        file << text;
        return static_cast<bool>(file);
    }

    std::filesystem::path root;

private:
    std::filesystem::path previous;
};

} // namespace vendrel::test

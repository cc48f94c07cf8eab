#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vendrel::quoravel::profiles::test {

// The whole content of a file under the test data folder, or an empty text with a test failure.
inline std::string readFixture(const std::string& relativePath)
{
    const char* root = std::getenv("VENDREL_TEST_DATA");
    if (root == nullptr) {
        ADD_FAILURE() << "VENDREL_TEST_DATA is not set";
        return {};
    }
    std::ifstream file(std::string(root) + "/" + relativePath, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "missing fixture " << relativePath;
        return {};
    }
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

} // namespace vendrel::quoravel::profiles::test
